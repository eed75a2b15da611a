// The plain export, as the package calls it and as the command-line tool runs it.
#include "library_fixture.h"
#include "plain_copy_reader.h"
#include "platform/key_source.h"
#include "support/file_modes.h"
#include "tools/plain_export.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TstPlainExport : public QObject {
    Q_OBJECT

    struct Run {
        int exit_code = -1;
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
        tool.start(QStringLiteral("bash"),
                   QStringList{QStringLiteral("-c"), shell + QStringLiteral(" exec \"$@\""),
                               QStringLiteral("bash"), QStringLiteral(EXPORT_TOOL)} +
                       arguments);
        if (!tool.waitForFinished(60000))
            return {};
        const QString out = QString::fromUtf8(tool.readAllStandardOutput());
        return {tool.exitCode(), out.split(u'\n', Qt::SkipEmptyParts),
                out + QString::fromUtf8(tool.readAllStandardError())};
    }

private slots:
    void copyHoldsEveryTableAndRowAndOpensWithoutKey() {
        test::TempDatabase temp;
        auto db = temp.open();
        test::seed_small_library(*db);
        const QString dest = QDir(temp.folder()).filePath(QStringLiteral("duz'kopya.db"));

        platform::FixedKeySource keys(test::test_key);
        tools::export_plaintext_database(temp.db_path(), dest, keys);

        QCOMPARE(test::plain_copy_rows(*db, dest), test::source_rows(*db));
        QVERIFY(test::sqlite3_lines(dest, QStringLiteral("SELECT ad || ' ' || soyad FROM Ogrenciler"))
                    .contains(QStringLiteral("Çiğdem Işık")));
        QVERIFY(test::is_owner_only(dest));
    }

    void refusesWithoutTouchingAnything_data() {
        QTest::addColumn<bool>("source_exists");
        QTest::addColumn<bool>("dest_exists");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message_start");
        QTest::newRow("missing source") << false << false << test::test_key << "Source database not found: ";
        QTest::newRow("both wrong: the source is named")
            << false << true << test::test_key << "Source database not found: ";
        QTest::newRow("existing destination")
            << true << true << test::test_key << "Destination file already exists: ";
        QTest::newRow("wrong key") << true << false << QStringLiteral("başka anahtar") << "file is encrypted";
    }
    void refusesWithoutTouchingAnything() {
        QFETCH(bool, source_exists);
        QFETCH(bool, dest_exists);
        QFETCH(QString, key);
        QFETCH(QString, message_start);
        test::TempDatabase temp;
        if (source_exists)
            temp.open();
        const QString dest = QDir(temp.folder()).filePath(QStringLiteral("plain.db"));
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
        }
        QCOMPARE(QFileInfo::exists(dest), dest_exists);
        if (dest_exists) {
            QFile file(dest);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("önceki içerik"));
        }
    }

    void toolPrintsTwoLinesAndNeverTheKey() {
        test::TempDatabase temp;
        test::seed_small_library(*temp.open());
        const Run run = run_tool(temp.folder(), {QStringLiteral("--dest"), QStringLiteral("cikti.db")});
        const QString dest = QDir(temp.folder()).canonicalPath() + QStringLiteral("/cikti.db");
        QCOMPARE(run.exit_code, 0);
        QCOMPARE(run.out,
                 (QStringList{QStringLiteral("EXPORT_OK: ") + dest,
                              QStringLiteral("WARNING: Delete the plain SQLite file after the web migration "
                                             "finishes.")}));
        QVERIFY(!run.all_output.contains(test::test_key));
        QCOMPARE(test::sqlite3_lines(dest, QStringLiteral("SELECT COUNT(*) FROM Odunc_Islemleri")),
                 QStringList{QStringLiteral("2")});
    }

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
            db->set_ayar(QStringLiteral("buyuk_not"), QString(300000, u'ş'));
        }
        const Run run = run_tool(temp.folder(), {QStringLiteral("--dest"), QStringLiteral("cikti.db")},
                                 test::test_key, QStringLiteral("trap '' XFSZ; ulimit -f 128;"));
        QCOMPARE(run.exit_code, 1);
        QVERIFY2(run.out.value(0).startsWith(QStringLiteral("EXPORT_FAILED: ")), qPrintable(run.all_output));
        QCOMPARE(QDir(temp.folder()).entryList({QStringLiteral("cikti*")}, QDir::Files), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TstPlainExport)
#include "tst_plain_export.moc"
