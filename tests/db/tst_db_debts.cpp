/*
 * Checks the stored side of student fines (debt and ban end date), the calls that write it, and
 * the list that adds live fines from overdue open loans to it. Before a test or data row runs,
 * init fixes the clock, opens a new temporary database and restarts the id counter; cleanup takes
 * them down in reverse. Tests insert students and loans through the support helpers, set the fine
 * settings with apply, and compare rendered text with expected strings. Failure tests break the
 * schema or a setting first, then check the printed messages as well as the result.
 */
#include "core/clock.h"
#include "core/output.h"
#include "support/circulation_rows.h"
#include "support/raw_sql.h"
#include "support/student_rows.h"
#include "support/temp_database.h"

#include <QTest>

namespace {

// Today in every test: Monday 18 March 2024.
const QDateTime monday_morning(QDate(2024, 3, 18), QTime(9, 0));

// Texts for the fine settings, in the order apply writes them. Only the switch lacks a default;
// the rest mean money fines of 1.0 a day without grace. They stay text so that a test can store
// something unreadable, such as "bir lira".
struct FineSettings {
    QString master;
    QString senaryo = QStringLiteral("Para");
    QString bedel = QStringLiteral("1.0");
    QString tolerans = QStringLiteral("0");
};

} // namespace

// QTest data columns hold their values by meta type, so the struct has to be declared to Qt. The
// macro specialises a Qt template and must therefore stand outside any namespace.
Q_DECLARE_METATYPE(FineSettings)

class TestDbDebts : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each test function and again before each data row, so rows do not
    // see one another's students or settings.
    void init();
    void cleanup();

    void writers_data();
    void writers();
    void unknown_student_reads_nothing_and_writes_nothing();
    void failed_writes_roll_back_data();
    void failed_writes_roll_back();
    void fined_row_data();
    void fined_row();
    void fined_list_order_and_one_row_per_student();
    void live_fines_of_all_students_match_each_students_own();
    void unreadable_fine_settings_leave_stored_debts();
    void fined_list_failure_is_raised();

private:
    void add_open_loan(qint64 ogrenci_id, const QString& due);
    void apply(const FineSettings& settings);
    // Gives one string per matching row, debt and ban joined by a bar, with "<null>" for an empty
    // column: "7.5|<null>". It reads the table directly, so a writer is not checked through the
    // manager's own reader.
    QStringList fine_state(qint64 id) {
        return test::query(
            *db, QStringLiteral("SELECT ceza_borcu, mahrumiyet_bitis FROM Ogrenciler WHERE ogrenci_id = ?"),
            {id});
    }

    // Declared so that destruction, which runs from the last member to the first, follows the same
    // order as cleanup.
    std::unique_ptr<core::ScopedClock> clock_guard;
    std::unique_ptr<test::TempDatabase> tdb;
    std::unique_ptr<DatabaseManager> db;
    // Shared by students and loans. In fined_row the student takes 1 and the loan takes 2, so a
    // loan id says nothing about its student.
    qint64 next_id = 1;
};

void TestDbDebts::init() {
    // The clock is fixed before the database is opened, so anything that asks for the date from
    // here on gets the same Monday.
    clock_guard = std::make_unique<core::ScopedClock>(std::make_shared<core::FixedClock>(monday_morning));
    tdb = std::make_unique<test::TempDatabase>();
    db = tdb->open();
    next_id = 1;
}

void TestDbDebts::cleanup() {
    // The manager goes first because it was opened from the temporary database, which must outlive
    // it.
    db.reset();
    tdb.reset();
    clock_guard.reset();
}

// One counter value names both the loan and its copy, so repeated calls for one student give
// separate loans of separate copies. The due text is stored as passed, readable or not.
void TestDbDebts::add_open_loan(qint64 ogrenci_id, const QString& due) {
    const qint64 n = next_id++;
    const QString kitap_id = QStringLiteral("K%1").arg(n);
    // The copy goes in before the loan that refers to it, already marked as lent, so that the two
    // rows agree.
    test::insert(*db, test::CopyRow{kitap_id,
                                    QStringLiteral("978000000000%1").arg(n),
                                    QStringLiteral("Kitap"),
                                    {},
                                    {},
                                    STATUS_ODUNC_VERILDI});
    test::insert(*db, test::LoanRow{n, kitap_id, ogrenci_id, QStringLiteral("2024-02-01"), due});
}

// Writes every field, defaults included, so nothing from an earlier call survives in these keys.
void TestDbDebts::apply(const FineSettings& settings) {
    db->set_ayar(QStringLiteral("ceza_master_switch"), settings.master);
    db->set_ayar(QStringLiteral("ceza_senaryo"), settings.senaryo);
    db->set_ayar(QStringLiteral("ceza_gunluk_bedel"), settings.bedel);
    db->set_ayar(QStringLiteral("ceza_tolerans_gun"), settings.tolerans);
}

// Each row starts from a ban until 2024-04-01, which writers gives the student. Expected texts
// therefore show what happens to the ban as well as to the debt.
void TestDbDebts::writers_data() {
    QTest::addColumn<QVariant>("debt");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("expected");
    const QVariant ban = QStringLiteral("2024-04-01");
    // A missing debt counts as 0 when raised. Plain SQL addition would leave NULL, since NULL +
    // 2.5 is NULL.
    QTest::newRow("raise a null debt") << QVariant() << "add 2.5" << QStringList{"2.5|2024-04-01"};
    QTest::newRow("raise a zero debt") << QVariant(0.0) << "add 2.5" << QStringList{"2.5|2024-04-01"};
    QTest::newRow("raise a debt") << QVariant(10.25) << "add 2.5" << QStringList{"12.75|2024-04-01"};
    QTest::newRow("lower by a negative amount") << QVariant(10.0) << "add -4" << QStringList{"6|2024-04-01"};
    // Setting a debt without naming a ban clears the stored one; it does not mean "leave the ban
    // as it is".
    QTest::newRow("set debt alone lifts the ban") << QVariant(10.0) << "set" << QStringList{"7.5|<null>"};
    QTest::newRow("set debt and ban") << QVariant(10.0) << "set with ban" << QStringList{"7.5|2024-05-02"};
    QTest::newRow("pardon") << QVariant(10.0) << "pardon" << QStringList{"0|<null>"};
}

// Runs the one writer the row names, then checks the result twice: in the table itself and through
// the manager's reader.
void TestDbDebts::writers() {
    QFETCH(QVariant, debt);
    QFETCH(QString, action);
    QFETCH(QStringList, expected);
    const qint64 id = test::add_student(
        *db, {.ogrenci_id = next_id++, .ceza_borcu = debt, .mahrumiyet_bitis = QStringLiteral("2024-04-01")});
    bool answer = false;
    // The amount follows the four characters of "add ", so "add -4" passes -4.
    if (action.startsWith(u"add "))
        answer = db->ceza_borcu_ekle(id, action.mid(4).toDouble());
    else if (action == u"set")
        answer = db->update_ogrenci_ceza(id, 7.5);
    else if (action == u"set with ban")
        answer = db->update_ogrenci_ceza(id, 7.5, QStringLiteral("2024-05-02"));
    else
        answer = db->borcu_sil_affet(id);
    QVERIFY(answer);
    QCOMPARE(fine_state(id), expected);
    const auto read = db->get_ogrenci_ceza_bilgisi(id);
    QVERIFY(read);
    // Reads the debt by a column name in capitals and the ban by position, so both ways of
    // reaching a field are covered, including a name whose case differs from the one in the table.
    QCOMPARE(test::render((*read)[u"CEZA_BORCU"]) + u'|' + test::render((*read)[1]), expected.first());
}

// A write for an id nobody has still answers true, because an update that matches no row is not an
// error. The row count shows that no student was created, and the known student keeps debt and
// ban.
void TestDbDebts::unknown_student_reads_nothing_and_writes_nothing() {
    const qint64 id = test::add_student(
        *db, {.ogrenci_id = next_id++, .ceza_borcu = 3.0, .mahrumiyet_bitis = QStringLiteral("2024-04-01")});
    QVERIFY(!db->get_ogrenci_ceza_bilgisi(99));
    QVERIFY(db->ceza_borcu_ekle(99, 5.0));
    QVERIFY(db->update_ogrenci_ceza(99, 5.0));
    QVERIFY(db->borcu_sil_affet(99));
    QCOMPARE(test::query(*db, QStringLiteral("SELECT COUNT(*) FROM Ogrenciler")), QStringList{"1"});
    QCOMPARE(fine_state(id), QStringList{"3|2024-04-01"});
}

// Only the raise reports its failure in print. The set and the pardon tell the caller through
// their false answer alone.
void TestDbDebts::failed_writes_roll_back_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("raise") << "add" << QStringList{"Ceza ekleme hatası: defter kilitli"};
    QTest::newRow("set") << "set" << QStringList{};
    QTest::newRow("pardon") << "pardon" << QStringList{};
}

void TestDbDebts::failed_writes_roll_back() {
    QFETCH(QString, action);
    QFETCH(QStringList, printed);
    const qint64 id = test::add_student(
        *db, {.ogrenci_id = next_id++, .ceza_borcu = 3.0, .mahrumiyet_bitis = QStringLiteral("2024-04-01")});
    // The trigger aborts any update of a student, so the write fails inside the database after the
    // call has started it.
    test::raw_conn(*db).execute(QStringLiteral("CREATE TRIGGER kilit BEFORE UPDATE ON Ogrenciler "
                                               "BEGIN SELECT RAISE(ABORT, 'defter kilitli'); END"));
    core::OutputCapture output;
    const bool answer = action == u"add"   ? db->ceza_borcu_ekle(id, 1.0)
                        : action == u"set" ? db->update_ogrenci_ceza(id, 1.0)
                                           : db->borcu_sil_affet(id);
    QVERIFY(!answer);
    QCOMPARE(output.printed(), printed);
    // Nothing is left open for the next unrelated commit to pick up.
    QVERIFY(!test::raw_conn(*db).in_transaction());
    QCOMPARE(fine_state(id), QStringList{"3|2024-04-01"});
}

// Each row describes one student, at most one open loan, and the two texts the list should end
// with. Live amounts come from working days late times the daily fee.
void TestDbDebts::fined_row_data() {
    QTest::addColumn<FineSettings>("settings");
    QTest::addColumn<QString>("durum");
    QTest::addColumn<QVariant>("debt");
    QTest::addColumn<QVariant>("ban");
    QTest::addColumn<QString>("loan_due");     // empty: no open loan
    QTest::addColumn<QStringList>("expected"); // debt and ban texts; empty: not listed
    // Gives only the switch; the other fields keep the struct's defaults, which do not matter
    // while fines are off.
    const FineSettings off{QStringLiteral("0")};
    const FineSettings money{QStringLiteral("1"), QStringLiteral("Para"), QStringLiteral("2.5")};
    const FineSettings ban_days{QStringLiteral("1"), QStringLiteral("Mahrumiyet")};
    const FineSettings hybrid{QStringLiteral("1"), QStringLiteral("Hibrit"), QStringLiteral("1.5")};
    const FineSettings grace{QStringLiteral("1"), QStringLiteral("Para"), QStringLiteral("1.0"),
                             QStringLiteral("5")};
    const QVariant none;
    // Friday the 15th is one working day late on Monday; Wednesday the 13th three.
    QTest::newRow("stored and live money") << money << "Aktif" << QVariant(10.0) << none << "2024-03-15"
                                           << QStringList{"12.50 TL (Canlı: 2.50)", "Yok"};
    // The stored ban ended yesterday, so it shows as "Yok", yet the three days building up on the
    // open loan still put the student on the list.
    QTest::newRow("ended ban, live ban days")
        << ban_days << "Aktif" << QVariant(0.0) << QVariant("2024-03-17") << "2024-03-13"
        << QStringList{"0.00 TL", "Yok (+3 Gün Brik.)"};
    // Due Thursday the 14th means two working days late, Friday and Monday: 2 x 1.5 = 3.00 on top
    // of 10.00, and two ban days.
    QTest::newRow("ban in force and hybrid fine")
        << hybrid << "Aktif" << QVariant(10.0) << QVariant("2024-04-01") << "2024-03-14"
        << QStringList{"13.00 TL (Canlı: 3.00)", "2024-04-01 (+2 Gün Brik.)"};
    // The end date itself still belongs to the ban. The next row, one day earlier, is no longer
    // listed.
    QTest::newRow("ban ending today") << off << "Aktif" << QVariant() << QVariant("2024-03-18") << ""
                                      << QStringList{"0.00 TL", "2024-03-18"};
    QTest::newRow("ban ended yesterday")
        << off << "Aktif" << QVariant(0.0) << QVariant("2024-03-17") << "" << QStringList{};
    QTest::newRow("fines off: stored debt only")
        << off << "Aktif" << QVariant(4.5) << none << "2024-03-13" << QStringList{"4.50 TL", "Yok"};
    QTest::newRow("fines off: overdue loan only")
        << off << "Aktif" << QVariant(0.0) << none << "2024-03-13" << QStringList{};
    // Three working days late is within the five days of grace, so neither a fine nor a list row
    // results.
    QTest::newRow("overdue within grace days")
        << grace << "Aktif" << QVariant(0.0) << none << "2024-03-13" << QStringList{};
    // Being archived outweighs a debt, a running ban and an overdue loan together.
    QTest::newRow("archived with debt and ban")
        << money << "Arsiv" << QVariant(10.0) << QVariant("2024-04-01") << "2024-03-13" << QStringList{};
    // 0.125 has an exact binary form, so this is a true tie between 0.12 and 0.13, and the even
    // last digit wins.
    QTest::newRow("exact tie rounds to even")
        << off << "Aktif" << QVariant(0.125) << none << "" << QStringList{"0.12 TL", "Yok"};
    QTest::newRow("unreadable debt counts 0")
        << off << "Aktif" << QVariant("borç") << none << "" << QStringList{};
}

void TestDbDebts::fined_row() {
    QFETCH(FineSettings, settings);
    QFETCH(QString, durum);
    QFETCH(QVariant, debt);
    QFETCH(QVariant, ban);
    QFETCH(QString, loan_due);
    QFETCH(QStringList, expected);
    apply(settings);
    const qint64 id = test::add_student(
        *db, {.ogrenci_id = next_id++, .durum = durum, .ceza_borcu = debt, .mahrumiyet_bitis = ban});
    // The student must exist before the loan, which needs the id that add_student returned.
    if (!loan_due.isEmpty())
        add_open_loan(id, loan_due);
    const QList<QStringList> rows = db->get_cezali_ogrenciler();
    if (expected.isEmpty()) {
        QCOMPARE(rows, QList<QStringList>{});
        return;
    }
    // The first four texts are the helper's default student; only the debt and ban texts differ
    // between rows.
    QCOMPARE(rows, (QList<QStringList>{QStringList{"101", "Ada", "Kaya", "9-A"} + expected}));
}

// Covers sorting and grouping: two late loans must add up in a single row instead of giving two.
void TestDbDebts::fined_list_order_and_one_row_per_student() {
    apply({QStringLiteral("1"), QStringLiteral("Para"), QStringLiteral("1.0")});
    const qint64 late = test::add_student(
        *db, {.ogrenci_id = next_id++, .ad = "Can", .ceza_borcu = 0.0, .mahrumiyet_bitis = QVariant()});
    add_open_loan(late, QStringLiteral("2024-03-15"));
    // One working day for the loan due on the 15th and two for this one: 3 x 1.0 gives the 3.00
    // expected for Can.
    add_open_loan(late, QStringLiteral("2024-03-14"));
    test::add_student(
        *db, {.ogrenci_id = next_id++, .ad = "Ali", .ceza_borcu = 1.0, .mahrumiyet_bitis = QVariant()});
    test::add_student(*db, {.ogrenci_id = next_id++,
                            .ad = "Zeki",
                            .sinif = "10-A",
                            .ceza_borcu = 2.0,
                            .mahrumiyet_bitis = QVariant()});
    // Bora owes nothing and has no loan. Class 8-A would sort last, so a student listed by mistake
    // would show as a fourth name.
    test::add_student(*db, {.ogrenci_id = next_id++,
                            .ad = "Bora",
                            .sinif = "8-A",
                            .ceza_borcu = 0.0,
                            .mahrumiyet_bitis = QVariant()});
    QStringList names;
    for (const QStringList& row : db->get_cezali_ogrenciler())
        names.append(row[1] + u' ' + row[4]);
    // Class text in byte order (10-A before 9-A), then first name.
    QCOMPARE(names, (QStringList{"Zeki 2.00 TL", "Ali 1.00 TL", "Can 3.00 TL (Canlı: 3.00)"}));
}

// The bulk calculation must agree with the single-student one, also for grace days, a closed day
// and due texts that cannot be read.
void TestDbDebts::live_fines_of_all_students_match_each_students_own() {
    apply({QStringLiteral("1"), QStringLiteral("Hibrit"), QStringLiteral("1.5"), QStringLiteral("1")});
    db->set_ayar(QStringLiteral("ceza_tatiller"), QStringLiteral("14.03.2024"));
    const qint64 first =
        test::add_student(*db, {.ogrenci_id = next_id++, .ceza_borcu = 0.0, .mahrumiyet_bitis = QVariant()});
    const qint64 second =
        test::add_student(*db, {.ogrenci_id = next_id++, .ceza_borcu = 0.0, .mahrumiyet_bitis = QVariant()});
    const qint64 on_time =
        test::add_student(*db, {.ogrenci_id = next_id++, .ceza_borcu = 0.0, .mahrumiyet_bitis = QVariant()});
    test::add_student(*db, {.ogrenci_id = next_id++, .ceza_borcu = 0.0, .mahrumiyet_bitis = QVariant()});
    // Mixes clearly late loans with an unpadded date and a word. The comparison below asks only
    // that both calculations treat them alike.
    for (const char* due : {"2024-03-01", "2024-03-13", "2024-3-4", "bilinmiyor"})
        add_open_loan(first, QString::fromLatin1(due));
    add_open_loan(second, QStringLiteral("2024-03-11"));
    add_open_loan(on_time, QStringLiteral("2024-03-18"));
    const auto all = db->get_canli_ceza_durumlari();
    // Three of the four students have an open loan. The one whose loan is due today has an entry
    // too, while the one without loans has none.
    QCOMPARE(all.size(), 3);
    // Relies on the students having taken ids 1 to 4 before any loan used the counter. For the
    // fourth, value() returns a default fine, which must equal the single-student answer.
    for (qint64 id = 1; id <= 4; ++id)
        QCOMPARE(all.value(id), db->get_canli_ceza_durumu(id));
    // Without this, the comparison would also pass if both calculations answered zero for
    // everybody.
    QVERIFY(all.value(first).ban_days > 0);
}

// A daily fee that is not a number drops the live part only. The stored debt is still listed, and
// the error is printed once, not once per student.
void TestDbDebts::unreadable_fine_settings_leave_stored_debts() {
    apply({QStringLiteral("1"), QStringLiteral("Para"), QStringLiteral("bir lira")});
    const qint64 id =
        test::add_student(*db, {.ogrenci_id = next_id++, .ceza_borcu = 2.0, .mahrumiyet_bitis = QVariant()});
    add_open_loan(id, QStringLiteral("2024-03-13"));
    // This student has nothing but an overdue loan, so without live fines there is no reason to
    // list them.
    add_open_loan(
        test::add_student(*db, {.ogrenci_id = next_id++, .ceza_borcu = 0.0, .mahrumiyet_bitis = QVariant()}),
        QStringLiteral("2024-03-13"));
    core::OutputCapture output;
    QCOMPARE(db->get_cezali_ogrenciler(),
             (QList<QStringList>{{"101", "Ada", "Kaya", "9-A", "2.00 TL", "Yok"}}));
    QCOMPARE(output.printed(),
             QStringList{"Canlı ceza hesaplama hatası: could not convert string to float: 'bir lira'"});
}

// Unlike a bad setting, a failing query must not look like an empty list: it is printed once and
// the exception still reaches the caller.
void TestDbDebts::fined_list_failure_is_raised() {
    test::add_student(*db, {.ogrenci_id = next_id++, .ceza_borcu = 5.0, .mahrumiyet_bitis = QVariant()});
    test::raw_conn(*db).execute(QStringLiteral("DROP TABLE Odunc_Islemleri"));
    core::OutputCapture output;
    QVERIFY_THROWS_EXCEPTION(sql::Error, db->get_cezali_ogrenciler());
    QCOMPARE(output.printed().size(), 1);
    QVERIFY(output.printed().first().startsWith(u"Cezalı öğrenci çekme hatası: no such table"));
}

// Supplies a main function without a GUI application. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDbDebts)
#include "tst_db_debts.moc"
