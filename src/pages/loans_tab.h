#pragma once

#include <QWidget>

class PageHost;

// The lend-and-return page.
// Built once by the main window, which it keeps as `main`.
class LoansTab : public QWidget {
    Q_OBJECT
public:
    explicit LoansTab(PageHost* main);

    PageHost* main;
};
