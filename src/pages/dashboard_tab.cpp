#include "pages/dashboard_tab.h"

DashboardTab::DashboardTab(SharedState* main_window) : QWidget(nullptr), main(main_window) {}
