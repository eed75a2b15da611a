#pragma once

#include <memory>

namespace platform {

// Sounds short tones of a given pitch and length (the desk's audible feedback).
class TonePlayer {
public:
    virtual ~TonePlayer() = default;
    // Best effort: may throw when the tone cannot be sounded; callers decide what that means.
    virtual void play(int frequency_hz, int duration_ms) = 0;
};

// The system's bell, whatever the pitch: what sounds when there is no audio output. It never
// blocks the caller for the tone's length.
class SystemBell final : public TonePlayer {
public:
    void play(int frequency_hz, int duration_ms) override;
};

// The process-wide player (SineTonePlayer unless another was installed).
TonePlayer& tone_player();
// Installs a player and answers the previous one (tests install a recorder, then restore).
std::shared_ptr<TonePlayer> set_tone_player(std::shared_ptr<TonePlayer> player);

} // namespace platform
