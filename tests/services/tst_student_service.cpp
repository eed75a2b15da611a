/*
 * Exercises StudentService against a temporary database: loading a student into a form, saving,
 * archiving, listing, searching and the two reading reports. Rows are put in by helpers that
 * bypass the service, the service is called, and the ServiceResult is checked for its code,
 * message and extra data; writes are also confirmed by reading the table directly. Several tests
 * drop a table or close the connection first, to show that a database failure comes back as a
 * result. Since school numbers can repeat across units, many cases turn on whether an id
 * accompanies the number.
 */
#include "services/student_service.h"
#include "support/raw_sql.h"
#include "support/student_rows.h"
#include "support/temp_database.h"

#include <QTest>

namespace {

// Returns the new student's id. Defaults fill what a test does not care about: an active student
// in class 7-A. The designated initializers must keep the order in which the struct declares its
// fields.
qint64 put_student(DatabaseManager& db, const QString& no, const QString& unit, const QString& ad,
                   const QString& soyad = QStringLiteral("Soyad"),
                   const QString& sinif = QStringLiteral("7-A"),
                   const QString& durum = QStringLiteral("Aktif")) {
    return test::add_student(
        db, {.okul_no = no, .okul_birimi = unit, .ad = ad, .soyad = soyad, .sinif = sinif, .durum = durum});
}

// Gives the student a loan with no return date, which is what makes it count as open. The book
// insert uses OR IGNORE so that a K1 already present does not stop the helper.
void lend_open(DatabaseManager& db, qint64 ogrenci_id) {
    test::raw_conn(db).execute(
        QStringLiteral("INSERT OR IGNORE INTO Kitaplar (kitap_id, kitap_adi) VALUES ('K1', 'Kitap')"));
    test::raw_conn(db).execute(
        QStringLiteral("INSERT INTO Odunc_Islemleri (kitap_id, ogrenci_id, alis_tarihi, "
                       "son_teslim_tarihi) VALUES ('K1', ?, '2025-01-01', '2025-01-15')"),
        {ogrenci_id});
    // Ends the transaction, so the loan is not left pending when the service runs.
    test::raw_conn(db).commit();
}

// Dereferences the fetched row unchecked, so the id must exist. Archived students are found as
// well, because the query does not filter on durum.
sql::Row student_row(DatabaseManager& db, qint64 id) {
    return *test::raw_conn(db)
                .execute(QStringLiteral("SELECT * FROM Ogrenciler WHERE ogrenci_id = ?"), {id})
                .fetchone();
}

// Takes the highest id as the newest student, which holds as long as ids grow with each insert. An
// aggregate without grouping returns one row even from an empty table, so there is a row to
// dereference.
qint64 last_student_id(DatabaseManager& db) {
    return test::raw_conn(db)
        .execute(QStringLiteral("SELECT MAX(ogrenci_id) FROM Ogrenciler"))
        .fetchone()
        ->at(0)
        .toLongLong();
}

// Three active students in three classes and one archived student whose surname is "Ali".
void seed_register(DatabaseManager& db) {
    // The insertion order differs from the order the list test expects, so unsorted output would
    // be noticed. "Ali" occurs once inside a surname and once as a first name, to cover both in a
    // search.
    put_student(db, QStringLiteral("1"), QStringLiteral("Ortaokul"), QStringLiteral("Zeynep"),
                QStringLiteral("Alioğlu"), QStringLiteral("7-B"));
    put_student(db, QStringLiteral("2"), QStringLiteral("Lise"), QStringLiteral("Ayşe"),
                QStringLiteral("Kaya"), QStringLiteral("10-B"));
    put_student(db, QStringLiteral("3"), QStringLiteral("Ortaokul"), QStringLiteral("Ali"),
                QStringLiteral("Veli"), QStringLiteral("7-A"));
    // Fits the name search and the class search alike, so it would show up in their results if
    // archived students were not left out.
    put_student(db, QStringLiteral("4"), QStringLiteral("Ortaokul"), QStringLiteral("Eski"),
                QStringLiteral("Ali"), QStringLiteral("7-A"), QStringLiteral("Arsiv"));
}

// A variant without rows converts to an empty list, so this also works on a refused result that
// carries no data.
QStringList first_names(const QVariant& data) {
    QStringList names;
    for (const sql::Row& row : data.value<sql::Rows>())
        names << row[u"ad"].toString();
    return names;
}

} // namespace

class TestStudentService : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each run of a test function, data rows included,
    // so no row sees students left by another.
    void init();
    void cleanup();

    void load_for_form_data();
    void load_for_form();
    void load_for_form_survives_failed_loan_count();
    void save_new_infers_unit_data();
    void save_new_infers_unit();
    void save_outcomes_data();
    void save_outcomes();
    void update_keeps_stored_unit();
    void archive();
    void list_active_students();
    void search_data();
    void search();
    void failed_reads_are_answered();
    void report_refusals_data();
    void report_refusals();
    void reports_of_one_student();
    void failed_report_query_is_answered();

private:
    // Declared in the order they depend on each other: the service uses the database, which lives
    // in the temporary storage.
    std::unique_ptr<test::TempDatabase> temp;
    std::unique_ptr<DatabaseManager> db;
    std::unique_ptr<StudentService> service;
};

void TestStudentService::init() {
    temp = std::make_unique<test::TempDatabase>();
    db = temp->open();
    service = std::make_unique<StudentService>(*db);
}

// Tears down in the reverse of init, so nothing outlives what it was built on. Qt Test calls it
// after a failed check too.
void TestStudentService::cleanup() {
    service.reset();
    db.reset();
    temp.reset();
}

void TestStudentService::load_for_form_data() {
    QTest::addColumn<QString>("okul_no");
    QTest::addColumn<QString>("chosen"); // first name of the chosen student, "" for none
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("found"); // first name of the student answered
    QTest::addColumn<qint64>("loan_count");
    const QString loaded = QStringLiteral("Öğrenci bilgileri yüklendi.");
    const QString not_found = QStringLiteral("Öğrenci bulunamadı.");
    // A number made of blanks is treated as not entered, so it is refused with its own message and
    // not looked up.
    QTest::newRow("blank number") << "   "
                                  << ""
                                  << "missing_fields"
                                  << "Lütfen bir Okul Numarası girin."
                                  << "" << qint64(0);
    QTest::newRow("single, trimmed") << " 30 "
                                     << ""
                                     << "ok" << loaded << "Tek" << qint64(0);
    // Can and Ada both hold 15 in different units. Without an id the service does not pick one but
    // returns the candidates.
    QTest::newRow("shared number")
        << "15"
        << ""
        << "student_ambiguous"
        << "Bu okul numarası birden fazla öğrenciye ait. Lütfen doğru öğrenciyi seçin."
        << "" << qint64(0);
    // The id settles which holder of 15 is meant. The count is 1 because the test lends Can a
    // book.
    QTest::newRow("chosen among shared") << "15"
                                         << "Can"
                                         << "ok" << loaded << "Can" << qint64(1);
    // The id alone is not enough: Can holds 15, so an id combined with 16 finds nobody. This
    // covers a number edited after the choice was made.
    QTest::newRow("chosen, number edited") << "16"
                                           << "Can"
                                           << "not_found" << not_found << "" << qint64(0);
    // Here id and number agree, yet the student is refused because of the archived state.
    QTest::newRow("chosen, archived since") << "20"
                                            << "Eski"
                                            << "not_found" << not_found << "" << qint64(0);
    QTest::newRow("unknown number") << "999"
                                    << ""
                                    << "not_found" << not_found << "" << qint64(0);
}

void TestStudentService::load_for_form() {
    QFETCH(QString, okul_no);
    QFETCH(QString, chosen);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QString, found);
    QFETCH(qint64, loan_count);
    QMap<QString, qint64> ids;
    // Ids are kept by first name because data rows are built before the students exist and cannot
    // know them.
    ids[QStringLiteral("Can")] =
        put_student(*db, QStringLiteral("15"), QStringLiteral("Ortaokul"), QStringLiteral("Can"));
    ids[QStringLiteral("Ada")] =
        put_student(*db, QStringLiteral("15"), QStringLiteral("Lise"), QStringLiteral("Ada"));
    ids[QStringLiteral("Eski")] =
        put_student(*db, QStringLiteral("20"), QStringLiteral("Genel"), QStringLiteral("Eski"),
                    QStringLiteral("Soyad"), QStringLiteral("7-A"), QStringLiteral("Arsiv"));
    ids[QStringLiteral("Tek")] =
        put_student(*db, QStringLiteral("30"), QStringLiteral("Genel"), QStringLiteral("Tek"));
    lend_open(*db, ids[QStringLiteral("Can")]);

    // A chosen name missing from the map would give id 0 here, so the names in the data must match
    // those inserted above.
    const std::optional<qint64> id = chosen.isEmpty() ? std::nullopt : std::optional(ids.value(chosen));
    const ServiceResult r = service->load_student_for_form(okul_no, id);
    QCOMPARE(r.code, code);
    QCOMPARE(r.message, message);
    // A row expects success exactly when it names a student to be found.
    QCOMPARE(r.success, !found.isEmpty());
    if (r.success) {
        QCOMPARE(r.extra.value(extra_key::OGRENCI).value<sql::Row>()[u"ad"].toString(), found);
        QCOMPARE(r.extra.value(extra_key::LOAN_COUNT).toLongLong(), loan_count);
    }
    if (code == u"student_ambiguous")
        QCOMPARE(r.extra.value(extra_key::CANDIDATES).value<sql::Rows>().size(), 2);
}

// Without the loans table the count cannot be read, but the student can. The form still loads,
// with 0 as the count.
void TestStudentService::load_for_form_survives_failed_loan_count() {
    put_student(*db, QStringLiteral("30"), QStringLiteral("Genel"), QStringLiteral("Tek"));
    test::raw_conn(*db).execute(QStringLiteral("DROP TABLE Odunc_Islemleri"));
    const ServiceResult r = service->load_student_for_form(QStringLiteral("30"));
    QVERIFY(r.success);
    QCOMPARE(r.extra.value(extra_key::LOAN_COUNT).toLongLong(), 0);
}

// The unit comes from the number at the start of the class: 7 gives Ortaokul, 10 gives Lise. With
// no class or no leading number it is Genel.
void TestStudentService::save_new_infers_unit_data() {
    QTest::addColumn<QString>("sinif");
    QTest::addColumn<QString>("unit");
    QTest::newRow("grade 7") << "7-A"
                             << "Ortaokul";
    QTest::newRow("grade 10") << " 10-B "
                              << "Lise";
    QTest::newRow("no class") << ""
                              << "Genel";
    QTest::newRow("no leading grade") << "Hazırlık"
                                      << "Genel";
}

void TestStudentService::save_new_infers_unit() {
    QFETCH(QString, sinif);
    QFETCH(QString, unit);
    // No id means a new student. Blanks around the values must go, while the one inside "Ahmet
    // Mehmet" must stay.
    const ServiceResult r =
        service->save_student(std::nullopt, QStringLiteral(" 100 "), QStringLiteral("  Ahmet Mehmet  "),
                              QStringLiteral("Yılmaz "), sinif);
    QVERIFY(r.success);
    QCOMPARE(r.message, QStringLiteral("BASARILI: Öğrenci eklendi."));
    QCOMPARE(r.extra.value(extra_key::IS_NEW), QVariant(true));
    // The database starts without students, so the highest id belongs to the one just saved.
    const sql::Row row = student_row(*db, last_student_id(*db));
    QCOMPARE(row[u"okul_birimi"].toString(), unit);
    QCOMPARE(row[u"okul_no"].toString(), QStringLiteral("100"));
    QCOMPARE(row[u"ad"].toString(), QStringLiteral("Ahmet Mehmet"));
    QCOMPARE(row[u"soyad"].toString(), QStringLiteral("Yılmaz"));
    QCOMPARE(row[u"sinif"].toString(), sinif.trimmed());
}

void TestStudentService::save_outcomes_data() {
    QTest::addColumn<QString>("target"); // first name of the student edited, "" for a new one
    QTest::addColumn<QString>("okul_no");
    QTest::addColumn<QString>("soyad");
    QTest::addColumn<QString>("sinif");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    const QString required = QStringLiteral("Okul No, Ad ve Soyad alanları boş bırakılamaz.");
    // The surname is a single blank, which counts as empty after trimming.
    QTest::newRow("no surname") << ""
                                << "300"
                                << " "
                                << "7-A"
                                << "missing_fields" << required;
    QTest::newRow("no number") << ""
                               << ""
                               << "Kaya"
                               << "7-A"
                               << "missing_fields" << required;
    // Class 8-C puts the new student in Ortaokul, where Ada already holds 100, so the save is
    // refused.
    QTest::newRow("number taken in the unit") << ""
                                              << "100"
                                              << "Kaya"
                                              << "8-C"
                                              << "db_error"
                                              << "Bu okul numarası zaten kayıtlı.";
    // The same number passes here because 10-A leads to Lise. A number has to be unique within a
    // unit, not across the school.
    QTest::newRow("same number in another unit") << ""
                                                 << "100"
                                                 << "Kaya"
                                                 << "10-A"
                                                 << "ok"
                                                 << "BASARILI: Öğrenci eklendi.";
    // Berk and Ada are both in Ortaokul, so he cannot take her number. The message differs from
    // the one for a new student, though the code is the same.
    QTest::newRow("update to a number another holds") << "Berk"
                                                      << "100"
                                                      << "Kaya"
                                                      << "7-B"
                                                      << "db_error"
                                                      << "Bu okul numarası zaten başka bir öğrenciye ait.";
}

void TestStudentService::save_outcomes() {
    QFETCH(QString, target);
    QFETCH(QString, okul_no);
    QFETCH(QString, soyad);
    QFETCH(QString, sinif);
    QFETCH(QString, code);
    QFETCH(QString, message);
    put_student(*db, QStringLiteral("100"), QStringLiteral("Ortaokul"), QStringLiteral("Ada"));
    // Inserted last, so this is the highest id before the save, which the check on the last id
    // below relies on.
    const qint64 berk =
        put_student(*db, QStringLiteral("200"), QStringLiteral("Ortaokul"), QStringLiteral("Berk"));
    const std::optional<qint64> id = target.isEmpty() ? std::nullopt : std::optional(berk);
    const ServiceResult r = service->save_student(id, okul_no, QStringLiteral("Ece"), soyad, sinif);
    QCOMPARE(r.code, code);
    QCOMPARE(r.message, message);
    QCOMPARE(r.success, code == u"ok");
    // The one successful row adds a student, whose id follows Berk's. After a refusal the highest
    // id must still be his, proving that nothing was inserted.
    QCOMPARE(last_student_id(*db), r.success ? berk + 1 : berk);
    // Berk keeps 200 in each row, including the refused update, so a failed save leaves no partial
    // change.
    QCOMPARE(student_row(*db, berk)[u"okul_no"].toString(), QStringLiteral("200"));
}

// The unit is inferred when a student is added and stays put afterwards. Moving from 7-A to 10-B
// would mean Lise for a new student, but this one remains in Ortaokul while class, number and
// phone change.
void TestStudentService::update_keeps_stored_unit() {
    QVERIFY(service
                ->save_student(std::nullopt, QStringLiteral("100"), QStringLiteral("Ada"),
                               QStringLiteral("Kaya"), QStringLiteral("7-A"))
                .success);
    const qint64 id = last_student_id(*db);
    const ServiceResult r =
        service->save_student(id, QStringLiteral("101"), QStringLiteral("Ada"), QStringLiteral("Kaya"),
                              QStringLiteral("10-B"), QStringLiteral(" 0555 "));
    QVERIFY(r.success);
    QCOMPARE(r.message, QStringLiteral("BASARILI: Öğrenci güncellendi."));
    QCOMPARE(r.extra.value(extra_key::IS_NEW), QVariant(false));
    const sql::Row row = student_row(*db, id);
    QCOMPARE(row[u"okul_birimi"].toString(), QStringLiteral("Ortaokul"));
    QCOMPARE(row[u"sinif"].toString(), QStringLiteral("10-B"));
    QCOMPARE(row[u"okul_no"].toString(), QStringLiteral("101"));
    QCOMPARE(row[u"veli_telefon"].toString(), QStringLiteral("0555"));
}

// Deleting sets durum to Arsiv and keeps the row, so past loans still have a student to refer to.
// An open loan blocks it.
void TestStudentService::archive() {
    const qint64 borrower =
        put_student(*db, QStringLiteral("1"), QStringLiteral("Genel"), QStringLiteral("Can"));
    const qint64 free = put_student(*db, QStringLiteral("2"), QStringLiteral("Genel"), QStringLiteral("Ada"));
    lend_open(*db, borrower);

    const ServiceResult none = service->delete_student(std::nullopt);
    QCOMPARE(none.code, result_code::MISSING_SELECTION);
    QCOMPARE(none.message, QStringLiteral("Önce silinecek öğrenciyi seçmelisiniz."));

    const ServiceResult refused = service->delete_student(borrower);
    QVERIFY(!refused.success);
    QCOMPARE(refused.code, result_code::DB_ERROR);
    QCOMPARE(refused.message, QStringLiteral("HATA: Öğrencinin üzerinde teslim etmediği kitaplar var."));
    // The refusal must come before any write, so the borrower is still active.
    QCOMPARE(student_row(*db, borrower)[u"durum"].toString(), QStringLiteral("Aktif"));

    const ServiceResult archived = service->delete_student(free);
    QVERIFY(archived.success);
    QCOMPARE(archived.message, QStringLiteral("BASARILI: Öğrenci silindi."));
    // A successful deletion carries no extra data.
    QVERIFY(archived.extra.isEmpty());
    QCOMPARE(student_row(*db, free)[u"durum"].toString(), QStringLiteral("Arsiv"));
}

void TestStudentService::list_active_students() {
    seed_register(*db);
    const ServiceResult r = service->list_all_students();
    QVERIFY(r.success);
    QCOMPARE(r.message, QStringLiteral("Liste yüklendi."));
    // The order follows the class compared as text: "10-B" sorts before "7-A", and that before
    // "7-B". By first name, Ali would come before Ayşe. The archived student is absent.
    QCOMPARE(first_names(r.extra.value(extra_key::DATA)), (QStringList{"Ayşe", "Ali", "Zeynep"}));
    // Pins both the choice and the order of the columns, so adding a field to the query makes this
    // fail.
    QCOMPARE(r.extra.value(extra_key::DATA).value<sql::Rows>().first().names(),
             (QStringList{"okul_no", "ad", "soyad", "sinif"}));
}

void TestStudentService::search_data() {
    QTest::addColumn<QString>("ad");
    QTest::addColumn<QString>("sinif");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("names");
    // The text is trimmed and matched inside either name regardless of case: Ali by first name,
    // Zeynep through "Alioğlu".
    QTest::newRow("name in first name or surname") << " ali "
                                                   << ""
                                                   << "ok"
                                                   << "2 kayıt bulundu." << QStringList{"Ali", "Zeynep"};
    // "7" is found in 7-A and 7-B but not in 10-B, so Ayşe is left out.
    QTest::newRow("class only") << ""
                                << "7"
                                << "ok"
                                << "2 kayıt bulundu." << QStringList{"Ali", "Zeynep"};
    // The criteria narrow each other: "ali" leaves Ali and Zeynep, and of these only Zeynep's 7-B
    // contains "-b".
    QTest::newRow("both must match") << "ali"
                                     << "-b"
                                     << "ok"
                                     << "1 kayıt bulundu." << QStringList{"Zeynep"};
    // Finding nobody is a success with 0 records, unlike the next row, where no search is made at
    // all.
    QTest::newRow("nobody") << "xyz"
                            << ""
                            << "ok"
                            << "0 kayıt bulundu." << QStringList{};
    QTest::newRow("no criterion") << "  "
                                  << " "
                                  << "missing_fields"
                                  << "Arama yapmak için bir kriter girin." << QStringList{};
}

void TestStudentService::search() {
    QFETCH(QString, ad);
    QFETCH(QString, sinif);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QStringList, names);
    seed_register(*db);
    const ServiceResult r = service->search_students(ad, sinif);
    QCOMPARE(r.code, code);
    QCOMPARE(r.message, message);
    QCOMPARE(r.success, code == u"ok");
    // The literal key pins the text behind the constant used on the next line. An empty search
    // result still has the key; a refusal does not.
    QCOMPARE(r.extra.contains(QStringLiteral("data")), r.success);
    QCOMPARE(first_names(r.extra.value(extra_key::DATA)), names);
}

void TestStudentService::failed_reads_are_answered() {
    // With the connection closed each later read fails. The service has to turn that into a
    // result, since an exception escaping here would end the test.
    test::raw_conn(*db).close();
    const ServiceResult list = service->list_all_students();
    QCOMPARE(list.code, result_code::DB_ERROR);
    QCOMPARE(list.message, QStringLiteral("Liste yüklenirken hata oluştu."));
    const ServiceResult search = service->search_students(QStringLiteral("a"), QString());
    QCOMPARE(search.code, result_code::DB_ERROR);
    QCOMPARE(search.message, QStringLiteral("Arama hatası."));
    QVERIFY(!list.success && !search.success);
}

void TestStudentService::report_refusals_data() {
    QTest::addColumn<QString>("okul_no");
    QTest::addColumn<bool>("choose_can");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    // The reports use their own message for a blank number, and student_not_found where the form
    // answers not_found.
    QTest::newRow("blank number") << " " << false << "missing_fields"
                                  << "Okul No giriniz.";
    QTest::newRow("shared number")
        << "15" << false << "student_ambiguous"
        << "Bu okul numarası birden fazla öğrenciye ait. Lütfen doğru öğrenciyi seçin.";
    // The number appears in the message without the blanks around it, so trimming happens before
    // the message is built.
    QTest::newRow("unknown number") << " 999 " << false << "student_not_found"
                                    << "Sistemde '999' numaralı bir öğrenci bulunamadı.";
    // With an id given, the message speaks of the chosen student and not of the number, because
    // the number alone is not what failed.
    QTest::newRow("chosen, number edited") << "16" << true << "student_not_found"
                                           << "Seçilen öğrenci artık aktif değil.";
    QTest::newRow("chosen among shared") << "15" << true << "ok"
                                         << "Rapor hazır.";
}

void TestStudentService::report_refusals() {
    QFETCH(QString, okul_no);
    QFETCH(bool, choose_can);
    QFETCH(QString, code);
    QFETCH(QString, message);
    const qint64 can =
        put_student(*db, QStringLiteral("15"), QStringLiteral("Ortaokul"), QStringLiteral("Can"));
    put_student(*db, QStringLiteral("15"), QStringLiteral("Lise"), QStringLiteral("Ada"));
    const std::optional<qint64> id = choose_can ? std::optional(can) : std::nullopt;
    // Both reports must resolve the student alike. The braced list calls both before the loop
    // begins, so the first check already follows two queries.
    for (const ServiceResult& r : {service->get_student_books_report(okul_no, id),
                                   service->get_student_categories_report(okul_no, id)}) {
        QCOMPARE(r.code, code);
        QCOMPARE(r.message, message);
        QCOMPARE(r.success, code == u"ok");
        // Ada shares the number, so comparing ids proves that the choice was respected.
        if (r.success)
            QCOMPARE(r.extra.value(extra_key::OGRENCI).value<sql::Row>()[u"ogrenci_id"].toLongLong(), can);
    }
}

void TestStudentService::reports_of_one_student() {
    const qint64 reader =
        put_student(*db, QStringLiteral("30"), QStringLiteral("Genel"), QStringLiteral("Tek"));
    const qint64 other =
        put_student(*db, QStringLiteral("31"), QStringLiteral("Genel"), QStringLiteral("Başka"));
    test::raw_conn(*db).execute(
        QStringLiteral("INSERT INTO Kitaplar (kitap_id, kitap_adi, yazar, kategori) VALUES "
                       "('K1', 'Sefiller', 'Hugo', 'Roman'), ('K2', 'Safahat', 'Akif', 'Şiir'), "
                       "('K3', 'Çalıkuşu', 'Reşat Nuri', 'Roman')"));
    // The last value is the return date, and an empty QVariant leaves it NULL for a book still
    // out. The second student's loan of K2 is there to reveal a report that does not filter by
    // student.
    const QList<sql::Params> loans{{"K1", reader, "2025-01-01", "2025-01-10"},
                                   {"K2", reader, "2025-03-01", QVariant()},
                                   {"K3", reader, "2025-02-01", "2025-02-05"},
                                   {"K2", other, "2025-04-01", "2025-04-02"}};
    // One statement is run for each parameter list. The due date is the same throughout because
    // the reports checked here do not depend on it.
    test::raw_conn(*db).cursor().executemany(
        QStringLiteral("INSERT INTO Odunc_Islemleri (kitap_id, ogrenci_id, alis_tarihi, "
                       "son_teslim_tarihi, teslim_tarihi) VALUES (?, ?, ?, '2025-05-01', ?)"),
        loans);
    test::raw_conn(*db).commit();

    const ServiceResult books = service->get_student_books_report(QStringLiteral("30"));
    QVERIFY(books.success);
    const sql::Rows book_rows = books.extra.value(extra_key::DATA).value<sql::Rows>();
    // Four loans are stored and one belongs to the other student, so three remain.
    QCOMPARE(book_rows.size(), 3);
    // Newest loan first: Safahat from March, then Çalıkuşu from February, then Sefiller from
    // January. They were inserted in a different order.
    QCOMPARE(book_rows[0][u"kitap_adi"].toString(), QStringLiteral("Safahat"));
    // A book not yet returned belongs in the report too, with its return date left NULL.
    QVERIFY(book_rows[0][u"teslim_tarihi"].isNull());
    QCOMPARE(book_rows[1][u"kitap_adi"].toString(), QStringLiteral("Çalıkuşu"));
    QCOMPARE(book_rows[2][u"yazar"].toString(), QStringLiteral("Hugo"));

    const ServiceResult categories = service->get_student_categories_report(QStringLiteral("30"));
    QVERIFY(categories.success);
    QCOMPARE(categories.message, QStringLiteral("Rapor hazır."));
    // K1 and K3 make two loans of Roman, K2 one of Şiir, and the larger count comes first.
    // Counting the other student's K2 as well would give two each.
    const sql::Rows category_rows = categories.extra.value(extra_key::DATA).value<sql::Rows>();
    QCOMPARE(category_rows.size(), 2);
    QCOMPARE(category_rows[0][u"kategori"].toString(), QStringLiteral("Roman"));
    QCOMPARE(category_rows[0][u"sayi"].toLongLong(), 2);
    QCOMPARE(category_rows[1][u"kategori"].toString(), QStringLiteral("Şiir"));
    QCOMPARE(category_rows[1][u"sayi"].toLongLong(), 1);
    QCOMPARE(categories.extra.value(extra_key::OGRENCI).value<sql::Row>()[u"ad"].toString(),
             QStringLiteral("Tek"));
}

// Losing the loans table is fatal for a report, whose content comes from it, whereas the form
// merely shows 0 loans. The student is still found, so the failure lies in the report query
// itself.
void TestStudentService::failed_report_query_is_answered() {
    put_student(*db, QStringLiteral("30"), QStringLiteral("Genel"), QStringLiteral("Tek"));
    test::raw_conn(*db).execute(QStringLiteral("DROP TABLE Odunc_Islemleri"));
    for (const ServiceResult& r : {service->get_student_books_report(QStringLiteral("30")),
                                   service->get_student_categories_report(QStringLiteral("30"))}) {
        QVERIFY(!r.success);
        QCOMPARE(r.code, result_code::DB_ERROR);
        QCOMPARE(r.message, QStringLiteral("Rapor hatası."));
    }
}

QTEST_GUILESS_MAIN(TestStudentService)
#include "tst_student_service.moc"
