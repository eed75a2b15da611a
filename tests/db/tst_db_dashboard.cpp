/*
 * Checks the dashboard counters and the cash balance of the database manager against a temporary
 * database, with the clock fixed at 18 March 2024. Rows are put in through raw SQL, the manager is
 * called, and its answer is compared with the stored text, so both the return value and what was
 * written are checked. The failure tests break the schema with renamed tables, a view or a
 * trigger, then check that the balance has not changed.
 */
#include "core/clock.h"
#include "core/output.h"
#include "support/circulation_rows.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"

#include <QTest>

namespace {

using Stats = DatabaseManager::DashboardStats;

} // namespace

namespace QTest {
// Lets a failed QCOMPARE print the counters. It has to stand in namespace QTest and ahead of the
// first comparison of Stats. Qt frees the result with delete[], so the text is copied with qstrdup
// before the temporary UTF-8 bytes go.
template <> char* toString(const Stats& s) {
    return qstrdup(QStringLiteral("kitap %1, ogrenci %2, geciken %3, oduncte %4, bugun %5")
                       .arg(s.toplam_kitap)
                       .arg(s.toplam_ogrenci)
                       .arg(s.geciken_kitaplar)
                       .arg(s.oduncte_olan)
                       .arg(s.bugun_iade)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

class TestDbDashboard : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void empty_database();
    void counters();
    void failing_counters();
    void cash_summary_pending_sum();
    void collection_data();
    void collection();
    void unreadable_balance_is_kept();
    void failed_balance_read_writes_nothing();
    void failed_writes_answer_false();

private:
    // Returns a list so that a missing row (empty list) differs from a row holding empty text.
    QStringList balance() {
        return test::query(
            *db, QStringLiteral("SELECT ayar_degeri FROM SistemAyarlari WHERE ayar_adi = 'kasa_bakiye'"));
    }
    // An UPDATE changes nothing if the row is missing, so this relies on the row a newly opened
    // database has. The commit keeps a later rollback from taking the value back.
    void store_balance(const QString& text) {
        test::raw_conn(*db).execute(
            QStringLiteral("UPDATE SistemAyarlari SET ayar_degeri = ? WHERE ayar_adi = 'kasa_bakiye'"),
            {text});
        test::raw_conn(*db).commit();
    }

    std::unique_ptr<core::ScopedClock> clock_guard;
    std::unique_ptr<test::TempDatabase> tdb;
    std::unique_ptr<DatabaseManager> db;
};

// Qt runs this before each test function and each data row, so no balance carries over. The clock
// is set before the database is opened.
void TestDbDashboard::init() {
    clock_guard = std::make_unique<core::ScopedClock>(
        std::make_shared<core::FixedClock>(QDateTime(QDate(2024, 3, 18), QTime(9, 0))));
    tdb = std::make_unique<test::TempDatabase>();
    db = tdb->open();
}

// Reverse order of init(): the database closes before its temporary files' owner goes.
void TestDbDashboard::cleanup() {
    db.reset();
    tdb.reset();
    clock_guard.reset();
}

// With the balance row gone, both sums are 0.0 and the row is back as "0.0" afterwards, so
// balance() has to be read last.
void TestDbDashboard::empty_database() {
    test::raw_conn(*db).execute(QStringLiteral("DELETE FROM SistemAyarlari WHERE ayar_adi = 'kasa_bakiye'"));
    test::raw_conn(*db).commit();
    QCOMPARE(db->get_dashboard_stats(), Stats{});
    QCOMPARE(db->get_toplam_kasa_ozeti(), std::make_pair(0.0, 0.0));
    QCOMPARE(balance(), QStringList{"0.0"});
}

// The archived student is not counted but the lost copy is, giving 1 student and 4 books.
void TestDbDashboard::counters() {
    test::add_student(*db, {.ogrenci_id = 1, .durum = "Aktif", .ceza_borcu = 0.0});
    test::add_student(*db, {.ogrenci_id = 2, .durum = "Arsiv", .ceza_borcu = 0.0});
    const QString isbn = QStringLiteral("9789750719387");
    for (const QString& id : {QStringLiteral("K1"), QStringLiteral("K2"), QStringLiteral("K3")})
        test::insert(*db, test::CopyRow{id, isbn, QStringLiteral("Sefiller"), {}, {}, STATUS_ODUNC_VERILDI});
    test::insert(*db,
                 test::CopyRow{QStringLiteral("K4"), isbn, QStringLiteral("Sefiller"), {}, {}, STATUS_KAYIP});
    const QString lent = QStringLiteral("2024-03-01");
    // Due today counts as bugun_iade and not as late; K2, due yesterday, is the one late loan,
    // even though its borrower is archived; K3 is due tomorrow. K4 has its last field filled and
    // is in neither count despite its past due date.
    test::insert(*db, test::LoanRow{1, QStringLiteral("K1"), 1, lent, QStringLiteral("2024-03-18")});
    test::insert(*db, test::LoanRow{2, QStringLiteral("K2"), 2, lent, QStringLiteral("2024-03-17")});
    test::insert(*db, test::LoanRow{3, QStringLiteral("K3"), 1, lent, QStringLiteral("2024-03-19")});
    test::insert(*db, test::LoanRow{4, QStringLiteral("K4"), 1, lent, QStringLiteral("2024-03-10"), lent});
    QCOMPARE(db->get_dashboard_stats(), (Stats{.toplam_kitap = 4,
                                               .toplam_ogrenci = 1,
                                               .geciken_kitaplar = 1,
                                               .oduncte_olan = 3,
                                               .bugun_iade = 1}));
}

// With the tables renamed, the single counters answer 0 silently, while the combined call lets the
// SQL error through.
void TestDbDashboard::failing_counters() {
    test::raw_conn(*db).execute(QStringLiteral("ALTER TABLE Kitaplar RENAME TO Kitaplar_eski"));
    test::raw_conn(*db).execute(QStringLiteral("ALTER TABLE Odunc_Islemleri RENAME TO Islemler_eski"));
    core::OutputCapture output;
    QCOMPARE(db->get_total_books(), 0);
    QCOMPARE(db->get_overdue_count(), 0);
    QVERIFY_THROWS_EXCEPTION(sql::Error, db->get_dashboard_stats());
    QVERIFY(output.printed().isEmpty());
    QVERIFY(output.logged().isEmpty());
}

void TestDbDashboard::cash_summary_pending_sum() {
    store_balance(QStringLiteral(" 12.5 "));
    test::add_student(*db, {.ogrenci_id = 1, .durum = "Aktif", .ceza_borcu = 2.25});
    test::add_student(*db, {.ogrenci_id = 2, .durum = "Arsiv", .ceza_borcu = 10.0});
    test::add_student(*db, {.ogrenci_id = 3, .durum = "Aktif", .ceza_borcu = 0.0});
    // Negative and NULL debts are left out: 2.25 + 10.0 = 12.25, the archived student included.
    // Once students 1 and 2 are deleted the sum is 0.0, not -5.0.
    test::add_student(*db, {.ogrenci_id = 4, .durum = "Aktif", .ceza_borcu = -5.0});
    test::add_student(*db, {.ogrenci_id = 5, .durum = "Aktif", .ceza_borcu = QVariant()});
    QCOMPARE(db->get_toplam_kasa_ozeti(), std::make_pair(12.5, 12.25));
    test::raw_conn(*db).execute(QStringLiteral("DELETE FROM Ogrenciler WHERE ogrenci_id IN (1, 2)"));
    test::raw_conn(*db).commit();
    QCOMPARE(db->get_toplam_kasa_ozeti(), std::make_pair(12.5, 0.0));
}

void TestDbDashboard::collection_data() {
    QTest::addColumn<QStringList>("stored"); // empty: key missing
    QTest::addColumn<QVariant>("amount");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("2.5 on 0.0") << QStringList{"0.0"} << QVariant(2.5) << QStringList{"2.5"};
    QTest::newRow("10 on 2.5") << QStringList{"2.5"} << QVariant(10) << QStringList{"12.5"};
    QTest::newRow("10 on 0.0") << QStringList{"0.0"} << QVariant(10) << QStringList{"10.0"};
    QTest::newRow("missing key starts empty") << QStringList{} << QVariant(4) << QStringList{"4.0"};
    QTest::newRow("texts read as numbers")
        << QStringList{" 1e3 "} << QVariant("-0.5") << QStringList{"999.5"};
    // The balance is stored with as many digits as reading back the same double takes, here 17.
    QTest::newRow("shortest round trip")
        << QStringList{"0.2"} << QVariant(0.1) << QStringList{"0.30000000000000004"};
    QTest::newRow("unreadable amount") << QStringList{"2.5"} << QVariant("1,5") << QStringList{"2.5"};
}

void TestDbDashboard::collection() {
    QFETCH(QStringList, stored);
    QFETCH(QVariant, amount);
    QFETCH(QStringList, after);
    test::raw_conn(*db).execute(QStringLiteral("DELETE FROM SistemAyarlari WHERE ayar_adi = 'kasa_bakiye'"));
    for (const QString& text : stored)
        test::raw_conn(*db).execute(QStringLiteral("INSERT INTO SistemAyarlari VALUES ('kasa_bakiye', ?)"),
                                    {text});
    test::raw_conn(*db).commit();
    // The expected answer is derived from the row: true if the balance changes. A new row with a
    // successful collection of 0 would not fit this.
    QCOMPARE(db->kasa_tahsilat_yap(amount), after != stored);
    QCOMPARE(balance(), after);
}

// A decimal comma cannot be read as a number. The summary then gives 0.0 for both values, though
// 3.0 is owed, and a collection is refused so the text survives. butceyi_kitaba_donustur() still
// succeeds and replaces it with "0.0".
void TestDbDashboard::unreadable_balance_is_kept() {
    store_balance(QStringLiteral("1,5"));
    test::add_student(*db, {.ogrenci_id = 1, .durum = "Aktif", .ceza_borcu = 3.0});
    core::OutputCapture output;
    QCOMPARE(db->get_toplam_kasa_ozeti(), std::make_pair(0.0, 0.0));
    QCOMPARE(output.printed(), QStringList{"Kasa özet hatası: could not convert string to float: '1,5'"});
    QVERIFY(!db->kasa_tahsilat_yap(5.0));
    QCOMPARE(balance(), QStringList{"1,5"});
    QVERIFY(db->butceyi_kitaba_donustur());
    QCOMPARE(balance(), QStringList{"0.0"});
}

void TestDbDashboard::failed_balance_read_writes_nothing() {
    store_balance(QStringLiteral("12.5"));
    // Reading the balance through this view fails (integer overflow); writes reach the table.
    test::raw_conn(*db).execute(QStringLiteral("ALTER TABLE SistemAyarlari RENAME TO Ayarlar"));
    test::raw_conn(*db).execute(
        QStringLiteral("CREATE VIEW SistemAyarlari AS SELECT ayar_adi, CASE WHEN ayar_adi = "
                       "'kasa_bakiye' THEN abs(-9223372036854775807 - 1) ELSE ayar_degeri END "
                       "AS ayar_degeri FROM Ayarlar"));
    // A view takes no inserts by itself, so the trigger passes them to the real table. The
    // set_ayar() call below proves writing works, which leaves the failed read as the reason for
    // the refusal.
    test::raw_conn(*db).execute(
        QStringLiteral("CREATE TRIGGER yaz INSTEAD OF INSERT ON SistemAyarlari BEGIN "
                       "INSERT OR REPLACE INTO Ayarlar VALUES (NEW.ayar_adi, NEW.ayar_degeri); END"));
    QVERIFY(db->set_ayar(QStringLiteral("deneme"), QStringLiteral("yazılır")));
    QVERIFY(!db->kasa_tahsilat_yap(5.0));
    // Read from the table itself, as balance() would hit the failing view.
    QCOMPARE(
        test::query(*db, QStringLiteral("SELECT ayar_degeri FROM Ayarlar WHERE ayar_adi = 'kasa_bakiye'")),
        QStringList{"12.5"});
}

void TestDbDashboard::failed_writes_answer_false() {
    store_balance(QStringLiteral("2.5"));
    // ABORT undoes the statement but leaves an open transaction open, hence the in_transaction()
    // check after both calls.
    test::raw_conn(*db).execute(QStringLiteral("CREATE TRIGGER kilit BEFORE INSERT ON SistemAyarlari "
                                               "BEGIN SELECT RAISE(ABORT, 'kilitli'); END"));
    core::OutputCapture output;
    QVERIFY(!db->kasa_tahsilat_yap(10));
    QVERIFY(!db->butceyi_kitaba_donustur());
    QVERIFY(!test::raw_conn(*db).in_transaction());
    QCOMPARE(balance(), QStringList{"2.5"});
    QCOMPARE(output.logged(),
             (QStringList{"Ayar kaydetme hatası: kilitli", "Ayar kaydetme hatası: kilitli"}));
}

// Runs without a GUI application. The moc include is needed because the Q_OBJECT class is defined
// in a .cpp file.
QTEST_GUILESS_MAIN(TestDbDashboard)
#include "tst_db_dashboard.moc"
