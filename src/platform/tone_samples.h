#pragma once

#include <QByteArray>

namespace platform {

// How loud a tone is, as a share of the largest 16-bit sample: clear at the desk without being
// harsh next to a reading room.
inline constexpr double tone_amplitude = 0.4;
// A tone rises from and falls to silence over this long; starting or stopping a sine wave
// mid-swing clicks in the speaker.
inline constexpr int tone_fade_ms = 5;

// A sine tone of the pitch and length as signed 16-bit native-endian samples, the same sample in
// every channel of a frame, faded in and out. Empty when the pitch, length or format is not positive.
QByteArray sine_tone_samples(int frequency_hz, int duration_ms, int sample_rate, int channel_count);

} // namespace platform
