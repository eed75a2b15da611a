// The book list and its live search by title and author.
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "core/text_rules.h"
#include "pages/result_table.h"
#include "services/book_service.h"

namespace {

constexpr qsizetype rows_freed_between_event_turns = 5000;

// The rows of a whole catalogue take as long to free as the window may stand still (30 ms at
// 200,000 copies): they go from the end in steps, with events handled between steps.
void free_rows_in_steps(ServiceResult& result) {
    sql::Rows rows = result.extra.take(extra_key::DATA).value<sql::Rows>();
    while (rows.size() > rows_freed_between_event_turns) {
        rows.resize(rows.size() - rows_freed_between_event_turns);
        result_table::pump_events();
    }
}

} // namespace

void AnaPencere::islem_kitap_listele() {
    _list_books([this](const std::function<bool()>& between_steps) {
        return service_book->list_all_books(between_steps);
    });
}

void AnaPencere::islem_kitap_gelismis_arama() {
    const QString title = core::py_strip(kitap_arama_ad_giris->text());
    const QString author = core::py_strip(kitap_arama_yazar_giris->text());
    if (title.isEmpty() && author.isEmpty()) {
        islem_kitap_listele();
        return;
    }
    _list_books([this, &title, &author](const std::function<bool()>& between_steps) {
        return service_book->search_books(title, author, between_steps);
    });
}

void AnaPencere::_list_books(const std::function<ServiceResult(const std::function<bool()>&)>& read) {
    // The whole catalogue takes longer to read than the window may stand still: the read goes in
    // steps with events handled between them, and a list or search started meanwhile wins.
    const quint64 request = ++_book_list_request;
    const QPointer<AnaPencere> alive(this);
    const auto still_wanted = [&] {
        return alive && _book_list_request == request;
    };
    // What is already pending (the page just shown, the letter just typed) is painted before the
    // first step is read rather than after it: the two together were the list's longest stretch.
    result_table::pump_events();
    if (!still_wanted())
        return;
    ServiceResult result = read([&] {
        result_table::pump_events();
        return still_wanted();
    });
    if (still_wanted())
        _show_book_rows(result);
    free_rows_in_steps(result);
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
