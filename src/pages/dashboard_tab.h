#pragma once

#include <QWidget>

class PageHost;

// The home page: counters, cash box, quick actions and recent transactions.
// Built once by the main window, which it keeps as `main`.
class DashboardTab : public QWidget {
    Q_OBJECT
public:
    explicit DashboardTab(PageHost* main);

    PageHost* main;
};
