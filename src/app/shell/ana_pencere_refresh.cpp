// The pages refreshed after a desk action changes loans or students.
#include "app/shell/ana_pencere.h"

void AnaPencere::refresh_after_circulation_change() {
    // The home page, the book list (after 50 ms) and the leaderboard (after 100 ms) are
    // refreshed here once they have content; none has any yet.
}
