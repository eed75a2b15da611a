#include "app/loans/student_selection_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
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
        list_widget->item(list_widget->count() - 1)->setData(Qt::UserRole, candidate[u"ogrenci_id"]);
    }
    layout->addWidget(list_widget);

    auto* buttons = new QDialogButtonBox;
    select_button = buttons->addButton(QStringLiteral("Seç ve Devam Et"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("İptal"), QDialogButtonBox::RejectRole);
    select_button->setEnabled(false);

    connect(list_widget, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* current, QListWidgetItem*) {
                select_button->setEnabled(current != nullptr);
            });
    connect(list_widget, &QListWidget::itemDoubleClicked, this, [this] { _accept_selection(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &StudentSelectionDialog::_accept_selection);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    list_widget->setFocus();
}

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
    selected_student_id = current->data(Qt::UserRole).toLongLong();
    accept();
}
