#pragma once

#include <QPointer>
#include <QWidget>

// Gives the widget the keyboard focus at once; nothing for none. A failing focus request is
// written to the program's log as "Focus hatası: " and never reaches the caller.
void safe_focus(QWidget* widget);

// Gives the keyboard back to the window that opens a dialog once the dialog and the boxes shown
// over it are gone, whichever of them closed last: left to the window system, the activation may
// go to a window already hidden, and then no window of the program takes the keys.
class FocusReturn {
public:
    // Remembers `opener`'s window and the widget of it that has the focus now.
    explicit FocusReturn(QWidget* opener);
    ~FocusReturn();
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};
