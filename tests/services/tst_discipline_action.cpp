/*
 * Runs disciplinary steps (cash, points, ban days) and a pardon against a real temporary database,
 * then compares everything they may have changed. Each test builds its own student and cash box
 * with school(), makes one call on DisciplineAction, and reads the result back through state() as
 * plain strings. The cases fix how the steps affect one another, and the failure tests fix what
 * survives when a write is refused. Refusals are set up only after school() has run, because the
 * fixture writes the same columns itself.
 */
#include "core/clock.h"
#include "services/discipline_action.h"
#include "support/circulation_rows.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"

#include <QTest>

#include <sqlite3.h>

using namespace test;

namespace {

// The running ban used in the cases, to 2025-03-09, ends four days after this date.
const QDate today(2025, 3, 5);

// Student 1 with 50 XP, the given debt and ban end; the cash box at 100 TL.
std::unique_ptr<DatabaseManager> school(const TempDatabase& temp, double debt, const QVariant& ban_end) {
    auto db = temp.open();
    insert(*db, StudentRow{1, QStringLiteral("Ayşe"), QStringLiteral("Kaya"), QStringLiteral("10/A")});
    raw_conn(*db).execute(QStringLiteral("UPDATE Ogrenciler SET xp = 50 WHERE ogrenci_id = 1"));
    raw_conn(*db).commit();
    // QVERIFY returns from a void function, so it cannot be used in a helper that returns a value;
    // qFatal stops the run instead of testing on a half-built fixture.
    if (!db->update_ogrenci_ceza(1, debt, ban_end) || !db->set_ayar(QStringLiteral("kasa_bakiye"), "100.0"))
        qFatal("fixture");
    return db;
}

// Debt, ban end, XP, cash box; then the ledger rows (type, note, xp, tl).
QStringList state(DatabaseManager& db) {
    // One string for the student, with fields parted by | and nulls shown as <null>, followed by
    // one string per ledger row. A list of length one therefore also proves that the ledger is
    // empty. The ledger query sets no order, which is enough while a case leaves at most one row.
    return query(db, QStringLiteral("SELECT ceza_borcu, mahrumiyet_bitis, xp, "
                                    "(SELECT ayar_degeri FROM SistemAyarlari WHERE ayar_adi = 'kasa_bakiye') "
                                    "FROM Ogrenciler WHERE ogrenci_id = 1")) +
           query(db,
                 QStringLiteral("SELECT islem_tipi, aciklama, xp_degeri, tl_degeri FROM DisiplinKayitlari"));
}

} // namespace

class TestDisciplineAction : public QObject {
    Q_OBJECT

private slots:
    void applies_the_entered_steps_data();
    void applies_the_entered_steps();
    void nothing_entered_writes_nothing();
    void failed_step_stops_and_records_only_what_was_stored();
    void a_step_whose_second_write_is_refused_stores_nothing_data();
    void a_step_whose_second_write_is_refused_stores_nothing();
    void pardon_clears_debt_and_ban_only();
};

void TestDisciplineAction::applies_the_entered_steps_data() {
    QTest::addColumn<double>("debt");
    QTest::addColumn<QVariant>("ban_end");
    QTest::addColumn<double>("tl");
    QTest::addColumn<qint64>("xp");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<double>("left");
    const QString ban = QStringLiteral("2025-03-09");
    // Cash beyond the debt is still taken: the box grows by the full 30 to 130.0 and the ledger
    // records 30, but the debt stops at 0 instead of -10.
    QTest::newRow("cash above the debt keeps the ban")
        << 20.0 << QVariant(ban) << 30.0 << qint64(0) << 0 << QString()
        << QStringList{"0|2025-03-09|50|130.0", "Ödeme Alındı|Manuel Disiplin Yönetimi|0|30"} << 0.0;
    QTest::newRow("part payment") << 20.0 << QVariant() << 5.5 << qint64(0) << 0 << QStringLiteral("elden")
                                  << QStringList{"14.5|<null>|50|105.5", "Ödeme Alındı|elden|0|5.5"} << 14.5;
    // Without cash, points clear the whole debt whatever their number. Taking 80 from 50 XP stops
    // at 0, while the ledger keeps the 80 that was entered.
    QTest::newRow("points settle the debt, ban kept")
        << 20.0 << QVariant(ban) << 0.0 << qint64(80) << 0 << QString()
        << QStringList{"0|2025-03-09|0|100.0", "XP Silindi|Manuel Disiplin Yönetimi|80|0"} << 0.0;
    QTest::newRow("points without debt")
        << 0.0 << QVariant() << 0.0 << qint64(10) << 0 << QString()
        << QStringList{"0|<null>|40|100.0", "XP Silindi|Manuel Disiplin Yönetimi|10|0"} << 0.0;
    // The debt falls only by the cash, 20 - 5 = 15; the 10 points are still taken, leaving 40 XP.
    QTest::newRow("cash and points: points settle nothing more")
        << 20.0 << QVariant() << 5.0 << qint64(10) << 0 << QString()
        << QStringList{"15|<null>|40|105.0", "Ödeme Alındı + XP Silindi|Manuel Disiplin Yönetimi|10|5"}
        << 15.0;
    // Seven days are added to the end of the ban, 03-09, not to today, giving 03-16. The added
    // days also go into the note.
    QTest::newRow("days from a running ban")
        << 0.0 << QVariant(ban) << 0.0 << qint64(0) << 7 << QString()
        << QStringList{"0|2025-03-16|50|100.0",
                       "Uzaklaştırma|Manuel Disiplin Yönetimi (+7 Gün Uzaklaştırma)|0|0"}
        << 0.0;
    // A ban that ends today no longer counts as running, so three days from 03-05 give 03-08.
    QTest::newRow("days after a ban ending today start today")
        << 0.0 << QVariant("2025-03-05") << 0.0 << qint64(0) << 3 << QString()
        << QStringList{"0|2025-03-08|50|100.0",
                       "Uzaklaştırma|Manuel Disiplin Yönetimi (+3 Gün Uzaklaştırma)|0|0"}
        << 0.0;
    QTest::newRow("points settling a debt plus days")
        << 20.0 << QVariant() << 0.0 << qint64(5) << 5 << QString()
        << QStringList{"0|2025-03-10|45|100.0",
                       "XP Silindi + Uzaklaştırma|Manuel Disiplin Yönetimi (+5 Gün Uzaklaştırma)|5|0"}
        << 0.0;
    // Two steps join their names with a plus sign, but all three together get a title of their
    // own. The ban moves from 03-09 to 03-11, and the 25 in cash clears the debt of 20.
    QTest::newRow("all three")
        << 20.0 << QVariant(ban) << 25.0 << qint64(5) << 2 << QStringLiteral("kavga")
        << QStringList{"0|2025-03-11|45|125.0",
                       "Toplu Disiplin/Tahsilat İşlemi|kavga (+2 Gün Uzaklaştırma)|5|25"}
        << 0.0;
}

void TestDisciplineAction::applies_the_entered_steps() {
    QFETCH(double, debt);
    QFETCH(QVariant, ban_end);
    QFETCH(double, tl);
    QFETCH(qint64, xp);
    QFETCH(int, days);
    QFETCH(QString, note);
    QFETCH(QStringList, expected);
    QFETCH(double, left);
    // New ban days count from the current date when no ban is running, so the clock must be fixed
    // before apply() for the expected dates to hold.
    const core::ScopedClock clock(std::make_shared<core::FixedClock>(QDateTime(today, QTime(10, 0))));
    TempDatabase temp;
    const auto db = school(temp, debt, ban_end);
    // A null ban end gives an invalid QDate, which sorts before any valid date, so the comparison
    // below turns it into no running ban.
    const QDate ban_date = QDate::fromString(ban_end.toString(), QStringLiteral("yyyy-MM-dd"));
    const std::optional<QDate> running = ban_date > today ? std::optional(ban_date) : std::nullopt;

    const ServiceResult r = DisciplineAction(*db).apply(1, {debt, running, tl, xp, days, note});
    QVERIFY(r.success);
    QCOMPARE(r.message, QStringLiteral("İşlem başarıyla disiplin siciline işlendi."));
    QCOMPARE(r.extra.value(QStringLiteral("kalan_borc")).toDouble(), left);
    QCOMPARE(state(*db), expected);
}

void TestDisciplineAction::nothing_entered_writes_nothing() {
    TempDatabase temp;
    const auto db = school(temp, 20.0, QVariant());
    // The note is filled in on purpose: a note alone does not count as an entry.
    const ServiceResult r =
        DisciplineAction(*db).apply(1, {20.0, std::nullopt, 0.0, 0, 0, QStringLiteral("not")});
    QVERIFY(!r.success);
    QCOMPARE(r.message,
             QStringLiteral("Nakit, XP veya Mahrumiyet süresi için herhangi bir veri girmediniz."));
    QCOMPARE(state(*db), QStringList{"20|<null>|50|100.0"});
}

void TestDisciplineAction::failed_step_stops_and_records_only_what_was_stored() {
    const core::ScopedClock clock(std::make_shared<core::FixedClock>(QDateTime(today, QTime(10, 0))));
    TempDatabase temp;
    const auto db = school(temp, 20.0, QVariant());
    // The points cannot be written: the cash stays stored, the ban step never runs.
    sqlite3_set_authorizer(
        raw_conn(*db).handle(),
        [](void*, int action, const char* table, const char* column, const char*, const char*) {
            // SQLite asks this callback while it compiles a statement and names each column an
            // UPDATE sets, so a statement that sets xp fails before it changes anything. Other
            // action codes may pass null names, hence the checks.
            const bool xp_write = action == SQLITE_UPDATE && table && column && qstrcmp(column, "xp") == 0;
            return xp_write ? SQLITE_DENY : SQLITE_OK;
        },
        nullptr);
    const ServiceResult r = DisciplineAction(*db).apply(1, {20.0, std::nullopt, 5.0, 10, 3, QString()});
    sqlite3_set_authorizer(raw_conn(*db).handle(), nullptr, nullptr);
    QVERIFY(!r.success);
    QCOMPARE(r.code, QStringLiteral("db_error"));
    QVERIFY(r.message.contains(QStringLiteral("XP Silindi")));
    // Each step is stored on its own: the 5 in cash stays, with debt 15 and box 105.0, and the
    // ledger row names the cash step alone, without the points or the three days.
    QCOMPARE(state(*db), (QStringList{"15|<null>|50|105.0", "Ödeme Alındı|Manuel Disiplin Yönetimi|0|5"}));
}

void TestDisciplineAction::a_step_whose_second_write_is_refused_stores_nothing_data() {
    QTest::addColumn<double>("tl");
    QTest::addColumn<qint64>("xp");
    QTest::addColumn<QString>("step");
    // The two rows cover the two steps that write twice: cash credits the box and then lowers the
    // debt, points lower the XP and then clear the debt.
    QTest::newRow("cash: the box is written, the debt refused") << 5.0 << qint64(0) << "Ödeme Alındı";
    QTest::newRow("points settling the debt: the points written, the debt refused")
        << 0.0 << qint64(10) << "XP Silindi";
}

// The step's first write succeeds and its second is refused: the first must go too, or the box
// says "not stored" over a cash box already credited, and a retry credits it twice.
void TestDisciplineAction::a_step_whose_second_write_is_refused_stores_nothing() {
    QFETCH(double, tl);
    QFETCH(qint64, xp);
    QFETCH(QString, step);
    TempDatabase temp;
    const auto db = school(temp, 20.0, QVariant());
    // RAISE(ABORT) undoes only the refused statement and leaves the transaction open with its
    // earlier writes. The first write can vanish only if the step itself rolls back.
    raw_conn(*db).execute(
        QStringLiteral("CREATE TRIGGER refuse_debt BEFORE UPDATE OF ceza_borcu ON Ogrenciler "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Committed first, so that a rollback inside the step cannot take the trigger away with it.
    raw_conn(*db).commit();
    const ServiceResult r = DisciplineAction(*db).apply(1, {20.0, std::nullopt, tl, xp, 0, QString()});
    QVERIFY(!r.success);
    QCOMPARE(r.code, QStringLiteral("db_error"));
    QVERIFY(r.message.contains(step));
    QCOMPARE(state(*db), QStringList{"20|<null>|50|100.0"});
    // Nothing is left pending for the next unrelated commit either.
    QVERIFY(db->set_ayar(QStringLiteral("okul_adi"), QStringLiteral("Okul")));
    QCOMPARE(state(*db), QStringList{"20|<null>|50|100.0"});
}

void TestDisciplineAction::pardon_clears_debt_and_ban_only() {
    TempDatabase temp;
    const auto db = school(temp, 20.0, QStringLiteral("2025-04-01"));
    const ServiceResult r = DisciplineAction(*db).pardon(1, QString());
    QVERIFY(r.success);
    QCOMPARE(r.message, QStringLiteral("Öğrencinin cezaları temizlendi."));
    // XP and cash box stay as they were, and the ledger row carries 0 rather than the waived 20.
    // An empty note is replaced by a default text.
    QCOMPARE(state(*db),
             (QStringList{"0|<null>|50|100.0", "Cezalar Affedildi|Yönetici İnisiyatifi ile Affedildi|0|0"}));
}

QTEST_GUILESS_MAIN(TestDisciplineAction)
#include "tst_discipline_action.moc"
