#include "app/shell/caret_before_focus.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>

CaretBeforeFocus::CaretBeforeFocus(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
}

bool CaretBeforeFocus::eventFilter(QObject* watched, QEvent* event) {
    // Setting the caret where it stands makes a field that never reported it report it now; for
    // one that has, it changes nothing. A spin box's own text field is a line edit too.
    if (event->type() == QEvent::Show)
        if (auto* field = qobject_cast<QLineEdit*>(watched); field && !field->hasFocus())
            field->setCursorPosition(field->cursorPosition());
    return false;
}
