#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace platform {

// Has screen readers speak a short text at once (the outcome of a desk action), wherever the
// keyboard focus is.
class ScreenReaderAnnouncer {
public:
    virtual ~ScreenReaderAnnouncer() = default;
    // Speaks `text` on behalf of `source`, a widget of the window the text belongs to.
    virtual void announce(QWidget* source, const QString& text) = 0;
};

// What AT-SPI readers such as Orca speak. They pass over a changed name of a label that has
// no focus, receive no Alert event of the toolkit and know no announcement event before Qt
// 6.8, but they present an object of the notification role as soon as it appears. So each
// announcement shows the window's notice anew, named after the text.
class NotificationAnnouncer final : public ScreenReaderAnnouncer {
public:
    void announce(QWidget* source, const QString& text) override;
};

// The notice NotificationAnnouncer keeps in a window: a 1x1 widget that paints nothing and
// takes neither focus nor mouse; assistive technology sees it as a notification. It stays
// hidden until the first announcement, also when its window is shown.
class ScreenReaderNotice final : public QWidget {
    Q_OBJECT
public:
    explicit ScreenReaderNotice(QWidget* window);
};

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
// The toolkit's own announcement event, which the readers of Windows speak.
class ToolkitAnnouncer final : public ScreenReaderAnnouncer {
public:
    void announce(QWidget* source, const QString& text) override;
};
#endif

// The process-wide announcer: the toolkit's announcement where the toolkit has one and the
// desktop's readers hear it, the notification notice on Linux and with older toolkits.
ScreenReaderAnnouncer& screen_reader_announcer();
// Installs an announcer and answers the previous one (tests install a recorder, then restore).
std::shared_ptr<ScreenReaderAnnouncer>
set_screen_reader_announcer(std::shared_ptr<ScreenReaderAnnouncer> announcer);

} // namespace platform
