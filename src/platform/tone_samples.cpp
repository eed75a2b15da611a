#include "platform/tone_samples.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace platform {

namespace {

// The loudness of frame `index` of `frame_count`: a straight ramp at each end, full in between.
double fade_envelope(qsizetype index, qsizetype frame_count, qsizetype fade_frames) {
    if (fade_frames <= 0)
        return 1.0;
    const qsizetype from_edge = std::min(index, frame_count - 1 - index);
    return std::min(1.0, double(from_edge) / double(fade_frames));
}

} // namespace

QByteArray sine_tone_samples(int frequency_hz, int duration_ms, int sample_rate, int channel_count) {
    if (frequency_hz <= 0 || duration_ms <= 0 || sample_rate <= 0 || channel_count <= 0)
        return {};
    const qsizetype frame_count = qsizetype(sample_rate) * duration_ms / 1000;
    // A short tone keeps a full-loudness middle: each ramp takes at most a quarter of it.
    const qsizetype fade_frames = std::min(qsizetype(sample_rate) * tone_fade_ms / 1000, frame_count / 4);
    const double peak = tone_amplitude * INT16_MAX;
    const double step = 2.0 * std::numbers::pi * frequency_hz / sample_rate;

    QByteArray samples(frame_count * channel_count * qsizetype(sizeof(std::int16_t)), Qt::Uninitialized);
    auto* out = reinterpret_cast<std::int16_t*>(samples.data());
    for (qsizetype frame = 0; frame < frame_count; ++frame) {
        const double value = peak * fade_envelope(frame, frame_count, fade_frames) * std::sin(step * frame);
        const auto sample = std::int16_t(std::lround(value));
        for (int channel = 0; channel < channel_count; ++channel)
            *out++ = sample;
    }
    return samples;
}

} // namespace platform
