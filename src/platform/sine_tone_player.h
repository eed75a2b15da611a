#pragma once

#include "platform/tone_player.h"

#include <QAudioDevice>
#include <QPointer>

#include <functional>

class QAudioSink;

namespace platform {

// Sounds each tone at its own pitch: generated sine samples played on the desktop's audio
// output, without waiting for the tone to end. A new tone cuts off the one still sounding. With
// no output device, or one that cannot be opened, the tone goes to the fallback (the bell), so the
// desk is never silent.
class SineTonePlayer final : public TonePlayer {
public:
    using OutputFinder = std::function<QAudioDevice()>;

    // Finds the desktop's default output at every tone, so a headset plugged in later is used.
    SineTonePlayer();
    SineTonePlayer(OutputFinder find_output, std::shared_ptr<TonePlayer> fallback);

    void play(int frequency_hz, int duration_ms) override;

private:
    // Starts the samples on the device; false when the device refused them.
    bool start_on(const QAudioDevice& device, int frequency_hz, int duration_ms);

    OutputFinder find_output_;
    std::shared_ptr<TonePlayer> fallback_;
    QPointer<QAudioSink> sounding_;
};

} // namespace platform
