#pragma once

#include "core/app_error.h"
#include "platform/tone_player.h"

#include <QList>
#include <QPair>

#include <functional>

namespace test {

// Records every tone as (Hz, ms); fails each one when told to.
class RecordingTonePlayer final : public platform::TonePlayer {
public:
    QList<QPair<int, int>> played;
    bool fail = false;
    std::function<void()> on_play; // runs as the tone sounds

    void play(int frequency_hz, int duration_ms) override {
        if (on_play)
            on_play();
        if (fail)
            throw core::AppError(QStringLiteral("ses aygıtı yok"));
        played << qMakePair(frequency_hz, duration_ms);
    }
};

// Installs a recorder for the life of the guard.
class ScopedTonePlayer {
public:
    ScopedTonePlayer() : previous_(platform::set_tone_player(recorder)) {}
    ~ScopedTonePlayer() { platform::set_tone_player(previous_); }
    std::shared_ptr<RecordingTonePlayer> recorder = std::make_shared<RecordingTonePlayer>();

private:
    std::shared_ptr<platform::TonePlayer> previous_;
};

} // namespace test
