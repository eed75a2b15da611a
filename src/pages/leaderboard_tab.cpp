#include "pages/leaderboard_tab.h"

#include "pages/page_host.h"

LeaderboardTab::LeaderboardTab(PageHost* main_window) : QWidget(nullptr), main(main_window) {}
