// The book form: clearing it, filling it from a copy, finding a copy by its inventory id, the
// prefill of a new copy from a catalogued ISBN and picking a copy from the book list.
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "app/shell/safe_focus.h"
#include "core/domain_words.h"
#include "core/output.h"
#include "core/py_text.h"
#include "core/text_rules.h"
#include "db/database_manager.h"
#include "pages/books_tab.h"
#include "pages/result_table.h"
#include "services/book_service.h"

namespace {

const QString default_sync_text = QStringLiteral("Aynı ISBN'li kopyaların künyesini de güncelle");

QString text_or_empty(const QVariant& value) {
    return result_table::cell_text(value);
}

QString sync_text(qint64 other_copies) {
    if (other_copies <= 0)
        return default_sync_text;
    return QStringLiteral("Aynı ISBN'li ") + QString::number(other_copies) +
           QStringLiteral(" kopyanın künyesini de güncelle");
}

// "'Dune' bulundu. Durum: Ödünçte.": the stored state as it is said, not as it is stored.
QString found_copy_text(const sql::Row& kitap) {
    QString state = text_or_empty(kitap[u"durum"]);
    if (state == STATUS_ODUNC_VERILDI)
        state = QStringLiteral("Ödünçte");
    return u'\'' + text_or_empty(kitap[u"kitap_adi"]) + QStringLiteral("' bulundu. Durum: ") + state + u'.';
}

} // namespace

void AnaPencere::islem_temizle_kitap_formu(bool keep_id, bool keep_isbn) {
    _empty_book_form(keep_id, keep_isbn);
    if (keep_isbn)
        safe_focus(kitap_id_giris);
    else
        safe_focus(keep_id ? kitap_adi_giris.data() : isbn_giris.data());
}

void AnaPencere::_empty_book_form(bool keep_id, bool keep_isbn) {
    _typed_id_replaces_copy = false;
    if (!keep_isbn)
        isbn_giris->clear();
    if (!keep_id) {
        kitap_id_giris->clear();
        kitap_id_giris->setPlaceholderText(QStringLiteral("[Otomatik ID için boş bırakın]"));
    }
    for (QLineEdit* field : {kitap_adi_giris.data(), yazar_giris.data(), yayinevi_giris.data(),
                             baski_yili_giris.data(), kategori_giris.data(), cevirmen_giris.data(),
                             sayfa_sayisi_giris.data(), dil_giris.data(), raf_no_giris.data()})
        field->clear();
    kapak_url.reset();
    // A cover still on its way belongs to the copy that was in the form.
    _abandon_cover_download();
    kapak_resmi_etiketi->clear();
    kapak_resmi_etiketi->setText(QStringLiteral("Kapak fotoğrafı burada görünecek..."));
    secili_kitap_id.reset();
    isbn_kopyalarini_guncelle->setChecked(false);
    isbn_kopyalarini_guncelle->setEnabled(false);
    isbn_kopyalarini_guncelle->setText(default_sync_text);
    kitap_sil_buton->setEnabled(false);
    kitap_kayip_buton->setEnabled(false);
}

void AnaPencere::islem_doldur_kitap_formu(const sql::Row& kitap) {
    // A found copy or an ISBN prefill: the id field no longer holds an id typed over a copy.
    _typed_id_replaces_copy = false;
    isbn_giris->setText(text_or_empty(kitap[u"isbn"]));
    kitap_id_giris->setText(text_or_empty(kitap[u"kitap_id"]));
    kitap_id_giris->setPlaceholderText(QString());
    kitap_adi_giris->setText(text_or_empty(kitap[u"kitap_adi"]));
    yazar_giris->setText(text_or_empty(kitap[u"yazar"]));
    yayinevi_giris->setText(text_or_empty(kitap[u"yayinevi"]));
    baski_yili_giris->setText(text_or_empty(kitap[u"baski_yili"]));
    kategori_giris->setText(text_or_empty(kitap[u"kategori"]));
    cevirmen_giris->setText(text_or_empty(kitap[u"cevirmen"]));
    sayfa_sayisi_giris->setText(text_or_empty(kitap[u"sayfa_sayisi"]));
    dil_giris->setText(text_or_empty(kitap[u"dil"]));
    raf_no_giris->setText(text_or_empty(kitap[u"raf_no"]));

    const QVariant cover = kitap[u"kapak_url"];
    kapak_url = core::is_none(cover) ? std::nullopt : std::optional<QString>(cover.toString());
    if (kapak_url && !kapak_url->isEmpty()) {
        islem_kapak_yukle(*kapak_url);
        return;
    }
    _abandon_cover_download();
    kapak_resmi_etiketi->clear();
    kapak_resmi_etiketi->setText(QStringLiteral("Kapak fotoğrafı bulunamadı."));
}

void AnaPencere::islem_kitap_bul() {
    const ServiceResult result = service_book->load_book_for_form(core::py_strip(kitap_id_giris->text()));
    if (!result.success) {
        prompter().warning(this, QStringLiteral("Bulunamadı"), result.message);
        islem_temizle_kitap_formu(true, false);
        return;
    }
    const auto kitap = result.extra.value(extra_key::KITAP).value<sql::Row>();
    islem_doldur_kitap_formu(kitap);
    secili_kitap_id = kitap[u"kitap_id"].toString();

    const qint64 other_copies = service_book->get_isbn_copy_count(*secili_kitap_id, kitap[u"isbn"]);
    const bool can_edit = yetki_seviyesi == role::ADMIN;
    isbn_kopyalarini_guncelle->setChecked(other_copies > 0);
    isbn_kopyalarini_guncelle->setText(sync_text(other_copies));
    isbn_kopyalarini_guncelle->setEnabled(other_copies > 0 && can_edit);
    kitap_sil_buton->setEnabled(can_edit);
    kitap_kayip_buton->setEnabled(can_edit);
    kitap_kaydet_buton->setEnabled(can_edit);
    // The id stays selected: the next scan into the field replaces it instead of joining it.
    kitap_id_giris->selectAll();
    // The focus stays in the id field while the form fills: a screen reader hears nothing of it.
    _ekran_okuyucu_anonsu_yap(found_copy_text(kitap));
}

void AnaPencere::book_id_edited() {
    // A loaded copy's id is never renamed: typing over it starts a new lookup, and until then the
    // form shows no copy for save, delete or lost to act on.
    if (!secili_kitap_id)
        return;
    _empty_book_form(true, false);
    _typed_id_replaces_copy = true;
}

void AnaPencere::book_id_entered() {
    // In a form for a new copy Return only ends the typing: a lookup would empty the fields.
    if (_typed_id_replaces_copy || secili_kitap_id)
        islem_kitap_bul();
}

void AnaPencere::islem_isbn_kontrol_ve_doldur() {
    const QString isbn = core::py_strip(isbn_giris->text());
    // The box below takes the focus from the field, which finishes its editing once more.
    if (isbn.isEmpty() || secili_kitap_id || _isbn_prefill_running)
        return;
    _isbn_prefill_running = true;
    try {
        // Exactly as typed: a text with hyphens does not find a copy stored without them.
        if (const std::optional<sql::Row> kitap = db.find_book_by_isbn_any(isbn)) {
            islem_doldur_kitap_formu(*kitap);
            kitap_id_giris->clear();
            secili_kitap_id.reset();
            prompter().information(
                this, QStringLiteral("Kopya Ekleme"),
                QStringLiteral("Bu ISBN kayıtlı. Bilgiler dolduruldu.\nYeni 'Kitap ID' girin."));
            safe_focus(kitap_id_giris);
        }
    } catch (const std::exception& e) {
        core::log_ignored_error(e);
    }
    _isbn_prefill_running = false;
}

void AnaPencere::islem_kitap_tablodan_sec(int row, int /*col*/) {
    try {
        // Column 1 holds the inventory id; column 0 the tick boxes.
        const QTableWidgetItem* item = kitap_listesi_tablo->item(row, 1);
        if (!item)
            return;
        kitap_id_giris->setText(item->text());
        islem_kitap_bul();
        sekme_yapisi->setCurrentWidget(page_kitaplar);
    } catch (const std::exception& e) {
        core::log_ignored_error(e);
    }
}
