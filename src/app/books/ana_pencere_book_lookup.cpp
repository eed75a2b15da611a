// The lookup button of the book form: the typed ISBN is looked up on a worker thread (central
// catalogue first, then the public services) and the answer fills the form.
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "app/shell/safe_focus.h"
#include "catalogue/book_info_fetcher.h"
#include "catalogue/lookup_settings.h"
#include "core/text_rules.h"
#include "db/database_manager.h"

#include <QApplication>

namespace {

// Compared letter for letter with the answer's `kaynak` value in `_islem_kunye_sonuclari_goster`;
// on any difference the fields still fill, but the notice and the announcement are left out.
const QString master_source_label = QStringLiteral("Selvor Master Künye");

} // namespace

void AnaPencere::islem_kunye_getir() {
    const QString isbn = core::py_strip(isbn_giris->text());
    if (isbn.isEmpty()) {
        prompter().warning(this, QStringLiteral("Eksik Bilgi"), QStringLiteral("ISBN girin."));
        return;
    }
    if (book_info_thread && book_info_thread->isRunning())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ol_getir_buton->setEnabled(false);
    ol_getir_buton->setText(QStringLiteral("Künye Getiriliyor..."));
    // Keeps the typed ISBN but drops the loaded copy and its id, so the answer lands in a form for
    // a new copy.
    islem_temizle_kitap_formu(false, true);

    // The service address and the hosts are read from the database here, before the worker starts,
    // which receives them ready-made.
    auto* worker = new BookInfoFetcher(
        isbn, google_books_api_key, this, _master_catalog_client(),
        catalogue::PublicBookServices(catalogue::lookup_settings::public_service_hosts(db)));
    book_info_thread = worker;
    connect(worker, &BookInfoFetcher::infoFetched, this, &AnaPencere::_islem_kunye_sonuclari_goster);
    connect(worker, &BookInfoFetcher::infoError, this, &AnaPencere::_islem_kunye_hata);
    connect(worker, &QThread::finished, this, &AnaPencere::_islem_kunye_thread_bitti);
    // Connected after `_islem_kunye_thread_bitti`, which clears `book_info_thread` before the
    // worker is deleted; the `isRunning` check above therefore meets no dangling pointer.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

// Built anew for each lookup, so a changed address in the settings counts from the next press of
// the button.
std::shared_ptr<const catalogue::MasterCatalogClient> AnaPencere::_master_catalog_client() {
    return std::make_shared<catalogue::MasterCatalogClient>(
        catalogue::lookup_settings::master_kunye_api_url(db));
}

void AnaPencere::_islem_kunye_sonuclari_goster(const catalogue::BookInfo& data) {
    kitap_adi_giris->setText(data.value(QStringLiteral("kitap_adi")));
    yazar_giris->setText(data.value(QStringLiteral("yazar")));
    yayinevi_giris->setText(data.value(QStringLiteral("yayinevi")));
    baski_yili_giris->setText(data.value(QStringLiteral("baski_yili")));
    kategori_giris->setText(data.value(QStringLiteral("kategori_str")));
    sayfa_sayisi_giris->setText(data.value(QStringLiteral("sayfa_sayisi")));
    dil_giris->setText(data.value(QStringLiteral("dil")));
    // An answer without a cover leaves `kapak_url` set but empty, not reset: `islem_kitap_kaydet`
    // then passes an empty text instead of a null QVariant.
    kapak_url = data.value(QStringLiteral("kapak_url"));
    if (!kapak_url->isEmpty())
        islem_kapak_yukle(*kapak_url);
    else
        kapak_resmi_etiketi->setText(QStringLiteral("Kapak fotoğrafı bulunamadı."));
    if (data.value(QStringLiteral("kaynak")) == master_source_label) {
        const QString notice = QStringLiteral("Künye Selvor Master veritabanından getirildi.");
        bildirim_goster(notice, notice_kind::BASARI);
        _ekran_okuyucu_anonsu_yap(notice);
    }
    // The inventory id is what the answer cannot supply; left empty, saving asks for an automatic
    // one.
    safe_focus(kitap_id_giris);
}

// The cursor is restored before the box opens, so the librarian does not face a wait cursor while
// reading the message.
void AnaPencere::_islem_kunye_hata(const QString& hata_mesaji) {
    QApplication::restoreOverrideCursor();
    prompter().warning(this, QStringLiteral("Bulunamadı"), hata_mesaji);
}

// Runs after an answer and after an error alike, which is why the button is released here and not
// in either handler.
void AnaPencere::_islem_kunye_thread_bitti() {
    QApplication::restoreOverrideCursor();
    ol_getir_buton->setEnabled(true);
    ol_getir_buton->setText(QStringLiteral("Künye Getir (İnternet)"));
    book_info_thread = nullptr;
}
