#pragma once

#include <QWidget>

class SharedState;

// The reports page: report lists, spreadsheet exports, label sheets and the shared result table.
// Built once by the main window, which it keeps as `main`: publishing nothing yet, the page
// sees only the shared state.
class ReportsTab : public QWidget {
    Q_OBJECT
public:
    explicit ReportsTab(SharedState* main);

    SharedState* main;
};
