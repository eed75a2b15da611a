#include "pages/books_tab.h"

#include "pages/page_host.h"

BooksTab::BooksTab(PageHost* main_window) : QWidget(nullptr), main(main_window) {}
