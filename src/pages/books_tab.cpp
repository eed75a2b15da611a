#include "pages/books_tab.h"

BooksTab::BooksTab(BooksPageHost* main_window) : QWidget(nullptr), main(main_window) {}
