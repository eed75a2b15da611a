#pragma once

#include <QWidget>

class QVBoxLayout;
class ReportsPageHost;

// The reports page: the report lists with their shared result table, the spreadsheet exports
// with the loan history's date range, the discipline log and the two label commands. It holds
// no logic: its widgets are published on the window and its buttons run the window's handlers.
// Built once by the main window, which it keeps as `main`; focus entering the page lands on its
// first button.
class ReportsTab : public QWidget {
    Q_OBJECT
public:
    explicit ReportsTab(ReportsPageHost* main);

    ReportsPageHost* main;

private:
    QWidget* _build_report_lists(QVBoxLayout* layout);
    void _build_exports(QVBoxLayout* layout);
    void _build_date_row(QVBoxLayout* layout);
    void _build_range_exports_and_labels(QVBoxLayout* layout);
};
