/*
 * Checks how a student's XP is changed and how the discipline ledger is written and read back. A
 * single temporary database object serves all tests, so init empties the ledger and student tables
 * and fixes the clock at a known second. The tests write through DatabaseManager and look at the
 * tables through the raw connection, which also shows whether a transaction was left open. The
 * history test moves the clock between entries, since the entries take their stamp from it.
 */
#include "core/clock.h"
#include "core/output.h"
#include "support/raw_sql.h"
#include "support/student_rows.h"
#include "support/temp_database.h"

#include <QTest>

class TestDbDiscipline : public QObject {
    Q_OBJECT

private slots:
    void init();
    // The database object stays for the next test; only the connection and the clock are released
    // here.
    void cleanup() {
        db.reset();
        clock_guard.reset();
    }

    void xp_change_is_floored_and_truncated_data();
    void xp_change_is_floored_and_truncated();
    void xp_change_refuses_unreadable_amounts();
    void ledger_row_defaults_and_stamp();
    void ledger_row_refusals_data();
    void ledger_row_refusals();
    void histories_newest_first_with_archived_students();

private:
    // Expects the student to exist, since the fetched row is used without a check. The value stays
    // a QVariant, and callers convert it.
    QVariant xp_of(qint64 id) {
        return test::raw_conn(*db)
            .execute(QStringLiteral("SELECT xp FROM Ogrenciler WHERE ogrenci_id = ?"), {id})
            .fetchone()
            ->at(0);
    }

    // Declared before the manager opened from it, so that it is destroyed after it.
    test::TempDatabase tdb;
    std::unique_ptr<DatabaseManager> db;
    // Kept beside the guard so that a test can set a later time while the guard keeps this same
    // clock installed.
    std::shared_ptr<core::FixedClock> fixed_clock;
    std::unique_ptr<core::ScopedClock> clock_guard;
};

void TestDbDiscipline::init() {
    fixed_clock = std::make_shared<core::FixedClock>(QDateTime(QDate(2025, 3, 4), QTime(8, 5, 9)));
    clock_guard = std::make_unique<core::ScopedClock>(fixed_clock);
    db = tdb.open();
    // Ledger rows go before students because they refer to them, and the database enforces that
    // foreign key.
    test::raw_conn(*db).execute(QStringLiteral("DELETE FROM DisiplinKayitlari"));
    test::raw_conn(*db).execute(QStringLiteral("DELETE FROM Ogrenciler"));
    // Commits the deletions, so a test starts with no transaction open and its in_transaction
    // checks speak only of its own calls.
    test::raw_conn(*db).commit();
}

// XP never drops below zero: 30 - 50 gives 0. Fractions are cut towards zero before the sum, so
// -2.9 takes off 2 and leaves 8, where rounding down would leave 7.
void TestDbDiscipline::xp_change_is_floored_and_truncated_data() {
    QTest::addColumn<QVariant>("start");
    QTest::addColumn<QVariant>("change");
    QTest::addColumn<qint64>("result");
    QTest::newRow("floor at zero") << QVariant(30) << QVariant(-50) << qint64(0);
    QTest::newRow("plus") << QVariant(30) << QVariant(20) << qint64(50);
    // A missing XP value counts as 0 and does not make the sum NULL.
    QTest::newRow("null start") << QVariant() << QVariant(15) << qint64(15);
    QTest::newRow("fraction up") << QVariant(10) << QVariant(2.9) << qint64(12);
    QTest::newRow("fraction down") << QVariant(10) << QVariant(-2.9) << qint64(8);
    QTest::newRow("digit text") << QVariant(10) << QVariant(QStringLiteral("5")) << qint64(15);
}

void TestDbDiscipline::xp_change_is_floored_and_truncated() {
    QFETCH(QVariant, start);
    QFETCH(QVariant, change);
    QFETCH(qint64, result);
    const qint64 id = test::add_student(*db, {.okul_no = "1", .ad = "Ad", .soyad = "Soyad", .xp = start});
    QVERIFY(db->xp_degistir(id, change));
    QCOMPARE(xp_of(id).toLongLong(), result);
    QVERIFY(!test::raw_conn(*db).in_transaction());
}

// A number 2.9 is cut to 2, but the text "2.9" is refused, because text has to be a whole number
// as it stands. A refusal prints its reason, leaves the XP alone and closes the transaction.
void TestDbDiscipline::xp_change_refuses_unreadable_amounts() {
    const qint64 id = test::add_student(*db, {.okul_no = "1", .ad = "Ad", .soyad = "Soyad", .xp = 30});
    core::OutputCapture capture;
    QVERIFY(!db->xp_degistir(id, QStringLiteral("abc")));
    QVERIFY(!db->xp_degistir(id, QStringLiteral("2.9")));
    QCOMPARE(
        capture.printed(),
        (QStringList{QStringLiteral("XP değiştirme hatası: invalid literal for int() with base 10: 'abc'"),
                     QStringLiteral("XP değiştirme hatası: invalid literal for int() with base 10: '2.9'")}));
    QCOMPARE(xp_of(id).toLongLong(), 30);
    QVERIFY(!test::raw_conn(*db).in_transaction());
    // An id no student has changes nothing and still succeeds.
    QVERIFY(db->xp_degistir(9999, 10));
}

// The first entry gives only student and type, the second every argument, so the two rows show the
// defaults next to given values.
void TestDbDiscipline::ledger_row_defaults_and_stamp() {
    const qint64 id = test::add_student(*db, {.okul_no = "1", .ad = "Ad", .soyad = "Soyad", .xp = 0});
    QVERIFY(db->disiplin_kaydi_ekle(id, QStringLiteral("Otomatik Ceza")));
    QVERIFY(db->disiplin_kaydi_ekle(id, QStringLiteral("Ödeme Alındı"), QStringLiteral("nakit"), -20,
                                    QStringLiteral("12.5")));
    const sql::Rows rows =
        test::raw_conn(*db).execute(QStringLiteral("SELECT * FROM DisiplinKayitlari ORDER BY id")).fetchall();
    QCOMPARE(rows.size(), 2);
    // The fixed time 8:05:09 must come out with leading zeros; stamps of equal width also sort
    // correctly as text.
    QCOMPARE(rows[0][u"islem_tarihi"].toString(), QStringLiteral("2025-03-04 08:05:09"));
    // Compared as QVariant, because an omitted note must be stored as an empty text, and toString
    // would hide a NULL.
    QCOMPARE(rows[0][u"aciklama"], QVariant(QStringLiteral("")));
    QCOMPARE(rows[0][u"xp_degeri"].toLongLong(), 0);
    QCOMPARE(rows[0][u"tl_degeri"].typeId(), QMetaType::Double);
    QCOMPARE(rows[0][u"tl_degeri"].toDouble(), 0.0);
    QCOMPARE(rows[1][u"xp_degeri"].toLongLong(), -20);
    // The amount was passed as text and must have been stored as a number.
    QCOMPARE(rows[1][u"tl_degeri"].toDouble(), 12.5);
}

// The first two refusals come from constraints of the table, the third from reading the amount.
// Only the start of the line is given, as the database words the rest.
void TestDbDiscipline::ledger_row_refusals_data() {
    QTest::addColumn<bool>("known_student");
    QTest::addColumn<QVariant>("type");
    QTest::addColumn<QVariant>("amount");
    QTest::addColumn<QString>("line_start");
    QTest::newRow("unknown student") << false << QVariant(QStringLiteral("Not")) << QVariant(0.0)
                                     << "Disiplin kaydı ekleme hatası: FOREIGN KEY";
    QTest::newRow("no type") << true << QVariant() << QVariant(0.0)
                             << "Disiplin kaydı ekleme hatası: NOT NULL";
    QTest::newRow("decimal comma")
        << true << QVariant(QStringLiteral("Not")) << QVariant(QStringLiteral("12,5"))
        << "Disiplin kaydı ekleme hatası: could not convert string to float: '12,5'";
}

void TestDbDiscipline::ledger_row_refusals() {
    QFETCH(bool, known_student);
    QFETCH(QVariant, type);
    QFETCH(QVariant, amount);
    QFETCH(QString, line_start);
    // 4242 belongs to no student, since init has emptied the table and the test adds none in that
    // case.
    const qint64 id = known_student
                          ? test::add_student(*db, {.okul_no = "1", .ad = "Ad", .soyad = "Soyad", .xp = 0})
                          : 4242;
    core::OutputCapture capture;
    QVERIFY(!db->disiplin_kaydi_ekle(id, type, QString(), 0, amount));
    QCOMPARE(capture.printed().size(), 1);
    // Prints the actual line when the start does not match, so a changed message can be read from
    // the test log.
    QVERIFY2(capture.printed()[0].startsWith(line_start), qPrintable(capture.printed()[0]));
    QCOMPARE(test::raw_conn(*db)
                 .execute(QStringLiteral("SELECT count(*) FROM DisiplinKayitlari"))
                 .fetchone()
                 ->at(0)
                 .toInt(),
             0);
    // A refused entry must not leave a transaction behind for a later commit to pick up.
    QVERIFY(!test::raw_conn(*db).in_transaction());
}

void TestDbDiscipline::histories_newest_first_with_archived_students() {
    const qint64 active = test::add_student(*db, {.okul_no = "10", .ad = "Ad", .soyad = "Soyad", .xp = 0});
    const qint64 archived = test::add_student(*db, {.okul_no = "11", .ad = "Ad", .soyad = "Soyad", .xp = 0});
    test::raw_conn(*db).execute(QStringLiteral("UPDATE Ogrenciler SET durum = 'Arsiv' WHERE ogrenci_id = ?"),
                                {archived});
    // The status change is committed before the ledger calls, so no raw write is still pending
    // when they run.
    test::raw_conn(*db).commit();
    QVERIFY(db->disiplin_kaydi_ekle(active, QStringLiteral("Eski")));
    // One day passes between entries. With equal stamps, the newest-first order would not be
    // decided by the date.
    fixed_clock->set(QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
    QVERIFY(db->disiplin_kaydi_ekle(archived, QStringLiteral("Arşivli")));
    fixed_clock->set(QDateTime(QDate(2025, 3, 6), QTime(9, 0)));
    QVERIFY(db->disiplin_kaydi_ekle(active, QStringLiteral("Yeni")));

    const sql::Rows own = db->get_disiplin_gecmisi(active);
    QCOMPARE(own.size(), 2);
    QCOMPARE(own[0][u"islem_tipi"].toString(), QStringLiteral("Yeni"));
    // A student's own history leaves out name and school number; the school-wide one below adds
    // them at the end of the same columns.
    QCOMPARE(own[0].names(),
             (QStringList{"id", "islem_tarihi", "islem_tipi", "aciklama", "xp_degeri", "tl_degeri"}));
    QVERIFY(db->get_disiplin_gecmisi(9999).isEmpty());

    const sql::Rows all = db->get_tum_disiplin_gecmisi();
    QCOMPARE(all.size(), 3);
    QCOMPARE(all[0].names(), (QStringList{"id", "islem_tarihi", "islem_tipi", "aciklama", "xp_degeri",
                                          "tl_degeri", "ad", "soyad", "okul_no"}));
    // The archived student's entry is the middle one by date, so this proves both its place in the
    // order and that archiving does not hide it.
    QCOMPARE(all[1][u"okul_no"].toString(), QStringLiteral("11"));
    QCOMPARE(all[2][u"islem_tipi"].toString(), QStringLiteral("Eski"));
}

QTEST_GUILESS_MAIN(TestDbDiscipline)
#include "tst_db_discipline.moc"
