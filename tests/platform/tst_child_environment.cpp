// What the programs this one starts inherit: everything of its environment but the database key.
#include "platform/child_environment.h"
#include "platform/desktop_shell.h"
#include "platform/key_source.h"
#include "support/scoped_variable.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestChildEnvironment : public QObject {
    Q_OBJECT

private slots:
    void the_key_is_left_out_and_the_rest_kept();
    void a_started_program_never_sees_the_key();
};

void TestChildEnvironment::the_key_is_left_out_and_the_rest_kept() {
    // As if the key were still in this process's environment.
    const test::ScopedVariable key(platform::InstalledKeySource::env_variable, QStringLiteral("GIZLI"));
    const test::ScopedVariable other("SELVOR_TEST_MARK", QStringLiteral("kalsin"));
    const QProcessEnvironment environment = platform::child_environment();
    QVERIFY(!environment.contains(QStringLiteral("SELVOR_DB_KEY")));
    QCOMPARE(environment.value(QStringLiteral("SELVOR_TEST_MARK")), QStringLiteral("kalsin"));
    QCOMPARE(environment.value(QStringLiteral("PATH")), qEnvironmentVariable("PATH"));
}

void TestChildEnvironment::a_started_program_never_sees_the_key() {
    const test::ScopedVariable key(platform::InstalledKeySource::env_variable, QStringLiteral("GIZLI"));
    const test::ScopedVariable other("SELVOR_TEST_MARK", QStringLiteral("kalsin"));
    QTemporaryDir folder;
    const QString written = folder.filePath(QStringLiteral("env.txt"));
    // The child writes its environment aside and moves it into place, so a whole file is read.
    QVERIFY(platform::QtDesktopShell().start_detached(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("env > \"$0.tmp\" && mv \"$0.tmp\" \"$0\""), written}));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(written), 10000);
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray environment = file.readAll();
    QVERIFY(environment.contains("SELVOR_TEST_MARK=kalsin"));
    QVERIFY(!environment.contains("SELVOR_DB_KEY"));
    QVERIFY(!environment.contains("GIZLI"));
}

QTEST_GUILESS_MAIN(TestChildEnvironment)
#include "tst_child_environment.moc"
