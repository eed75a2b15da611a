// The pages refreshed after a desk action changes loans or students, or a settings save moves due
// dates.
#include "app/shell/ana_pencere.h"
#include "pages/books_tab.h"

#include <QStackedWidget>

namespace {

constexpr int book_list_delay_ms = 50;
constexpr int leaderboard_delay_ms = 100;

} // namespace

void AnaPencere::refresh_after_circulation_change() {
    // The lists wait a moment so that the desk's own answer is on screen first.
    islem_dashboard_guncelle();
    QTimer::singleShot(book_list_delay_ms, this, [this] { _refresh_book_list_when_shown(); });
    QTimer::singleShot(leaderboard_delay_ms, this, [this] { islem_liderlik_guncelle(); });
}

void AnaPencere::_refresh_book_list_when_shown() {
    _book_list_outdated = content_area->currentWidget() != page_kitaplar;
    if (!_book_list_outdated)
        islem_kitap_listele();
}

void AnaPencere::refresh_after_due_dates_change() {
    islem_dashboard_guncelle();
    if (secili_ogrenci_id)
        _list_active_loans();
    if (_shown_report_list)
        _fill_report_table(*_shown_report_list);
}
