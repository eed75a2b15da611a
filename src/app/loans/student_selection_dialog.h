#pragma once

#include "db/sql.h"

#include <QDialog>

#include <optional>

class QListWidget;
class QListWidgetItem;
class QPushButton;

// Asks which student is meant when one school number belongs to several active students (one
// per school unit). Lists the candidates in the order given; opening it makes the first one
// current unless another already is; accepting answers the id of the current row in
// `selected_student_id`. Screen readers hear the current candidate when the list gains the focus
// and whenever it changes there.
//
// Use it through AnaPencere::_belirsiz_ogrenciyi_sec(result), which opens it for a
// "student_ambiguous" answer of a service and answers the chosen id or none.
class StudentSelectionDialog : public QDialog {
    Q_OBJECT
public:
    explicit StudentSelectionDialog(const sql::Rows& candidates, QWidget* parent = nullptr);

    // The line shown for one candidate: name, class, unit and school number.
    static QString item_text(const sql::Row& candidate);

    void _accept_selection();

    std::optional<qint64> selected_student_id;
    QListWidget* list_widget = nullptr;
    QPushButton* select_button = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Tells screen readers which candidate is current (focus and selection on its row), while
    // the list has the focus.
    void _present_current_candidate();
};
