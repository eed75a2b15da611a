#pragma once

#include <QWidget>

class LeaderboardPageHost;

// The reading-game page: the season's top readers, the season reset and the certificates. Built
// once by the main window, which it keeps as `main`; it publishes the table and two buttons there.
// The table stays empty until the window fills it (when the page is chosen, after a return).
class LeaderboardTab : public QWidget {
    Q_OBJECT
public:
    explicit LeaderboardTab(LeaderboardPageHost* main);

    LeaderboardPageHost* main;

private:
    void _build_table();
};
