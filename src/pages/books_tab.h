#pragma once

#include <QWidget>

class BooksPageHost;
class QFormLayout;
class QVBoxLayout;

// The book page: the copy form with its cover, the live search and the book list. It holds no
// logic of its own: it builds the widgets, publishes them on the main window and wires them to
// the window's handlers; it loads no data. Built once by the main window, which it keeps as
// `main`.
class BooksTab : public QWidget {
    Q_OBJECT
public:
    explicit BooksTab(BooksPageHost* main);

    BooksPageHost* main;

private:
    void build_isbn_row(QFormLayout* form_layout);
    void build_id_row(QFormLayout* form_layout);
    void build_fields(QFormLayout* form_layout);
    void build_actions(QFormLayout* form_layout);
    void build_search(QVBoxLayout* layout);
    QWidget* build_cover_pane();
};
