#include "pages/bulk_ops_tab.h"

BulkOpsTab::BulkOpsTab(SharedState* main_window) : QWidget(nullptr), main(main_window) {}
