/*
 * Exercises the student synchronisation from end to end: a register is written to a fresh
 * temporary database, a class list is turned into a preview, and the preview is applied and read
 * back. Registers and lists are short pipe-separated strings, so a data row can state a whole
 * scenario and its expected outcome. Building a preview sorts students into created, updated,
 * archived and skipped ones and collects hard errors, which block applying. Applying has to follow
 * the building on the same database, because a preview records the students as they were and is
 * refused once those it would write have changed. Refusals are checked by comparing register dumps
 * taken before and after the attempt.
 */
#include "roster/student_sync_service.h"
#include "support/circulation_rows.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"
#include "sync_fixtures.h"

#include <QTest>

using namespace roster;
using namespace Qt::Literals::StringLiterals;

namespace {

// The unit goes in front of the number because a number alone doesn't identify a student: the
// shared register has both Lise/1001 and Ortaokul/1001.
QStringList numbers(const QList<StudentSyncRow>& rows) {
    QStringList list;
    for (const StudentSyncRow& row : rows)
        list << row.okul_birimi + u'/' + row.okul_no;
    return list;
}

QStringList numbers(const QList<StudentSnapshot>& students) {
    QStringList list;
    for (const StudentSnapshot& s : students)
        list << s.okul_birimi + u'/' + s.okul_no;
    return list;
}

// Every student row, in id order, as "okul_no|okul_birimi|ad|soyad|sinif|durum".
QStringList stored_students(DatabaseManager& db) {
    // The query helper gives one string per record with the columns joined by "|". Ordering by id
    // lets callers address a student by the position at which it was registered, even after
    // archiving has rewritten its number.
    return test::query(db, u"SELECT okul_no, okul_birimi, ad, soyad, sinif, durum FROM Ogrenciler "
                           "ORDER BY ogrenci_id"_s);
}

// Keeps the order of the issues, so comparing the result with an expected list also fixes the
// order in which they are reported.
QStringList codes(const QList<StudentSyncIssue>& issues) {
    QStringList list;
    for (const StudentSyncIssue& issue : issues)
        list << issue.code;
    return list;
}

// An issue's own fields as "key=value" in key order, lists joined by commas.
QString details(const StudentSyncIssue& issue) {
    QStringList parts;
    // Lists need their own branch because QVariant::toString() gives an empty string for a list of
    // several items. An identity held as the list Lise and 7 becomes "identity=Lise,7", and with a
    // count beside it the result is "count=2;identity=Lise,7".
    for (auto it = issue.details.cbegin(); it != issue.details.cend(); ++it)
        parts << it.key() + u'=' +
                     (it->typeId() == QMetaType::QStringList ? it->toStringList().join(u',')
                                                             : it->toString());
    return parts.join(u';');
}

} // namespace

// Qt Test finds the tests through the private slots. A slot ending in _data fills a table, and the
// slot of the same name without the suffix then runs once for each row of it, so the two names
// must stay in step.
class TestStudentSync : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and again before each data row, so no scenario sees the
    // students of another. Expected ids such as ogrenci_id=1 and the archived number 2-MEZUN-2
    // rely on ids starting afresh.
    void init();
    void cleanup();

    void preview_of_a_new_school_year();
    void applied_preview_leaves_nothing_to_do();
    void preview_files_reads_the_class_lists();
    void hard_errors_data();
    void hard_errors();
    void messages_name_the_cause_data();
    void messages_name_the_cause();
    void names_and_classes_compare_by_key_data();
    void names_and_classes_compare_by_key();
    void book_holders_and_debtors_are_kept_data();
    void book_holders_and_debtors_are_kept();
    void row_and_register_normal_forms();
    void stale_or_unsafe_preview_writes_nothing_data();
    void stale_or_unsafe_preview_writes_nothing();

private:
    // Declared before db so that, if the object is destroyed without cleanup(), the connection
    // still goes first: members are destroyed in reverse order.
    std::unique_ptr<test::TempDatabase> temp;
    std::unique_ptr<DatabaseManager> db;
};

void TestStudentSync::init() {
    temp = std::make_unique<test::TempDatabase>();
    db = temp->open();
}

void TestStudentSync::cleanup() {
    // The connection is closed before the temporary database it was opened from is released; the
    // reverse order would pull the database away from under an open connection.
    db.reset();
    temp.reset();
}

namespace {

// A register at the end of a school year and the class list of the next one: each student
// stands for one kind of change.
const QStringList school_register{
    QStringLiteral("Lise|1001|ali |yılmaz|9/A"),             // same student, other letter case: no change
    QStringLiteral("Lise|1002|AYŞE|KAYA|9/A"),               // moved to 10/A
    QStringLiteral("Lise|1003|CAN|DEMİR|9/A"),               // surname corrected
    QStringLiteral("Genel|1004|ECE|ŞAHİN|"),                 // filed under "Genel", now a Lise student
    QStringLiteral("Lise|1005|DENİZ|ÖZ|12/A"),               // graduated
    QStringLiteral("Lise|1006|EMRE|TAŞ|12/A||loan"),         // graduated, still holds a book
    QStringLiteral("Lise|1007-MEZUN-3|FATMA|AK|12/B|Arsiv"), // left earlier, returning
    QStringLiteral("Ortaokul|1001|ZEYNEP|EREN|8/C"),         // the same number in another unit
};

// Fields are number, given name, surname and class, then optionally a unit and a source file.
// Without a unit it is inferred from the class, so the two rows numbered 1001 are different
// students: 9/A gives Lise and 8/C gives Ortaokul.
const QStringList next_year_list{
    QStringLiteral("1001|ALI|YILMAZ|9/A"),  QStringLiteral("1002|AYŞE|KAYA|10/A"),
    QStringLiteral("1003|CAN|DEMİRCİ|9/A"), QStringLiteral("1004|ECE|ŞAHİN|10/B"),
    QStringLiteral("1007|FATMA|AK|9/C"),    QStringLiteral("1008|GÜL|SU|9/C|Lise|ek.pdf"),
    QStringLiteral("1001|ZEYNEP|EREN|8/C"),
};

} // namespace

void TestStudentSync::preview_of_a_new_school_year() {
    test::add_register(*db, school_register);
    const StudentSyncPreview preview =
        StudentSyncService(*db).build_preview(test::class_list_rows(next_year_list));

    QVERIFY(preview.can_apply);
    // Seven listed rows, two created, three updated, one archived and one kept back from
    // archiving. The two rows left over, both numbered 1001, match students who need no change.
    QCOMPARE(preview.counts(), (StudentSyncCounts{7, 2, 3, 1, 1, 0}));
    // 1007 counts as new although FATMA AK is in the register: her archived record carries the
    // number 1007-MEZUN-3, so plain 1007 is free and the old record stays as it is.
    QCOMPARE(numbers(preview.to_create), (QStringList{u"Lise/1007"_s, u"Lise/1008"_s}));
    QStringList updated;
    // Puts the stored identity on the left and the listed values on the right, so a change of unit
    // shows up. Genel/1004 becoming a Lise student must be one update, not a new student plus an
    // archived one.
    for (const StudentSyncUpdate& update : preview.to_update)
        updated << update.student.okul_birimi + u'/' + update.student.okul_no + u" -> "_s +
                       update.row.okul_birimi + u' ' + update.row.soyad + u' ' + update.row.sinif;
    QCOMPARE(updated, (QStringList{u"Lise/1002 -> Lise KAYA 10/A"_s, u"Lise/1003 -> Lise DEMİRCİ 9/A"_s,
                                   u"Genel/1004 -> Lise ŞAHİN 10/B"_s}));
    // Both 1005 and 1006 are missing from the new list. The open loan of 1006 moves that student
    // from the archive list to the skipped list and raises the warning checked below.
    QCOMPARE(numbers(preview.to_archive), QStringList{u"Lise/1005"_s});
    QCOMPARE(numbers(preview.archive_skipped), QStringList{u"Lise/1006"_s});
    QCOMPARE(codes(preview.warnings), QStringList{sync_issue::ACTIVE_LOAN_ARCHIVE_SKIPPED});
    QCOMPARE(details(preview.warnings[0]), u"count=1"_s);
    // Units are counted over the listed rows, not the register: 1001, 1002, 1003, 1004, 1007 and
    // 1008 are Lise, and the 8/C student is the one in Ortaokul.
    QCOMPARE(preview.unit_counts, (QList<std::pair<QString, qint64>>{{u"Lise"_s, 6}, {u"Ortaokul"_s, 1}}));
    QCOMPARE(preview.file_summaries.size(), 2);
    // The single row from ek.pdf comes first although it stands sixth in the list. The other
    // summary covers the remaining six rows, whose classes span two units.
    QCOMPARE(preview.file_summaries[0].source_file, u"ek.pdf"_s);
    QCOMPARE(preview.file_summaries[1].student_count, 6);
    QCOMPARE(preview.file_summaries[1].units, (QStringList{u"Lise"_s, u"Ortaokul"_s}));
}

void TestStudentSync::applied_preview_leaves_nothing_to_do() {
    const QHash<QString, qint64> ids = test::add_register(*db, school_register);
    StudentSyncService service(*db);
    const StudentSyncPreview preview = service.build_preview(test::class_list_rows(next_year_list));
    const ServiceResult result = service.apply_preview(preview);

    QVERIFY2(result.success, qPrintable(result.message));
    QCOMPARE(result.message, u"Öğrenci senkronizasyonu tamamlandı."_s);
    QCOMPARE(
        result.extra,
        (QVariantMap{{u"created"_s, 2}, {u"updated"_s, 3}, {u"archived"_s, 1}, {u"archive_skipped"_s, 1}}));
    // Archiving appends "-MEZUN-" and the student's id to the number. That frees 1005 for a later
    // student, and the id keeps two archived holders of the same number apart. The last class,
    // 12/A, is kept.
    const QString graduate = QString::number(ids[u"1005"_s]);
    QCOMPARE(test::query(*db, u"SELECT okul_no, durum, sinif FROM Ogrenciler WHERE ogrenci_id = ?"_s,
                         {ids[u"1005"_s]}),
             QStringList{u"1005-MEZUN-"_s + graduate + u"|Arsiv|12/A"_s});
    // A single result for 1004 shows that the Genel record itself was moved to Lise and no second
    // one was created beside it.
    QCOMPARE(test::query(*db, u"SELECT okul_birimi, sinif, durum FROM Ogrenciler WHERE okul_no = '1004'"_s),
             QStringList{u"Lise|10/B|Aktif"_s});
    // A transaction left open here would hold the writes back from other connections and get in
    // the way of the next one to begin.
    QVERIFY(!test::raw_conn(*db).in_transaction());

    const StudentSyncPreview again = service.build_preview(test::class_list_rows(next_year_list));
    QVERIFY(again.can_apply);
    // The skipped count stays at 1: student 1006 is still active, still missing from the list and
    // still has the book, so each later preview reports the same case again.
    QCOMPARE(again.counts(), (StudentSyncCounts{7, 0, 0, 0, 1, 0}));

    // The same preview once more is stale: nothing of it is written twice.
    const QStringList applied = test::register_dump(*db);
    QVERIFY(!service.apply_preview(preview).success);
    QCOMPARE(test::register_dump(*db), applied);
}

void TestStudentSync::preview_files_reads_the_class_lists() {
    // Here the rows come from a real PDF and not from strings. The fixture holds several classes,
    // and the filter lets through the 14 students of the one named. They are all new because
    // nothing was registered first. CLASS_LIST_FIXTURES has to expand to a string literal, as
    // QStringLiteral accepts nothing else.
    const StudentSyncPreview preview = StudentSyncService(*db).preview_files(
        {QStringLiteral(CLASS_LIST_FIXTURES) + u"/eokul_three_classes.pdf"_s}, u"6/C (İHO)"_s);
    QVERIFY(preview.can_apply);
    QCOMPARE(preview.counts(), (StudentSyncCounts{14, 14, 0, 0, 0, 0}));
    QCOMPARE(preview.unit_counts, (QList<std::pair<QString, qint64>>{{u"Ortaokul"_s, 14}}));
}

void TestStudentSync::hard_errors_data() {
    QTest::addColumn<QStringList>("register_students");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("unreadable_files");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected_codes");
    QTest::addColumn<QString>("first_details");
    // Rows that passed the filter and have all required fields. They are counted even when a later
    // check refuses the preview, so this can be above zero next to a hard error.
    QTest::addColumn<qint64>("accepted_rows");

    // The first row lacks number and surname and is left out of the accepted rows; the complete
    // second row still counts, which gives 1. One issue names all the missing fields of a row.
    QTest::newRow("missing fields listed in order")
        << QStringList() << QStringList{u"|ALI||9/A"_s, u"2|VELİ|CAN|9/A"_s} << QStringList() << QString()
        << QStringList{sync_issue::MISSING_REQUIRED_FIELD}
        << u"fields=okul_no,soyad;row_number=1;source_file=liste.pdf"_s << qint64(1);
    // The filter is applied before the check for required fields. Row 2 has no surname and row 3
    // no class, yet neither raises an error because neither belongs to 9/A. The filter itself is
    // trimmed and compared without regard to case.
    QTest::newRow("filter skips other classes without a word")
        << QStringList() << QStringList{u"1|ALI|CAN|9/A"_s, u"2|VELİ||9/B"_s, u"3|ECE|SU|"_s} << QStringList()
        << u"9/a "_s << QStringList() << QString() << qint64(1);
    QTest::newRow("filter in another form of the class")
        << QStringList() << QStringList{u"1|ALI|CAN|9/A"_s, u"2|VELİ|CAN|9 a"_s, u"3|ECE|SU|9/B"_s}
        << QStringList() << u"9-A"_s << QStringList() << QString() << qint64(2);
    // Rows were read but none is in the class, so the error names the class, in its upper-case
    // form 9/B, and takes the place of the general one about having no students.
    QTest::newRow("filter no row belongs to")
        << QStringList() << QStringList{u"1|ALI|CAN|9/A"_s} << QStringList() << u"9/b"_s
        << QStringList{sync_issue::NO_STUDENTS_IN_CLASS} << u"sinif=9/B"_s << qint64(0);
    // Identity is unit plus number. The rows differ in class and in the spelling of the name, but
    // 9/A and 9/B both belong to Lise, so number 7 occurs twice there. Both rows stay in the
    // accepted count.
    QTest::newRow("one identity twice")
        << QStringList() << QStringList{u"7|ALI|CAN|9/A"_s, u"7|ALİ|CAN|9/B"_s} << QStringList() << QString()
        << QStringList{sync_issue::DUPLICATE_IDENTITY_IN_FILES} << u"count=2;identity=Lise,7"_s << qint64(2);
    QTest::newRow("one number in two units is no duplicate")
        << QStringList() << QStringList{u"7|ALI|CAN|7/A"_s, u"7|ECE|SU|9/A"_s} << QStringList() << QString()
        << QStringList() << QString() << qint64(2);
    QTest::newRow("unreadable files first, then no students")
        << QStringList() << QStringList() << QStringList{u"bos.pdf"_s} << QString()
        << QStringList{u"pdf_file_unreadable_or_empty"_s, sync_issue::NO_STUDENTS} << u"source_file=bos.pdf"_s
        << qint64(0);
    // Ten active students of one class, used to pin the limit on mass archiving from both sides.
    // Number 6 holds a book.
    const QStringList ten_students{u"Lise|1|A|A|9/A"_s, u"Lise|2|B|B|9/A"_s, u"Lise|3|C|C|9/A"_s,
                                   u"Lise|4|D|D|9/A"_s, u"Lise|5|E|E|9/A"_s, u"Lise|6|F|F|9/A||loan"_s,
                                   u"Lise|7|G|G|9/A"_s, u"Lise|8|H|H|9/A"_s, u"Lise|9|I|I|9/A"_s,
                                   u"Lise|10|J|J|9/A"_s};
    // Students 1 to 6 are missing, and 6 of 10 is over the limit. The borrower, number 6, is
    // included in archive_count although a loan protects from archiving, so the ratio measures who
    // is missing and not who would be written.
    QTest::newRow("six of ten missing")
        << ten_students << QStringList{u"7|G|G|9/A"_s, u"8|H|H|9/A"_s, u"9|I|I|9/A"_s, u"10|J|J|9/A"_s}
        << QStringList() << QString() << QStringList{sync_issue::ARCHIVE_RATIO_TOO_HIGH}
        << u"archive_count=6;existing_count=10"_s << qint64(4);
    // Students 1 to 5 are missing, and exactly half is still accepted. Together with the case
    // above this fixes the comparison: a limit that also refused equality would fail here.
    QTest::newRow("five of ten missing pass")
        << ten_students
        << QStringList{u"6|F|F|9/A"_s, u"7|G|G|9/A"_s, u"8|H|H|9/A"_s, u"9|I|I|9/A"_s, u"10|J|J|9/A"_s}
        << QStringList() << QString() << QStringList() << QString() << qint64(5);
    // This archived record kept its plain number, without the -MEZUN- suffix. Creating Lise/1234
    // would collide with it, so the preview reports the clash ahead of the database.
    QTest::newRow("an archived student still holds the number")
        << QStringList{u"Lise|1234|ALİ|VELİ|12/A|Arsiv"_s} << QStringList{u"1234|ALİ|VELİ|9/A"_s}
        << QStringList() << QString() << QStringList{sync_issue::ARCHIVED_IDENTITY_IN_USE}
        << u"identity=Lise,1234"_s << qint64(1);
    // The same clash reached through an update: the Genel student matches the row by number and
    // name and would move to Lise/55, which the archived ECE SU still occupies.
    QTest::newRow("a Genel student moved onto an archived student's number")
        << QStringList{u"Lise|55|ECE|SU|12/A|Arsiv"_s, u"Genel|55|ALİ|VELİ|"_s}
        << QStringList{u"55|ALİ|VELİ|9/A"_s} << QStringList() << QString()
        << QStringList{sync_issue::ARCHIVED_IDENTITY_IN_USE} << u"identity=Lise,55"_s << qint64(1);
    // With a filter, students of other classes are outside the comparison, but their numbers are
    // still taken. Row 1000 finds its number in 9-A and is refused, while 1001 matches inside
    // 10/B. Both rows are accepted ones, hence 2.
    QTest::newRow("a student of a class outside the filter holds the number")
        << QStringList{u"Lise|1000|ECE|SU|9-A"_s, u"Lise|1001|ALİ|VELİ|10/B"_s}
        << QStringList{u"1000|ALİ|CAN|10/B"_s, u"1001|ALİ|VELİ|10/B"_s} << QStringList() << u"10/B"_s
        << QStringList{sync_issue::IDENTITY_IN_OTHER_CLASS} << u"identity=Lise,1000"_s << qint64(2);
    QTest::newRow("a student without a class holds the number outside the filter")
        << QStringList{u"Lise|1000|ECE|SU|"_s} << QStringList{u"1000|ALİ|CAN|10/B"_s} << QStringList()
        << u"10/B"_s << QStringList{sync_issue::IDENTITY_IN_OTHER_CLASS} << u"identity=Lise,1000"_s
        << qint64(1);
    // The rows are distinct identities, Ortaokul/123 and Lise/123, so they don't count as
    // duplicates. Each would fall back to the one Genel student of that number and name, and the
    // second one to claim it is reported.
    QTest::newRow("one Genel student taken by two rows")
        << QStringList{u"Genel|123|ALİ|VELİ|"_s} << QStringList{u"123|ALİ|VELİ|7/A"_s, u"123|ALİ|VELİ|9/A"_s}
        << QStringList() << QString() << QStringList{sync_issue::STUDENT_MATCHED_TWICE}
        << u"identity=Lise,123;ogrenci_id=1"_s << qint64(2);
}

void TestStudentSync::hard_errors() {
    QFETCH(QStringList, register_students);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, unreadable_files);
    QFETCH(QString, filter);
    QFETCH(QStringList, expected_codes);
    QFETCH(QString, first_details);
    QFETCH(qint64, accepted_rows);
    test::add_register(*db, register_students);
    QList<PdfFileError> file_errors;
    for (const QString& file : unreadable_files)
        file_errors << unreadable_file_error(file);

    const StudentSyncPreview preview =
        StudentSyncService(*db).build_preview(test::class_list_rows(rows), file_errors, filter);

    QCOMPARE(codes(preview.hard_errors), expected_codes);
    QCOMPARE(preview.can_apply, expected_codes.isEmpty());
    QCOMPARE(preview.total_students(), accepted_rows);
    // The list of codes was compared first and a failed QCOMPARE leaves the function, so element 0
    // exists here.
    if (!expected_codes.isEmpty())
        QCOMPARE(details(preview.hard_errors[0]), first_details);
    // A refusal for the ratio also empties the archive list. The count of 6 survives in the
    // details of the issue.
    if (expected_codes.contains(sync_issue::ARCHIVE_RATIO_TOO_HIGH))
        QVERIFY(preview.to_archive.isEmpty());
    // The user learns which number is in the way, not only that something is.
    if (QStringList{sync_issue::ARCHIVED_IDENTITY_IN_USE, sync_issue::IDENTITY_IN_OTHER_CLASS}.contains(
            expected_codes.value(0)))
        QVERIFY2(preview.hard_errors[0].message.contains(preview.rows[0].okul_no + u" (Lise)"_s),
                 qPrintable(preview.hard_errors[0].message));
    // A refused preview writes nothing, whatever it holds.
    if (!preview.can_apply) {
        const QStringList before = test::register_dump(*db);
        const ServiceResult result = StudentSyncService(*db).apply_preview(preview);
        QCOMPARE(result.message, u"Güvensiz önizleme uygulanmadı."_s);
        QCOMPARE(test::register_dump(*db), before);
    }
}

void TestStudentSync::messages_name_the_cause_data() {
    QTest::addColumn<QStringList>("register_students");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("messages");

    // The message shows the filter trimmed and in upper case but with its own separator: " 9-c"
    // becomes 9-C, not 9/C.
    QTest::newRow("files read, none of the filter's class")
        << QStringList() << QStringList{u"1|ALİ|CAN|9/A"_s, u"2|ECE|SU|9/B"_s} << u" 9-c"_s
        << QStringList{u"Seçilen sınıfa ait öğrenci bulunamadı: 9-C"_s};
    QTest::newRow("no file read") << QStringList() << QStringList() << u"9/C"_s
                                  << QStringList{u"Önizleme için geçerli öğrenci bulunamadı."_s};
    // An incomplete row of the chosen class counts as belonging to it. The error is therefore
    // about the missing field and the lack of usable students, not about a class that wasn't
    // found.
    QTest::newRow("rows of the class, none complete")
        << QStringList() << QStringList{u"1|ALİ||9/C"_s} << u"9/C"_s
        << QStringList{u"Okul numarası, ad, soyad ve sınıf zorunludur."_s,
                       u"Önizleme için geçerli öğrenci bulunamadı."_s};
    // The message quotes the class as the register stores it, 9-A. The next case has no stored
    // class, and there the part naming it is dropped.
    QTest::newRow("a pupil who moved class")
        << QStringList{u"Lise|1000|ECE|SU|9-A"_s} << QStringList{u"1000|ECE|SU|10/B"_s} << u"10/b"_s
        << QStringList{u"Bu okul numarası başka bir sınıftaki öğrenciye ait: 1000 (Lise), sınıf 9-A. Öğrenci "
                       "sınıf değiştirdiyse listeleri sınıf filtresi olmadan (tüm okul) içe aktarın."_s};
    QTest::newRow("a pupil without a class")
        << QStringList{u"Lise|1000|ECE|SU|"_s} << QStringList{u"1000|ECE|SU|10/B"_s} << u"10/B"_s
        << QStringList{u"Bu okul numarası başka bir sınıftaki öğrenciye ait: 1000 (Lise). Öğrenci sınıf "
                       "değiştirdiyse listeleri sınıf filtresi olmadan (tüm okul) içe aktarın."_s};
}

void TestStudentSync::messages_name_the_cause() {
    QFETCH(QStringList, register_students);
    QFETCH(QStringList, rows);
    QFETCH(QString, filter);
    QFETCH(QStringList, messages);
    test::add_register(*db, register_students);
    StudentSyncService service(*db);

    const StudentSyncPreview preview = service.build_preview(test::class_list_rows(rows), {}, filter);

    QStringList shown;
    for (const StudentSyncIssue& issue : preview.hard_errors)
        shown << issue.message;
    QCOMPARE(shown, messages);
    // The remedy the message names works: without the filter the pupil is moved.
    if (!register_students.isEmpty()) {
        const StudentSyncPreview whole_school = service.build_preview(test::class_list_rows(rows));
        QVERIFY(whole_school.can_apply);
        QCOMPARE(whole_school.counts(), (StudentSyncCounts{1, 0, 1, 0, 0, 0}));
    }
}

void TestStudentSync::names_and_classes_compare_by_key_data() {
    QTest::addColumn<QStringList>("register_students");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("created");
    QTest::addColumn<int>("updated");
    QTest::addColumn<int>("archived");
    QTest::addColumn<QStringList>("stored_after");

    // Under Turkish rules Nehir in upper case is NEHİR, which differs from the stored NEHIR as
    // text. The comparison treats the dotted and dotless letters as equal, so nothing is updated
    // and the stored spelling stays.
    QTest::newRow("stored NEHIR, listed Nehir")
        << QStringList{u"Lise|1|NEHIR|KAYA|9/A"_s} << QStringList{u"1|Nehir|Kaya|9/A"_s} << QString() << 0
        << 0 << 0 << QStringList{u"1|Lise|NEHIR|KAYA|9/A|Aktif"_s};
    QTest::newRow("stored ALİ IŞIK, listed ALI ışık")
        << QStringList{u"Lise|1|ALİ|IŞIK|9/A"_s} << QStringList{u"1|ALI|ışık|9/A"_s} << QString() << 0 << 0
        << 0 << QStringList{u"1|Lise|ALİ|IŞIK|9/A|Aktif"_s};
    // The class differs, so both records are written, but an update replaces a name only if it
    // differs by key. Even the lower-case "ali nehir" survives the move to 10/A.
    QTest::newRow("moved class: the names keep their stored text")
        << QStringList{u"Lise|1|ALI|KILIÇ|9/A"_s, u"Lise|2|ali nehir|şen|9/A"_s}
        << QStringList{u"1|Ali|Kılıç|10/A"_s, u"2|Ali Nehir|Şen|10/A"_s} << QString() << 0 << 2 << 0
        << QStringList{u"1|Lise|ALI|KILIÇ|10/A|Aktif"_s, u"2|Lise|ali nehir|şen|10/A|Aktif"_s};
    QTest::newRow("a new pupil stored Turkish upper")
        << QStringList() << QStringList{u"2|Ali Nehir|yılmaz|9/a (fen lisesi)"_s} << QString() << 1 << 0 << 0
        << QStringList{u"2|Lise|ALİ NEHİR|YILMAZ|9/A (FEN LİSESİ)|Aktif"_s};
    // Each name part is decided separately. Kayacan differs by key and is stored in upper case;
    // Ali equals ALI, so the stored text stays and isn't turned into ALİ.
    QTest::newRow("a corrected surname is written, the given name kept")
        << QStringList{u"Lise|1|ALI|KAYA|9/A"_s} << QStringList{u"1|Ali|Kayacan|9/A"_s} << QString() << 0 << 1
        << 0 << QStringList{u"1|Lise|ALI|KAYACAN|9/A|Aktif"_s};
    QTest::newRow("Genel pupil found whichever way the name is stored")
        << QStringList{u"Genel|123|NEHIR|ŞAHİN|"_s} << QStringList{u"123|Nehir|Şahin|9/A"_s} << QString() << 0
        << 1 << 0 << QStringList{u"123|Lise|NEHIR|ŞAHİN|9/A|Aktif"_s};
    // The filter 9/A covers the stored forms 9-A and "9 a". Student 2 is thus in the class but not
    // in the list and is archived as 2-MEZUN-2, from number 2 and id 2. Student 3 in 9/B is left
    // alone, and 9-A isn't rewritten, because an equal class is no change.
    QTest::newRow("9/A filter against a register of 9-A")
        << QStringList{u"Lise|1|ECE|SU|9-A"_s, u"Lise|2|CAN|ER|9 a"_s, u"Lise|3|DERYA|AK|9/B"_s}
        << QStringList{u"1|Ece|Su|9/A"_s} << u"9/A"_s << 0 << 0 << 1
        << QStringList{u"1|Lise|ECE|SU|9-A|Aktif"_s, u"2-MEZUN-2|Lise|CAN|ER|9 a|Arsiv"_s,
                       u"3|Lise|DERYA|AK|9/B|Aktif"_s};
    QTest::newRow("programme written with another i")
        << QStringList{u"Lise|1|ECE|SU|9/A (LISESI)"_s} << QStringList{u"1|ECE|SU|9/A (Lisesi)"_s}
        << u"9-a (lisesi)"_s << 0 << 0 << 0 << QStringList{u"1|Lise|ECE|SU|9/A (LISESI)|Aktif"_s};
}

void TestStudentSync::names_and_classes_compare_by_key() {
    QFETCH(QStringList, register_students);
    QFETCH(QStringList, rows);
    QFETCH(QString, filter);
    QFETCH(int, created);
    QFETCH(int, updated);
    QFETCH(int, archived);
    QFETCH(QStringList, stored_after);
    test::add_register(*db, register_students);
    StudentSyncService service(*db);

    const StudentSyncPreview preview = service.build_preview(test::class_list_rows(rows), {}, filter);
    // value(0) stands in with an empty issue when there are no hard errors, so building the
    // failure text can't index an empty list.
    QVERIFY2(preview.can_apply, qPrintable(preview.hard_errors.value(0).message));
    QCOMPARE(preview.total_students(), qint64(rows.size()));
    QCOMPARE(preview.to_create.size(), qsizetype(created));
    QCOMPARE(preview.to_update.size(), qsizetype(updated));
    QCOMPARE(preview.to_archive.size(), qsizetype(archived));
    const ServiceResult result = service.apply_preview(preview);

    QVERIFY2(result.success, qPrintable(result.message));
    QCOMPARE(stored_students(*db), stored_after);
    // Once applied, the same list finds nothing left to do.
    const StudentSyncPreview again = service.build_preview(test::class_list_rows(rows), {}, filter);
    // Guards against an update that comes back on every import, as would happen if the stored
    // result still differed from the list by the same comparison.
    QCOMPARE(again.counts(), (StudentSyncCounts{qint64(rows.size()), 0, 0, 0, 0, 0}));
}

void TestStudentSync::book_holders_and_debtors_are_kept_data() {
    QTest::addColumn<QStringList>("missing_students");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<qint64>("kept");

    QTest::newRow("a book on loan") << QStringList{u"Lise|5|ECE|SU|9/A||loan"_s}
                                    << QStringList{u"active_loan_archive_skipped:1"_s} << qint64(1);
    QTest::newRow("a fine owed") << QStringList{u"Lise|5|ECE|SU|9/A||debt"_s}
                                 << QStringList{u"debt_archive_skipped:1"_s} << qint64(1);
    // Three of six students are missing, which is just within the limit for archiving. Each reason
    // gives its own warning with its own count, the loan first, and the two add up to the 2 kept.
    QTest::newRow("one of each, and a leaver")
        << QStringList{u"Lise|5|ECE|SU|9/A||loan"_s, u"Lise|6|CAN|ER|9/A||debt"_s, u"Lise|7|DERYA|AK|9/A"_s}
        << QStringList{u"active_loan_archive_skipped:1"_s, u"debt_archive_skipped:1"_s} << qint64(2);
}

void TestStudentSync::book_holders_and_debtors_are_kept() {
    QFETCH(QStringList, missing_students);
    QFETCH(QStringList, warnings);
    QFETCH(qint64, kept);
    // Three students who stay on the list, so that even three missing ones are no more than half
    // of the register and the ratio check doesn't step in.
    const QStringList staying{u"Lise|1|A|A|9/A"_s, u"Lise|2|B|B|9/A"_s, u"Lise|3|C|C|9/A"_s};
    test::add_register(*db, staying + missing_students);
    const QStringList before = stored_students(*db);
    StudentSyncService service(*db);

    const StudentSyncPreview preview =
        service.build_preview(test::class_list_rows({u"1|A|A|9/A"_s, u"2|B|B|9/A"_s, u"3|C|C|9/A"_s}));

    QVERIFY(preview.can_apply);
    QCOMPARE(preview.counts().archive_skipped, kept);
    QStringList shown;
    for (const StudentSyncIssue& warning : preview.warnings)
        shown << warning.code + u':' + warning.details.value(u"count"_s).toString();
    QCOMPARE(shown, warnings);
    const ServiceResult result = service.apply_preview(preview);
    QVERIFY2(result.success, qPrintable(result.message));
    QCOMPARE(result.extra.value(u"archive_skipped"_s).toLongLong(), kept);
    const QStringList after = stored_students(*db);
    for (qsizetype i = 0; i < missing_students.size(); ++i) {
        // Students are stored in the order staying, then missing, and read back in id order, so
        // missing student i stands at position 3 + i.
        const qsizetype at = staying.size() + i;
        // Entries with a loan or debt marker end in "||loan" or "||debt"; one ending in "|9/A" has
        // no marker and is the leaver who must be archived.
        const bool protected_student = !missing_students[i].endsWith(u"|9/A"_s);
        if (protected_student)
            QCOMPARE(after[at], before[at]); // record, number and state as they were
        else
            QVERIFY2(after[at].endsWith(u"|Arsiv"_s), qPrintable(after[at]));
    }
}

void TestStudentSync::row_and_register_normal_forms() {
    const StudentSyncService service(*db);
    // The raw row holds file, number, given name, surname, class and unit; the second argument is
    // its row number. An empty file name is replaced by a fixed label, the number is trimmed, and
    // names and class are put in upper case.
    const StudentSyncRow blank_unit =
        service._normalize_row({{}, u" 12 "_s, u"ılgın"_s, u"şen"_s, u"10/a (al)"_s, u"  "_s}, 4);
    QCOMPARE(blank_unit.source_file, u"Bilinmeyen dosya"_s);
    QCOMPARE(blank_unit.row_number, 4);
    QCOMPARE(blank_unit.okul_no, u"12"_s);
    QCOMPARE(blank_unit.ad, u"ILGIN"_s);
    QCOMPARE(blank_unit.sinif, u"10/A (AL)"_s);
    QCOMPARE(blank_unit.okul_birimi, u"Genel"_s); // blanks are not inferred from the class
    // A null unit is inferred, 7/B giving Ortaokul, unlike the unit of blanks above, which becomes
    // Genel. A unit that is given is taken as written, so "lise" keeps its lower case.
    QCOMPARE(service._normalize_row({u"a.pdf"_s, u"1"_s, u"A"_s, u"B"_s, u"7/B"_s, {}}, 1).okul_birimi,
             u"Ortaokul"_s);
    QCOMPARE(service._normalize_row({u"a.pdf"_s, u"1"_s, u"A"_s, u"B"_s, u"7/B"_s, u"lise"_s}, 1).okul_birimi,
             u"lise"_s);

    test::add_register(*db, {u"|77|ECE|SU|"_s, u"Lise|78|ali |yılmaz|9/A"_s});
    // Sets up a record with both unit and state empty, to show below that reading one fills in
    // Genel and Aktif.
    test::raw_conn(*db).execute(u"UPDATE Ogrenciler SET durum = '' WHERE okul_no = '77'"_s);
    test::raw_conn(*db).commit();
    const sql::Row empty_unit =
        *test::raw_conn(*db).execute(u"SELECT * FROM Ogrenciler WHERE okul_no = '77'"_s).fetchone();
    const sql::Row lower_case =
        *test::raw_conn(*db).execute(u"SELECT * FROM Ogrenciler WHERE okul_no = '78'"_s).fetchone();
    QCOMPARE(
        StudentSyncService::_snapshot(empty_unit),
        (StudentSnapshot{
            empty_unit[u"ogrenci_id"].toLongLong(), u"77"_s, u"Genel"_s, u"ECE"_s, u"SU"_s, {}, u"Aktif"_s}));
    // The normalised row has another field order than the raw one: the unit follows the number and
    // comes before the names.
    StudentSyncRow row{u"a.pdf"_s, 1, u"78"_s, u"Lise"_s, u"ALI"_s, u"YILMAZ"_s, u"9/A"_s, {}};
    QVERIFY(StudentSyncService::_same_name(lower_case, row));
    QVERIFY(!StudentSyncService::_student_changed(lower_case, row));
    // The row now describes student 77 but keeps the number 78. The last check still finds no
    // change, so the number isn't among the compared fields; finding the student by identity is a
    // separate step.
    row.okul_birimi = u"Genel"_s;
    row.ad = u"ECE"_s;
    row.soyad = u"SU"_s;
    QVERIFY(StudentSyncService::_student_changed(empty_unit, row)); // a NULL class against 9/A
    row.sinif.clear();
    QVERIFY(!StudentSyncService::_student_changed(empty_unit, row)); // empty unit and state read as defaults
}

void TestStudentSync::stale_or_unsafe_preview_writes_nothing_data() {
    // The text is cut at each semicolon, so no statement may contain one inside a literal, and one
    // at the end would leave an empty statement to execute.
    QTest::addColumn<QString>("change"); // statements separated by ";"
    QTest::addColumn<QString>("expected_message");

    const QString stale = u"Öğrenci senkronizasyonu uygulanamadı: Önizleme eski kaldı; öğrenci verileri "
                          "değişti. Lütfen yeniden önizleyin."_s;
    // The three groups a preview writes each get a conflicting change: 1002 and 1003 are to be
    // updated, 1005 is to be archived and 1008 is to be created.
    QTest::newRow("updated student renamed")
        << u"UPDATE Ogrenciler SET ad = 'YENİ' WHERE okul_no = '1002'"_s << stale;
    QTest::newRow("updated student archived")
        << u"UPDATE Ogrenciler SET durum = 'Arsiv' WHERE okul_no = '1003'"_s << stale;
    QTest::newRow("graduate's number changed")
        << u"UPDATE Ogrenciler SET okul_no = '9005' WHERE okul_no = '1005'"_s << stale;
    QTest::newRow("graduate gone") << u"DELETE FROM Ogrenciler WHERE okul_no = '1005'"_s << stale;
    // No stored student stood behind 1008 at preview time, so there is no snapshot to compare. The
    // unique constraint on unit and number stops the insert, and its SQLite text is passed on in
    // the message.
    QTest::newRow("new student's number taken meanwhile")
        << u"INSERT INTO Ogrenciler (okul_no, okul_birimi, ad, soyad) VALUES ('1008', 'Lise', 'X', 'Y')"_s
        << u"Öğrenci senkronizasyonu uygulanamadı: UNIQUE constraint failed: Ogrenciler.okul_birimi, "
           "Ogrenciler.okul_no"_s;
    // The preview planned to archive 1005 when nothing was on loan. Applying looks for open loans
    // and debts again, or a student who still has a book would be archived.
    QTest::newRow("graduate borrowed a book meanwhile")
        << u"INSERT INTO Kitaplar (kitap_id, kitap_adi) VALUES ('K9', 'Kitap');"
           "INSERT INTO Odunc_Islemleri (kitap_id, ogrenci_id, alis_tarihi, son_teslim_tarihi) "
           "SELECT 'K9', ogrenci_id, '2025-02-01', '2025-02-15' FROM Ogrenciler WHERE okul_no = '1005'"_s
        << stale;
    QTest::newRow("graduate came to owe a fine meanwhile")
        << u"UPDATE Ogrenciler SET ceza_borcu = 2.5 WHERE okul_no = '1005'"_s << stale;
    // The same loan with a teslim_tarihi set counts as returned, so it neither protects the
    // student nor makes the preview stale.
    QTest::newRow("a book borrowed and returned meanwhile is no staleness")
        << u"INSERT INTO Kitaplar (kitap_id, kitap_adi) VALUES ('K9', 'Kitap');"
           "INSERT INTO Odunc_Islemleri (kitap_id, ogrenci_id, alis_tarihi, son_teslim_tarihi, "
           "teslim_tarihi) SELECT 'K9', ogrenci_id, '2025-02-01', '2025-02-15', '2025-02-03' "
           "FROM Ogrenciler WHERE okul_no = '1005'"_s
        << QString();
    QTest::newRow("a phone change is no staleness")
        << u"UPDATE Ogrenciler SET veli_telefon = '555' WHERE okul_no = '1002'"_s << QString();
    // 1006 was skipped for the loan and the preview writes nothing to that record, so a change
    // there can't conflict with it.
    QTest::newRow("a change to a student kept for his loan is none either")
        << u"UPDATE Ogrenciler SET sinif = '12/Z' WHERE okul_no = '1006'"_s << QString();
}

void TestStudentSync::stale_or_unsafe_preview_writes_nothing() {
    QFETCH(QString, change);
    QFETCH(QString, expected_message);
    test::add_register(*db, school_register);
    StudentSyncService service(*db);
    const StudentSyncPreview preview = service.build_preview(test::class_list_rows(next_year_list));
    for (const QString& statement : change.split(u';'))
        test::raw_conn(*db).execute(statement);
    // Committed before applying, so the change belongs to the register and a rollback inside the
    // service can't take it away. The dump is taken afterwards and includes it.
    test::raw_conn(*db).commit();
    const QStringList before = test::register_dump(*db);

    const ServiceResult result = service.apply_preview(preview);

    if (expected_message.isEmpty()) {
        QVERIFY2(result.success, qPrintable(result.message));
        return;
    }
    QVERIFY(!result.success);
    QCOMPARE(result.message, expected_message);
    // After a failure the counts are all zero, also where some statements ran before the error,
    // since none of their effects remain. The archive_skipped entry of a successful result is
    // absent.
    QCOMPARE(result.extra, (QVariantMap{{u"created"_s, 0}, {u"updated"_s, 0}, {u"archived"_s, 0}}));
    QCOMPARE(test::register_dump(*db), before);
    QVERIFY(!test::raw_conn(*db).in_transaction());
}

// Supplies a main() with a QCoreApplication, so the tests run without a display. The moc output is
// included below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestStudentSync)
#include "tst_student_sync.moc"
