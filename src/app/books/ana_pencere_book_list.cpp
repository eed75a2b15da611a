// The book list and its live search by title and author.
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "core/text_rules.h"
#include "services/book_service.h"

void AnaPencere::islem_kitap_listele() {
    _show_book_rows(service_book->list_all_books());
}

void AnaPencere::islem_kitap_gelismis_arama() {
    const QString title = core::py_strip(kitap_arama_ad_giris->text());
    const QString author = core::py_strip(kitap_arama_yazar_giris->text());
    if (title.isEmpty() && author.isEmpty()) {
        islem_kitap_listele();
        return;
    }
    _show_book_rows(service_book->search_books(title, author));
}

void AnaPencere::_show_book_rows(const ServiceResult& result) {
    if (result.success) {
        populate_table(kitap_listesi_tablo, result.extra.value(extra_key::DATA).value<sql::Rows>());
        return;
    }
    // Rows of an earlier search must not pass for the answer to this one.
    populate_table(kitap_listesi_tablo, {});
    prompter().warning(this, QStringLiteral("Hata"), result.message);
}
