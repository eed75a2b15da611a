/*
 * Exercises the reading game of DatabaseManager on a temporary database: points, badges, seasons,
 * the leaderboard and printed certificates. init() fixes the clock, opens a new database and
 * restarts the shared id counter for every test, and cleanup() releases them in reverse. The
 * scoring tests add students and copies, lend and take back through the circulation calls, then
 * score with a separate call, because a return by itself gives no points. scores() and season()
 * read the stored result back as text with '|' between columns. Several failure tests plant an
 * SQLite trigger or an unreadable setting and check that the stored scores did not change.
 */
#include "core/app_error.h"
#include "core/clock.h"
#include "core/output.h"
#include "support/circulation_rows.h"
#include "support/raw_sql.h"
#include "support/student_rows.h"
#include "support/temp_database.h"

#include <QTest>

namespace {

// Comparisons with stored badge text are exact, emoji and spaces included, so these must match the
// labels that the database layer writes.
const QString bronze = QStringLiteral("🥉 Bronz Okur");
const QString silver = QStringLiteral("🥈 Gümüş Okur");
const QString gold = QStringLiteral("🥇 Altın Okur");
const QString diamond = QStringLiteral("💎 Elmas Okur");

using Award = DatabaseManager::ReturnGamificationResult;

} // namespace

// Has to stand at global scope, outside any namespace. It lets a test table hold an Award in a
// column and QFETCH read it back.
Q_DECLARE_METATYPE(Award)

namespace QTest {
// QCOMPARE uses this to show both values when they differ. QTest releases the result with
// delete[], hence qstrdup; the UTF-8 temporary itself is gone once the statement ends.
template <> char* toString(const Award& award) {
    return qstrdup(QStringLiteral("(%1, %2, %3)")
                       .arg(award.awarded)
                       .arg(award.xp)
                       .arg(award.badge.value_or(QStringLiteral("none")))
                       .toUtf8()
                       .constData());
}
} // namespace QTest

class TestDbGame : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void award_on_return_data();
    void award_on_return();
    void award_counts_each_copy_once_per_season();
    void another_readers_return_of_the_copy_does_not_count();
    void skipped_badges_come_on_later_returns();
    void award_raises_on_unreadable_season();
    void history_scoring();
    void history_scoring_matches_each_students_own_count();
    void history_scoring_failure_writes_nothing();
    void season_reset_clears_every_student();
    void season_reset_failure_changes_nothing_data();
    void season_reset_failure_changes_nothing();
    void leaderboard_and_certificate_candidates();
    void printed_certificates_and_direct_update();

private:
    // xp and count are QVariant so that a test can store empty text there as well as a number.
    void set_scores(qint64 id, const QVariant& xp, const QVariant& count, const QString& badges,
                    const QString& printed = QString());
    QString add_copy();
    // Lends the copy to the student and takes it back through the circulation writes.
    void lend_and_return(qint64 ogrenci_id, const QString& kitap_id);
    // Gives one string per row, "xp|count|badges|printed". An empty column leaves nothing between
    // its bars, so a new student after one scored return reads "50|1||".
    QStringList scores(qint64 id) {
        return test::query(*db,
                           QStringLiteral("SELECT xp, okunan_kitap_sayisi, rozetler, basilan_sertifikalar "
                                          "FROM Ogrenciler WHERE ogrenci_id = ?"),
                           {id});
    }
    // An empty list means that the setting has no row at all, which the season reset tests tell
    // apart from a stored value.
    QStringList season() {
        return test::query(*db, QStringLiteral("SELECT ayar_degeri FROM SistemAyarlari WHERE ayar_adi = "
                                               "'oyunlastirma_sezonu'"));
    }

    std::unique_ptr<core::ScopedClock> clock_guard;
    std::unique_ptr<test::TempDatabase> tdb;
    std::unique_ptr<DatabaseManager> db;
    // Students and copies draw from the same counter, so a student with id 1 is followed by copy
    // K2. Tests that write an id out, such as the trigger on ogrenci_id 2, depend on the start at
    // 1 and on the order in which they add things.
    qint64 next_id = 1;
};

// Runs before each data row too, so no row sees the settings or scores of another. The fixed date
// lies before 2024-04-01, the due date the circulation loans use, so those loans come back in
// time.
void TestDbGame::init() {
    clock_guard = std::make_unique<core::ScopedClock>(
        std::make_shared<core::FixedClock>(QDateTime(QDate(2024, 3, 18), QTime(9, 0))));
    tdb = std::make_unique<test::TempDatabase>();
    db = tdb->open();
    next_id = 1;
}

// One test object serves all the test functions, so this cannot be left to its destructor. db goes
// first because it was opened from tdb.
void TestDbGame::cleanup() {
    db.reset();
    tdb.reset();
    clock_guard.reset();
}

// Writes the columns directly, which gives states that scoring from zero would not reach, such as
// 29 copies without a badge. All four columns are replaced, so leaving out printed overwrites the
// certificates with the empty default. The commit leaves no open transaction for the call under
// test.
void TestDbGame::set_scores(qint64 id, const QVariant& xp, const QVariant& count, const QString& badges,
                            const QString& printed) {
    test::raw_conn(*db).execute(
        QStringLiteral("UPDATE Ogrenciler SET xp = ?, okunan_kitap_sayisi = ?, rozetler = ?, "
                       "basilan_sertifikalar = ? WHERE ogrenci_id = ?"),
        {xp, count, badges, printed, id});
    test::raw_conn(*db).commit();
}

QString TestDbGame::add_copy() {
    const QString kitap_id = QStringLiteral("K%1").arg(next_id++);
    // Every copy is of the same title: the game counts copies, not titles.
    test::insert(*db, test::CopyRow{kitap_id, QStringLiteral("9789750719387"), QStringLiteral("Sefiller")});
    return kitap_id;
}

// The student comes first here, but checkout_book takes the copy first. A failed QVERIFY leaves
// only this helper: the failure is recorded and the calling test runs on, so a later mismatch may
// just follow from it.
void TestDbGame::lend_and_return(qint64 ogrenci_id, const QString& kitap_id) {
    QVERIFY(db->checkout_book(kitap_id, ogrenci_id, QStringLiteral("2024-04-01")).is_true);
    QVERIFY(db->return_book(kitap_id).is_true);
}

// Each row holds the scores before the return, two settings as stored text, the expected Award and
// the expected row afterwards. The other thresholds keep their defaults, silver at 10 among them.
void TestDbGame::award_on_return_data() {
    QTest::addColumn<QVariant>("xp");
    QTest::addColumn<QVariant>("count");
    QTest::addColumn<QString>("badges");
    QTest::addColumn<QString>("xp_setting");
    QTest::addColumn<QString>("bronze_setting");
    QTest::addColumn<Award>("award");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("third copy: bronze")
        << QVariant(100) << QVariant(2) << ""
        << "50"
        << "3" << Award{true, 50, bronze} << QStringList{"150|3|" + bronze + "|"};
    // Empty text in the number columns reads as 0, so one return leads to 0 + 50 points and 0 + 1
    // copies.
    QTest::newRow("empty scores count 0") << QVariant("") << QVariant("") << ""
                                          << "50"
                                          << "3" << Award{true, 50, {}} << QStringList{"50|1||"};
    // A threshold of 0 turns the badge off. It must not be compared like the others, since 3
    // copies are more than 0 and bronze would be won.
    QTest::newRow("bronze switched off") << QVariant(100) << QVariant(2) << ""
                                         << "50"
                                         << "0" << Award{true, 50, {}} << QStringList{"150|3||"};
    // awarded tells that the copy counted, not that points were given: it stays true with 0
    // points, and the count still rises to 3 and wins bronze.
    QTest::newRow("no points, still a badge")
        << QVariant(100) << QVariant(2) << ""
        << "0"
        << "3" << Award{true, 0, bronze} << QStringList{"100|3|" + bronze + "|"};
    // The count goes from 9 to 10, enough for silver and bronze. The held text is not the full
    // label, yet it blocks a second silver, so bronze is given instead. The old text stays as it
    // was and the new label follows it.
    QTest::newRow("silver already held by its word")
        << QVariant(0) << QVariant(9) << "Gümüş (eski)"
        << "10"
        << "3" << Award{true, 10, bronze} << QStringList{"10|10|Gümüş (eski), " + bronze + "|"};
    // Splitting " ," leaves only blank parts. They are left out, so the stored list begins with
    // bronze and not with a separator.
    QTest::newRow("stray separators dropped")
        << QVariant(0) << QVariant(2) << " ,"
        << "50"
        << "3" << Award{true, 50, bronze} << QStringList{"50|3|" + bronze + "|"};
}

void TestDbGame::award_on_return() {
    QFETCH(QVariant, xp);
    QFETCH(QVariant, count);
    QFETCH(QString, badges);
    QFETCH(QString, xp_setting);
    QFETCH(QString, bronze_setting);
    QFETCH(Award, award);
    QFETCH(QStringList, after);
    db->set_ayar(QStringLiteral("okuma_xp_puani"), xp_setting);
    db->set_ayar(QStringLiteral("bronz_rozet_esigi"), bronze_setting);
    const qint64 id = test::add_student(*db, {.ogrenci_id = next_id++});
    set_scores(id, xp, count, badges);
    const QString copy = add_copy();
    lend_and_return(id, copy);
    QCOMPARE(db->apply_return_gamification(id, copy), award);
    QCOMPARE(scores(id), after);
}

// The second return of the same copy yields a default Award (not awarded, 0 points, no badge) and
// leaves "50|1||" in place.
void TestDbGame::award_counts_each_copy_once_per_season() {
    const qint64 id = test::add_student(*db, {.ogrenci_id = next_id++});
    const QString copy = add_copy();
    lend_and_return(id, copy);
    QCOMPARE(db->apply_return_gamification(id, copy), (Award{true, 50, {}}));
    lend_and_return(id, copy);
    QCOMPARE(db->apply_return_gamification(id, copy), Award{});
    QCOMPARE(scores(id), QStringList{"50|1||"});

    const QString same_title = add_copy();
    lend_and_return(id, same_title);
    QCOMPARE(db->apply_return_gamification(id, same_title), (Award{true, 50, {}}));

    // The reset puts the scores back to 0 and starts a new season, in which the old return of this
    // copy no longer blocks it. The result is therefore 50 points and 1 copy, not 150 and 3.
    QVERIFY(db->sezonu_sifirla());
    lend_and_return(id, copy);
    QCOMPARE(db->apply_return_gamification(id, copy), (Award{true, 50, {}}));
    QCOMPARE(scores(id), QStringList{"50|1||"});
}

// A repeat is judged by student and copy together: the first reader's return in the same season
// must not use up the copy for the second.
void TestDbGame::another_readers_return_of_the_copy_does_not_count() {
    const qint64 first = test::add_student(*db, {.ogrenci_id = next_id++});
    const qint64 second = test::add_student(*db, {.ogrenci_id = next_id++});
    const QString copy = add_copy();
    lend_and_return(first, copy);
    QCOMPARE(db->apply_return_gamification(first, copy), (Award{true, 50, {}}));
    lend_and_return(second, copy);
    QCOMPARE(db->apply_return_gamification(second, copy), (Award{true, 50, {}}));
    QCOMPARE(scores(second), QStringList{"50|1||"});
}

// The first return lifts the count from 29 to 30, past 3, 10 and 25 but short of diamond's 50. One
// return gives at most one badge, the highest one still missing: gold at 30, silver at 31, bronze
// at 32 and none at 33. The stored list keeps the order of winning, and 4 x 50 gives the 200
// points.
void TestDbGame::skipped_badges_come_on_later_returns() {
    const qint64 id = test::add_student(*db, {.ogrenci_id = next_id++});
    set_scores(id, 0, 29, QString());
    QStringList won;
    for (int i = 0; i < 4; ++i) {
        const QString copy = add_copy();
        lend_and_return(id, copy);
        won.append(db->apply_return_gamification(id, copy).badge.value_or(QStringLiteral("none")));
    }
    QCOMPARE(won, (QStringList{gold, silver, bronze, "none"}));
    QCOMPARE(scores(id), QStringList{"200|33|" + gold + ", " + silver + ", " + bronze + "|"});
}

// Here the error reaches the caller, whereas the history pass prints it and returns false. Neither
// attempt may leave points or a count behind.
void TestDbGame::award_raises_on_unreadable_season() {
    const qint64 id = test::add_student(*db, {.ogrenci_id = next_id++});
    const QString copy = add_copy();
    lend_and_return(id, copy);
    db->set_ayar(QStringLiteral("oyunlastirma_sezonu"), QStringLiteral("abc"));
    QVERIFY_THROWS_EXCEPTION(core::ValueError, db->apply_return_gamification(id, copy));
    // The season is made readable again so that the second exception comes from the silver
    // threshold.
    db->set_ayar(QStringLiteral("oyunlastirma_sezonu"), QStringLiteral("1"));
    db->set_ayar(QStringLiteral("gumus_rozet_esigi"), QStringLiteral("on"));
    QVERIFY_THROWS_EXCEPTION(core::ValueError, db->apply_return_gamification(id, copy));
    QCOMPARE(scores(id), QStringList{"0|0||"});
}

// The season is set before any lending because the loans take the season current when they are
// recorded.
void TestDbGame::history_scoring() {
    db->set_ayar(QStringLiteral("oyunlastirma_sezonu"), QStringLiteral("2"));
    const qint64 reader = test::add_student(*db, {.ogrenci_id = next_id++});
    const qint64 archived = test::add_student(*db, {.ogrenci_id = next_id++, .durum = "Arsiv"});
    const qint64 idle = test::add_student(*db, {.ogrenci_id = next_id++});
    // Stale values make it visible what the pass replaces: points, count and badges are computed
    // anew, while the printed certificates stay.
    set_scores(reader, 999, 99, QStringLiteral("eski"), QStringLiteral("eski"));
    set_scores(idle, 7, 1, QStringLiteral("eski"));
    // Copies 0, 4 and 8 go to the reader twice, which makes 15 returns of 12 distinct copies, so
    // 600 points. The archived student returns the first three copies and is scored as well: 150
    // points and bronze.
    for (int i = 0; i < 12; ++i) {
        const QString copy = add_copy();
        lend_and_return(reader, copy);
        if (i % 4 == 0)
            lend_and_return(reader, copy);
        if (i < 3)
            lend_and_return(archived, copy);
    }
    // Returns of another season and still-open loans do not count.
    const QString earlier = add_copy();
    lend_and_return(idle, earlier);
    // Moves this return back to season 1. With only that and an open loan, idle has nothing to
    // count in season 2 and keeps its planted scores.
    test::raw_conn(*db).execute(
        QStringLiteral("UPDATE Odunc_Islemleri SET oyunlastirma_sezonu = 1 WHERE kitap_id = ?"), {earlier});
    test::raw_conn(*db).commit();
    QVERIFY(db->checkout_book(add_copy(), idle, QStringLiteral("2024-04-01")).is_true);

    core::OutputCapture output;
    QVERIFY(db->gecmis_verileri_oyunlastir());
    QCOMPARE(output.printed(),
             QStringList{"Geçmiş veriler oyunlaştırma sistemine başarıyla senkronize edildi."});
    // The pass gives all the badges reached at once, from lowest to highest, unlike single
    // returns, which add the highest missing one first.
    QCOMPARE(scores(reader), QStringList{"600|12|" + bronze + ", " + silver + "|eski"});
    QCOMPARE(scores(archived), QStringList{"150|3|" + bronze + "|"});
    QCOMPARE(scores(idle), QStringList{"7|1|eski|"});

    // Scored again from scratch, with silver switched off.
    db->set_ayar(QStringLiteral("gumus_rozet_esigi"), QStringLiteral("0"));
    QVERIFY(db->gecmis_verileri_oyunlastir());
    QCOMPARE(scores(reader), QStringList{"600|12|" + bronze + "|eski"});
}

// A small school's season, scored in one pass, against each student counted on his own: the
// distinct copies he returned this season, 50 points each, the default badges from 3, 10, 25 and
// 50. Students with no return this season keep what they had.
void TestDbGame::history_scoring_matches_each_students_own_count() {
    db->set_ayar(QStringLiteral("oyunlastirma_sezonu"), QStringLiteral("2"));
    QList<sql::Params> copies;
    for (int c = 1; c <= 70; ++c)
        copies.append({QStringLiteral("K%1").arg(c), QStringLiteral("Sefiller")});
    QList<sql::Params> loans;
    for (qint64 s = 1; s <= 60; ++s) {
        test::add_student(*db, {.ogrenci_id = s, .durum = s % 7 == 0 ? "Arsiv" : "Aktif"});
        // Student s gets s loans, but those whose number ends in 5 get none and must keep the
        // planted values. The step of 3 shares no factor with 70, so a student's copies do not
        // repeat across j. Student 1 borrows just K8.
        for (int j = 0; s % 10 != 5 && j < s; ++j) {
            const QString copy = QStringLiteral("K%1").arg(1 + (s * 7 + j * 3) % 70);
            // Every thirteenth loan stays open and every ninth belongs to season 1; neither kind
            // counts.
            const QVariant returned = j % 13 == 0 ? QVariant() : QVariant(QStringLiteral("2024-03-01"));
            const int season = j % 9 == 0 ? 1 : 2;
            loans.append({copy, s, returned, season});
            // A second loan of the same copy, returned in season 2. At j = 4 the first loan counts
            // already, so this is a repeat and must add nothing; at j = 0 the first is open and of
            // season 1, so the copy counts through this one alone.
            if (j % 4 == 0)
                loans.append({copy, s, QStringLiteral("2024-03-05"), 2});
        }
    }
    sql::Cursor c = test::raw_conn(*db).cursor();
    c.executemany(QStringLiteral("INSERT INTO Kitaplar (kitap_id, kitap_adi) VALUES (?, ?)"), copies);
    c.executemany(QStringLiteral("INSERT INTO Odunc_Islemleri (kitap_id, ogrenci_id, alis_tarihi, "
                                 "son_teslim_tarihi, teslim_tarihi, oyunlastirma_sezonu) "
                                 "VALUES (?, ?, '2024-02-01', '2024-02-16', ?, ?)"),
                  loans);
    c.execute(QStringLiteral("UPDATE Ogrenciler SET xp = 7, okunan_kitap_sayisi = 1, rozetler = 'eski'"));
    test::raw_conn(*db).commit();

    QStringList expected;
    for (qint64 s = 1; s <= 60; ++s) {
        const qint64 read =
            test::raw_conn(*db)
                .execute(QStringLiteral(
                             "SELECT COUNT(DISTINCT kitap_id) FROM Odunc_Islemleri WHERE ogrenci_id = ? "
                             "AND teslim_tarihi IS NOT NULL AND oyunlastirma_sezonu = 2"),
                         {s})
                .fetchone()
                ->at(0)
                .toLongLong();
        QStringList badges;
        for (const auto& [threshold, label] : {std::pair{3, bronze}, {10, silver}, {25, gold}, {50, diamond}})
            if (read >= threshold)
                badges.append(label);
        expected.append(read == 0
                            ? QStringLiteral("7|1|eski|")
                            : QStringLiteral("%1|%2|%3|").arg(read * 50).arg(read).arg(badges.join(", ")));
    }
    // Guards the test data: without a student past 50 copies the diamond badge would go unchecked.
    // Student 60 has 11 first loans that do not count, 3 of them made up for by the second loan,
    // so 60 - 8 = 52 copies.
    QVERIFY(expected.last().contains(diamond));

    QVERIFY(db->gecmis_verileri_oyunlastir());
    QStringList scored;
    for (qint64 s = 1; s <= 60; ++s)
        scored.append(scores(s).value(0));
    QCOMPARE(scored, expected);
}

// The ids are 1 and 2, so the trigger lets the first student's update pass and aborts the
// second's, which leaves a partial write to undo.
void TestDbGame::history_scoring_failure_writes_nothing() {
    const qint64 first = test::add_student(*db, {.ogrenci_id = next_id++});
    const qint64 second = test::add_student(*db, {.ogrenci_id = next_id++});
    for (const qint64 id : {first, second})
        lend_and_return(id, add_copy());
    test::raw_conn(*db).execute(
        QStringLiteral("CREATE TRIGGER kilit BEFORE UPDATE ON Ogrenciler WHEN NEW.ogrenci_id = 2 "
                       "BEGIN SELECT RAISE(ABORT, 'kilitli'); END"));
    core::OutputCapture output;
    QVERIFY(!db->gecmis_verileri_oyunlastir());
    QCOMPARE(output.printed(), QStringList{"Geçmiş veri senk. hatası: kilitli"});
    // The first student's update is undone, not left for the next commit to keep.
    QVERIFY(!test::raw_conn(*db).in_transaction());
    // Storing an unrelated setting forces a commit, which would make a pending update of the first
    // student permanent and visible below.
    db->set_ayar(QStringLiteral("gecmis_senkronize"), QStringLiteral("True"));
    QCOMPARE(scores(first), QStringList{"0|0||"});

    // With the trigger gone, the second failure comes from the threshold text alone. The output is
    // cleared so that the list holds only that message.
    test::raw_conn(*db).execute(QStringLiteral("DROP TRIGGER kilit"));
    db->set_ayar(QStringLiteral("altin_rozet_esigi"), QStringLiteral("yirmi"));
    output.clear();
    QVERIFY(!db->gecmis_verileri_oyunlastir());
    QCOMPARE(output.printed(),
             QStringList{"Geçmiş veri senk. hatası: invalid literal for int() with base 10: 'yirmi'"});
    QCOMPARE(scores(first), QStringList{"0|0||"});
}

// Archived students are reset too, and the printed certificates are emptied, which the history
// pass leaves alone.
void TestDbGame::season_reset_clears_every_student() {
    db->set_ayar(QStringLiteral("oyunlastirma_sezonu"), QStringLiteral("3"));
    const qint64 active = test::add_student(*db, {.ogrenci_id = next_id++});
    const qint64 archived = test::add_student(*db, {.ogrenci_id = next_id++, .durum = "Arsiv"});
    set_scores(active, 150, 3, bronze, bronze);
    set_scores(archived, 600, 12, bronze + ", " + silver, bronze);
    QVERIFY(db->sezonu_sifirla());
    QCOMPARE(season(), QStringList{"4"});
    QCOMPARE(scores(active), QStringList{"0|0||"});
    QCOMPARE(scores(archived), QStringList{"0|0||"});

    test::raw_conn(*db).execute(
        QStringLiteral("DELETE FROM SistemAyarlari WHERE ayar_adi = 'oyunlastirma_sezonu'"));
    test::raw_conn(*db).commit();
    // A missing season counts as season 1, so the reset stores 2.
    QVERIFY(db->sezonu_sifirla());
    QCOMPARE(season(), QStringList{"2"});
}

void TestDbGame::season_reset_failure_changes_nothing_data() {
    QTest::addColumn<QStringList>("stored_season"); // empty: key missing
    QTest::newRow("season 3") << QStringList{"3"};
    QTest::newRow("key missing") << QStringList{};
    QTest::newRow("unreadable season") << QStringList{"üç"};
}

void TestDbGame::season_reset_failure_changes_nothing() {
    QFETCH(QStringList, stored_season);
    // Any existing row is removed first, so the key is present only if the case supplies a value.
    // This has to happen before the trigger exists, as it would reject '3' and 'üç'.
    test::raw_conn(*db).execute(
        QStringLiteral("DELETE FROM SistemAyarlari WHERE ayar_adi = 'oyunlastirma_sezonu'"));
    for (const QString& value : stored_season)
        test::raw_conn(*db).execute(
            QStringLiteral("INSERT INTO SistemAyarlari VALUES ('oyunlastirma_sezonu', ?)"), {value});
    test::raw_conn(*db).commit();
    const qint64 id = test::add_student(*db, {.ogrenci_id = next_id++});
    set_scores(id, 150, 3, bronze, bronze);
    // Storing the first season is allowed; moving to any later one fails.
    test::raw_conn(*db).execute(
        QStringLiteral("CREATE TRIGGER kilit BEFORE INSERT ON SistemAyarlari "
                       "WHEN NEW.ayar_adi = 'oyunlastirma_sezonu' AND NEW.ayar_degeri <> '1' "
                       "BEGIN SELECT RAISE(ABORT, 'kilitli'); END"));
    core::OutputCapture output;
    // The trigger watches INSERT, so the "season 3" case relies on the new season being written by
    // an insert even where the key already has a row.
    QVERIFY(!db->sezonu_sifirla());
    // The false result is the only report of this failure; the history pass prints a message as
    // well.
    QVERIFY(output.printed().isEmpty());
    QVERIFY(!test::raw_conn(*db).in_transaction());
    // With the key missing, a first season of '1' may be stored before the move to 2 fails. The
    // list must still be empty here, so that step is undone too.
    QCOMPARE(season(), stored_season);
    QCOMPARE(scores(id), QStringList{"150|3|" + bronze + "|" + bronze});
}

void TestDbGame::leaderboard_and_certificate_candidates() {
    const qint64 ada = test::add_student(*db, {.ogrenci_id = next_id++, .ad = "Ada"});
    const qint64 bora = test::add_student(*db, {.ogrenci_id = next_id++, .ad = "Bora"});
    const qint64 can = test::add_student(*db, {.ogrenci_id = next_id++, .ad = "Can"});
    const qint64 eski = test::add_student(*db, {.ogrenci_id = next_id++, .ad = "Eski", .durum = "Arsiv"});
    const qint64 sifir = test::add_student(*db, {.ogrenci_id = next_id++, .ad = "Sıfır"});
    // Bora and Ada tie on points, so the higher count puts Bora first. Eski has the most points
    // but is archived, and Sıfır has 500 points but no copy read, so neither appears on the
    // leaderboard.
    set_scores(ada, 100, 2, QString());
    set_scores(bora, 100, 3, bronze, bronze);
    set_scores(can, 150, 1, QString());
    set_scores(eski, 900, 20, bronze);
    set_scores(sifir, 500, 0, silver);
    QCOMPARE(test::render(db->get_liderlik_tablosu()),
             (QStringList{"Can|Kaya|9-A|1|150|", "Bora|Kaya|9-A|3|100|" + bronze, "Ada|Kaya|9-A|2|100|"}));
    QCOMPARE(test::render(db->get_liderlik_tablosu(1)), QStringList{"Can|Kaya|9-A|1|150|"});
    // An active student with a badge is a candidate, even with a count of 0 (Sıfır) or with the
    // badge already printed (Bora). Sorting keeps the test independent of the row order.
    QStringList candidates = test::render(db->get_sertifika_adaylari());
    candidates.sort();
    QCOMPARE(candidates,
             (QStringList{"2|Bora|Kaya|9-A|" + bronze + "|" + bronze, "5|Sıfır|Kaya|9-A|" + silver + "|"}));

    // With the table renamed both queries fail; each must answer with an empty list and print one
    // message.
    test::raw_conn(*db).execute(QStringLiteral("ALTER TABLE Ogrenciler RENAME TO Ogrenciler_eski"));
    core::OutputCapture output;
    QVERIFY(db->get_liderlik_tablosu().isEmpty());
    QVERIFY(db->get_sertifika_adaylari().isEmpty());
    QCOMPARE(output.printed(), (QStringList{"Liderlik tablosu çekme hatası: no such table: Ogrenciler",
                                            "Sertifika adayları çekme hatası: no such table: Ogrenciler"}));
}

// The certificate text is replaced as a whole, while the direct update adds to what is stored:
// empty points become 30 and then 50, and each call raises the count by one, from 4 to 6. A badge
// is appended when given, and without one the list stays.
void TestDbGame::printed_certificates_and_direct_update() {
    const qint64 id = test::add_student(*db, {.ogrenci_id = next_id++});
    set_scores(id, QString(), 4, bronze);
    db->update_basilan_sertifikalar(id, bronze + ", " + silver);
    db->update_ogrenci_oyunlastirma(id, 30, silver);
    QCOMPARE(scores(id), QStringList{"30|5|" + bronze + ", " + silver + "|" + bronze + ", " + silver});
    db->update_ogrenci_oyunlastirma(id, 20);
    QCOMPARE(scores(id), QStringList{"50|6|" + bronze + ", " + silver + "|" + bronze + ", " + silver});
    // No student has id 99, and the update must not create one.
    db->update_ogrenci_oyunlastirma(99, 20, gold);
    QCOMPARE(test::query(*db, QStringLiteral("SELECT COUNT(*) FROM Ogrenciler")), QStringList{"1"});
}

// Gives the program a main() that runs without a GUI. The moc file has to be included after it
// because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestDbGame)
#include "tst_db_game.moc"
