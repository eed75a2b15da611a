/*
 * Checks that the program's clock, its two output channels and its application log can be
 * redirected for a while and then return to what they were. The clock and the captures are scope
 * guards: creating one redirects, and the end of its block restores, so the inner braces mark how
 * long each holds. The log sink has no guard and stays until it is set again, so the tests that
 * install one also clear it with an empty function.
 */
#include "core/app_error.h"
#include "core/app_log_channel.h"
#include "core/clock.h"
#include "core/output.h"

#include <QTest>
#include <QThread>

class TestClockOutput : public QObject {
    Q_OBJECT

private slots:
    void fixed_clock_is_installed_and_restored();
    void time_formats_data();
    void time_formats();
    void output_is_captured_per_channel();
    void output_from_another_thread_is_captured();
    void app_log_records_reach_the_capture_then_the_sink_before_it();
    void failing_app_log_sink_is_an_ignored_error();
};

void TestClockOutput::fixed_clock_is_installed_and_restored() {
    // Read before the guard exists, so this is the real date to compare with afterwards.
    const QDate real_today = core::clock().today();
    {
        core::ScopedClock guard(
            std::make_shared<core::FixedClock>(QDateTime(QDate(2024, 3, 1), QTime(9, 30))));
        QCOMPARE(core::clock().today(), QDate(2024, 3, 1));
        QCOMPARE(core::clock().now().time(), QTime(9, 30));
    }
    // One day of difference is allowed because midnight may pass between the two readings; the
    // fixed date of 2024 would be much further off.
    QVERIFY(qAbs(core::clock().today().daysTo(real_today)) <= 1);
}

void TestClockOutput::time_formats_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::newRow("ledger stamp") << "%Y-%m-%d %H:%M:%S"
                                  << "2025-01-31 07:05:03";
    QTest::newRow("backup stamp") << "%Y-%m-%d_%H-%M-%S"
                                  << "2025-01-31_07-05-03";
    // %f is always six digits, so 42917 microseconds gain a leading zero.
    QTest::newRow("microseconds") << "%Y%m%d_%H%M%S_%f"
                                  << "20250131_070503_042917";
    QTest::newRow("literal percent") << "100%% %d"
                                     << "100% 31";
}

void TestClockOutput::time_formats() {
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    // QTime stops at milliseconds, so the microseconds come separately. The two agree: 42917
    // microseconds are the 42 ms plus 917 more.
    const core::FixedClock at(QDateTime(QDate(2025, 1, 31), QTime(7, 5, 3, 42)), 42917);
    QCOMPARE(core::format_time(at.now_precise(), pattern), text);
}

void TestClockOutput::output_is_captured_per_channel() {
    core::OutputCapture capture;
    core::print_line(QStringLiteral("Kasa özet hatası: x"));
    core::log_error(QStringLiteral("Ayar okuma hatası: y"));
    QCOMPARE(capture.printed(), QStringList{QStringLiteral("Kasa özet hatası: x")});
    QCOMPARE(capture.logged(), QStringList{QStringLiteral("Ayar okuma hatası: y")});
    {
        // The newer capture takes the lines while it lives. Had "iç" reached the outer one as
        // well, the count below would be 3, not 2.
        core::OutputCapture inner;
        core::print_line(QStringLiteral("iç"));
        QCOMPARE(inner.printed(), QStringList{QStringLiteral("iç")});
    }
    core::print_line(QStringLiteral("dış"));
    QCOMPARE(capture.printed().size(), 2);
    QCOMPARE(capture.printed().last(), QStringLiteral("dış"));
}

void TestClockOutput::output_from_another_thread_is_captured() {
    core::OutputCapture capture;
    // The line is written on another thread while the capture belongs to this one, so a capture
    // kept per thread would miss it.
    QThread* worker = QThread::create([] { core::log_error(QStringLiteral("işçi")); });
    worker->start();
    // The thread must have ended before it is deleted, and by then its line has been written.
    QVERIFY(worker->wait(5000));
    delete worker;
    QCOMPARE(capture.logged(), QStringList{QStringLiteral("işçi")});
}

void TestClockOutput::app_log_records_reach_the_capture_then_the_sink_before_it() {
    QStringList installed;
    // The sink holds a reference to installed, so it has to be cleared before that list goes out
    // of scope.
    core::set_app_log_sink([&installed](const QString& message, const std::exception& cause) {
        installed << message + QStringLiteral(" / ") + core::error_text(cause);
    });
    {
        core::AppLogCapture capture;
        // The capture stands in front of the sink: this record must not appear in installed, which
        // ends with the later one only.
        core::app_log_error(QStringLiteral("Liste hatası."),
                            core::AppError(QStringLiteral("no such table: X")));
        QCOMPARE(capture.messages(), QStringList{QStringLiteral("Liste hatası.")});
        QCOMPARE(capture.causes(), QStringList{QStringLiteral("no such table: X")});
    }
    core::app_log_error(QStringLiteral("Arama hatası."), std::runtime_error("disk I/O error"));
    core::set_app_log_sink({});
    QCOMPARE(installed, QStringList{QStringLiteral("Arama hatası. / disk I/O error")});
}

void TestClockOutput::failing_app_log_sink_is_an_ignored_error() {
    core::OutputCapture output;
    // Logging must not bring down its caller: the sink's exception is caught inside app_log_error
    // and reported on the error channel.
    core::set_app_log_sink([](const QString&, const std::exception&) {
        throw core::AppError(QStringLiteral("günlük dosyası yazılamadı"));
    });
    core::app_log_error(QStringLiteral("Liste hatası."), std::runtime_error("x"));
    core::set_app_log_sink({});
    // Only the sink's own failure is reported here, not the message that was being logged.
    QCOMPARE(output.logged(),
             QStringList{QStringLiteral("Sessiz hata yoksayildi: günlük dosyası yazılamadı")});
}

QTEST_GUILESS_MAIN(TestClockOutput)
#include "tst_clock_output.moc"
