/*
 * Checks the two operations that copy the database file: the backup made on closing and the safety
 * copy made before compaction. Each test opens a manager on its own temporary database, brings the
 * file into a known state through the raw connection, runs one operation, and then inspects the
 * answer, the connection and the files in the backup folder. A fixed clock makes the time stamp in
 * a copy's name predictable. What counts as content is the database file itself, so the tests also
 * look at writes that are still in the log and at other connections holding them there.
 */
#include "core/clock.h"
#include "core/output.h"
#include "db/cipher_format.h"
#include "support/file_modes.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// The expected file names below carry this moment as 2025-01-31_17-45-03, so a change here must be
// made there too.
const QDateTime backup_moment(QDate(2025, 1, 31), QTime(17, 45, 3));

// A file that cannot be opened reads as empty, so comparing it with the bytes of a real database
// fails instead of stopping the run.
QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Existing content is truncated, and the bytes are flushed when f is destroyed on return, so
// callers can use the file at once. A failed QVERIFY marks the test as failed but returns from
// this helper alone.
void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A database file of an earlier version, which anyone could read.
void make_readable_by_all(const QString& path) {
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                            QFile::ReadOther));
}

// A backup is the encrypted file itself: it opens with the database key and holds the data.
QString stored_setting(const QString& backup_path, const QString& key) {
    sql::Connection copy = sql::Connection::open(backup_path);
    // The key has to be set before the first statement that reads the file, since its pages are
    // encrypted.
    cipher_format::apply_key(copy, test::test_key);
    const auto row =
        copy.execute(QStringLiteral("SELECT ayar_degeri FROM SistemAyarlari WHERE ayar_adi = ?"), {key})
            .fetchone();
    // A missing row gives a null string, which differs from any non-empty value a caller expects.
    return row ? row->at(0).toString() : QString();
}

} // namespace

class TestDbBackup : public QObject {
    Q_OBJECT

private slots:
    void exit_backup_creates_missing_nested_folder_and_replaces_same_second_copy();
    void exit_backup_into_a_file_path_fails_and_still_closes();
    void compaction_reports_gain_and_keeps_safety_copy();
    void compaction_report_formats_kilobytes_data();
    void compaction_report_formats_kilobytes();
    void compaction_with_pending_transaction_fails_and_rolls_back();
    void copies_hold_the_latest_write_or_none_is_taken_data();
    void copies_hold_the_latest_write_or_none_is_taken();
};

void TestDbBackup::exit_backup_creates_missing_nested_folder_and_replaces_same_second_copy() {
    core::ScopedClock clock(std::make_shared<core::FixedClock>(backup_moment));
    test::TempDatabase temp;
    auto db = temp.open();
    QVERIFY(db->set_ayar(QStringLiteral("yedek_deneme"), QStringLiteral("var")));
    db->backup_dir = QDir(temp.folder()).filePath(QStringLiteral("bir/iki/uc"));

    const QString expected =
        QDir(db->backup_dir).filePath(QStringLiteral("selvor.db_2025-01-31_17-45-03.backup"));
    // An earlier backup within the same second is replaced, not kept beside the new one.
    QVERIFY(QDir().mkpath(db->backup_dir));
    // These bytes are no database, so the comparison below fails if the old file survives under
    // this name.
    write_file(expected, "eski yedek");
    // The source is opened up to group and others first, so the owner-only check on the copy shows
    // that the copy does not simply take over the source's permissions.
    make_readable_by_all(temp.db_path());

    QVERIFY(db->close_and_backup());
    QVERIFY(!test::raw_conn(*db).is_open());
    // The source is read after closing, when no further write by this manager can change it, so
    // both files can be compared byte for byte.
    QCOMPARE(read_all(expected), temp.file_bytes());
    QVERIFY(test::is_owner_only(expected));
    QCOMPARE(stored_setting(expected, QStringLiteral("yedek_deneme")), QStringLiteral("var"));
    // A single file also rules out a left-over temporary file or a second copy under another name.
    QCOMPARE(QDir(db->backup_dir).entryList(QDir::Files).size(), 1);
}

void TestDbBackup::exit_backup_into_a_file_path_fails_and_still_closes() {
    test::TempDatabase temp;
    auto db = temp.open();
    db->backup_dir = QDir(temp.folder()).filePath(QStringLiteral("bir_dosya"));
    // An ordinary file now occupies the path meant for the folder, so no backup can be created
    // inside it.
    write_file(db->backup_dir, "klasör değil");

    // The capture has to exist before the call, because the exit backup reports its error by
    // printing and returns just a bool.
    core::OutputCapture out;
    QVERIFY(!db->close_and_backup());
    QCOMPARE(out.printed().size(), 1);
    QVERIFY(out.printed().first().startsWith(QStringLiteral("Yedekleme hatası: ")));
    // The text must be longer than the prefix, so that the user also gets a reason.
    QVERIFY(out.printed().first().size() > QStringLiteral("Yedekleme hatası: ").size());
    QVERIFY(!test::raw_conn(*db).is_open());
    // A closed connection refuses even a statement that touches no table, which confirms that the
    // failed copy did not keep it open.
    QVERIFY_THROWS_EXCEPTION(sql::Error, test::raw_conn(*db).execute(QStringLiteral("SELECT 1")));
}

void TestDbBackup::compaction_reports_gain_and_keeps_safety_copy() {
    core::ScopedClock clock(std::make_shared<core::FixedClock>(backup_moment));
    test::TempDatabase temp;
    auto db = temp.open();
    // Free pages to reclaim: fill, commit, empty, commit.
    const QString filler(4000, u'x');
    for (int i = 0; i < 200; ++i)
        test::raw_conn(*db).execute(QStringLiteral("INSERT INTO SistemAyarlari VALUES (?, ?)"),
                                    {QStringLiteral("dolgu_%1").arg(i), filler});
    test::raw_conn(*db).commit();
    test::raw_conn(*db).execute(QStringLiteral("DELETE FROM SistemAyarlari WHERE ayar_adi LIKE 'dolgu_%'"));
    test::raw_conn(*db).commit();
    // The filling and the emptying both in the file itself, not only in its log.
    test::raw_conn(*db).checkpoint();
    // Size and bytes are taken after the checkpoint and before the compaction; taken earlier, they
    // could miss pages still in the log and the gain would not add up.
    const qint64 before = QFileInfo(temp.db_path()).size();
    const QByteArray bytes_before = temp.file_bytes();
    make_readable_by_all(temp.db_path());

    const auto [ok, report] = db->vacuum_database();

    QVERIFY2(ok, qPrintable(report));
    const qint64 after = QFileInfo(temp.db_path()).size();
    QVERIFY(after < before);
    const QStringList lines = report.split(u'\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("Bakım tamamlandı! Veritabanı başarıyla sıkıştırıldı."));
    // The gain is the difference of the two file sizes in units of 1024 bytes, with a decimal
    // point and two places.
    QCOMPARE(lines[1],
             QStringLiteral("Kazanılan Alan: %1 KB").arg(QString::number((before - after) / 1024.0, 'f', 2)));
    QCOMPARE(lines[2], QStringLiteral("Güvenlik yedeği alındı."));
    const QString copy =
        QDir(temp.backup_dir()).filePath(QStringLiteral("VACUUM_selvor.db_2025-01-31_17-45-03.backup"));
    // Equality with the earlier bytes shows that the copy holds the state before compaction, so it
    // can serve if compaction goes wrong.
    QCOMPARE(read_all(copy), bytes_before);
    QVERIFY(test::is_owner_only(copy));
    // The connection stays usable.
    QVERIFY(db->set_ayar(QStringLiteral("sonra"), 1));
}

void TestDbBackup::compaction_report_formats_kilobytes_data() {
    QTest::addColumn<qint64>("before");
    QTest::addColumn<qint64>("after");
    QTest::addColumn<QString>("gain_line");
    QTest::newRow("nothing reclaimed")
        << qint64(8192) << qint64(8192) << QStringLiteral("Kazanılan Alan: 0.00 KB");
    // 10240 - 8704 = 1536 bytes, and 1536 / 1024 = 1.5, shown with two places. A file that grew
    // gives a negative gain in the same way.
    QTest::newRow("one and a half") << qint64(10240) << qint64(8704)
                                    << QStringLiteral("Kazanılan Alan: 1.50 KB");
    QTest::newRow("file grew") << qint64(8192) << qint64(12288) << QStringLiteral("Kazanılan Alan: -4.00 KB");
    // 128 / 1024 = 0.125 is exact in binary, so this is a true tie: it goes to the even digit,
    // 0.12, where rounding half up would give 0.13.
    QTest::newRow("exact tie to even")
        << qint64(128) << qint64(0) << QStringLiteral("Kazanılan Alan: 0.12 KB");
    // 5000000 / 1024 = 4882.8125, which is cut to two places and gets no thousands separator.
    QTest::newRow("rounded, no grouping")
        << qint64(5000000) << qint64(0) << QStringLiteral("Kazanılan Alan: 4882.81 KB");
}

void TestDbBackup::compaction_report_formats_kilobytes() {
    QFETCH(qint64, before);
    QFETCH(qint64, after);
    QFETCH(QString, gain_line);
    // The gain is the second line of the report. value(1) gives an empty string if that line is
    // missing, so the comparison fails without an out-of-range access.
    QCOMPARE(DatabaseManager::_vacuum_report(before, after).split(u'\n').value(1), gain_line);
}

void TestDbBackup::compaction_with_pending_transaction_fails_and_rolls_back() {
    test::TempDatabase temp;
    auto db = temp.open();
    test::raw_conn(*db).execute(QStringLiteral("INSERT INTO SistemAyarlari VALUES ('bekleyen', 'x')"));
    // Confirms the precondition: the insert above has opened a transaction that nobody has
    // committed.
    QVERIFY(test::raw_conn(*db).in_transaction());

    const auto [ok, text] = db->vacuum_database();

    QVERIFY(!ok);
    QVERIFY2(text.startsWith(QStringLiteral("Bakım sırasında hata oluştu: ")), qPrintable(text));
    // SQLite refuses VACUUM inside a transaction, and its own message has to reach the user behind
    // the prefix.
    QVERIFY2(text.contains(QStringLiteral("VACUUM")), qPrintable(text));
    QVERIFY(!test::raw_conn(*db).in_transaction());
    // The pending row is gone, so callers must commit what they want to keep before they ask for a
    // compaction.
    QVERIFY(!db->read_ayar(QStringLiteral("bekleyen")).has_value());
    // The safety copy was taken before the compaction was refused.
    QCOMPARE(
        QDir(temp.backup_dir()).entryList({QStringLiteral("VACUUM_selvor.db_*.backup")}, QDir::Files).size(),
        1);
}

void TestDbBackup::copies_hold_the_latest_write_or_none_is_taken_data() {
    // An empty prefix selects the exit backup and VACUUM_ the compaction; it is also the start of
    // the copy's file name. failure_start is compared just in the rows where another connection
    // still reads the older state.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("other_reads_older_state");
    QTest::addColumn<QString>("failure_start");
    const QString exit_failure = QStringLiteral("Yedekleme hatası: Veritabanının son değişiklikleri");
    const QString compaction_failure =
        QStringLiteral("Bakım sırasında hata oluştu: Veritabanının son değişiklikleri");
    QTest::newRow("exit backup") << QString() << false << exit_failure;
    QTest::newRow("exit backup, older state still read") << QString() << true << exit_failure;
    QTest::newRow("compaction") << QStringLiteral("VACUUM_") << false << compaction_failure;
    QTest::newRow("compaction, older state still read")
        << QStringLiteral("VACUUM_") << true << compaction_failure;
}

void TestDbBackup::copies_hold_the_latest_write_or_none_is_taken() {
    QFETCH(QString, prefix);
    QFETCH(bool, other_reads_older_state);
    QFETCH(QString, failure_start);
    test::TempDatabase temp;
    auto db = temp.open();
    // Another program has the file open, so the log does not go away with this connection.
    sql::Connection other = temp.open_raw();
    // Keeps the unfinished query alive past the if, and with it the older snapshot. It is declared
    // after its connection, so it is destroyed before it. fetchall in the other branch runs the
    // query to its end and releases the snapshot.
    std::optional<sql::Cursor> reading;
    if (other_reads_older_state)
        reading = other.execute(QStringLiteral("SELECT * FROM SistemAyarlari"));
    else
        other.execute(QStringLiteral("SELECT * FROM SistemAyarlari")).fetchall();
    // Written after the other connection has read, so the new row starts out in the log and the
    // file alone would not hold it.
    QVERIFY(db->set_ayar(QStringLiteral("son_yazilan"), QStringLiteral("iade")));

    core::OutputCapture out;
    bool copied = false;
    QString report;
    if (prefix.isEmpty()) {
        copied = db->close_and_backup();
        // The exit backup prints its error while the compaction returns it; both end up in report
        // so that the checks below can be shared.
        report = out.printed().value(0);
    } else {
        std::tie(copied, report) = db->vacuum_database();
    }

    // The filter matches whole names, so with an empty prefix a copy starting with VACUUM_ is not
    // counted.
    const QStringList copies =
        QDir(temp.backup_dir()).entryList({prefix + QStringLiteral("selvor.db_*")}, QDir::Files);
    if (other_reads_older_state) {
        // The log cannot go into the file past what the other program still reads.
        QVERIFY(!copied);
        QVERIFY2(report.startsWith(failure_start), qPrintable(report));
        QVERIFY(copies.isEmpty());
        return;
    }
    QVERIFY2(copied, qPrintable(report));
    QCOMPARE(copies.size(), 1);
    // The setting is read from the copy alone, without the source's log, so it is found if the log
    // was written into the file before copying.
    QCOMPARE(stored_setting(QDir(temp.backup_dir()).filePath(copies.first()), QStringLiteral("son_yazilan")),
             QStringLiteral("iade"));
}

QTEST_GUILESS_MAIN(TestDbBackup)
#include "tst_db_backup.moc"
