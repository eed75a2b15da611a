/*
 * Checks how DatabaseManager graduates a class or the whole school: students are archived and
 * their school numbers retired, but those with an open loan or a debt are held back. Helpers
 * insert students, loans, debts and reservations by raw SQL and commit at once, so the call under
 * test starts without an open transaction. Each result is a pair, archived first and held back
 * second, and the rows are then read back to confirm it. The work goes in chunks of 100 that are
 * committed one by one, which the failure test relies on.
 */
#include "support/raw_sql.h"
#include "support/temp_database.h"

#include <QTest>

namespace {

QString text(const char* s) {
    return QString::fromUtf8(s);
}

// Students numbered from `first_no`, all in one class; answers their ids in order.
QList<qint64> add_class(DatabaseManager& db, const QString& sinif, int count, int first_no) {
    // School numbers run on from first_no, so ids[i] belongs to number first_no + i; the tests
    // compute their expected numbers from this.
    QList<qint64> ids;
    for (int i = 0; i < count; ++i) {
        ids << test::raw_conn(db)
                   .execute(text("INSERT INTO Ogrenciler (okul_no, okul_birimi, ad, soyad, sinif) "
                                 "VALUES (?, 'Lise', 'Ad', 'Soyad', ?)"),
                            {QString::number(first_no + i), sinif})
                   .lastrowid();
    }
    test::raw_conn(db).commit();
    return ids;
}

// All loans share the copy K1, so a second call must ignore the existing book row. The loan is
// open because teslim_tarihi is not set.
void add_open_loan(DatabaseManager& db, qint64 student) {
    test::raw_conn(db).execute(
        text("INSERT OR IGNORE INTO Kitaplar (kitap_id, kitap_adi) VALUES ('K1', 'Kitap')"));
    test::raw_conn(db).execute(
        text("INSERT INTO Odunc_Islemleri (kitap_id, ogrenci_id, alis_tarihi, son_teslim_tarihi) "
             "VALUES ('K1', ?, '2025-01-01', '2025-01-15')"),
        {student});
    test::raw_conn(db).commit();
}

// Sets the debt to the amount and does not add to it. A negative amount is a credit.
void add_debt(DatabaseManager& db, qint64 student, double amount) {
    test::raw_conn(db).execute(text("UPDATE Ogrenciler SET ceza_borcu = ? WHERE ogrenci_id = ?"),
                               {amount, student});
    test::raw_conn(db).commit();
}

void add_reservation(DatabaseManager& db, qint64 student, const QString& state) {
    test::raw_conn(db).execute(
        text("INSERT INTO Rezervasyonlar (isbn, ogrenci_id, tarih, durum) VALUES ('978', ?, "
             "'2025-01-01', ?)"),
        {student, state});
    test::raw_conn(db).commit();
}

// The student must exist, because the fetched row is dereferenced without a check.
sql::Row student(DatabaseManager& db, qint64 id) {
    return *test::raw_conn(db)
                .execute(text("SELECT * FROM Ogrenciler WHERE ogrenci_id = ?"), {id})
                .fetchone();
}

// For statements that return at least one row, such as COUNT(*); only the first column is read.
qint64 count(DatabaseManager& db, const QString& statement, const sql::Params& params = {}) {
    return test::raw_conn(db).execute(statement, params).fetchone()->at(0).toLongLong();
}

using Counts = std::pair<qint64, qint64>;

} // namespace

class TestDbGraduation : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void class_of_250_with_loan_holders_and_debtors();
    void failure_in_second_chunk_keeps_first_chunk();
    void class_forms_data();
    void class_forms();
    void nothing_to_archive();
    void whole_school();

private:
    std::unique_ptr<test::TempDatabase> temp;
    std::unique_ptr<DatabaseManager> db;
};

void TestDbGraduation::init() {
    temp = std::make_unique<test::TempDatabase>();
    db = temp->open();
}

void TestDbGraduation::cleanup() {
    db.reset();
    temp.reset();
}

// Of 263 students 4 are held back, three by a loan and one by a debt of 0.5, and 1 was archived
// before and enters neither number: 263 - 4 - 1 = 258.
void TestDbGraduation::class_of_250_with_loan_holders_and_debtors() {
    const QList<qint64> ids = add_class(*db, text("9/A"), 263, 1000);
    const QList<qint64> other_class = add_class(*db, text("9/B"), 3, 5000);
    const QList<qint64> kept{ids[0], ids[150], ids[261], ids[262]};
    for (qint64 id : kept.first(3))
        add_open_loan(*db, id);
    add_debt(*db, ids[262], 0.5);
    add_debt(*db, ids[100], -3);        // a credit is no debt
    add_open_loan(*db, other_class[0]); // another class's loan changes neither count
    const qint64 leaver = ids[42];
    // A leaver loses reservations in either state, waiting or completed, while the student held
    // back keeps his.
    add_reservation(*db, leaver, text("Bekliyor"));
    add_reservation(*db, leaver, text("Tamamlandi"));
    add_reservation(*db, kept[1], text("Bekliyor"));
    const qint64 already_archived = ids[7];
    test::raw_conn(*db).execute(text("UPDATE Ogrenciler SET durum = 'Arsiv' WHERE ogrenci_id = ?"),
                                {already_archived});
    test::raw_conn(*db).commit();

    // Typed with blanks and a small letter, the class must still match the stored "9/A".
    QCOMPARE(db->delete_students_by_class_safe(text(" 9/a ")), Counts(258, 4));

    for (qint64 id : ids) {
        const sql::Row row = student(*db, id);
        const QString original_no = QString::number(1000 + ids.indexOf(id));
        // Number 1042 becomes "1042-MEZUN" followed by the student's id. Those held back keep
        // their number, and so does the one archived earlier, whose number must not be retired by
        // this run.
        if (kept.contains(id) || id == already_archived) {
            QCOMPARE(row[u"okul_no"].toString(), original_no);
        } else {
            QCOMPARE(row[u"durum"].toString(), text("Arsiv"));
            QCOMPARE(row[u"okul_no"].toString(), original_no + text("-MEZUN") + QString::number(id));
        }
    }
    for (qint64 id : kept)
        QCOMPARE(student(*db, id)[u"durum"].toString(), text("Aktif"));
    QCOMPARE(count(*db, text("SELECT COUNT(*) FROM Rezervasyonlar WHERE ogrenci_id = ?"), {leaver}), 0);
    QCOMPARE(count(*db, text("SELECT COUNT(*) FROM Rezervasyonlar WHERE ogrenci_id = ?"), {kept[1]}), 1);
    QCOMPARE(count(*db, text("SELECT COUNT(*) FROM Ogrenciler WHERE sinif = '9/B' AND durum = 'Aktif'")), 3);
    // The retired numbers free the old ones for new students.
    QCOMPARE(db->add_student(text("1042"), text("Yeni"), text("Öğrenci"), text("9/A")),
             text("BASARILI: Öğrenci eklendi."));
    QVERIFY(!test::raw_conn(*db).in_transaction());
}

// The trigger stops the second chunk at ids[150]. The first 100 students stay archived, the second
// chunk is rolled back as a whole and the third is never archived.
void TestDbGraduation::failure_in_second_chunk_keeps_first_chunk() {
    const QList<qint64> ids = add_class(*db, text("11-C"), 250, 1);
    // Ids are archived in ascending order: chunk two holds ids[100] to ids[199].
    const qint64 in_second = ids[150];
    // This student comes before the failing one in the same chunk, so his unchanged number, 121,
    // and his surviving reservation show that work already done in the chunk is undone.
    const qint64 reserved_in_second = ids[120];
    add_reservation(*db, reserved_in_second, text("Bekliyor"));
    // A TEMP trigger belongs to this connection and disappears with it.
    test::raw_conn(*db).execute(
        QStringLiteral("CREATE TEMP TRIGGER mezun_engeli BEFORE UPDATE ON Ogrenciler "
                       "WHEN OLD.ogrenci_id = %1 BEGIN SELECT RAISE(ABORT, 'zorla hata'); END")
            .arg(in_second));

    try {
        db->delete_students_by_class_safe(text("11-C"));
        QFAIL("graduation should have failed");
    } catch (const core::AppError& e) {
        QVERIFY2(e.message().startsWith(text("Toplu silme hatası: ")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(text("zorla hata")), qPrintable(e.message()));
    }

    QVERIFY(!test::raw_conn(*db).in_transaction());
    QCOMPARE(count(*db, text("SELECT COUNT(*) FROM Ogrenciler WHERE durum = 'Arsiv'")), 100);
    for (int i = 0; i < ids.size(); ++i)
        QCOMPARE(student(*db, ids[i])[u"durum"].toString(), i < 100 ? text("Arsiv") : text("Aktif"));
    QCOMPARE(student(*db, reserved_in_second)[u"okul_no"].toString(), text("121"));
    QCOMPARE(
        count(*db, text("SELECT COUNT(*) FROM Rezervasyonlar WHERE ogrenci_id = ?"), {reserved_in_second}),
        1);
}

// Separators, blanks and letter case do not matter, so "9 A" matches three of the eight stored
// forms. The grade must match exactly: "9" takes neither "9/A" nor the student without a class.
void TestDbGraduation::class_forms_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("graduated"); // of 9/A, 9-A, " 9 a ", 9/B (İHO), 9/B (IHO), 9/Ş, 9, NULL
    QTest::newRow("9 A takes every form of 9/A") << text("9 A") << qint64(3);
    QTest::newRow("small letters, another separator") << text(" 9-a ") << qint64(3);
    QTest::newRow("programme with either i") << text("9/b (iho)") << qint64(2);
    QTest::newRow("Turkish letter in small") << text("9-ş") << qint64(1);
    QTest::newRow("grade alone") << text("9") << qint64(1);
    QTest::newRow("another class") << text("9/C") << qint64(0);
}

void TestDbGraduation::class_forms() {
    QFETCH(QString, typed);
    QFETCH(qint64, graduated);
    int no = 1;
    for (const QVariant& sinif :
         {QVariant(text("9/A")), QVariant(text("9-A")), QVariant(text(" 9 a ")), QVariant(text("9/B (İHO)")),
          QVariant(text("9/B (IHO)")), QVariant(text("9/Ş")), QVariant(text("9")), QVariant()})
        test::raw_conn(*db).execute(text("INSERT INTO Ogrenciler (okul_no, okul_birimi, ad, soyad, sinif) "
                                         "VALUES (?, 'Lise', 'Ad', 'Soyad', ?)"),
                                    {QString::number(no++), sinif});
    test::raw_conn(*db).commit();

    // Nobody here has a loan or debt, so the count asked beforehand must equal the number
    // archived. Afterwards it is 0, since archived students are not counted.
    QCOMPARE(db->count_students_in_class(typed), graduated);
    QCOMPARE(db->delete_students_by_class_safe(typed), Counts(graduated, 0));
    QCOMPARE(count(*db, text("SELECT COUNT(*) FROM Ogrenciler WHERE durum = 'Arsiv'")), graduated);
    QCOMPARE(db->count_students_in_class(typed), qint64(0));
}

// An unknown class gives (0, 0), but a class where everyone is held back gives (0, 30): 20 by
// loans and 10 by debts. Callers can tell the two cases apart.
void TestDbGraduation::nothing_to_archive() {
    const QList<qint64> ids = add_class(*db, text("9-Ş"), 30, 1);
    QCOMPARE(db->delete_students_by_class_safe(text("12-Z")), Counts(0, 0));
    for (qint64 id : ids.first(20))
        add_open_loan(*db, id);
    for (qint64 id : ids.mid(20))
        add_debt(*db, id, 12.5);
    QCOMPARE(db->delete_students_by_class_safe(text("9-Ş")), Counts(0, 30));
    QCOMPARE(count(*db, text("SELECT COUNT(*) FROM Ogrenciler WHERE durum = 'Aktif'")), 30);
}

// Of 125 students one is archived already and two are held back, by a loan and by a debt, which
// leaves 122.
void TestDbGraduation::whole_school() {
    QCOMPARE(db->delete_all_students_safe(), Counts(0, 0));
    const QList<qint64> a = add_class(*db, text("5-A"), 120, 1);
    const QList<qint64> b = add_class(*db, text("10-B"), 5, 500);
    add_open_loan(*db, b[0]);
    add_debt(*db, b[4], 1);
    test::raw_conn(*db).execute(text("UPDATE Ogrenciler SET durum = 'Arsiv' WHERE ogrenci_id = ?"), {a[0]});
    test::raw_conn(*db).commit();

    QCOMPARE(db->delete_all_students_safe(), Counts(122, 2));
    QCOMPARE(student(*db, a[0])[u"okul_no"].toString(), text("1")); // was archived before: untouched
    QCOMPARE(student(*db, b[1])[u"okul_no"].toString(), text("501-MEZUN") + QString::number(b[1]));
    QCOMPARE(student(*db, b[4])[u"okul_no"].toString(), text("504"));
    QCOMPARE(student(*db, b[4])[u"durum"].toString(), text("Aktif"));
    // A second run finds nobody new to archive but still reports the two held back.
    QCOMPARE(db->delete_all_students_safe(), Counts(0, 2));
}

QTEST_GUILESS_MAIN(TestDbGraduation)
#include "tst_db_graduation.moc"
