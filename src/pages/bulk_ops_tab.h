#pragma once

#include <QWidget>

class PageHost;

// The bulk-operations page: imports, the photo batch, the shelf change, graduation, maintenance.
// Built once by the main window, which it keeps as `main`.
class BulkOpsTab : public QWidget {
    Q_OBJECT
public:
    explicit BulkOpsTab(PageHost* main);

    PageHost* main;
};
