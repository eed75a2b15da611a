/*
 * Accessibility events pass through one handler, which looks at the object each event is about.
 * Text changes of a line edit whose echo mode is not Normal are rebuilt with mask characters
 * first; other events go on as they came. Both paths end in one delivery step, which calls the
 * handler found at installation or, without one, hands the event to Qt.
 */
#include "app/shell/password_text_filter.h"

#include <QAccessible>
#include <QLineEdit>
#include <QStyle>

namespace {

QAccessible::UpdateHandler next_handler = nullptr;

void filter_event(QAccessibleEvent* event);

void deliver(QAccessibleEvent* event) {
    if (next_handler) {
        next_handler(event);
        return;
    }
    // Qt delivers to the platform only while no handler is installed: step aside for this event.
    QAccessible::installUpdateHandler(nullptr);
    // With the filter still installed, this call would enter filter_event again and recurse
    // without end.
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&filter_event);
}

// The field whose text is not shown as typed, or null.
QLineEdit* masked_field(const QAccessibleEvent* event) {
    auto* field = qobject_cast<QLineEdit*>(event->object());
    return field && field->echoMode() != QLineEdit::Normal ? field : nullptr;
}

QString masked(const QString& text, const QLineEdit* field) {
    const QChar mask(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field));
    // One mask character for each UTF-16 unit keeps lengths and positions true: "abc" becomes
    // three masks.
    return QString(text.size(), mask);
}

// The same change, at the same places, with no typed character in it.
template <typename Event> void deliver_masked(const Event& event, Event&& masked_event) {
    // The event's constructor derives a cursor position from the change itself, so the original's
    // is copied over it.
    masked_event.setCursorPosition(event.cursorPosition());
    deliver(&masked_event);
}

void filter_event(QAccessibleEvent* event) {
    QLineEdit* field = masked_field(event);
    if (!field) {
        deliver(event);
        return;
    }
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto& inserted = *static_cast<QAccessibleTextInsertEvent*>(event);
        deliver_masked(inserted, QAccessibleTextInsertEvent(field, inserted.changePosition(),
                                                            masked(inserted.textInserted(), field)));
        return;
    }
    case QAccessible::TextRemoved: {
        const auto& removed = *static_cast<QAccessibleTextRemoveEvent*>(event);
        deliver_masked(removed, QAccessibleTextRemoveEvent(field, removed.changePosition(),
                                                           masked(removed.textRemoved(), field)));
        return;
    }
    case QAccessible::TextUpdated: {
        const auto& updated = *static_cast<QAccessibleTextUpdateEvent*>(event);
        deliver_masked(updated, QAccessibleTextUpdateEvent(field, updated.changePosition(),
                                                           masked(updated.textRemoved(), field),
                                                           masked(updated.textInserted(), field)));
        return;
    }
    default:
        deliver(event);
    }
}

} // namespace

void install_password_text_filter() {
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(&filter_event);
    // A repeated installation gets filter_event back as the previous handler; kept as
    // next_handler, it would make deliver and filter_event call each other forever.
    if (previous != &filter_event)
        next_handler = previous;
}
