/*
 * Gets a short text spoken by one of two routes, chosen when compiling. One route hides and
 * re-shows a tiny child widget of the window, which a factory registered with Qt reports as a
 * notification; the other sends Qt's own announcement event from the source widget. Callers reach
 * the current announcer through a shared pointer in a function-local static, which the setter
 * swaps.
 */
#include "platform/screen_reader_announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace platform {

namespace {

// Qt asks installed factories by class name; null leaves every other class to the next factory.
// The name check is also what makes the cast to QWidget valid.
QAccessibleInterface* notice_interface(const QString& class_name, QObject* object) {
    if (class_name != QLatin1StringView(ScreenReaderNotice::staticMetaObject.className()))
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
}

// The window owns its notice and deletes it. Searching direct children only keeps the notice of a
// child dialog from being taken for this window's.
ScreenReaderNotice& notice_of(QWidget* window) {
    auto* notice = window->findChild<ScreenReaderNotice*>(QString(), Qt::FindDirectChildrenOnly);
    return notice ? *notice : *new ScreenReaderNotice(window);
}

std::shared_ptr<ScreenReaderAnnouncer> default_announcer() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0) && !defined(Q_OS_LINUX)
    return std::make_shared<ToolkitAnnouncer>();
#else
    return std::make_shared<NotificationAnnouncer>();
#endif
}

std::shared_ptr<ScreenReaderAnnouncer>& installed_announcer() {
    static std::shared_ptr<ScreenReaderAnnouncer> announcer = default_announcer();
    return announcer;
}

} // namespace

ScreenReaderNotice::ScreenReaderNotice(QWidget* window) : QWidget(window) {
    // A static initialiser runs once per process, so later notices do not install the factory
    // again.
    static const bool interface_known = (QAccessible::installFactory(&notice_interface), true);
    Q_UNUSED(interface_known);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 1, 1);
    lower();
    hide();
}

// Readers present the notice when it becomes showing, so it is hidden first and shown with
// the new text even when the text repeats.
void NotificationAnnouncer::announce(QWidget* source, const QString& text) {
    ScreenReaderNotice& notice = notice_of(source->window());
    notice.hide();
    notice.setAccessibleName(text);
    notice.show();
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
void ToolkitAnnouncer::announce(QWidget* source, const QString& text) {
    QAccessibleAnnouncementEvent announcement(source, text);
    announcement.setPoliteness(QAccessible::AnnouncementPoliteness::Assertive);
    QAccessible::updateAccessibility(&announcement);
}
#endif

ScreenReaderAnnouncer& screen_reader_announcer() {
    return *installed_announcer();
}

std::shared_ptr<ScreenReaderAnnouncer>
set_screen_reader_announcer(std::shared_ptr<ScreenReaderAnnouncer> announcer) {
    // After the swap the parameter holds the previous announcer. The new one must not be null,
    // because the getter dereferences it.
    std::swap(installed_announcer(), announcer);
    return announcer;
}

} // namespace platform
