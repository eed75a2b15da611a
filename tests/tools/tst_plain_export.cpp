// The plain export, as the package calls it and as the command-line tool runs it.
#include "library_fixture.h"
#include "plain_copy_reader.h"
#include "platform/key_source.h"
#include "support/file_modes.h"
#include "support/patience.h"
#include "tools/plain_export.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Checks the plain export twice over: in-process through export_plaintext_database, where errors
// arrive as exceptions, and through the command-line tool, where they arrive as exit codes and
// printed lines. Each test builds its own TempDatabase, so tests share no state and can run in any
// order. The usual path is to seed the source, export it, read the copy without a key and compare
// it with the source. Failure tests instead check which names are left in the folder.
class TstPlainExport : public QObject {
    Q_OBJECT

    struct Run {
        bool killed = false; // ended by a signal
        // Stays -1 when the run gave no result; the tests expect 0, 1 or 2, so a timeout cannot
        // pass for a real exit.
        int exit_code = -1;
        // Standard output only, blank lines dropped; all_output adds standard error after it.
        QStringList out;
        QString all_output;
    };

    // The tool, started in `folder` with the key of the installation in its environment; `shell`
    // runs before it in the same bash process (limits for the run).
    static Run run_tool(const QString& folder, const QStringList& arguments,
                        const QString& key = test::test_key, const QString& shell = QString()) {
        QProcess tool;
        tool.setWorkingDirectory(folder);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SELVOR_DB_KEY"), key);
        tool.setProcessEnvironment(environment);
        // After -c and its script, bash takes the next word as $0, so the extra "bash" fills that
        // place and "$@" starts at the tool's path. Arguments pass through unsplit. exec replaces
        // the shell with the tool, so a signal that ends the tool is seen by QProcess as a crash
        // and not turned into a shell exit code.
        tool.start(QStringLiteral("bash"),
                   QStringList{QStringLiteral("-c"), shell + QStringLiteral(" exec \"$@\""),
                               QStringLiteral("bash"), QStringLiteral(EXPORT_TOOL)} +
                       arguments);
        // Also false when bash could not be started; the default Run then fails the caller's
        // checks.
        if (!tool.waitForFinished(test::patience_ms))
            return {};
        const QString out = QString::fromUtf8(tool.readAllStandardOutput());
        return {tool.exitStatus() == QProcess::CrashExit, tool.exitCode(),
                out.split(u'\n', Qt::SkipEmptyParts), out + QString::fromUtf8(tool.readAllStandardError())};
    }

    // The database file and its log as they lie on disk: the export must leave both as they are.
    static QList<QByteArray> stored_bytes(const QString& db_path) {
        QList<QByteArray> contents;
        for (const QString& path : QStringList{db_path, db_path + QStringLiteral("-wal")}) {
            QFile file(path);
            // The marker keeps a missing file apart from an empty one, so a log that appears or
            // vanishes during the export shows up as a difference.
            contents << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>"));
        }
        return contents;
    }

private slots:
    void copyHoldsEveryRowButNoSecretAndOpensWithoutKey() {
        if (!test::sqlite3_available())
            QSKIP("the sqlite3 tool is not installed (scripts/install-deps.sh installs it)");
        test::TempDatabase temp;
        // This handle stays open during the export, so the source is copied while another
        // connection holds it.
        auto db = temp.open();
        test::seed_small_library(*db);
        // The apostrophe is deliberate: a path pasted unescaped into a quoted SQL string would end
        // at it.
        const QString dest = QDir(temp.folder()).filePath(QStringLiteral("duz'kopya.db"));
        const QList<QByteArray> source_before = stored_bytes(temp.db_path());

        platform::FixedKeySource keys(test::test_key);
        tools::export_plaintext_database(temp.db_path(), dest, keys);

        QCOMPARE(test::plain_copy_rows(*db, dest), test::expected_copy_rows(*db));
        QCOMPARE(test::copy_settings(dest), test::settings_without_secrets);
        // Turkish letters outside ASCII must come back unchanged when the sqlite3 tool reads the
        // copy.
        QVERIFY(test::sqlite3_lines(dest, QStringLiteral("SELECT ad || ' ' || soyad FROM Ogrenciler"))
                    .contains(QStringLiteral("Çiğdem Işık")));
        QVERIFY(test::is_owner_only(dest));
        QCOMPARE(stored_bytes(temp.db_path()), source_before);
        // Secrets are emptied in the copy alone; the source must still hold its own.
        QCOMPARE(test::source_secrets(*db), test::seeded_secrets);
    }

    // The copy's settings table, copied from the source, refuses an empty password digest: the
    // export fails with its reason and no plain file holding the secrets stays behind.
    void copyThatKeepsASecretIsRemoved() {
        test::TempDatabase temp;
        auto db = temp.open();
        test::seed_small_library(*db);
        test::refuse_blank_password_digest(*db);
        const QString dest = QDir(temp.folder()).filePath(QStringLiteral("plain.db"));

        platform::FixedKeySource keys(test::test_key);
        try {
            tools::export_plaintext_database(temp.db_path(), dest, keys);
            // Reached only if nothing was thrown. An exception of another type is not caught below
            // and fails the test as well.
            QFAIL("an export that kept a secret went through");
        } catch (const core::AppError& e) {
            QVERIFY2(e.message().startsWith(
                         QStringLiteral("Secret settings could not be emptied in the plain copy: ")),
                     qPrintable(e.message()));
        }
        // The prefix pattern also catches files named after the copy, such as plain.db-journal,
        // not just plain.db.
        QCOMPARE(QDir(temp.folder()).entryList({QStringLiteral("plain*")}, QDir::AllEntries), QStringList{});
        QCOMPARE(test::source_secrets(*db), test::seeded_secrets);
    }

    // Qt Test runs the test of the same name once per row. An engine_code of 0 means the refusal
    // must not come from the database engine.
    void refusesWithoutTouchingAnything_data() {
        QTest::addColumn<bool>("source_exists");
        QTest::addColumn<bool>("dest_exists");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message_start");
        // The engine's own refusals are told by their code: its words differ between versions.
        QTest::addColumn<int>("engine_code");
        QTest::newRow("missing source")
            << false << false << test::test_key << "Source database not found: " << 0;
        // Fixes the order of the checks: with both paths wrong, the source must be reported first.
        QTest::newRow("both wrong: the source is named")
            << false << true << test::test_key << "Source database not found: " << 0;
        QTest::newRow("existing destination")
            << true << true << test::test_key << "Destination file already exists: " << 0;
        // The empty message_start matches any text, so this row is decided by the engine code
        // alone.
        QTest::newRow("wrong key") << true << false << QStringLiteral("başka anahtar") << QString()
                                   << SQLITE_NOTADB;
    }
    void refusesWithoutTouchingAnything() {
        QFETCH(bool, source_exists);
        QFETCH(bool, dest_exists);
        QFETCH(QString, key);
        QFETCH(QString, message_start);
        QFETCH(int, engine_code);
        test::TempDatabase temp;
        if (source_exists)
            temp.open();
        const QString dest = QDir(temp.folder()).filePath(QStringLiteral("plain.db"));
        // The inner scope closes the file, which flushes its content to disk before the export
        // looks at it.
        if (dest_exists) {
            QFile file(dest);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("önceki içerik");
        }
        platform::FixedKeySource keys(key);
        try {
            tools::export_plaintext_database(temp.db_path(), dest, keys);
            QFAIL("the export went through");
        } catch (const core::AppError& e) {
            QVERIFY2(e.message().contains(message_start), qPrintable(e.message()));
            // The cast gives null for an error that is not an sql::Error, and null counts as 0. A
            // missing source thus compares 0 with 0, while a wrong key must yield SQLITE_NOTADB.
            const auto* engine_error = dynamic_cast<const sql::Error*>(&e);
            QCOMPARE(engine_error ? engine_error->extended_code() : 0, engine_code);
        }
        // Holds both ways: a file that was there stays, and a failed export, as with the wrong
        // key, leaves none.
        QCOMPARE(QFileInfo::exists(dest), dest_exists);
        if (dest_exists) {
            QFile file(dest);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("önceki içerik"));
        }
    }

    void toolPrintsTwoLinesAndNeverTheKey() {
        if (!test::sqlite3_available())
            QSKIP("the sqlite3 tool is not installed (scripts/install-deps.sh installs it)");
        test::TempDatabase temp;
        // The handle is a temporary that ends with this statement, so the test holds no connection
        // when the bytes are recorded or while the tool runs.
        test::seed_small_library(*temp.open());
        const QList<QByteArray> source_before = stored_bytes(temp.db_path());
        // The destination is relative and no --source is given, so the tool must resolve both from
        // its working folder and defaults.
        const Run run = run_tool(temp.folder(), {QStringLiteral("--dest"), QStringLiteral("cikti.db")});
        // The tool prints the path with symbolic links resolved, and the temporary folder may lie
        // behind one.
        const QString dest = QDir(temp.folder()).canonicalPath() + QStringLiteral("/cikti.db");
        QCOMPARE(run.exit_code, 0);
        QCOMPARE(run.out,
                 (QStringList{QStringLiteral("EXPORT_OK: ") + dest,
                              QStringLiteral("WARNING: Delete the plain SQLite file after the web migration "
                                             "finishes.")}));
        QVERIFY(!run.all_output.contains(test::test_key));
        QCOMPARE(test::copy_settings(dest), test::settings_without_secrets);
        // Compared before the database is opened again, since opening it could itself change the
        // file or its log.
        QCOMPARE(stored_bytes(temp.db_path()), source_before);

        auto db = temp.open();
        QCOMPARE(test::plain_copy_rows(*db, dest), test::expected_copy_rows(*db));
        QCOMPARE(test::source_secrets(*db), test::seeded_secrets);
    }

    // Exit code 2 stands for a wrong command line, 1 for an export that failed. An empty
    // first_line means the output is not checked.
    void toolFailures_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("first_line");
        QTest::newRow("no --dest") << QStringList{} << test::test_key << 2 << QString();
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--dest"), QStringLiteral("x.db"), QStringLiteral("--force")}
            << test::test_key << 2 << QString();
        QTest::newRow("default source missing")
            << QStringList{QStringLiteral("--source"), QStringLiteral("yok/selvor.db"),
                           QStringLiteral("--dest"), QStringLiteral("x.db")}
            << test::test_key << 1 << QStringLiteral("EXPORT_FAILED: Source database not found: ");
        QTest::newRow("wrong key") << QStringList{QStringLiteral("--dest"), QStringLiteral("x.db")}
                                   << QStringLiteral("yanlış") << 1 << QStringLiteral("EXPORT_FAILED: ");
    }
    void toolFailures() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, key);
        QFETCH(int, exit_code);
        QFETCH(QString, first_line);
        test::TempDatabase temp;
        temp.open();
        const Run run = run_tool(temp.folder(), arguments, key);
        QCOMPARE(run.exit_code, exit_code);
        // value(0) gives an empty string when nothing was printed, so a silent tool fails the
        // check instead of crashing the test.
        if (!first_line.isEmpty())
            QVERIFY2(run.out.value(0).startsWith(first_line), qPrintable(run.all_output));
        QVERIFY(!QFileInfo::exists(QDir(temp.folder()).filePath(QStringLiteral("x.db"))));
    }

    // The copy fails half-way (the file-size limit is reached while the rows are written): the
    // half-written plain file and its journal are removed.
    void toolRemovesItsHalfWrittenCopy() {
        test::TempDatabase temp;
        {
            auto db = temp.open();
            test::seed_small_library(*db);
            // The letter takes two bytes, so this one setting needs about 600,000 bytes, far over
            // the 131,072 that the limit below allows (128 blocks of 1,024 bytes in bash).
            db->set_ayar(QStringLiteral("buyuk_not"), QString(300000, u'ş'));
        }
        // Ignored signals and limits both survive exec. With XFSZ ignored, a write past the limit
        // returns an error to the tool instead of killing it, so its own clean-up gets to run.
        const Run run = run_tool(temp.folder(), {QStringLiteral("--dest"), QStringLiteral("cikti.db")},
                                 test::test_key, QStringLiteral("trap '' XFSZ; ulimit -f 128;"));
        QCOMPARE(run.exit_code, 1);
        QVERIFY2(run.out.value(0).startsWith(QStringLiteral("EXPORT_FAILED: ")), qPrintable(run.all_output));
        QCOMPARE(QDir(temp.folder()).entryList({QStringLiteral("cikti*")}, QDir::Files), QStringList{});
    }

    // The tool is killed while it writes the copy (the file-size limit's signal, left to its
    // default action, ends the process on the spot, with no chance to clean up): nothing stands
    // at the destination. The next run removes the working copy the killed one left and writes
    // the whole copy.
    void killedRunLeavesNothingAtTheDestination() {
        if (!test::sqlite3_available())
            QSKIP("the sqlite3 tool is not installed (scripts/install-deps.sh installs it)");
        test::TempDatabase temp;
        {
            auto db = temp.open();
            test::seed_small_library(*db);
            db->set_ayar(QStringLiteral("buyuk_not"), QString(300000, u'ş'));
        }
        const QStringList arguments{QStringLiteral("--dest"), QStringLiteral("cikti.db")};
        const QString dest = QDir(temp.folder()).filePath(QStringLiteral("cikti.db"));
        // No trap here, so the signal kills the tool. The core limit of 0 keeps a core dump from
        // being written.
        const Run killed =
            run_tool(temp.folder(), arguments, test::test_key, QStringLiteral("ulimit -c 0; ulimit -f 128;"));
        QVERIFY2(killed.killed, qPrintable(killed.all_output));
        QVERIFY(!QFileInfo::exists(dest));
        // Proves that the killed run left a working copy; without one, the next run would have
        // nothing to remove and the check below would show little.
        QVERIFY(QFileInfo::exists(tools::partial_copy_path(dest)));

        const Run next = run_tool(temp.folder(), arguments);
        QCOMPARE(next.exit_code, 0);
        // Exactly one matching name: the finished copy, with no leftover or journal named after
        // it.
        QCOMPARE(QDir(temp.folder()).entryList({QStringLiteral("cikti*")}, QDir::Files),
                 QStringList{QStringLiteral("cikti.db")});
        auto db = temp.open();
        QCOMPARE(test::plain_copy_rows(*db, dest), test::expected_copy_rows(*db));
    }
};

// Supplies main() with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TstPlainExport)
#include "tst_plain_export.moc"
