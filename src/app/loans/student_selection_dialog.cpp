/*
 * Builds a modal choice from the candidate rows and hands back the student id of the row that was
 * picked. The constructor fills the list and keeps each row's id beside its text; showing the
 * dialog makes a row current, which enables the accept button. Button and double click both end in
 * `_accept_selection`, which stores the id before it closes the dialog. Focus changes and row
 * changes both lead to `_present_current_candidate`, so a screen reader hears the row and not just
 * the list.
 */
#include "app/loans/student_selection_dialog.h"

#include "app/shell/accessibility_events.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A candidate's value as shown; an empty or missing one shows the fallback.
QString shown_or(const sql::Row& candidate, QStringView column, const QString& fallback) {
    const QVariant& value = candidate[column];
    const QString text = value.isNull() ? QString() : value.toString();
    return text.isEmpty() ? fallback : text;
}

} // namespace

StudentSelectionDialog::StudentSelectionDialog(const sql::Rows& candidates, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Öğrenci Seçimi"));
    resize(620, 420);

    auto* layout = new QVBoxLayout(this);
    const QString explanation =
        QStringLiteral("Bu okul numarası birden fazla öğrenciye ait. İşlem yapılacak öğrenciyi seçin.");
    auto* label = new QLabel(explanation);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAccessibleName(explanation);
    layout->addWidget(label);

    list_widget = new QListWidget;
    list_widget->setAccessibleName(QStringLiteral("Aynı okul numarasına sahip öğrenci adayları"));
    list_widget->setAccessibleDescription(QStringLiteral(
        "Ad soyad, sınıf, okul birimi ve okul numarası bilgilerine göre doğru öğrenciyi seçin."));
    for (const sql::Row& candidate : candidates) {
        list_widget->addItem(item_text(candidate));
        // The id travels with the item, so two candidates with the same text stay distinct. The
        // item just added is the last one, at count - 1.
        list_widget->item(list_widget->count() - 1)->setData(Qt::UserRole, candidate[u"ogrenci_id"]);
    }
    layout->addWidget(list_widget);

    auto* buttons = new QDialogButtonBox;
    select_button = buttons->addButton(QStringLiteral("Seç ve Devam Et"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("İptal"), QDialogButtonBox::RejectRole);
    // Stays disabled until a row becomes current; with no candidates there is nothing to accept.
    select_button->setEnabled(false);

    connect(list_widget, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* current, QListWidgetItem*) {
                select_button->setEnabled(current != nullptr);
                // A row made current before the list has the focus, as `showEvent` may do, is left
                // to the focus-in path below.
                if (list_widget->hasFocus())
                    _present_current_candidate();
            });
    connect(list_widget, &QListWidget::itemDoubleClicked, this, [this] { _accept_selection(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &StudentSelectionDialog::_accept_selection);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    list_widget->installEventFilter(this);
    list_widget->setFocus();
}

// Enter accepts the current row, so the list opens on a candidate the reader can announce.
void StudentSelectionDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A row that is already current is kept, so showing the dialog again does not reset the
    // choice.
    if (!list_widget->currentItem() && list_widget->count() > 0)
        list_widget->setCurrentRow(0);
    list_widget->setFocus();
}

// The toolkit announces the list itself after its focus-in, which would drown the candidate made
// current meanwhile; so the candidate follows once the event loop turns.
bool StudentSelectionDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_widget && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, this, &StudentSelectionDialog::_present_current_candidate);
    // The event is only observed: the base answer lets the list handle its own focus-in.
    return QDialog::eventFilter(watched, event);
}

void StudentSelectionDialog::_present_current_candidate() {
    const int row = list_widget->currentRow();
    // Row and focus are read afresh, since either may have changed before the timer fired.
    if (row < 0 || !list_widget->hasFocus())
        return;
    for (const QAccessible::Event kind : {QAccessible::Focus, QAccessible::Selection}) {
        QAccessibleEvent event(list_widget, kind);
        // Points the event at the row inside the list instead of the list itself.
        event.setChild(row);
        post_accessibility_event(event);
    }
}

// A candidate without class and unit ends in "; Sınıf: Belirtilmemiş; Birim: Genel; Okul numarası:
// 12".
QString StudentSelectionDialog::item_text(const sql::Row& candidate) {
    return candidate[u"ad"].toString() + u' ' + candidate[u"soyad"].toString() + QStringLiteral("; Sınıf: ") +
           shown_or(candidate, u"sinif", QStringLiteral("Belirtilmemiş")) + QStringLiteral("; Birim: ") +
           shown_or(candidate, u"okul_birimi", QStringLiteral("Genel")) +
           QStringLiteral("; Okul numarası: ") + candidate[u"okul_no"].toString();
}

void StudentSelectionDialog::_accept_selection() {
    const QListWidgetItem* current = list_widget->currentItem();
    if (!current)
        return;
    // Must be set before `accept()`: the caller reads it as soon as the dialog returns Accepted.
    selected_student_id = current->data(Qt::UserRole).toLongLong();
    accept();
}
