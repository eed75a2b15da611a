/*
 * Builds a scrollable list of tick boxes from rows of day and copy count, and hands back the days
 * whose boxes are ticked. Each row becomes a box with readable text, while the stored value
 * travels beside it as a property. The constructor fills `checkboxlar` in row order, and the
 * selection is later read from that same list, so the answer keeps the order of the rows.
 */
#include "app/reports/label_day_dialog.h"

#include "core/app_error.h"
#include "core/output.h"
#include "rules/date_text.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The day as the librarian reads it: day.month.year, "Tarihsiz" for no day, and a stored text
// that is no day as it stands (the failure logged).
QString shown_day(const QVariant& stored) {
    // Null is tested first, since its text would be empty and would otherwise go to the date
    // parser.
    if (stored.isNull())
        return QStringLiteral("Tarihsiz");
    const QString text = stored.toString();
    try {
        return services::read_date_or_raise(text, services::ISO_DATE_FORMAT)
            .toString(QStringLiteral("dd.MM.yyyy"));
    } catch (const core::ValueError& e) {
        core::log_ignored_error(e);
        return text;
    }
}

// A day shown as 05.03.2024 with 12 copies reads "05.03.2024 - (12 Kitap)"; the accessible name
// says the same as a full phrase for screen readers.
QCheckBox* day_box(const sql::Row& row) {
    const QString day = shown_day(row[0]);
    const QString count = QString::number(row[1].toLongLong());
    auto* box = new QCheckBox(day + QStringLiteral(" - (") + count + QStringLiteral(" Kitap)"));
    const QString whose = row[0].isNull() ? QStringLiteral("Kayıt tarihi olmayan ")
                                          : QString(day + QStringLiteral(" tarihinde eklenen "));
    box->setAccessibleName(whose + count + QStringLiteral(" kitabı seç"));
    // Keeping the value unformatted lets copies_of_days compare it directly with the row it came
    // from.
    box->setProperty("sql_tarih", row[0]);
    return box;
}

} // namespace

LabelDayDialog::LabelDayDialog(const sql::Rows& days, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Tarih Seçimi (Etiket Basımı)"));
    setMinimumSize(350, 400);
    auto* layout = new QVBoxLayout(this);

    auto* heading = new QLabel(QStringLiteral("Etiket basmak istediğiniz günleri seçin:"));
    heading->setStyleSheet(QStringLiteral("font-weight: bold; color: #555;"));
    layout->addWidget(heading);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* list = new QWidget;
    auto* list_layout = new QVBoxLayout(list);
    for (const sql::Row& row : days) {
        QCheckBox* box = day_box(row);
        // The list is empty only on the first pass, so just the first row starts ticked; this must
        // run before the box is appended.
        box->setChecked(checkboxlar.isEmpty());
        list_layout->addWidget(box);
        checkboxlar << box;
    }
    list_layout->addStretch();
    scroll->setWidget(list);
    layout->addWidget(scroll);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Yazdır"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("İptal"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// With nothing ticked the list is empty, which the caller answers with a warning, as Ok closes the
// dialog either way.
QList<QVariant> LabelDayDialog::secili_tarihler() const {
    QList<QVariant> days;
    for (const QCheckBox* box : checkboxlar)
        if (box->isChecked())
            days << box->property("sql_tarih");
    return days;
}
