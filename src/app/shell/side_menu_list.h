#pragma once

#include <QListWidget>

// The side menu's list. Screen readers see only its shown rows: the rows the role hides are
// neither counted nor listed ("list with 8 items" in duty mode), and the rows are numbered as
// the toolkit numbers them in its focus and selection events, which skip hidden rows.
class SideMenuList final : public QListWidget {
    Q_OBJECT
public:
    explicit SideMenuList(QWidget* parent = nullptr);
};
