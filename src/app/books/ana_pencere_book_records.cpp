// Saving the book form as a new copy or as a change of the loaded one, and deleting the loaded
// copy. The book service checks, numbers and writes; the desk shows its answer and refreshes.
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "core/text_rules.h"
#include "services/book_service.h"

void AnaPencere::islem_kitap_kaydet() {
    // An empty id field asks for the next inventory number, which the librarian writes on the label.
    const bool automatic_id = !secili_kitap_id && core::py_strip(kitap_id_giris->text()).isEmpty();
    // The texts go as typed: trimming and every check are the service's.
    ServiceResult result = service_book->save_book(
        secili_kitap_id, kitap_id_giris->text(), isbn_giris->text(), kitap_adi_giris->text(),
        yazar_giris->text(), yayinevi_giris->text(), baski_yili_giris->text(), kategori_giris->text(),
        cevirmen_giris->text(), sayfa_sayisi_giris->text(), dil_giris->text(), raf_no_giris->text(),
        kapak_url ? QVariant(*kapak_url) : QVariant(), demirbas_on_eki,
        isbn_kopyalarini_guncelle->isChecked());
    if (result.success && automatic_id)
        result.message += QStringLiteral(" Otomatik verilen Kitap ID: ") +
                          result.extra.value(extra_key::KITAP_ID).toString();
    _show_record_result(result);
}

void AnaPencere::islem_kitap_sil() {
    // Only the administrator can press the button, and only with a copy loaded; a copy on loan
    // or with any loan history is refused by the database. One stray Alt+S must not delete.
    if (secili_kitap_id && !_copy_deletion_confirmed(*secili_kitap_id))
        return;
    const ServiceResult result = service_book->delete_book(secili_kitap_id.value_or(QString()));
    _show_record_result(result);
}

bool AnaPencere::_copy_deletion_confirmed(const QString& kitap_id) {
    const QString text =
        u'\'' + kitap_adi_giris->text() + QStringLiteral("' (ID: ") + kitap_id +
        QStringLiteral(") kitabını silmek istediğinize emin misiniz?\nBu işlem geri alınamaz.");
    return prompter().question(this, QStringLiteral("Silme Onayı"), text, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

void AnaPencere::_show_record_result(const ServiceResult& result) {
    if (!result.success) {
        // The form stays as it is, so the input can be corrected and saved again.
        prompter().warning(this, QStringLiteral("Hata"), result.message);
        _islem_sonucunu_duyur(result.message);
        return;
    }
    prompter().information(this, QStringLiteral("Başarılı"), result.message);
    _islem_sonucunu_duyur(result.message);
    islem_temizle_kitap_formu(false, false);
    islem_kitap_listele();
    islem_dashboard_guncelle();
}
