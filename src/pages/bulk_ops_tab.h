#pragma once

#include <QWidget>

class BulkOpsPageHost;

// The bulk-operations page: the class-list and spreadsheet imports, the photo batch, the shelf
// station, graduation and the database maintenance. Built once by the main window, which it keeps
// as `main`; it publishes its buttons and the class field there and holds no logic of its own.
class BulkOpsTab : public QWidget {
    Q_OBJECT
public:
    explicit BulkOpsTab(BulkOpsPageHost* main);

    BulkOpsPageHost* main;
};
