#include "pages/reports_tab.h"

#include "pages/page_host.h"

ReportsTab::ReportsTab(PageHost* main_window) : QWidget(nullptr), main(main_window) {}
