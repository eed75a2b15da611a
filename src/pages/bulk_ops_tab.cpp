#include "pages/bulk_ops_tab.h"

#include "pages/page_host.h"

BulkOpsTab::BulkOpsTab(PageHost* main_window) : QWidget(nullptr), main(main_window) {}
