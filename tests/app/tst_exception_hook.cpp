/*
 * Checks that an exception nobody caught is logged, shown in one error box and does not end the
 * event loop. One test throws from a click and a timer under the running application; the other
 * hands an exception straight to the hook while the log cannot be written. The log is shared by
 * the whole process, so it is shut down after each test.
 */
#include "app/log/app_log.h"
#include "app/log/exception_hook.h"
#include "app/log/selvor_application.h"
#include "core/app_error.h"
#include "core/output.h"
#include "scripted_prompter.h"
#include "support/patience.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class TestExceptionHook : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after a failed test too, so one test's log does not reach the next.
    void cleanup() { app_log::shutdown(); }

    void throw_in_a_slot_is_logged_shown_and_the_loop_goes_on();
    void broken_log_still_shows_the_box();

private:
    static QString read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

void TestExceptionHook::throw_in_a_slot_is_logged_shown_and_the_loop_goes_on() {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("orvane_app.log"));
    app_log::setup(log);
    auto prompter = std::make_shared<test::ScriptedPrompter>();
    ScopedPrompter scoped(prompter);

    QPushButton button;
    connect(&button, &QPushButton::clicked, [] { throw core::AppError(QStringLiteral("düğme bozuk")); });
    bool later_timer_ran = false;
    // Fires inside the wait below. If the exception ended the loop, later_timer_ran would stay
    // false.
    QTimer::singleShot(0, [] { throw std::runtime_error("zamanlayıcı bozuk"); });
    QTimer::singleShot(5, [&] { later_timer_ran = true; });

    QTest::mouseClick(&button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(later_timer_ran, test::patience_ms);

    // The log is still open here, so both records must have been written out already.
    const QString text = read(log);
    QCOMPARE(text.count(QStringLiteral("[CRITICAL] orvane_app: Beklenmeyen yakalanmamış hata\n")), 2);
    QVERIFY(text.contains(QStringLiteral("core::AppError: düğme bozuk")));
    QVERIFY(text.contains(QStringLiteral("std::runtime_error: zamanlayıcı bozuk")));
    QCOMPARE(prompter->shown.size(), 2);
    for (const auto& shown : prompter->shown) {
        QCOMPARE(shown.kind, QStringLiteral("critical"));
        QCOMPARE(shown.title, QStringLiteral("Beklenmeyen Hata"));
        QCOMPARE(shown.text,
                 QStringLiteral("Programda beklenmeyen bir hata oluştu.\nDetaylar 'orvane_app.log' "
                                "dosyasına kaydedildi.\n\nLütfen bu dosyayı geliştiriciye iletin."));
    }
}

void TestExceptionHook::broken_log_still_shows_the_box() {
    // Every write to this device fails: the record cannot be written.
    app_log::setup(QStringLiteral("/dev/full"));
    auto prompter = std::make_shared<test::ScriptedPrompter>();
    ScopedPrompter scoped(prompter);
    core::OutputCapture output;

    uncaught_errors::_global_exception_hook(std::make_exception_ptr(core::AppError(QStringLiteral("bozuk"))));

    // The failed write leaves one line of output and must not keep the box from appearing.
    QCOMPARE(output.logged().size(), 1);
    QVERIFY(output.logged().first().startsWith(QStringLiteral("Sessiz hata yoksayildi: ")));
    QCOMPARE(prompter->titles(), QStringList{QStringLiteral("Beklenmeyen Hata")});
}

int main(int argc, char** argv) {
    // QTEST_MAIN would create a plain QApplication, while these tests need to run under
    // SelvorApplication.
    SelvorApplication app(argc, argv);
    TestExceptionHook test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exception_hook.moc"
