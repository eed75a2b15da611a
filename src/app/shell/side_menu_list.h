#pragma once

#include <QListWidget>

// The side menu's list. Screen readers see only its shown rows: the rows the role hides are
// neither counted nor listed ("list with 8 items" in duty mode), and the rows are numbered as
// the toolkit numbers them in its focus and selection events, which skip hidden rows.
// Moving over a row with the arrow keys only makes it current; Return, Enter or a click on a
// row chooses it, so a row that opens a dialog opens it only when asked.
class SideMenuList final : public QListWidget {
    Q_OBJECT
public:
    explicit SideMenuList(QWidget* parent = nullptr);

signals:
    void rowChosen(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
