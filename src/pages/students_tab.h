#pragma once

#include <QWidget>

class StudentsPageHost;

// The student page: the student card (number lookup, form, active loans and actions) beside the
// live student search with its result list. It holds no logic of its own: it builds the widgets,
// publishes them on the main window and wires them to the window's handlers.
// Built once by the main window, which it keeps as `main`.
class StudentsTab : public QWidget {
    Q_OBJECT
public:
    explicit StudentsTab(StudentsPageHost* main);

    StudentsPageHost* main;

private:
    void build_card(class QFormLayout* form_layout);
    void build_card_buttons(QFormLayout* form_layout);
    void build_search(class QVBoxLayout* layout);
    void build_shortcuts();
    // Return and Space on the result list: its current row (-1 when none), always column 0.
    void choose_current_result();
};
