/*
 * Sends accessibility events and spoken announcements to replaceable receivers and drops
 * exceptions from either; events pass through one function pointer shared by the whole program.
 */
#include "app/shell/accessibility_events.h"

#include "platform/screen_reader_announcer.h"

#include <QAccessible>

#include <utility>

namespace {

AccessibilityUpdater current_updater = &QAccessible::updateAccessibility;

} // namespace

void post_accessibility_event(QAccessibleEvent& event) {
    try {
        current_updater(&event);
    } catch (...) {
    }
}

AccessibilityUpdater set_accessibility_updater(AccessibilityUpdater updater) {
    // post_accessibility_event calls the pointer unchecked, so `updater` must not be null.
    return std::exchange(current_updater, updater);
}

void post_accessibility_announcement(QWidget* source, const QString& text) {
    try {
        platform::screen_reader_announcer().announce(source, text);
    } catch (...) {
    }
}
