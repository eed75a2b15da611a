#pragma once

#include "platform/screen_reader_announcer.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <memory>

namespace test {

// The texts handed to the screen readers' announcer, with the widget each was spoken for.
class RecordingAnnouncer final : public platform::ScreenReaderAnnouncer {
public:
    QList<QPair<QWidget*, QString>> announced;
    void announce(QWidget* source, const QString& text) override { announced << qMakePair(source, text); }
    QStringList texts() const {
        QStringList list;
        for (const auto& [source, text] : announced)
            list << text;
        return list;
    }
};

// Installs a recorder for the life of the guard, then puts the previous announcer back.
class ScopedAnnouncer {
public:
    ScopedAnnouncer() : previous_(platform::set_screen_reader_announcer(recorder)) {}
    ~ScopedAnnouncer() { platform::set_screen_reader_announcer(previous_); }
    ScopedAnnouncer(const ScopedAnnouncer&) = delete;
    ScopedAnnouncer& operator=(const ScopedAnnouncer&) = delete;

    const std::shared_ptr<RecordingAnnouncer> recorder = std::make_shared<RecordingAnnouncer>();

private:
    std::shared_ptr<platform::ScreenReaderAnnouncer> previous_;
};

} // namespace test
