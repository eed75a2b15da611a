/*
 * Queues scanned barcodes and moves them all to one shelf after a single confirmation. Enter in
 * the barcode field starts the path: the text is normalised, checked against the queue, looked up,
 * then added to both `barcodes` and the visible list, whose indexes must stay equal because
 * removal uses one index for both. The update hands the whole queue to the book service and closes
 * the dialog only on success. Outcomes of the queue and update actions go through announce(), so
 * the status line and the screen reader get the same text.
 */
#include "app/bulk/bulk_shelf_update_dialog.h"

#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "core/text_rules.h"
#include "db/database_manager.h"
#include "services/book_service.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// A scan or a shelf code as the station compares and stores it: trimmed and upper-cased without
// any locale rule (a small dotted i becomes I, never the Turkish İ).
QString normalised(const QString& text) {
    // A scan of " ab12 " becomes "AB12", so the duplicate check matches whatever the case or
    // surrounding spaces. The shelf passes through here too: "a-12" is stored as "A-12".
    return core::py_strip(text).toUpper();
}

QString count_text(qsizetype count) {
    return QString::number(count);
}

// Scanners end each scan with Enter, which must reach the field only, never a button.
QPushButton* station_button(const QString& text, const QString& accessible_name) {
    auto* button = new QPushButton(text);
    button->setAccessibleName(accessible_name);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QLabel* plain_label(const QString& text) {
    auto* label = new QLabel(text);
    // Left to itself, QLabel guesses the format and would render a title that looks like HTML as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The form must be built before the buttons, because _build_buttons() adds its rows to the layout
// that _build_form() installs. Focus is set last so that the first scan lands in the barcode field
// without a click.
BulkShelfUpdateDialog::BulkShelfUpdateDialog(DatabaseManager& db_manager, QWidget* parent)
    : QDialog(parent), db(db_manager), book_service(std::make_unique<BookService>(db_manager)) {
    setWindowTitle(QStringLiteral("Barkodla Toplu Raf Değiştir"));
    setMinimumSize(620, 520);
    setAccessibleName(QStringLiteral("Barkodla toplu raf değiştirme penceresi"));
    _build_form();
    _build_buttons();
    barcode_input->setFocus();
}

// Defined here because the header only forward-declares BookService, and the unique_ptr needs the
// complete type to delete it.
BulkShelfUpdateDialog::~BulkShelfUpdateDialog() = default;

void BulkShelfUpdateDialog::_build_form() {
    auto* layout = new QVBoxLayout(this);
    const QString explanation =
        QStringLiteral("Rafı değişecek kitapların barkodlarını peş peşe okutun. Barkod "
                       "okuyucunun Enter tuşu kitabı sıraya ekler.");
    auto* info = plain_label(explanation);
    info->setAccessibleName(explanation);
    layout->addWidget(info);

    barcode_input = new QLineEdit;
    barcode_input->setPlaceholderText(QStringLiteral("Barkodu okutun ve Enter tuşuna basın"));
    barcode_input->setAccessibleName(QStringLiteral("Rafı değişecek kitap barkodu"));
    barcode_input->setAccessibleDescription(QStringLiteral(
        "Her barkoddan sonra Enter tuşuna basın. Aynı barkod listeye yalnız bir kez eklenir."));
    connect(barcode_input, &QLineEdit::returnPressed, this, &BulkShelfUpdateDialog::add_barcode);

    shelf_input = new QLineEdit;
    shelf_input->setPlaceholderText(QStringLiteral("Örn: A-12"));
    // The limit applies to the raw text, so spaces that are trimmed later still count towards the
    // 50 characters.
    shelf_input->setMaxLength(50);
    shelf_input->setAccessibleName(QStringLiteral("Yeni raf numarası"));
    shelf_input->setAccessibleDescription(
        QStringLiteral("Listedeki bulunan kitapların taşınacağı raf numarasını girin."));

    auto* form = new QFormLayout;
    auto* barcode_label = new QLabel(QStringLiteral("Kitap Barkodu:"));
    barcode_label->setBuddy(barcode_input);
    form->addRow(barcode_label, barcode_input);
    auto* shelf_label = new QLabel(QStringLiteral("Yeni Raf Numarası:"));
    shelf_label->setBuddy(shelf_input);
    form->addRow(shelf_label, shelf_input);
    layout->addLayout(form);

    // Titles and barcodes come from the catalogue and the scanner: shown as plain text.
    status_label = plain_label(QStringLiteral("Henüz barkod eklenmedi."));
    status_label->setAccessibleName(QStringLiteral("Toplu raf işlem durumu"));
    layout->addWidget(status_label);

    barcode_list = new QListWidget;
    barcode_list->setAccessibleName(QStringLiteral("Okutulan kitap barkodları"));
    barcode_list->setAccessibleDescription(
        QStringLiteral("Her satırda barkod, kitap adı ve mevcut raf numarası bulunur."));
    layout->addWidget(barcode_list);
}

void BulkShelfUpdateDialog::_build_buttons() {
    remove_button = station_button(QStringLiteral("Seçili Barkodu Çıkar"),
                                   QStringLiteral("Seçili barkodu listeden çıkar"));
    clear_button = station_button(QStringLiteral("Listeyi Temizle"),
                                  QStringLiteral("Okutulan barkod listesini temizle"));
    update_button = station_button(QStringLiteral("Rafları Güncelle (Alt+G)"),
                                   QStringLiteral("Listedeki kitapların raflarını güncelle"));
    connect(remove_button, &QPushButton::clicked, this, &BulkShelfUpdateDialog::remove_selected);
    connect(clear_button, &QPushButton::clicked, this, &BulkShelfUpdateDialog::clear_list);
    connect(update_button, &QPushButton::clicked, this, &BulkShelfUpdateDialog::update_shelves);
    // The "(Alt+G)" in the button's text is only a label, since it holds no "&" mnemonic; this
    // shortcut is what makes the keys work, with the focus on any widget of the dialog.
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Alt+G")), this);
    connect(shortcut, &QShortcut::activated, this, &BulkShelfUpdateDialog::update_shelves);

    auto* row = new QHBoxLayout;
    row->addWidget(remove_button);
    row->addWidget(clear_button);
    row->addWidget(update_button);
    // The cast holds only because _build_form() has already installed a QVBoxLayout; with no
    // layout set this would be a null pointer.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addLayout(row);

    auto* close_button =
        station_button(QStringLiteral("Kapat"), QStringLiteral("Toplu raf penceresini kapat"));
    // Closing rejects the dialog, so the caller does not reload the book list.
    connect(close_button, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close_button);
}

void BulkShelfUpdateDialog::announce(const QString& message) {
    status_label->setText(message);
    // The cast gives null for a missing parent as well as for one of another class; the message
    // then stays on the status line alone.
    if (auto* window = qobject_cast<AnaPencere*>(parentWidget()))
        window->_ekran_okuyucu_anonsu_yap(message);
}

void BulkShelfUpdateDialog::add_barcode() {
    const QString barcode = normalised(barcode_input->text());
    // Cleared before any check, so that after an empty, duplicate or failed scan the next one does
    // not get appended to the old text.
    barcode_input->clear();
    if (barcode.isEmpty()) {
        announce(QStringLiteral("Barkod alanı boş. Lütfen bir kitap barkodu okutun."));
        return;
    }
    if (barcodes.contains(barcode)) {
        announce(barcode + QStringLiteral(" barkodu listede zaten var. Toplam ") +
                 count_text(barcodes.size()) + QStringLiteral(" barkod bulunuyor."));
        return;
    }
    // The barcode is not in the queue yet, hence the + 1: with two queued, the third is announced
    // as "Toplam 3".
    const auto [row, message] = _describe_new_barcode(barcode, barcodes.size() + 1);
    // The barcode and its row are both appended at the end, which keeps row and entry at the same
    // index.
    barcodes << barcode;
    barcode_list->addItem(row);
    announce(message);
    barcode_input->setFocus();
}

// The lookup comes before the barcode joins the queue, so a failing read leaves the queue as it was.
// Title and count go into the template in one fill: a title holding "%1" stays as typed.
std::pair<QString, QString> BulkShelfUpdateDialog::_describe_new_barcode(const QString& barcode,
                                                                         qsizetype count) {
    // An unknown barcode is not refused: it joins the queue and counts in the total, and its row
    // says that no book was found.
    const std::optional<sql::Row> book = db.find_book_by_id(barcode);
    if (!book)
        return {barcode + QStringLiteral(" - Kayıtlı kitap bulunamadı"),
                QStringLiteral("%1 listeye eklendi ancak kayıtlı kitap bulunamadı. Toplam %2 barkod.")
                    .arg(barcode, count_text(count))};
    const QString title = (*book)[u"kitap_adi"].toString();
    const QString shelf = (*book)[u"raf_no"].toString();
    // A null shelf also converts to an empty string, so both cases show "Belirtilmedi".
    const QString shown_shelf = shelf.isEmpty() ? QStringLiteral("Belirtilmedi") : shelf;
    return {barcode + QStringLiteral(" - ") + title + QStringLiteral(" - Mevcut raf: ") + shown_shelf,
            QStringLiteral("%1 listeye eklendi. Toplam %2 barkod.").arg(title, count_text(count))};
}

void BulkShelfUpdateDialog::remove_selected() {
    const int index = barcode_list->currentRow();
    // currentRow() is -1 when no row is current, as in an empty list; takeAt() must not be reached
    // with it.
    if (index < 0) {
        announce(QStringLiteral("Listeden çıkarılacak barkodu seçin."));
        return;
    }
    const QString removed = barcodes.takeAt(index);
    // takeItem() only detaches the row and passes its ownership to the caller, so it has to be
    // deleted here. Once removed, the same barcode can be scanned again, because the duplicate
    // check looks at the current queue only.
    delete barcode_list->takeItem(index);
    announce(removed + QStringLiteral(" listeden çıkarıldı. Toplam ") + count_text(barcodes.size()) +
             QStringLiteral(" barkod kaldı."));
}

// Empties the queue and the rows together so their indexes still match. The typed shelf is kept
// for the next batch.
void BulkShelfUpdateDialog::clear_list() {
    barcodes.clear();
    barcode_list->clear();
    announce(QStringLiteral("Barkod listesi temizlendi."));
    barcode_input->setFocus();
}

// Checks run from cheapest to final: a non-empty queue, a non-empty shelf, then the confirmation.
// Each early return leaves the queue and the typed shelf untouched, so the librarian can correct
// the input and try again.
void BulkShelfUpdateDialog::update_shelves() {
    if (barcodes.isEmpty()) {
        announce(QStringLiteral("Rafı değişecek en az bir kitap barkodu okutun."));
        barcode_input->setFocus();
        return;
    }
    const QString shelf = normalised(shelf_input->text());
    if (shelf.isEmpty()) {
        announce(QStringLiteral("Yeni raf numarasını girin."));
        shelf_input->setFocus();
        return;
    }
    // No is passed as the default button, so an Enter sent by the scanner while the question is
    // open does not confirm the move.
    const auto answer =
        prompter().question(this, QStringLiteral("Raf Değişikliğini Onayla"),
                            count_text(barcodes.size()) + QStringLiteral(" barkod için yeni raf numarası ") +
                                shelf + QStringLiteral(" olacak. Devam edilsin mi?"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        announce(QStringLiteral("Raf değiştirme işlemi iptal edildi."));
        return;
    }
    const ServiceResult result = book_service->bulk_update_shelf_by_barcodes(barcodes, shelf);
    // On failure the dialog stays open with its queue, ready for another attempt.
    if (!result.success) {
        prompter().warning(this, QStringLiteral("İşlem Tamamlanamadı"), result.message);
        announce(result.message);
        return;
    }
    prompter().information(this, QStringLiteral("Raflar Güncellendi"), result.message);
    announce(result.message);
    // Accepting is what makes islem_toplu_raf_degistir() reload the book list, so it happens only
    // after a successful update.
    accept();
}
