#pragma once

#include <QWidget>

class PageHost;

// The student page: the student form, the active-loan table and the student list.
// Built once by the main window, which it keeps as `main`.
class StudentsTab : public QWidget {
    Q_OBJECT
public:
    explicit StudentsTab(PageHost* main);

    PageHost* main;
};
