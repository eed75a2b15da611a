#include "platform/sine_tone_player.h"

#include "platform/tone_samples.h"

#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QTimer>

namespace platform {

namespace {

// Time for the sound server's queue to play out after a tone's own length.
constexpr int played_out_margin_ms = 500;

// The device's own rate and channels, in 16-bit samples (what the generator writes).
QAudioFormat tone_format(const QAudioDevice& device) {
    QAudioFormat format = device.preferredFormat();
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

} // namespace

SineTonePlayer::SineTonePlayer()
    : SineTonePlayer(&QMediaDevices::defaultAudioOutput, std::make_shared<SystemBell>()) {}

SineTonePlayer::SineTonePlayer(OutputFinder find_output, std::shared_ptr<TonePlayer> fallback)
    : find_output_(std::move(find_output)), fallback_(std::move(fallback)) {}

void SineTonePlayer::play(int frequency_hz, int duration_ms) {
    if (sounding_)
        sounding_->stop();
    const QAudioDevice device = find_output_();
    if (device.isNull() || !start_on(device, frequency_hz, duration_ms))
        fallback_->play(frequency_hz, duration_ms);
}

bool SineTonePlayer::start_on(const QAudioDevice& device, int frequency_hz, int duration_ms) {
    const QAudioFormat format = tone_format(device);
    if (!device.isFormatSupported(format))
        return false;
    // Owned by the application, so a tone still sounding at exit goes with it; each sink removes
    // itself once stopped.
    auto* sink = new QAudioSink(device, format, QCoreApplication::instance());
    QObject::connect(sink, &QAudioSink::stateChanged, sink, [sink](QAudio::State state) {
        if (state == QAudio::StoppedState)
            sink->deleteLater();
    });
    // The sink turns idle as soon as the sound server has taken every sample, well before they
    // have sounded, and stopping it drops what is still queued: it is stopped once the tone is
    // surely over.
    QTimer::singleShot(duration_ms + played_out_margin_ms, sink, &QAudioSink::stop);
    auto* samples = new QBuffer(sink);
    samples->setData(
        sine_tone_samples(frequency_hz, duration_ms, format.sampleRate(), format.channelCount()));
    samples->open(QIODevice::ReadOnly);
    sink->start(samples);
    if (sink->error() != QAudio::NoError) {
        sink->deleteLater();
        return false;
    }
    sounding_ = sink;
    return true;
}

} // namespace platform
