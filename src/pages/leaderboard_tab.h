#pragma once

#include <QWidget>

class SharedState;

// The reading-game page: the leaderboard, the season reset and the certificates.
// Built once by the main window, which it keeps as `main`: publishing nothing yet, the page
// sees only the shared state.
class LeaderboardTab : public QWidget {
    Q_OBJECT
public:
    explicit LeaderboardTab(SharedState* main);

    SharedState* main;
};
