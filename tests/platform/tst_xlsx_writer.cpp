/*
 * Checks that write_workbook replaces a file completely or leaves it alone. Both tests first put a
 * plain text at the target path and then write a workbook over it: one with a sheet name that
 * makes the writer throw, one with a valid sheet that is read back. The second also checks the
 * access rights, over an old file and at a new path.
 */
#include "platform/xlsx_writer.h"

#include "support/file_modes.h"
#include "support/xlsx_reader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace xlsx = platform::xlsx;

class TestXlsxWriter : public QObject {
    Q_OBJECT

private slots:
    void a_failed_write_leaves_the_old_file_as_it_was();
    void a_write_replaces_the_old_file_whole();
};

void TestXlsxWriter::a_failed_write_leaves_the_old_file_as_it_was() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rapor.xlsx"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("eski rapor");
    old.close();
    // The second sheet's name is one a workbook cannot hold: the writer fails part-way.
    const QList<xlsx::Sheet> sheets{{QStringLiteral("Sheet1"), {QStringLiteral("A")}, {{1}}},
                                    {QStringLiteral("Bozuk[ad]"), {QStringLiteral("B")}, {}}};
    QVERIFY_THROWS_EXCEPTION(std::exception, xlsx::write_workbook(path, sheets));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("eski rapor"));
    // Hidden files are listed too, so a temporary file left behind by the failed write would fail
    // the test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"rapor.xlsx"});
}

void TestXlsxWriter::a_write_replaces_the_old_file_whole() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rapor.xlsx"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("eski rapor");
    old.close();
    xlsx::write_workbook(path,
                         {{QStringLiteral("Sheet1"), {QStringLiteral("A")}, {{QStringLiteral("=1+1"), 2}}}});
    const QList<test::SheetCells> sheets = test::read_xlsx(path);
    QCOMPARE(sheets.size(), 1);
    // The prefix tells the kind of cell: "=1+1" has to come back as a text (s), not as a formula,
    // and 2 as a number (n).
    QCOMPARE(sheets[0].rows, (QList<QStringList>{{"s:A"}, {"s:=1+1", "n:2"}}));
    // The old file was readable by others; the new one, as every export, by its owner only.
    QVERIFY(test::is_owner_only(path));
    const QString fresh = dir.filePath(QStringLiteral("yeni.xlsx"));
    xlsx::write_workbook(fresh, {{QStringLiteral("Sheet1"), {QStringLiteral("A")}, {}}});
    QVERIFY(test::is_owner_only(fresh));
}

QTEST_GUILESS_MAIN(TestXlsxWriter)
#include "tst_xlsx_writer.moc"
