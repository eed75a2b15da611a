#include "pages/leaderboard_tab.h"

LeaderboardTab::LeaderboardTab(SharedState* main_window) : QWidget(nullptr), main(main_window) {}
