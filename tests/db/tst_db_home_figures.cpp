// The home page's figures and the leaderboard, read the light way after each kind of desk action
// (through the open loans' and the debtors' indexes, the leaderboard's index, the fines known per
// due day), against the same figures recomputed from every row.
#include "core/clock.h"
#include "core/output.h"
#include "support/circulation_rows.h"
#include "support/raw_sql.h"
#include "support/reseeded_database.h"

#include <QTest>

#include <functional>

namespace {

// A Monday, so lateness counted back from it crosses weekends: loan 1, due on Wednesday 6 March,
// is twelve calendar days late but eight working days.
const QDateTime monday_morning(QDate(2024, 3, 18), QTime(9, 0));

// The defaulted comparison takes in every member and compares doubles exactly. That holds up
// because the seeded debts and the fees of 0.5 and 0.75 are exact binary fractions, so adding them
// in another order gives the same sum.
struct Figures {
    DatabaseManager::DashboardStats stats;
    double pending_debt = 0.0;
    double live_fines = 0.0;
    QStringList board;  // the whole leaderboard
    QStringList podium; // its first two rows: the cut falls inside a tie
    bool operator==(const Figures&) const = default;
};

// Each single arg() call fills the lowest marker left, so their order must follow %1 to %7. The
// two lists go in through one call, so a percent sign and digit inside a name are not taken for a
// marker.
QString figures_text(const Figures& f) {
    return QStringLiteral("kitap %1, ogrenci %2, geciken %3, oduncte %4, bugun %5, borc %6, canli %7, "
                          "liste [%8], ilk iki [%9]")
        .arg(f.stats.toplam_kitap)
        .arg(f.stats.toplam_ogrenci)
        .arg(f.stats.geciken_kitaplar)
        .arg(f.stats.oduncte_olan)
        .arg(f.stats.bugun_iade)
        .arg(f.pending_debt)
        .arg(f.live_fines)
        .arg(f.board.join(u"; "), f.podium.join(u"; "));
}

QStringList board_rows(const sql::Rows& rows) {
    QStringList shown;
    for (const sql::Row& row : rows)
        shown << QStringList{row[u"ad"].toString(),    row[u"soyad"].toString(),
                             row[u"sinif"].toString(), row[u"okunan_kitap_sayisi"].toString(),
                             row[u"xp"].toString(),    row[u"rozetler"].toString()}
                     .join(u'|');
    return shown;
}

// What the home page and the leaderboard show, as the program reads them.
Figures light(DatabaseManager& db) {
    return {db.get_dashboard_stats(), db.get_toplam_kasa_ozeti().second, db.get_toplam_canli_kasa_bekleyen(),
            board_rows(db.get_liderlik_tablosu(50)), board_rows(db.get_liderlik_tablosu(2))};
}

// Reads the first row without checking that there is one, so it suits only statements such as
// SELECT COUNT(*) that give a row even for an empty table.
qint64 count(DatabaseManager& db, const QString& statement, const sql::Params& params = {}) {
    return test::raw_conn(db).execute(statement, params).fetchone()->at(0).toLongLong();
}

// The same figures from every row: no index walked, the table sorted, and each student's live
// fine computed from his own loans with nothing kept from an earlier call.
Figures full(DatabaseManager& db) {
    const QString today = core::clock().today().toString(Qt::ISODate);
    Figures f;
    // NOT INDEXED keeps SQLite from using any index on the table, so a figure that is wrong
    // through an index cannot come out equally wrong here.
    f.stats.toplam_kitap = count(db, QStringLiteral("SELECT COUNT(*) FROM Kitaplar NOT INDEXED"));
    f.stats.toplam_ogrenci =
        count(db, QStringLiteral("SELECT COUNT(*) FROM Ogrenciler NOT INDEXED WHERE durum = 'Aktif'"));
    const QString open_loans =
        QStringLiteral("SELECT COUNT(*) FROM Odunc_Islemleri NOT INDEXED WHERE teslim_tarihi IS NULL");
    f.stats.oduncte_olan = count(db, open_loans);
    // ISO dates sort as text in calendar order: 2024-03-06 and 2024-03-13 fall below 2024-03-18
    // and count as overdue, while loan 3, due that day, goes only into the next figure.
    f.stats.geciken_kitaplar = count(db, open_loans + QStringLiteral(" AND son_teslim_tarihi < ?"), {today});
    f.stats.bugun_iade = count(db, open_loans + QStringLiteral(" AND son_teslim_tarihi = ?"), {today});
    const QVariant debt = test::raw_conn(db)
                              .execute(QStringLiteral(
                                  "SELECT SUM(ceza_borcu) FROM Ogrenciler NOT INDEXED WHERE ceza_borcu > 0"))
                              .fetchone()
                              ->at(0);
    // SUM gives NULL when no row matches. With the seeded data it is 2.5 + 10 + 1.25 = 13.75,
    // since the query does not leave out archived students.
    f.pending_debt = debt.isNull() ? 0.0 : debt.toDouble();
    // DISTINCT because get_canli_ceza_durumu answers for a student, not for a loan; someone with
    // two open loans would otherwise be added twice.
    for (const sql::Row& student :
         test::raw_conn(db)
             .execute(QStringLiteral("SELECT DISTINCT ogrenci_id FROM Odunc_Islemleri NOT INDEXED "
                                     "WHERE teslim_tarihi IS NULL ORDER BY ogrenci_id"))
             .fetchall())
        f.live_fines += db.get_canli_ceza_durumu(student[0].toLongLong()).money;
    // Sets no order between rows equal in xp and books, yet boards are compared by position, so
    // light() must list tied students just as this sort does, even where LIMIT 2 cuts the tie.
    const QString board = QStringLiteral(
        "SELECT ad, soyad, sinif, okunan_kitap_sayisi, xp, rozetler FROM Ogrenciler NOT INDEXED "
        "WHERE okunan_kitap_sayisi > 0 AND durum = 'Aktif' "
        "ORDER BY xp DESC, okunan_kitap_sayisi DESC LIMIT ?");
    f.board = board_rows(test::raw_conn(db).execute(board, {50}).fetchall());
    f.podium = board_rows(test::raw_conn(db).execute(board, {2}).fetchall());
    return f;
}

void set_reading(DatabaseManager& db, qint64 ogrenci_id, qint64 xp, qint64 books) {
    test::raw_conn(db).execute(
        QStringLiteral("UPDATE Ogrenciler SET xp = ?, okunan_kitap_sayisi = ? WHERE ogrenci_id = ?"),
        {xp, books, ogrenci_id});
    test::raw_conn(db).commit();
}

// Eight students (three tied at the top of the board, one archived above them, debts of the
// active and the archived), ten copies, four open loans (two overdue, one due today) and one
// returned; fines on, money by the day.
void seed(DatabaseManager& db) {
    const QStringList names{"Ece", "Ali", "Can", "Naz", "Efe", "Su", "Ada", "Ayşe"};
    for (int id = 1; id <= 8; ++id)
        test::add_student(db, {.ogrenci_id = id,
                               .ad = names[id - 1],
                               .sinif = id % 2 ? QStringLiteral("9-A") : QStringLiteral("10-B"),
                               .durum = id == 5 ? QStringLiteral("Arsiv") : QStringLiteral("Aktif"),
                               .ceza_borcu = id == 1   ? 2.5
                                             : id == 5 ? 10.0
                                             : id == 7 ? 1.25
                                                       : 0.0});
    // The tie is written out of id order, so an order of ties that followed the writes would not
    // look like one that followed the ids.
    for (qint64 id : {3, 1, 2})
        set_reading(db, id, 100, 2);
    set_reading(db, 4, 50, 1);
    // First by xp and books but archived, so a board without the status filter would start with
    // this student.
    set_reading(db, 5, 200, 4);
    // K1 to K4 are marked as lent to match the four open loans below; K5 is back on the shelf
    // because loan 5 has a return date.
    for (int i = 1; i <= 10; ++i)
        test::insert(db, test::CopyRow{QStringLiteral("K%1").arg(i),
                                       QVariant(),
                                       QStringLiteral("Kitap %1").arg(i),
                                       {},
                                       {},
                                       i <= 4 ? STATUS_ODUNC_VERILDI : STATUS_RAFTA});
    test::insert(db, test::LoanRow{1, "K1", 1, "2024-02-20", "2024-03-06"});
    test::insert(db, test::LoanRow{2, "K2", 2, "2024-03-01", "2024-03-13"});
    test::insert(db, test::LoanRow{3, "K3", 4, "2024-03-04", "2024-03-18"});
    test::insert(db, test::LoanRow{4, "K4", 3, "2024-03-11", "2024-03-25"});
    test::insert(db, test::LoanRow{5, "K5", 1, "2024-02-01", "2024-02-15", "2024-02-14"});
    for (const auto& [key, value] : {std::pair{"ceza_master_switch", "1"},
                                     {"ceza_senaryo", "Para"},
                                     {"ceza_gunluk_bedel", "0.5"},
                                     {"ceza_tolerans_gun", "0"}})
        db.set_ayar(QString::fromUtf8(key), QString::fromUtf8(value));
}

using Action = std::function<void(DatabaseManager&, core::FixedClock&)>;

} // namespace

// Makes the alias known to Qt's meta types, by which QTest stores column values; the macro has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Action)

namespace QTest {
// QTest frees this text with delete[], hence qstrdup. The specialisation has to come before the
// first QCOMPARE of two Figures.
template <> char* toString(const Figures& f) {
    return qstrdup(figures_text(f).toUtf8().constData());
}
} // namespace QTest

class TestDbHomeFigures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void figures_equal_a_full_recomputation_data();
    void figures_equal_a_full_recomputation();
    void a_failed_read_keeps_no_fine();

private:
    // Declared before scoped_clock, which is built from it. Members are destroyed in reverse, so
    // the database goes first and this clock last.
    std::shared_ptr<core::FixedClock> clock = std::make_shared<core::FixedClock>(monday_morning);
    core::ScopedClock scoped_clock{clock};
    std::unique_ptr<test::ReseededDatabase> shared;
    DatabaseManager* db = nullptr;
};

void TestDbHomeFigures::initTestCase() {
    shared = std::make_unique<test::ReseededDatabase>(seed);
}

void TestDbHomeFigures::init() {
    // Rows that move the clock must not pass their date on to the next; QTest calls init() before
    // every data row.
    clock->set(monday_morning);
    db = &test::reset_shared(shared.get());
}

void TestDbHomeFigures::cleanup() {
    db = nullptr;
}

// QVERIFY inside a lambda leaves only the lambda: a refused action is recorded as a failure, but
// the test still goes on to its comparisons.
void TestDbHomeFigures::figures_equal_a_full_recomputation_data() {
    QTest::addColumn<Action>("action");
    const auto setting = [](const char* key, const char* value) -> Action {
        return [=](DatabaseManager& d, core::FixedClock&) {
            QVERIFY(d.set_ayar(QString::fromUtf8(key), QString::fromUtf8(value)));
        };
    };
    QTest::newRow("lending") << Action([](DatabaseManager& d, core::FixedClock&) {
        QVERIFY(d.checkout_book(QStringLiteral("K6"), 6, QStringLiteral("2024-03-18")).is_true);
    });
    QTest::newRow("return of an overdue copy") << Action(
        [](DatabaseManager& d, core::FixedClock&) { QVERIFY(d.return_book(QStringLiteral("K1")).is_true); });
    QTest::newRow("renewal of an overdue loan")
        << Action([](DatabaseManager& d, core::FixedClock&) { QVERIFY(d.renew_loan(2, 14)); });
    QTest::newRow("lost copy's loan closed") << Action([](DatabaseManager& d, core::FixedClock&) {
        QVERIFY(d.close_loan(QStringLiteral("K2"), QStringLiteral("2024-03-18")).is_true);
    });
    QTest::newRow("fine paid") << Action(
        [](DatabaseManager& d, core::FixedClock&) { QVERIFY(d.take_payment(1, 2.5, 0.0)); });
    // From 50 to 110, past the three tied at 100, so the order of the board changes and not just a
    // number.
    QTest::newRow("points added") << Action(
        [](DatabaseManager& d, core::FixedClock&) { QVERIFY(d.xp_degistir(4, 60)); });
    QTest::newRow("points deducted, debt settled")
        << Action([](DatabaseManager& d, core::FixedClock&) { QVERIFY(d.deduct_points(1, 10, true)); });
    QTest::newRow("book read") << Action(
        [](DatabaseManager& d, core::FixedClock&) { d.update_ogrenci_oyunlastirma(2, 0, QString()); });
    QTest::newRow("student added") << Action([](DatabaseManager& d, core::FixedClock&) {
        QVERIFY(d.add_student(QStringLiteral("120"), QStringLiteral("Yeni"), QStringLiteral("Öğrenci"),
                              QStringLiteral("9-A"))
                    .startsWith(QStringLiteral("BASARILI")));
    });
    QTest::newRow("student saved") << Action([](DatabaseManager& d, core::FixedClock&) {
        QVERIFY(d.update_student(3, QStringLiteral("103"), QStringLiteral("Cem"), QStringLiteral("Kaya"),
                                 QStringLiteral("11-C"))
                    .startsWith(QStringLiteral("BASARILI")));
    });
    QTest::newRow("student archived") << Action([](DatabaseManager& d, core::FixedClock&) {
        QVERIFY(d.delete_student(7).startsWith(QStringLiteral("BASARILI")));
    });
    QTest::newRow("student anonymised")
        << Action([](DatabaseManager& d, core::FixedClock&) { d.anonymize_student(1); });
    QTest::newRow("daily fee changed") << setting("ceza_gunluk_bedel", "0.75");
    QTest::newRow("grace days") << setting("ceza_tolerans_gun", "2");
    // Lies after loan 1's due date but before loan 2's, so it can shorten only the first lateness.
    QTest::newRow("closed day") << setting("ceza_tatiller", "2024-03-12");
    QTest::newRow("weekends counted") << setting("ceza_haftasonu_dahil", "1");
    QTest::newRow("fines off") << setting("ceza_master_switch", "0");
    QTest::newRow("bans only") << setting("ceza_senaryo", "Mahrumiyet");
    // Nothing is written, only the date moves: loan 3 turns from due today to overdue, so fines
    // remembered for Monday no longer hold.
    QTest::newRow("the next day") << Action(
        [](DatabaseManager&, core::FixedClock& c) { c.set(monday_morning.addDays(1)); });
    QTest::newRow("a week on") << Action(
        [](DatabaseManager&, core::FixedClock& c) { c.set(monday_morning.addDays(7)); });
}

// light() runs before the action so that whatever the manager keeps between calls is already in
// place when the data changes; otherwise the last comparison could not catch a stale figure.
void TestDbHomeFigures::figures_equal_a_full_recomputation() {
    QFETCH(Action, action);
    const Figures before = light(*db);
    QCOMPARE(before, full(*db));
    action(*db, *clock);
    const Figures after = full(*db);
    // Each action moves some figure, so a figure kept from before would show here.
    QVERIFY2(after != before, qPrintable(figures_text(after)));
    QCOMPARE(light(*db), after);
}

// The first read fills what is kept, 5.5 in all. If that or the 0.0 of the failed read were handed
// out again later, the last check, 4.0 once loan 2 is returned, would fail.
void TestDbHomeFigures::a_failed_read_keeps_no_fine() {
    // Eight working days late at 0.5 and three days late.
    QCOMPARE(db->get_toplam_canli_kasa_bekleyen(), 4.0 + 1.5);
    // The loans cannot be read for a moment: nothing pending is claimed, and once they can the
    // money is counted afresh, after a return made meanwhile too.
    test::raw_conn(*db).execute(QStringLiteral("ALTER TABLE Odunc_Islemleri RENAME TO Islemler_eski"));
    // Starts capturing just before the failing read, so the one message counted below is its own.
    core::OutputCapture output;
    QCOMPARE(db->get_toplam_canli_kasa_bekleyen(), 0.0);
    QCOMPARE(output.printed().size(), 1);
    QVERIFY(output.printed().first().startsWith(QStringLiteral("Toplam canlı kasa hesabı hatası: ")));
    test::raw_conn(*db).execute(QStringLiteral("ALTER TABLE Islemler_eski RENAME TO Odunc_Islemleri"));
    QVERIFY(db->return_book(QStringLiteral("K2")).is_true);
    QCOMPARE(db->get_toplam_canli_kasa_bekleyen(), 4.0);
}

QTEST_GUILESS_MAIN(TestDbHomeFigures)
#include "tst_db_home_figures.moc"
