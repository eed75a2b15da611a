// The scan button of the book form: the ISBN of a photographed barcode goes into the ISBN field
// and runs its check as if typed. The photo is read in a helper process, so the window stays
// usable and a decoder failure costs one photo.
#include "app/books/barcode_scan.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"

#include <QApplication>

namespace {

const QString not_found_text = QStringLiteral(
    "Barkod okunamadı.\n\nDenenenler:\n- 4 farklı yön (Dikey/Yatay)\n- Yüksek Kontrast\n- Siyah-Beyaz "
    "Modu\n\nLütfen fotoğrafın net olduğundan emin olun.");

} // namespace

void AnaPencere::islem_isbn_tara() {
    const QString path =
        prompter().open_file_name(this, QStringLiteral("Barkod Fotoğrafını Seç"), QString(),
                                  QStringLiteral("Resim Dosyaları (*.png *.jpg *.jpeg *.bmp)"));
    if (path.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    isbn_tara_buton->setEnabled(false);
    isbn_tara_buton->setText(QStringLiteral("Analiz Ediliyor..."));
    auto* scan = new BarcodeScan(barcode_reader_program.isEmpty() ? BarcodeScan::default_reader_program()
                                                                  : barcode_reader_program,
                                 this);
    connect(scan, &BarcodeScan::scanned, this, [this, scan](const QString& isbn) {
        scan->deleteLater();
        _islem_isbn_tarandi(isbn);
    });
    scan->start(path);
}

void AnaPencere::_islem_isbn_tarandi(const QString& isbn) {
    QApplication::restoreOverrideCursor();
    isbn_tara_buton->setEnabled(true);
    isbn_tara_buton->setText(QStringLiteral("📷 Foto Tara"));
    if (isbn.isEmpty()) {
        prompter().warning(this, QStringLiteral("Bulunamadı"), not_found_text);
        return;
    }
    isbn_giris->setText(isbn);
    emit isbn_giris->editingFinished();
    bildirim_goster(QStringLiteral("Barkod okundu: ") + isbn, notice_kind::BASARI);
}
