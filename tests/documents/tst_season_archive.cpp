/*
 * Checks the workbook that archives a season's leaderboard: how a date becomes a season label,
 * what a written file holds and when writing fails. The main case puts two students into a
 * temporary database, takes the rows from the leaderboard query, writes them and reads the file
 * back with a separate reader. Two more archives of the same season then go into that folder, to
 * show that the first keeps its contents. The folder is made by its own call before the first
 * write. The failure case puts a plain file where that folder belongs.
 */
#include "documents/season_archive.h"
#include "support/file_modes.h"
#include "support/raw_sql.h"
#include "support/student_rows.h"
#include "support/temp_database.h"
#include "xlsx_sheet_reader.h"

#include <QDir>
#include <QTest>

#include <stdexcept>

class TestSeasonArchive : public QObject {
    Q_OBJECT

private slots:
    // The label starts with the calendar year of the day, whatever the month: 3 January 2025 gives
    // 2025-2026, and the last day of 2024 still gives 2024-2025.
    void season_label_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("label");
        QTest::newRow("january") << QDate(2025, 1, 3) << QStringLiteral("2025-2026");
        QTest::newRow("september") << QDate(2025, 9, 15) << QStringLiteral("2025-2026");
        QTest::newRow("new year's eve") << QDate(2024, 12, 31) << QStringLiteral("2024-2025");
    }
    void season_label() {
        QFETCH(QDate, day);
        QFETCH(QString, label);
        QCOMPARE(season_archive::season_label(day), label);
    }

    // The leaderboard's rows as written, read back: names, classes, counts as numbers, null
    // cells empty; a second archive of the same season goes beside the first.
    void rows_read_back_and_earlier_archives_kept() {
        test::TempDatabase temp;
        auto db = temp.open();
        test::add_student(*db, {.ogrenci_id = 1,
                                .ad = QStringLiteral("Şule"),
                                .soyad = QStringLiteral("Öztürk"),
                                .sinif = QStringLiteral("7-B")});
        // The null class must leave B3 out of the sheet. No surname is given here, so the "Kaya"
        // expected in A3 comes from the helper's default.
        test::add_student(*db, {.ogrenci_id = 2, .ad = QStringLiteral("Ali"), .sinif = QVariant()});
        // Student 1 gets 12 - 1 = 11 books and 100 * (3 - 1) = 200 XP, student 2 gets 10 and 100,
        // so both measures put student 1 first. The CASE has no ELSE, so student 2's badges become
        // null.
        test::raw_conn(*db).execute(QStringLiteral(
            "UPDATE Ogrenciler SET okunan_kitap_sayisi = 12 - ogrenci_id, xp = 100 * (3 - ogrenci_id), "
            "rozetler = CASE ogrenci_id WHEN 1 THEN '🥉 Bronz Okur, 🥈 Gümüş Okur' END"));
        test::raw_conn(*db).commit();
        const sql::Rows rows = db->get_liderlik_tablosu(1000);
        const QString folder = QDir(temp.folder()).filePath(QStringLiteral("Arsivler"));
        season_archive::make_folder(folder);

        const QString first = season_archive::write(folder, QStringLiteral("2025-2026"), rows);
        QCOMPARE(first, QDir(folder).filePath(QStringLiteral("2025-2026_Sezon_Liderlik_Tablosu.xlsx")));
        QVERIFY(test::is_owner_only(first));
        const test::Sheet sheet = test::read_first_sheet(first);
        QCOMPARE(sheet.name, QStringLiteral("Sheet1"));
        // B3 and E3 are missing on purpose: the maps are compared whole, so a cell written for a
        // null value, even an empty one, would fail the test.
        const QMap<QString, test::SheetCell> expected{{"A1", {"s", "Öğrenci Adı"}},
                                                      {"B1", {"s", "Sınıf"}},
                                                      {"C1", {"s", "Okunan Kitap"}},
                                                      {"D1", {"s", "Deneyim (XP)"}},
                                                      {"E1", {"s", "Kazanılan Rozetler"}},
                                                      {"A2", {"s", "Şule Öztürk"}},
                                                      {"B2", {"s", "7-B"}},
                                                      {"C2", {"n", "11"}},
                                                      {"D2", {"n", "200"}},
                                                      {"E2", {"s", "🥉 Bronz Okur, 🥈 Gümüş Okur"}},
                                                      {"A3", {"s", "Ali Kaya"}},
                                                      {"C3", {"n", "10"}},
                                                      {"D3", {"n", "100"}}};
        QCOMPARE(sheet.cells, expected);
        // Only the heading carries a style. value() also gives 0 for a cell that is absent, so the
        // nonzero check proves that A1 was read.
        QVERIFY(sheet.styles.value("A1") != 0);
        QCOMPARE(sheet.styles.value("A2"), 0);

        // One row instead of two makes this archive differ from the first, so overwriting the
        // first would show when it is read again below.
        const QString second = season_archive::write(folder, QStringLiteral("2025-2026"), rows.mid(0, 1));
        const QString third = season_archive::write(folder, QStringLiteral("2025-2026"), rows);
        QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("2025-2026_Sezon_Liderlik_Tablosu_2.xlsx"));
        QCOMPARE(QFileInfo(third).fileName(), QStringLiteral("2025-2026_Sezon_Liderlik_Tablosu_3.xlsx"));
        QCOMPARE(test::read_first_sheet(first).cells, expected);
        QVERIFY(!test::read_first_sheet(second).cells.contains("A3"));
    }

    // A file where the folder should be: neither the folder nor the workbook can be made.
    void file_in_place_of_the_folder_fails() {
        QTemporaryDir dir;
        const QString blocked = QDir(dir.path()).filePath(QStringLiteral("Arsivler"));
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        season_archive::make_folder(blocked); // something of that name exists: left alone
        test::TempDatabase temp;
        auto db = temp.open();
        test::add_student(*db, {});
        test::raw_conn(*db).execute(QStringLiteral("UPDATE Ogrenciler SET okunan_kitap_sayisi = 1"));
        test::raw_conn(*db).commit();
        // The rows come from a real query, but the target path names a regular file, so no
        // workbook can be created beneath it.
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            season_archive::write(blocked, QStringLiteral("2025-2026"), db->get_liderlik_tablosu(10)));
        // An existing name is accepted, but a folder below a regular file cannot be made, and that
        // must be reported by an exception.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 season_archive::make_folder(blocked + QStringLiteral("/alt")));
    }
};

QTEST_GUILESS_MAIN(TestSeasonArchive)
#include "tst_season_archive.moc"
