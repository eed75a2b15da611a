#include "platform/sine_tone_player.h"
#include "platform/tone_samples.h"

#include <QMediaDevices>
#include <QtTest>

#include <cstdint>
#include <span>

namespace {

std::span<const std::int16_t> samples_of(const QByteArray& bytes) {
    return {reinterpret_cast<const std::int16_t*>(bytes.constData()),
            size_t(bytes.size()) / sizeof(std::int16_t)};
}

int largest_swing(std::span<const std::int16_t> samples) {
    int largest = 0;
    for (const std::int16_t s : samples)
        largest = std::max(largest, std::abs(int(s)));
    return largest;
}

class RecordingPlayer final : public platform::TonePlayer {
public:
    QList<QPair<int, int>> played;
    void play(int frequency_hz, int duration_ms) override { played << qMakePair(frequency_hz, duration_ms); }
};

} // namespace

class TestTonePlayer : public QObject {
    Q_OBJECT

private slots:
    void sine_samples_data();
    void sine_samples();
    void nothing_to_sound_gives_no_samples();
    void no_output_device_rings_the_bell();
    void desk_tones_use_the_audio_output();
};

void TestTonePlayer::sine_samples_data() {
    QTest::addColumn<int>("hz");
    QTest::addColumn<int>("ms");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    // The desk's three tones, on the rates and layouts audio outputs commonly prefer.
    QTest::newRow("success, mono") << 1000 << 150 << 44100 << 1;
    QTest::newRow("refusal, stereo") << 300 << 400 << 48000 << 2;
    QTest::newRow("information, low rate") << 700 << 100 << 22050 << 1;
}

void TestTonePlayer::sine_samples() {
    QFETCH(int, hz);
    QFETCH(int, ms);
    QFETCH(int, rate);
    QFETCH(int, channels);
    const QByteArray bytes = platform::sine_tone_samples(hz, ms, rate, channels);
    const auto all = samples_of(bytes);
    const qsizetype frames = qsizetype(rate) * ms / 1000;
    QCOMPARE(qsizetype(all.size()), frames * channels);

    // Every channel of a frame carries the same sample; the first channel is the tone.
    QList<std::int16_t> tone;
    for (qsizetype frame = 0; frame < frames; ++frame) {
        for (int channel = 1; channel < channels; ++channel)
            QCOMPARE(all[frame * channels + channel], all[frame * channels]);
        tone << all[frame * channels];
    }

    // Pitch: one rise through zero per cycle.
    int rises = 0;
    for (qsizetype i = 1; i < tone.size(); ++i)
        rises += tone[i - 1] < 0 && tone[i] >= 0;
    QVERIFY2(std::abs(rises - hz * ms / 1000) <= 1, qPrintable(QString::number(rises)));

    // Loudness: the middle reaches the set share of full scale and no more.
    const int peak = int(platform::tone_amplitude * INT16_MAX);
    const std::span<const std::int16_t> samples(tone.constData(), size_t(tone.size()));
    QVERIFY(std::abs(largest_swing(samples) - peak) <= peak / 100);

    // No click: silence at both ends, and the first and last millisecond stay well below the peak.
    QCOMPARE(tone.first(), std::int16_t(0));
    QCOMPARE(tone.last(), std::int16_t(0));
    const size_t one_ms = size_t(rate / 1000);
    QVERIFY(largest_swing(samples.first(one_ms)) < peak / 4);
    QVERIFY(largest_swing(samples.last(one_ms)) < peak / 4);
    QVERIFY(largest_swing(samples.subspan(size_t(platform::tone_fade_ms) * one_ms, one_ms)) > peak * 9 / 10);
}

void TestTonePlayer::nothing_to_sound_gives_no_samples() {
    QVERIFY(platform::sine_tone_samples(0, 150, 44100, 1).isEmpty());
    QVERIFY(platform::sine_tone_samples(1000, 0, 44100, 1).isEmpty());
    QVERIFY(platform::sine_tone_samples(1000, 150, 0, 1).isEmpty());
}

void TestTonePlayer::no_output_device_rings_the_bell() {
    auto bell = std::make_shared<RecordingPlayer>();
    platform::SineTonePlayer player([] { return QAudioDevice(); }, bell);
    player.play(1000, 150);
    player.play(300, 400);
    QCOMPARE(bell->played, (QList<QPair<int, int>>{{1000, 150}, {300, 400}}));
}

void TestTonePlayer::desk_tones_use_the_audio_output() {
    QVERIFY(dynamic_cast<platform::SineTonePlayer*>(&platform::tone_player()));
    QVERIFY_THROWS_NO_EXCEPTION(platform::tone_player().play(300, 400));
    // The desktop's output as the desk finds it: a machine without one (a headless test machine)
    // rings the bell instead.
    auto bell = std::make_shared<RecordingPlayer>();
    platform::SineTonePlayer player(&QMediaDevices::defaultAudioOutput, bell);
    player.play(300, 400);
    if (QMediaDevices::defaultAudioOutput().isNull())
        QCOMPARE(bell->played, (QList<QPair<int, int>>{{300, 400}}));
}

QTEST_MAIN(TestTonePlayer)
#include "tst_tone_player.moc"
