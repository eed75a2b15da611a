/*
 * Counts barcode scans for the serial intake. Enter in the field sends the text through digits_of,
 * and the resulting code goes into three places that must agree: scan_history with one entry per
 * scan, scanned_data with one count per code, and the table with one row per code. Undo takes the
 * newest history entry and reverses that single scan in the other two. Codes are matched by their
 * text, so no row number is kept between calls. Tones and announcements come after the data has
 * changed, and their exceptions are only logged.
 */
#include "app/intake/serial_scan_dialog.h"

#include "app/shell/accessibility_events.h"
#include "core/output.h"
#include "core/text_rules.h"
#include "pages/button_style.h"
#include "platform/tone_player.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The fixed part of the field's accessible name. Each announcement is appended to this constant,
// not to the current name, so results replace one another instead of piling up.
const QString field_name = QStringLiteral("Barkod Giriş Alanı");

// The digits of a scan, in their order: spaces, hyphens, letters and an ISBN-10's "X" go.
QString digits_of(const QString& scanned) {
    QString digits;
    // Walks whole code points, so a digit outside the basic plane is tested as one character and
    // not as two surrogates.
    for (char32_t cp : scanned.toUcs4())
        if (core::is_py_digit(cp))
            digits += QString::fromUcs4(&cp, 1);
    return digits;
}

// A button that a scanner's Enter never presses.
QPushButton* coloured_button(const QString& text, const QString& style) {
    auto* button = new QPushButton(text);
    button->setStyleSheet(coloured_button_style(style));
    // QDialog makes its push buttons auto-default, and Enter in the field would then click one of
    // them: a scan could close the window.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// Plays the pairs of frequency and milliseconds in the order given. An exception is logged and
// ends the tones, but the scan or undo that asked for them carries on.
void play_tones(std::initializer_list<QPair<int, int>> tones) {
    try {
        for (const auto& [hz, ms] : tones)
            platform::tone_player().play(hz, ms);
    } catch (const std::exception& e) {
        core::log_ignored_error(e);
    }
}

} // namespace

SerialScanDialog::SerialScanDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Seri ISBN Okuma Modu (Hızlı Giriş)"));
    setGeometry(200, 200, 600, 500);
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);

    lbl_info = new QLabel(QStringLiteral(
        "Barkod okuyucu ile kitapları peş peşe okutun.\nAynı kitapları sistem otomatik sayacaktır."));
    lbl_info->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold; color: #333;"));
    lbl_info->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(lbl_info);

    isbn_input = new QLineEdit;
    isbn_input->setPlaceholderText(QStringLiteral("Buraya okutun..."));
    isbn_input->setStyleSheet(
        QStringLiteral("font-size: 18px; padding: 10px; border: 2px solid #0d6efd; border-radius: 5px;"));
    isbn_input->setAccessibleName(field_name);
    isbn_input->setAccessibleDescription(
        QStringLiteral("Buraya barkod okutun. Okunduğunda onay sesi duyulur."));
    connect(isbn_input, &QLineEdit::returnPressed, this, &SerialScanDialog::on_barcode_scanned);
    layout->addWidget(isbn_input);

    build_table();
    layout->addWidget(table);
    layout->addLayout(build_buttons());
    // setTabOrder needs both widgets in the same window, so these calls come after the layouts
    // have made the field and the buttons children of the dialog.
    setTabOrder(isbn_input, btn_undo);
    setTabOrder(btn_undo, btn_finish);
    setTabOrder(btn_finish, btn_cancel);
    isbn_input->setFocus();
}

void SerialScanDialog::build_table() {
    table = new QTableWidget(0, 2);
    table->setHorizontalHeaderLabels({QStringLiteral("ISBN / Barkod"), QStringLiteral("Adet")});
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->setAccessibleName(QStringLiteral("Okunan Kitaplar Listesi"));
    table->setTabKeyNavigation(false);
}

// Creates the buttons that the constructor then puts into the tab order. Finish and cancel only
// set the dialog's result: scanned_data stays filled after either, so the caller has to look at
// the result.
QLayout* SerialScanDialog::build_buttons() {
    btn_undo = coloured_button(
        QStringLiteral("⬅️ Geri Al (Sonuncuyu Sil)"),
        QStringLiteral("background-color: #ffc107; color: #333; font-weight: bold; padding: 10px;"));
    btn_undo->setAccessibleName(QStringLiteral("Son okutulanı geri al"));
    btn_finish = coloured_button(
        QStringLiteral("Tamamla ve Kaydet"),
        QStringLiteral("background-color: #198754; color: white; font-weight: bold; padding: 10px;"));
    btn_cancel = coloured_button(
        QStringLiteral("İptal"),
        QStringLiteral("background-color: #dc3545; color: white; font-weight: bold; padding: 10px;"));
    connect(btn_undo, &QPushButton::clicked, this, &SerialScanDialog::undo_last_scan);
    connect(btn_finish, &QPushButton::clicked, this, &QDialog::accept);
    connect(btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(btn_undo);
    row->addWidget(btn_finish);
    row->addWidget(btn_cancel);
    return row;
}

// Codes are unique in the list, because on_barcode_scanned appends one only when this search
// returns -1.
qsizetype SerialScanDialog::code_index(const QString& barcode) const {
    for (qsizetype i = 0; i < scanned_data.size(); ++i)
        if (scanned_data.at(i).first == barcode)
            return i;
    return -1;
}

// The code sits in column 0 as a label widget, not as a table item, so the search has to read the
// cell widgets.
int SerialScanDialog::table_row(const QString& barcode) const {
    for (int row = 0; row < table->rowCount(); ++row) {
        const auto* label = qobject_cast<QLabel*>(table->cellWidget(row, 0));
        if (label && label->text() == barcode)
            return row;
    }
    return -1;
}

void SerialScanDialog::on_barcode_scanned() {
    // Reducing the text to digits first lets "978-605" and "978605" count as the same code.
    const QString barcode = digits_of(isbn_input->text());
    // Input without a digit, a bare Enter included, is dropped with no history entry, tone or
    // announcement.
    if (barcode.isEmpty()) {
        isbn_input->clear();
        return;
    }
    // Repeats are recorded too, so that undo can take scans back singly: A, B, A gives three
    // entries here but two codes in scanned_data.
    scan_history << barcode;
    // Looked up before the append below, after which the code would always be found.
    const qsizetype index = code_index(barcode);
    const bool is_new = index < 0;
    int count = 1;
    QString message = QStringLiteral("Eklendi.");
    if (is_new) {
        scanned_data.append({barcode, 1});
    } else {
        count = ++scanned_data[index].second;
        message = QStringLiteral("Tekrarlandı. Toplam sayı ") + QString::number(count) + u'.';
    }
    update_table_ui(barcode, count, is_new);
    play_success_sound();
    announce_accessibility(barcode + u' ' + message);
    isbn_input->clear();
    isbn_input->setFocus();
}

void SerialScanDialog::undo_last_scan() {
    if (scan_history.isEmpty()) {
        QApplication::beep();
        return;
    }
    const QString barcode = scan_history.takeLast();
    // The index is used unchecked: history and counts have to change together, as they do here and
    // in on_barcode_scanned, so that a code from the history is still in the list.
    const qsizetype index = code_index(barcode);
    const int count = --scanned_data[index].second;
    QString message;
    // After the scans A, B, A the first undo lowers A to 1, the second brings B to 0 and removes
    // it, and the third removes A.
    if (count <= 0) {
        scanned_data.removeAt(index);
        remove_row_from_ui(barcode);
        message = QStringLiteral("Kayıt silindi.");
    } else {
        update_table_ui(barcode, count, false);
        message = QStringLiteral("Adet düşürüldü. Yeni sayı: ") + QString::number(count);
    }
    play_tones({{600, 150}});
    isbn_input->setFocus();
    announce_accessibility(QStringLiteral("Geri alındı: ") + message);
}

void SerialScanDialog::play_success_sound() {
    play_tones({{1500, 50}, {2500, 100}});
}

// Trusts is_new: true appends a row without searching, so passing it for a code already listed
// would show that code twice.
void SerialScanDialog::update_table_ui(const QString& barcode, int count, bool is_new) {
    if (is_new) {
        const int row = table->rowCount();
        table->insertRow(row);
        auto* label = new QLabel(barcode);
        label->setAlignment(Qt::AlignCenter);
        table->setCellWidget(row, 0, label);
        table->setItem(row, 1, new QTableWidgetItem(QString::number(count)));
        table->scrollToBottom();
        return;
    }
    const int row = table_row(barcode);
    if (row < 0)
        return;
    auto* item = new QTableWidgetItem(QString::number(count));
    // The table owns its items and deletes the one that is replaced here.
    table->setItem(row, 1, item);
    table->scrollToItem(item);
}

// The rows below move up, which disturbs nothing because table_row searches afresh on each call.
void SerialScanDialog::remove_row_from_ui(const QString& barcode) {
    const int row = table_row(barcode);
    if (row >= 0)
        table->removeRow(row);
}

void SerialScanDialog::announce_accessibility(const QString& text) {
    try {
        // The name is set before the event is posted, so that a screen reader asking for it on the
        // event gets the new one.
        isbn_input->setAccessibleName(field_name + QStringLiteral(". Son işlem: ") + text);
        QAccessibleEvent event(isbn_input, QAccessible::NameChanged);
        post_accessibility_event(event);
        // Orca passes over a changed name of the field it already stands on: the dialog's own
        // notice carries the result to it as well.
        post_accessibility_announcement(isbn_input, text);
    } catch (const std::exception& e) {
        core::log_ignored_error(e);
    }
}
