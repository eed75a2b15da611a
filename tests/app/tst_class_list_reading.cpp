// The class-list reading helper: a hostile file costs that file only, and a stopped or late
// helper is killed.
#include "app/roster/class_list_reading.h"
#include "hostile_pdf.h"
#include "roster/student_pdf_parser.h"
#include "support/patience.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

#include <signal.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString three_classes = QStringLiteral(CLASS_LIST_FIXTURES) + u"/eokul_three_classes.pdf"_s;

// Sets only the program, so each test starts from the class's own limits and tightens just the one
// it is about.
ClassListReading built_reader() {
    ClassListReading reading;
    reading.reader_program = QStringLiteral(SELVOR_PDF_READER);
    return reading;
}

// A helper script that notes its process id in `pid_file`, then does what `then` says.
QString script(const QTemporaryDir& dir, const QString& name, const QByteArray& then) {
    // The id is written before `then` runs, so even a script that fails at once leaves it behind.
    // With exec the shell is replaced under the same id, so the noted id is also that of the
    // sleep.
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\necho $$ > \"" + dir.filePath(name + u".pid"_s).toUtf8() + "\"\n" + then + "\n");
    file.close();
    // Without the execute permission the script could not be started, and the tests would see a
    // failed start instead of the failure they ask for.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Signal 0 delivers nothing and only asks whether the process exists; ESRCH means it does not. A
// killed child that has not been waited for still counts as existing, so true also means it was
// reaped. A missing or empty id file gives false, so a helper that never started is not mistaken
// for one that was killed. The test for a positive id matters because kill() takes 0 and negative
// numbers for process groups.
bool process_gone(const QString& pid_file) {
    QFile file(pid_file);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const int pid = file.readAll().trimmed().toInt();
    return pid > 0 && ::kill(pid, 0) == -1 && errno == ESRCH;
}

} // namespace

class TestClassListReading : public QObject {
    Q_OBJECT
private slots:
    void reads_a_class_list_as_the_parser_does();
    void text_bomb_costs_the_file_only();
    void page_of_scattered_words();
    void failing_helpers_give_no_rows_data();
    void failing_helpers_give_no_rows();
    void stop_kills_the_helper();
};

void TestClassListReading::reads_a_class_list_as_the_parser_does() {
    const auto rows = built_reader().read(three_classes, [] { return false; });
    QCOMPARE(rows.size(), 40);
    // The rows cross a process boundary on their way back, so they are compared in full with those
    // parsed in this process.
    QCOMPARE(rows, roster::StudentPdfParser().parse_file(three_classes));
}

void TestClassListReading::text_bomb_costs_the_file_only() {
    QTemporaryDir dir;
    ClassListReading reading = built_reader();
    // 512 << 20 is 536870912 bytes, or 512 MB. The same cap holds for all three files read below,
    // so the good ones also prove that it leaves room for ordinary lists.
    reading.memory_limit = qint64(512) << 20;
    // With a little text beside its student the page reads as a class list.
    const QString small = dir.filePath(u"kucuk.pdf"_s);
    test::write_text_bomb(small, 4096);
    QCOMPARE(reading.read(small, [] { return false; }),
             (QList<roster::StudentPdfRow>{
                 {u"kucuk.pdf"_s, u"1234"_s, u"ALI"_s, u"KAYA"_s, u"9/A"_s, u"Lise"_s}}));
    // 64 MB of letters in a file of some 64 KB: the PDF library would need gigabytes to lay them
    // out, and the helper reaches its cap instead.
    const QString bomb = dir.filePath(u"bomba.pdf"_s);
    test::write_text_bomb(bomb, qint64(64) << 20);
    QVERIFY(QFileInfo(bomb).size() < 512 * 1024);
    QVERIFY(reading.read(bomb, [] { return false; }).isEmpty());
    // The reading goes on with the next file.
    QCOMPARE(reading.read(three_classes, [] { return false; }).size(), 40);
}

void TestClassListReading::page_of_scattered_words() {
    QTemporaryDir dir;
    const QString page = dir.filePath(u"daginik.pdf"_s);
    // Many separate words on one page are slow to arrange but no reason to give up: the helper
    // must finish within its default limits.
    test::write_scattered_words(page, 12000);
    const auto rows = built_reader().read(page, [] { return false; });
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows, roster::StudentPdfParser().parse_file(page));
}

// Each row is one way to go wrong: death by a signal, a non-zero exit code, a normal exit with
// output that cannot be understood, and no end at all.
void TestClassListReading::failing_helpers_give_no_rows_data() {
    QTest::addColumn<QByteArray>("then");
    QTest::newRow("aborts") << QByteArray("kill -ABRT $$");
    QTest::newRow("fails") << QByteArray("exit 3");
    QTest::newRow("writes no frame") << QByteArray("printf 'not a frame'");
    QTest::newRow("never ends") << QByteArray("exec sleep 600");
}
void TestClassListReading::failing_helpers_give_no_rows() {
    QFETCH(QByteArray, then);
    QTemporaryDir dir;
    ClassListReading reading;
    reading.reader_program = script(dir, u"reader"_s, then);
    // Only the script that never ends needs this limit; with it, half a second passes instead of
    // the ten minutes of its sleep.
    reading.time_limit = std::chrono::milliseconds(500);
    QVERIFY(reading.read(three_classes, [] { return false; }).isEmpty());
    QVERIFY(process_gone(dir.filePath(u"reader.pid"_s)));
    // A program that cannot even be started must give the same empty answer as one that fails
    // later.
    reading.reader_program = dir.filePath(u"missing"_s);
    QVERIFY(reading.read(three_classes, [] { return false; }).isEmpty());
}

void TestClassListReading::stop_kills_the_helper() {
    QTemporaryDir dir;
    ClassListReading reading;
    reading.reader_program = script(dir, u"reader"_s, "exec sleep 600");
    const QString pid_file = dir.filePath(u"reader.pid"_s);
    std::atomic<bool> stop = false;
    std::atomic<bool> done = false;
    // The list starts with one blank row, so finding it empty at the end proves that the result of
    // read() was stored.
    QList<roster::StudentPdfRow> rows{{}};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        rows = reading.read(three_classes, [&] { return stop.load(); });
        done = true;
    }));
    worker->start();
    // Stopping before the script has noted its id would leave no process to check. The file info
    // is built anew on each try, as a kept one would go on reporting the first size.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pid_file).size() > 0, test::patience_ms);
    QVERIFY(!process_gone(pid_file));
    stop = true;
    QTRY_VERIFY_WITH_TIMEOUT(done, test::patience_ms);
    // A QThread must have finished before it is destroyed, and `done` is set slightly before the
    // thread ends.
    worker->wait();
    QVERIFY(rows.isEmpty());
    QVERIFY(process_gone(pid_file));
}

QTEST_GUILESS_MAIN(TestClassListReading)
#include "tst_class_list_reading.moc"
