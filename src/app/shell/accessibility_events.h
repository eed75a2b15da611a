#pragma once

class QAccessibleEvent;
class QString;
class QWidget;

// Hands accessibility events to assistive technology (QAccessible::updateAccessibility). A
// failure of one event is passed over without a trace, so it never keeps later events back.
void post_accessibility_event(QAccessibleEvent& event);

// Installs another receiver of the events and answers the previous one. Assistive technology
// is not active on a headless display, so tests install a recorder here.
using AccessibilityUpdater = void (*)(QAccessibleEvent* event);
AccessibilityUpdater set_accessibility_updater(AccessibilityUpdater updater);

// Has screen readers speak `text` at once for `source` (a widget of its window) through the
// platform's announcer (platform::set_screen_reader_announcer replaces it), passing a failure
// over as for an event.
void post_accessibility_announcement(QWidget* source, const QString& text);
