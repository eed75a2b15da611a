// The pages refreshed after a desk action changes loans or students.
#include "app/shell/ana_pencere.h"

namespace {

constexpr int book_list_delay_ms = 50;
constexpr int leaderboard_delay_ms = 100;

} // namespace

void AnaPencere::refresh_after_circulation_change() {
    // The lists wait a moment so that the desk's own answer is on screen first.
    islem_dashboard_guncelle();
    QTimer::singleShot(book_list_delay_ms, this, [this] { islem_kitap_listele(); });
    QTimer::singleShot(leaderboard_delay_ms, this, [this] { islem_liderlik_guncelle(); });
}
