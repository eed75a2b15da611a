#pragma once

#include <QWidget>

class PageHost;

// The reading-game page: the leaderboard, the season reset and the certificates.
// Built once by the main window, which it keeps as `main`.
class LeaderboardTab : public QWidget {
    Q_OBJECT
public:
    explicit LeaderboardTab(PageHost* main);

    PageHost* main;
};
