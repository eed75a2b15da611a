/*
 * Exercises the student side of DatabaseManager: adding, updating, archiving, lookup, search and
 * counts. Adding, updating and archiving answer with a Turkish message that the tests compare, and
 * the row is then read over the raw connection, which also sees archived students that the lookups
 * hide. Much depends on the pair of school number and unit (okul_birimi): the unit is derived from
 * the class or given by the caller, and the pair stays taken even after archiving. Each test works
 * in its own temporary database.
 */
#include "core/output.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"

#include <QTest>

namespace {

const QString added = QStringLiteral("BASARILI: Öğrenci eklendi.");
const QString updated = QStringLiteral("BASARILI: Öğrenci güncellendi.");
const QString number_taken = QStringLiteral("HATA: Bu okul numarası zaten kayıtlı.");
const QString number_taken_by_other = QStringLiteral("HATA: Bu okul numarası zaten başka bir öğrenciye ait.");
const QString open_loans = QStringLiteral("HATA: Öğrencinin üzerinde teslim etmediği kitaplar var.");

QString text(const char* s) {
    return QString::fromUtf8(s);
}

// Relies on the newest student having the highest id. On an empty table MAX gives one row holding
// NULL, which toLongLong turns into 0.
qint64 last_student_id(DatabaseManager& db) {
    return test::raw_conn(db)
        .execute(QStringLiteral("SELECT MAX(ogrenci_id) FROM Ogrenciler"))
        .fetchone()
        ->at(0)
        .toLongLong();
}

// Reads the row whatever its durum. The result is dereferenced unchecked, so the id must exist.
sql::Row raw_student(DatabaseManager& db, qint64 id) {
    return *test::raw_conn(db)
                .execute(QStringLiteral("SELECT * FROM Ogrenciler WHERE ogrenci_id = ?"), {id})
                .fetchone();
}

// A refused add is only warned about and the highest existing id is returned, so callers pass data
// that add_student accepts. With no unit given, the class decides it.
qint64 add(DatabaseManager& db, const QString& no, const QString& ad, const QString& sinif,
           const QVariant& unit = QVariant()) {
    const QString answer = db.add_student(no, ad, QStringLiteral("Soyad"), sinif, QVariant(), unit);
    if (answer != added)
        qWarning() << answer;
    return last_student_id(db);
}

// An open loan is one whose teslim_tarihi is NULL. Repeated calls share the book K1, which INSERT
// OR IGNORE creates once.
void add_loan(DatabaseManager& db, qint64 student, bool open) {
    test::raw_conn(db).execute(
        QStringLiteral("INSERT OR IGNORE INTO Kitaplar (kitap_id, kitap_adi) VALUES ('K1', 'Kitap')"));
    test::raw_conn(db).execute(
        QStringLiteral("INSERT INTO Odunc_Islemleri (kitap_id, ogrenci_id, alis_tarihi, "
                       "son_teslim_tarihi, teslim_tarihi) VALUES ('K1', ?, '2025-01-01', "
                       "'2025-01-15', ?)"),
        {student, open ? QVariant() : QVariant(QStringLiteral("2025-01-10"))});
    // Committed so that later in_transaction() checks speak of the manager's work and not of this
    // helper's.
    test::raw_conn(db).commit();
}

void add_reservation(DatabaseManager& db, qint64 student, const QString& state) {
    test::raw_conn(db).execute(QStringLiteral("INSERT INTO Rezervasyonlar (isbn, ogrenci_id, tarih, durum) "
                                              "VALUES ('978', ?, '2025-01-01', ?)"),
                               {student, state});
    test::raw_conn(db).commit();
}

qint64 reservation_count(DatabaseManager& db, qint64 student) {
    return test::raw_conn(db)
        .execute(QStringLiteral("SELECT COUNT(*) FROM Rezervasyonlar WHERE ogrenci_id = ?"), {student})
        .fetchone()
        ->at(0)
        .toLongLong();
}

// Keeps the order of the rows, so comparing the result checks sorting as well as content.
QStringList column(const sql::Rows& rows, const QString& name) {
    QStringList values;
    for (const sql::Row& row : rows)
        values << row[name].toString();
    return values;
}

} // namespace

class TestDbStudents : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void unit_of_a_new_student_data();
    void unit_of_a_new_student();
    void same_number_is_unique_per_unit();
    void failed_add_answers_engine_text_and_closes_its_transaction();
    void update_keeps_or_sets_unit();
    void update_to_a_taken_pair_is_refused();
    void phone_update();
    void archiving_is_refused_while_a_loan_is_open();
    void archiving_drops_reservations_and_hides_student();
    void lookup_by_number_orders_units_and_skips_archived();
    void class_count_matches_the_class_key();
    void advanced_search_filters_and_orders();
    void loan_count_counts_open_loans_only();

private:
    std::unique_ptr<test::TempDatabase> temp;
    std::unique_ptr<DatabaseManager> db;
};

// QtTest runs this before each data row too, so every row starts with a fresh database.
// unit_of_a_new_student depends on it: it adds number 100 each time, and a second row with unit
// Lise would otherwise be refused as a duplicate.
void TestDbStudents::init() {
    temp = std::make_unique<test::TempDatabase>();
    db = temp->open();
}

// The manager goes first because it was opened from temp.
void TestDbStudents::cleanup() {
    db.reset();
    temp.reset();
}

// Without a given unit, the leading number of the class picks it. The rows pin both edges of each
// range: 4 gives Genel, 5 and 8 give Ortaokul, 9 and 12 give Lise, and 13 gives Genel again. A
// class with no leading number also gives Genel.
void TestDbStudents::unit_of_a_new_student_data() {
    QTest::addColumn<QVariant>("sinif");
    QTest::addColumn<QVariant>("unit");
    QTest::addColumn<QString>("stored");
    const QVariant none;
    QTest::newRow("9-A") << QVariant(text("9-A")) << none << text("Lise");
    QTest::newRow("5/B") << QVariant(text("5/B")) << none << text("Ortaokul");
    QTest::newRow("4-C") << QVariant(text("4-C")) << none << text("Genel");
    QTest::newRow("letter first") << QVariant(text("A1")) << none << text("Genel");
    // At most two digits are taken, so 123 counts as 12.
    QTest::newRow("three digits read as two") << QVariant(text("123")) << none << text("Lise");
    QTest::newRow("space before digit") << QVariant(text(" 7")) << none << text("Ortaokul");
    QTest::newRow("leading zero") << QVariant(text("05-A")) << none << text("Ortaokul");
    QTest::newRow("grade 13") << QVariant(text("13-A")) << none << text("Genel");
    QTest::newRow("grade 12") << QVariant(text("12")) << none << text("Lise");
    QTest::newRow("grade 8") << QVariant(text("8-F")) << none << text("Ortaokul");
    // The digit is recognised by its Unicode value, not just in its ASCII form.
    QTest::newRow("arabic-indic nine") << QVariant(text("٩-A")) << none << text("Lise");
    QTest::newRow("empty class") << QVariant(QString()) << none << text("Genel");
    QTest::newRow("no class") << none << none << text("Genel");
    QTest::newRow("unit trimmed") << QVariant(text("5-A")) << QVariant(text("  Lise ")) << text("Lise");
    // Here 9-A would give Lise if an empty unit were treated as absent. Being present but empty,
    // it becomes Genel.
    QTest::newRow("empty unit is not none") << QVariant(text("9-A")) << QVariant(QString()) << text("Genel");
    QTest::newRow("blank unit") << QVariant(text("9-A")) << QVariant(text("   ")) << text("Genel");
    QTest::newRow("case kept") << QVariant(text("9-A")) << QVariant(text("lise")) << text("lise");
}

void TestDbStudents::unit_of_a_new_student() {
    QFETCH(QVariant, sinif);
    QFETCH(QVariant, unit);
    QFETCH(QString, stored);
    QCOMPARE(db->add_student(text("100"), text("Ada"), text("Yıldız"), sinif, QVariant(), unit), added);
    const sql::Row row = raw_student(*db, last_student_id(*db));
    QCOMPARE(row[u"okul_birimi"].toString(), stored);
    QCOMPARE(row[u"durum"].toString(), text("Aktif"));
    // Compared as variants, so the class must be kept as given: " 7" retains its space and a
    // missing class stays null.
    QCOMPARE(row[u"sinif"], sinif);
}

void TestDbStudents::same_number_is_unique_per_unit() {
    const qint64 first = add(*db, text("812"), text("Ali"), text("9-A"));
    QCOMPARE(db->add_student(text("812"), text("Ayşe"), text("Kara"), text("6-B")), added); // Ortaokul
    QCOMPARE(db->add_student(text("812"), text("Veli"), text("Ak"), text("10-C")),
             number_taken); // Lise again
    // The archived holder keeps its pair.
    QCOMPARE(db->delete_student(first), text("BASARILI: Öğrenci silindi."));
    QCOMPARE(db->add_student(text("812"), text("Veli"), text("Ak"), text("10-C")), number_taken);
    // The explicit unit replaces the Lise that 10-C would give, and the pair of 812 and Genel is
    // still free.
    QCOMPARE(db->add_student(text("812"), text("Veli"), text("Ak"), text("10-C"), QVariant(), text("Genel")),
             added);
}

// Two kinds of constraint failure must be told apart: a missing name passes on the engine's own
// message, while a taken pair gets the fixed text. Either way the transaction has to be closed.
void TestDbStudents::failed_add_answers_engine_text_and_closes_its_transaction() {
    const QString answer = db->add_student(text("5"), QVariant(), text("Soyad"), text("9-A"));
    QVERIFY2(answer.startsWith(text("HATA: ")), qPrintable(answer));
    QVERIFY2(answer != number_taken, "a missing name is not a duplicate number");
    QVERIFY2(answer.contains(text("NOT NULL")), qPrintable(answer));
    QVERIFY(!test::raw_conn(*db).in_transaction());

    add(*db, text("6"), text("Ali"), text("9-A"));
    // 9-A and 9-B both give Lise, so the different class does not avoid the clash.
    QCOMPARE(db->add_student(text("6"), text("Ali"), text("S"), text("9-B")), number_taken);
    QVERIFY(!test::raw_conn(*db).in_transaction());
}

void TestDbStudents::update_keeps_or_sets_unit() {
    const qint64 id = add(*db, text("7"), text("Can"), text("8-A"));
    QCOMPARE(raw_student(*db, id)[u"okul_birimi"].toString(), text("Ortaokul"));

    // With no unit passed, the stored one stays, although the class 9-A would give Lise to a new
    // student.
    QCOMPARE(db->update_student(id, text("7"), text("Can"), text("Er"), text("9-A"), text("0555")), updated);
    sql::Row row = raw_student(*db, id);
    QCOMPARE(row[u"okul_birimi"].toString(), text("Ortaokul"));
    QCOMPARE(row[u"sinif"].toString(), text("9-A"));
    QCOMPARE(row[u"veli_telefon"].toString(), text("0555"));
    QCOMPARE(row[u"soyad"].toString(), text("Er"));

    QCOMPARE(
        db->update_student(id, text("7"), text("Can"), text("Er"), text("9-A"), QVariant(), text(" Lise ")),
        updated);
    QCOMPARE(raw_student(*db, id)[u"okul_birimi"].toString(), text("Lise"));
    QCOMPARE(db->update_student(id, text("7"), text("Can"), text("Er"), text("9-A"), QVariant(), text("")),
             updated);
    QCOMPARE(raw_student(*db, id)[u"okul_birimi"].toString(), text("Genel"));

    // An archived student is updated like an active one; an unknown id changes nothing.
    QCOMPARE(db->delete_student(id), text("BASARILI: Öğrenci silindi."));
    QCOMPARE(db->update_student(id, text("77"), text("Can"), text("Er"), text("9-A")), updated);
    QCOMPARE(raw_student(*db, id)[u"okul_no"].toString(), text("77"));
    // The answer does not reveal whether a row matched, so the count below shows that no student
    // was inserted for 9999.
    QCOMPARE(db->update_student(9999, text("1"), text("X"), text("Y"), text("1-A")), updated);
    QCOMPARE(
        test::raw_conn(*db).execute(text("SELECT COUNT(*) FROM Ogrenciler")).fetchone()->at(0).toLongLong(),
        1);
}

void TestDbStudents::update_to_a_taken_pair_is_refused() {
    add(*db, text("1"), text("Ali"), text("9-A"));
    const qint64 other = add(*db, text("2"), text("Ece"), text("9-B"));
    QCOMPARE(db->update_student(other, text("1"), text("Ece"), text("S"), text("9-B")),
             number_taken_by_other);
    QVERIFY(!test::raw_conn(*db).in_transaction());
    QCOMPARE(raw_student(*db, other)[u"okul_no"].toString(), text("2"));

    const QString answer = db->update_student(other, text("2"), QVariant(), text("S"), text("9-B"));
    QVERIFY2(answer.startsWith(text("HATA: ")) && answer != number_taken_by_other, qPrintable(answer));
    QVERIFY(!test::raw_conn(*db).in_transaction());
}

void TestDbStudents::phone_update() {
    const qint64 id = add(*db, text("3"), text("Efe"), text("5-A"));
    QVERIFY(db->update_student_phone(id, text("0532 111 22 33")));
    QCOMPARE(raw_student(*db, id)[u"veli_telefon"].toString(), text("0532 111 22 33"));

    core::OutputCapture out;
    test::raw_conn(*db).close();
    // Without a usable connection the method returns false and prints its message instead of
    // throwing.
    QVERIFY(!db->update_student_phone(id, text("1")));
    QCOMPARE(out.printed().size(), 1);
    QVERIFY(out.printed().first().startsWith(text("Telefon güncelleme hatası: ")));
}

void TestDbStudents::archiving_is_refused_while_a_loan_is_open() {
    const qint64 id = add(*db, text("4"), text("Nil"), text("7-A"));
    add_loan(*db, id, true);
    add_reservation(*db, id, text("Bekliyor"));

    QCOMPARE(db->delete_student(id), open_loans);
    QCOMPARE(raw_student(*db, id)[u"durum"].toString(), text("Aktif"));
    QCOMPARE(reservation_count(*db, id), 1);
    QVERIFY(!test::raw_conn(*db).in_transaction());
}

void TestDbStudents::archiving_drops_reservations_and_hides_student() {
    const qint64 id = add(*db, text("4"), text("Nil"), text("7-A"));
    const qint64 other = add(*db, text("5"), text("Oya"), text("7-A"));
    add_loan(*db, id, false); // returned: does not block
    add_reservation(*db, id, text("Bekliyor"));
    // Two different states, since both reservations have to go; the one of the other student shows
    // that the deletion is limited to a single id.
    add_reservation(*db, id, text("Tamamlandi"));
    add_reservation(*db, other, text("Bekliyor"));

    QCOMPARE(db->delete_student(id), text("BASARILI: Öğrenci silindi."));
    const sql::Row row = raw_student(*db, id);
    QCOMPARE(row[u"durum"].toString(), text("Arsiv"));
    QCOMPARE(row[u"okul_no"].toString(), text("4"));
    QCOMPARE(reservation_count(*db, id), 0);
    QCOMPARE(reservation_count(*db, other), 1);
    QVERIFY(!db->find_student_by_id(id).has_value());
    QVERIFY(db->find_student_by_id(other).has_value());
    QVERIFY(db->find_students_by_no(text("4")).isEmpty());
    QCOMPARE(db->get_student_loan_count(id), 0);
}

void TestDbStudents::lookup_by_number_orders_units_and_skips_archived() {
    add(*db, text("50"), text("Lale"), text("10-A"));                      // Lise
    // Added after the Lise student but expected first, which shows that the result is sorted by
    // unit and not by insertion.
    const qint64 genel = add(*db, text("50"), text("Gül"), text("3-A"));   // Genel
    const qint64 archived = add(*db, text("50"), text("Su"), text("6-A")); // Ortaokul
    QCOMPARE(db->delete_student(archived), text("BASARILI: Öğrenci silindi."));

    const sql::Rows rows = db->find_students_by_no(text("50"));
    QCOMPARE(column(rows, text("okul_birimi")), QStringList({text("Genel"), text("Lise")}));
    QCOMPARE(rows.first()[u"ogrenci_id"].toLongLong(), genel);
    QVERIFY(db->find_students_by_no(text(" 50")).isEmpty()); // no trimming

    QVERIFY(!db->find_student_by_no(text("50")).has_value()); // two units: ambiguous
    // Naming the unit settles the ambiguity, and it is trimmed although the number is not.
    QCOMPARE((*db->find_student_by_no(text("50"), text(" Lise ")))[u"ad"].toString(), text("Lale"));
    QVERIFY(!db->find_student_by_no(text("50"), text("Ortaokul")).has_value());
    add(*db, text("51"), text("Tek"), text("9-A"));
    QCOMPARE((*db->find_student_by_no(text("51")))[u"ad"].toString(), text("Tek"));
}

void TestDbStudents::class_count_matches_the_class_key() {
    add(*db, text("1"), text("A"), text("9-A"));
    add(*db, text("2"), text("B"), text(" 9/A "));
    const qint64 gone = add(*db, text("3"), text("C"), text("9-A"));
    db->delete_student(gone);
    add(*db, text("4"), text("D"), text("9-Ş"));

    // The key ignores spaces, separator and letter case, so " 9 a " matches both 9-A and " 9/A ".
    // The archived third student is left out, giving 2.
    QCOMPARE(db->count_students_in_class(text(" 9 a ")), 2);
    QCOMPARE(db->count_students_in_class(text("9-Ş")), 1);
    // SQLite's built-in case folding covers ASCII only, so matching ş with Ş needs more than its
    // LOWER().
    QCOMPARE(db->count_students_in_class(text("9/ş")), 1);
    QCOMPARE(db->count_students_in_class(text("9")), 0);
    QCOMPARE(db->count_students_in_class(text("10-A")), 0);
    test::raw_conn(*db).close();
    // A failed query also answers 0, so callers cannot tell it from an empty class.
    QCOMPARE(db->count_students_in_class(text("9-A")), 0);
}

void TestDbStudents::advanced_search_filters_and_orders() {
    add(*db, text("1"), text("Zeynep"), text("9-A"));
    add(*db, text("2"), text("Ahmet"), text("9-A"));
    add(*db, text("3"), text("Mert"), text("10-B"));
    const qint64 gone = add(*db, text("4"), text("Ahu"), text("9-A"));
    db->delete_student(gone);
    // Gives Mert a surname that matches "zey" while his name does not; add() gives everyone the
    // surname Soyad.
    test::raw_conn(*db).execute(text("UPDATE Ogrenciler SET soyad = 'Zeybek' WHERE okul_no = '3'"));
    test::raw_conn(*db).commit();

    const sql::Rows all = db->find_students_advanced(QString(), QString());
    // The order fits class compared as text, then name: "10-B" sorts before "9-A" because '1'
    // precedes '9'. By insertion Zeynep would come first.
    QCOMPARE(column(all, text("ad")), QStringList({text("Mert"), text("Ahmet"), text("Zeynep")}));
    // The rows carry neither ogrenci_id nor the unit, so okul_no alone may fit more than one
    // student.
    QCOMPARE(all.first().names(), QStringList({text("okul_no"), text("ad"), text("soyad"), text("sinif")}));
    QCOMPARE(column(db->get_all_students(), text("ad")), column(all, text("ad")));

    QCOMPARE(column(db->find_students_advanced(text("zey"), QString()), text("ad")),
             QStringList({text("Mert"), text("Zeynep")})); // name or surname, ASCII case ignored
    // Both filters must hold: Mert matches by surname, but his class 10-B contains no 9.
    QCOMPARE(column(db->find_students_advanced(text("zey"), text("9")), text("ad")),
             QStringList({text("Zeynep")}));
    QCOMPARE(column(db->find_students_advanced(QString(), text("a")), text("ad")),
             QStringList({text("Ahmet"), text("Zeynep")}));
}

void TestDbStudents::loan_count_counts_open_loans_only() {
    const qint64 id = add(*db, text("1"), text("A"), text("9-A"));
    QCOMPARE(db->get_student_loan_count(id), 0);
    add_loan(*db, id, true);
    add_loan(*db, id, false);
    // The same book can be out twice here because the helper inserts rows directly; the count is
    // of loans, not of distinct books.
    add_loan(*db, id, true);
    QCOMPARE(db->get_student_loan_count(id), 2);
}

QTEST_GUILESS_MAIN(TestDbStudents)
#include "tst_db_students.moc"
