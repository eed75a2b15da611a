#include "pages/loans_tab.h"

#include "pages/page_host.h"

LoansTab::LoansTab(PageHost* main_window) : QWidget(nullptr), main(main_window) {}
