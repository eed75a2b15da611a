#pragma once

#include <QWidget>

class BooksPageHost;

// The book page: the book form with its cover, the live search and the book list.
// Built once by the main window, which it keeps as `main` (through the book page's contract).
class BooksTab : public QWidget {
    Q_OBJECT
public:
    explicit BooksTab(BooksPageHost* main);

    BooksPageHost* main;
};
