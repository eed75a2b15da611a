/*
 * Checks how resolve_student turns a school number, with or without a chosen student id, into
 * either one student row or a refusal. A temporary database is seeded once before the tests run,
 * and the ids handed out there are kept under short keys that the data table refers to. The table
 * covers single matches, misses and chosen ids, while a separate test covers a number shared by
 * two active students. The resolution tests only read, so they can share the seeded rows.
 */
#include "services/resolve_student.h"
#include "support/student_rows.h"
#include "support/temp_database.h"

#include <QTest>

class TestResolveStudent : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void results_own_their_extra();
    void resolution_data();
    void resolution();
    void shared_number_lists_every_active_candidate_in_order();

private:
    // Declared before db so that it is destroyed after it: the manager goes away while the
    // temporary database it was opened from still exists.
    test::TempDatabase tdb;
    std::unique_ptr<DatabaseManager> db;
    // Maps a short seed key such as "lise15" to the ogrenci_id the database gave that row, so the
    // expectations don't depend on literal ids.
    QMap<QString, qint64> ids;
};

void TestResolveStudent::initTestCase() {
    db = tdb.open();
    ids[QStringLiteral("ortaokul15")] = test::add_student(
        *db, {.okul_no = "15", .okul_birimi = "Ortaokul", .ad = "Can", .soyad = "Soyad", .sinif = "7-A"});
    ids[QStringLiteral("lise15")] = test::add_student(
        *db, {.okul_no = "15", .okul_birimi = "Lise", .ad = "Ada", .soyad = "Soyad", .sinif = "7-A"});
    // Shares number 15 with the two active students but is archived, so it must stay out of the
    // candidate list and be refused even when chosen by id.
    ids[QStringLiteral("arsiv15")] = test::add_student(*db, {.okul_no = "15",
                                                             .okul_birimi = "Genel",
                                                             .ad = "Eski",
                                                             .soyad = "Soyad",
                                                             .sinif = "7-A",
                                                             .durum = "Arsiv"});
    ids[QStringLiteral("tek123")] = test::add_student(
        *db, {.okul_no = "123", .okul_birimi = "Genel", .ad = "Tek", .soyad = "Soyad", .sinif = "7-A"});
}

void TestResolveStudent::results_own_their_extra() {
    ServiceResult a(false, QStringLiteral("x"));
    QCOMPARE(a.code, result_code::OK);
    QVERIFY(a.extra.isEmpty());
    // Passing a.extra into b and then inserting into b must leave a's map empty, which would fail
    // if the two results shared one map.
    ServiceResult b(true, QStringLiteral("y"), QStringLiteral("ok"), a.extra);
    b.extra.insert(QStringLiteral("k"), 1);
    QVERIFY(a.extra.isEmpty());
}

void TestResolveStudent::resolution_data() {
    QTest::addColumn<QString>("okul_no");
    QTest::addColumn<QString>("chosen"); // key into ids, "" for none, "0" for id 0
    QTest::addColumn<QString>("found");  // key of the student found, "" when refused
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    const QString gone = QStringLiteral("Seçilen öğrenci artık aktif değil.");
    QTest::newRow("single") << "123"
                            << ""
                            << "tek123"
                            << ""
                            << "";
    // Numbers are matched as text: "0123" must not find the student stored as "123", and the
    // message repeats the number as typed.
    QTest::newRow("leading zero is another number") << "0123"
                                                    << ""
                                                    << ""
                                                    << "student_not_found"
                                                    << "Sistemde '0123' numaralı bir öğrenci bulunamadı.";
    QTest::newRow("unknown") << "999"
                             << ""
                             << ""
                             << "student_not_found"
                             << "Sistemde '999' numaralı bir öğrenci bulunamadı.";
    QTest::newRow("chosen among shared") << "15"
                                         << "ortaokul15"
                                         << "ortaokul15"
                                         << ""
                                         << "";
    // The chosen id exists and is active, but its row holds 15 and not 16. A choice is honoured
    // only while it still fits the number.
    QTest::newRow("chosen but number edited") << "16"
                                              << "ortaokul15"
                                              << ""
                                              << "student_not_found" << gone;
    QTest::newRow("chosen but archived") << "15"
                                         << "arsiv15"
                                         << ""
                                         << "student_not_found" << gone;
    // Number 123 alone would find a student, so a zero id mistaken for no choice would show up
    // here as a match.
    QTest::newRow("id zero counts as chosen") << "123"
                                              << "0"
                                              << ""
                                              << "student_not_found" << gone;
}

void TestResolveStudent::resolution() {
    QFETCH(QString, okul_no);
    QFETCH(QString, chosen);
    QFETCH(QString, found);
    QFETCH(QString, code);
    QFETCH(QString, message);
    // Stays empty when nothing was chosen, which is a different request from one holding 0.
    std::optional<qint64> id;
    if (chosen == u"0")
        id = 0;
    else if (!chosen.isEmpty())
        id = ids.value(chosen);
    const StudentResolution r = resolve_student(*db, okul_no, id);
    // Exactly one of student and refusal is set; the code and message columns are compared only in
    // the refused case.
    QCOMPARE(r.student.has_value(), !found.isEmpty());
    QCOMPARE(r.refusal.has_value(), found.isEmpty());
    if (r.student) {
        QCOMPARE((*r.student)[u"ogrenci_id"].toLongLong(), ids.value(found));
    } else {
        QVERIFY(!r.refusal->success);
        QCOMPARE(r.refusal->code, code);
        QCOMPARE(r.refusal->message, message);
    }
}

void TestResolveStudent::shared_number_lists_every_active_candidate_in_order() {
    const StudentResolution r = resolve_student(*db, QStringLiteral("15"));
    QVERIFY(!r.student);
    QCOMPARE(r.refusal->code, result_code::STUDENT_AMBIGUOUS);
    QCOMPARE(r.refusal->message,
             QStringLiteral("Bu okul numarası birden fazla öğrenciye ait. Lütfen doğru öğrenciyi seçin."));
    const auto candidates = r.refusal->extra.value(extra_key::CANDIDATES).value<sql::Rows>();
    QCOMPARE(candidates.size(), 2);
    // Lise comes first although the Ortaokul student was inserted first, so the order is not that
    // of insertion.
    QCOMPARE(candidates[0][u"okul_birimi"].toString(), QStringLiteral("Lise"));
    QCOMPARE(candidates[1][u"okul_birimi"].toString(), QStringLiteral("Ortaokul"));
}

// Supplies main with a core application and no GUI. The .moc include below is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestResolveStudent)
#include "tst_resolve_student.moc"
