/*
 * Checks the application log through the files it leaves on disk: the layout of a record, the
 * one-time set-up, the roll-over at the size limit and the access rights. Apart from the test of
 * the default path, a test calls setup() with a path in its own temporary folder, logs something
 * and reads the bytes back. The log is state shared by the whole process, and a second setup()
 * changes nothing while one is active. cleanup() therefore shuts it down after each test;
 * otherwise a later test would still write to the file of an earlier one.
 */
#include "app/log/app_log.h"
#include "core/app_error.h"
#include "core/app_log_channel.h"
#include "support/file_modes.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestAppLog : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { app_log::shutdown(); }

    void records_have_the_line_format();
    void second_setup_changes_nothing();
    void causes_recorded_below_the_app_reach_the_file();
    void rolls_over_before_reaching_the_limit_data();
    void rolls_over_before_reaching_the_limit();
    void keeps_at_most_three_backups();
    void default_file_is_in_the_data_folder();
    void created_files_are_private();

private:
    // A file that can't be opened reads as empty, just like a file with no bytes, so tests that
    // care whether a file is there ask QFileInfo::exists() instead.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A failed QVERIFY returns from this helper alone: the calling test runs on with the failure
    // recorded.
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

void TestAppLog::records_have_the_line_format() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvane_app.log"));
    app_log::setup(path);
    QVERIFY2(QFileInfo::exists(path), "the file is opened at set-up");
    app_log::error(QStringLiteral("Focus hatası: çöküş"), QStringLiteral("core::AppError: çöküş"));
    app_log::critical(QStringLiteral("Beklenmeyen yakalanmamış hata"));

    const QStringList lines = QString::fromUtf8(read(path)).split(u'\n');
    QCOMPARE(lines.size(), 4); // two records, the first with one detail line, and the final newline
    // Matches a stamp such as "2025-03-07 10:00:00,000" and the blank after it. The pattern is
    // tied to the start of the line; endsWith() checks the rest of the record.
    const QRegularExpression stamp(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} )"));
    QVERIFY(stamp.match(lines[0]).hasMatch());
    QVERIFY(lines[0].endsWith(QStringLiteral(" [ERROR] orvane_app: Focus hatası: çöküş")));
    QCOMPARE(lines[1], QStringLiteral("core::AppError: çöküş"));
    QVERIFY(stamp.match(lines[2]).hasMatch());
    QVERIFY(lines[2].endsWith(QStringLiteral(" [CRITICAL] orvane_app: Beklenmeyen yakalanmamış hata")));
}

void TestAppLog::second_setup_changes_nothing() {
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a.log"));
    const QString second = dir.filePath(QStringLiteral("b.log"));
    app_log::setup(first);
    app_log::setup(second);
    app_log::error(QStringLiteral("bir kez"));
    QCOMPARE(read(first).count("bir kez"), 1);
    // setup() creates its file at once, so a second set-up that took effect would show here even
    // without a record.
    QVERIFY(!QFileInfo::exists(second));
}

void TestAppLog::causes_recorded_below_the_app_reach_the_file() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvane_app.log"));
    app_log::setup(path);
    // Goes through the core channel instead of app_log, so it passes only if setup() has connected
    // that channel to the file. The AppError becomes the detail line below the record.
    core::app_log_error(QStringLiteral("Liste hatası."),
                        core::AppError(QStringLiteral("no such table: Kitaplar")));

    const QStringList lines = QString::fromUtf8(read(path)).split(u'\n');
    QVERIFY(lines[0].endsWith(QStringLiteral(" [ERROR] orvane_app: Liste hatası.")));
    QCOMPARE(lines[1], QStringLiteral("core::AppError: no such table: Kitaplar"));
}

void TestAppLog::rolls_over_before_reaching_the_limit_data() {
    QTest::addColumn<int>("existing_bytes");
    QTest::addColumn<bool>("rolls_over");
    // A record line here is 52 bytes: the time stamp (23), " [ERROR] orvane_app: " (21), "xxxxxxx" and "\n".
    QTest::newRow("reaches the limit exactly") << int(app_log::max_bytes) - 52 << true;
    QTest::newRow("one byte short") << int(app_log::max_bytes) - 53 << false;
    QTest::newRow("would pass the limit") << int(app_log::max_bytes) - 8 << true;
}

// The roll-over is decided before the write, from the present size plus the new record. With
// max_bytes - 53 bytes the sum is max_bytes - 1 and the record is appended; with max_bytes - 52 it
// is exactly max_bytes, so the old bytes move unchanged to ".1" and the new file holds just the
// 52-byte record.
void TestAppLog::rolls_over_before_reaching_the_limit() {
    QFETCH(int, existing_bytes);
    QFETCH(bool, rolls_over);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvane_app.log"));
    write(path, QByteArray(existing_bytes, 'a'));

    app_log::setup(path);
    app_log::error(QStringLiteral("xxxxxxx"));

    const QByteArray current = read(path);
    QCOMPARE(QFileInfo::exists(path + QStringLiteral(".1")), rolls_over);
    if (rolls_over) {
        QCOMPARE(read(path + QStringLiteral(".1")).size(), existing_bytes);
        QCOMPARE(current.size(), 52);
    } else {
        QCOMPARE(current.size(), existing_bytes + 52);
    }
}

void TestAppLog::keeps_at_most_three_backups() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvane_app.log"));
    for (int i = 1; i <= 3; ++i)
        write(path + u'.' + QString::number(i), "yedek " + QByteArray::number(i));
    // A full file makes the next record roll over and the backups shift by one: "yedek 1" goes
    // from .1 to .2, "yedek 2" from .2 to .3, and "yedek 3" is dropped.
    write(path, QByteArray(int(app_log::max_bytes), 'a'));

    app_log::setup(path);
    app_log::error(QStringLiteral("yeni"));

    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 4);
    QCOMPARE(read(path + QStringLiteral(".2")), QByteArray("yedek 1"));
    QCOMPARE(read(path + QStringLiteral(".3")), QByteArray("yedek 2"));
    QCOMPARE(read(path + QStringLiteral(".1")).size(), qsizetype(app_log::max_bytes));
    QVERIFY(read(path).endsWith("orvane_app: yeni\n"));
}

void TestAppLog::default_file_is_in_the_data_folder() {
    QTemporaryDir dir;
    const QByteArray saved = qgetenv("PROGRAMDATA");
    qputenv("PROGRAMDATA", dir.path().toUtf8());
    const QString file = app_log::default_log_file();
    // The variable is put back before the comparison, because a failed QCOMPARE returns at once
    // and would leave the changed value to later tests. A null array means it was not set at all,
    // which differs from set but empty.
    saved.isNull() ? qunsetenv("PROGRAMDATA") : qputenv("PROGRAMDATA", saved);
    QCOMPARE(file, dir.filePath(QStringLiteral("Selvor_Revevariz/orvane_app.log")));
}

void TestAppLog::created_files_are_private() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvane_app.log"));
    app_log::setup(path);
    QVERIFY(test::is_owner_only(path));
    // A record of the whole limit rolls the file over: the new file is created private as well.
    app_log::error(QString(int(app_log::max_bytes), u'x'));
    app_log::error(QStringLiteral("yeni"));
    QVERIFY(QFileInfo::exists(path + QStringLiteral(".1")));
    QVERIFY(read(path).endsWith("orvane_app: yeni\n"));
    QVERIFY(test::is_owner_only(path));
}

QTEST_GUILESS_MAIN(TestAppLog)
#include "tst_app_log.moc"
