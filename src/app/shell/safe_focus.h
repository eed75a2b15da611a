#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Gives the widget the keyboard focus at once; nothing for none. A failing focus request is
// written to the program's log as "Focus hatası: " and never reaches the caller.
void safe_focus(QWidget* widget);

// The first control inside `container` that Tab reaches and that can take the focus now; none
// when it holds none.
QWidget* first_tab_stop(QWidget* container);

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

// Keeps a window from coming back without a focused control. When a box closes, its window gets
// the keyboard back on the widget that had it; a widget disabled, hidden or deleted meanwhile (the
// delete button after its book is gone) takes no focus, and the window is then left focused on
// itself: a screen reader says only the window's title and the keys reach no control. Each time
// the window is activated and none of its controls holds the focus, `fallback` gets it.
class FocusAfterActivation final : public QObject {
    Q_OBJECT
public:
    FocusAfterActivation(QWidget* window, std::function<QWidget*()> fallback);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _focus_fallback_when_unfocused();

    QWidget* window_;
    std::function<QWidget*()> fallback_;
};
