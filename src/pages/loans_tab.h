#pragma once

#include <QWidget>

class LoansPageHost;
class QFormLayout;

// The lend-and-return page: the student number, the copy barcode, the preset due date and the
// lend, return and lost buttons. It keeps nothing itself: its widgets are published on the
// window, and its buttons and Enter keys run the window's loan-desk handlers.
// Built once by the main window, which it keeps as `main`.
class LoansTab : public QWidget {
    Q_OBJECT
public:
    explicit LoansTab(LoansPageHost* main);

    LoansPageHost* main;

private:
    void _build_student_row(QFormLayout* form);
    void _build_copy_row(QFormLayout* form);
    void _build_due_date_row(QFormLayout* form);
    void _build_buttons(QFormLayout* form);
};
