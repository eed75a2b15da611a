#include "pages/students_tab.h"

#include "pages/page_host.h"

StudentsTab::StudentsTab(PageHost* main_window) : QWidget(nullptr), main(main_window) {}
