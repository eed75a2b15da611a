#pragma once

#include <QWidget>

class SharedState;

// The bulk-operations page: imports, the photo batch, the shelf change, graduation, maintenance.
// Built once by the main window, which it keeps as `main`: publishing nothing yet, the page
// sees only the shared state.
class BulkOpsTab : public QWidget {
    Q_OBJECT
public:
    explicit BulkOpsTab(SharedState* main);

    SharedState* main;
};
