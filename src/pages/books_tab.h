#pragma once

#include <QWidget>

class PageHost;

// The book page: the book form with its cover, the live search and the book list.
// Built once by the main window, which it keeps as `main`.
class BooksTab : public QWidget {
    Q_OBJECT
public:
    explicit BooksTab(PageHost* main);

    PageHost* main;
};
