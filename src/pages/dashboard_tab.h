#pragma once

#include <QWidget>

class SharedState;

// The home page: counters, cash box, quick actions and recent transactions.
// Built once by the main window, which it keeps as `main`: publishing nothing yet, the page
// sees only the shared state.
class DashboardTab : public QWidget {
    Q_OBJECT
public:
    explicit DashboardTab(SharedState* main);

    SharedState* main;
};
