#pragma once

#include <QWidget>

class PageHost;

// The reports page: report lists, spreadsheet exports, label sheets and the shared result table.
// Built once by the main window, which it keeps as `main`.
class ReportsTab : public QWidget {
    Q_OBJECT
public:
    explicit ReportsTab(PageHost* main);

    PageHost* main;
};
