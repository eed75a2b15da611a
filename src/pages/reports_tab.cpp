#include "pages/reports_tab.h"

ReportsTab::ReportsTab(SharedState* main_window) : QWidget(nullptr), main(main_window) {}
