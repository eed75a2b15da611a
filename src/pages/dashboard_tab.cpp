#include "pages/dashboard_tab.h"

#include "pages/page_host.h"

DashboardTab::DashboardTab(PageHost* main_window) : QWidget(nullptr), main(main_window) {}
