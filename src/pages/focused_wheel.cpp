#include "pages/focused_wheel.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QWidget>

namespace {

// Set on the field itself, or on a list's viewport, which is what the wheel reaches there.
class FocusedWheelFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel || _field_of(watched)->hasFocus())
            return false;
        // Left unaccepted, the wheel travels on to the widgets around the field.
        event->ignore();
        return true;
    }

private:
    static QWidget* _field_of(QObject* watched) {
        auto* widget = static_cast<QWidget*>(watched);
        if (auto* list = qobject_cast<QAbstractItemView*>(widget->parentWidget());
            list && list->viewport() == widget)
            return list;
        return widget;
    }
};

// What the wheel reaches on `field` when it holds a value, else none.
QWidget* wheel_target(QWidget* field) {
    if (qobject_cast<QAbstractSpinBox*>(field) || qobject_cast<QComboBox*>(field))
        return field;
    if (auto* list = qobject_cast<QAbstractItemView*>(field))
        return list->viewport();
    return nullptr;
}

} // namespace

void take_wheel_only_with_focus(QWidget& root) {
    auto* filter = new FocusedWheelFilter(&root);
    for (QWidget* field : root.findChildren<QWidget*>()) {
        // A combo box's drop-down list is a window of its own and keeps its wheel.
        QWidget* target = wheel_target(field);
        if (!target || field->window() != root.window())
            continue;
        // Without it a wheel would first give the field the focus, then change its value.
        field->setFocusPolicy(Qt::StrongFocus);
        target->installEventFilter(filter);
    }
}
