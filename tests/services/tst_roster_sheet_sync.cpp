/*
 * Exercises the path from a spreadsheet to the student register: reading sheet rows into students,
 * planning what a roster would change, wording the question to the user, and applying the plan.
 * Each test function builds its own temporary database, seeds students through the helpers, and
 * runs a roster against it. Planning and applying are separate calls, and the plan is the one
 * thing carried between them, which is why some tests change the register or inspect the plan in
 * between. Results are mostly judged by a compact string of six counters and by the stored rows
 * written out as text.
 */
#include "services/roster_sheet_sync.h"
#include "services/roster_sheet_sync_rows.h"
#include "support/circulation_rows.h"
#include "support/raw_sql.h"
#include "support/student_rows.h"
#include "support/temp_database.h"

#include <QTest>

#include <sqlite3.h>

using services::RosterSheetPlan;
using services::RosterSheetSync;
using services::RosterSyncRow;

namespace {

const QString lise = QStringLiteral("Lise");
const QString ortaokul = QStringLiteral("Ortaokul");
const QString genel = QStringLiteral("Genel");

// Seed values for one stored student. The defaults describe an active student without a phone or a
// debt, so a test spells out only what matters to it.
struct Student {
    QString no;
    QString unit;
    QString ad;
    QString soyad;
    QString sinif;
    QString durum = QStringLiteral("Aktif");
    QVariant phone = QVariant();
    QVariant debt = QVariant();
};

// Returns the new ogrenci_id. A null debt is handed on as an absent optional and not as an
// optional holding a null value.
qint64 put(DatabaseManager& db, const Student& s) {
    return test::add_student(db, {.okul_no = s.no,
                                  .okul_birimi = s.unit,
                                  .ad = s.ad,
                                  .soyad = s.soyad,
                                  .sinif = s.sinif,
                                  .durum = s.durum,
                                  .veli_telefon = s.phone,
                                  .ceza_borcu = s.debt.isNull() ? std::nullopt : std::optional(s.debt)});
}

// Gives the student one loan with no return recorded, which makes him protected. The copy's id is
// built from the student's, so student 4 borrows "K4" and borrowers in one database don't compete
// for a copy.
void lend_open(DatabaseManager& db, qint64 ogrenci_id) {
    test::insert(db,
                 test::CopyRow{QStringLiteral("K%1").arg(ogrenci_id), QVariant(), QStringLiteral("Kitap")});
    test::raw_conn(db).execute(
        QStringLiteral("INSERT INTO Odunc_Islemleri (kitap_id, ogrenci_id, alis_tarihi, "
                       "son_teslim_tarihi) VALUES (?, ?, '2025-01-01', '2025-01-15')"),
        {QStringLiteral("K%1").arg(ogrenci_id), ogrenci_id});
    test::raw_conn(db).commit();
}

// okul_no|okul_birimi|ad|soyad|sinif|durum|veli_telefon of one student.
QString state(DatabaseManager& db, qint64 id) {
    // Yields an empty string when no student has the id, since value(0) on an empty list returns a
    // default string. A NULL phone shows as <null>.
    return test::query(db,
                       QStringLiteral("SELECT okul_no, okul_birimi, ad, soyad, sinif, durum, veli_telefon "
                                      "FROM Ogrenciler WHERE ogrenci_id = ?"),
                       {id})
        .value(0);
}

QString durum_of(DatabaseManager& db, qint64 id) {
    // Field 5 counts from zero in the column order of state(), so
    // "5|Lise|Ece|Nur|9/A|Arsiv|<null>" gives "Arsiv". Reordering the columns there means changing
    // this index too.
    return state(db, id).section(u'|', 5, 5);
}

// Every student as okul_no|okul_birimi|ad|soyad|sinif|durum, by id.
QStringList all_students(DatabaseManager& db) {
    // Ordering by id puts the most recently added student at the end, which the tests calling
    // last() depend on. The phone is left out here.
    return test::query(db,
                       QStringLiteral("SELECT okul_no, okul_birimi, ad, soyad, sinif, durum FROM Ogrenciler "
                                      "ORDER BY ogrenci_id"));
}

// Without a phone argument the row carries an empty phone, which the roster treats as no news
// about the stored one.
RosterSyncRow row(const QString& no, const QString& ad, const QString& soyad, const QString& sinif,
                  const QString& phone = QString()) {
    return {no, ad, soyad, sinif, phone};
}

// The counters as eklenen/guncellenen/arsivlenen/hatali/atlanan/korunan.
QString counters(const ServiceResult& result) {
    QStringList values;
    // The order of this list fixes the meaning of each slot: "0/1/1/0/0/2" is one updated, one
    // archived and two kept. A key missing from the result would leave its slot blank, not 0, and
    // so fail the comparison.
    for (const QString& key : {extra_key::CREATED, extra_key::UPDATED, extra_key::ARCHIVED,
                               extra_key::FAILED_ROWS, extra_key::SKIPPED_ROWS, extra_key::ARCHIVE_SKIPPED})
        values << result.extra.value(key).toString();
    return values.join(u'/');
}

// A sheet as the reader gives it: a cell has a value when its text is not empty.
platform::xlsx::SheetTable sheet_of(const QList<QStringList>& rows) {
    // The rows are copied in first and the presence flags start empty; the loop then adds one flag
    // list per row, keeping both lists parallel.
    platform::xlsx::SheetTable sheet{rows, {}};
    for (const QStringList& cells : rows) {
        QList<bool> present;
        // Nothing is trimmed, so a cell holding a single space counts as having a value. The
        // "cells as read" case below relies on that.
        for (const QString& cell : cells)
            present << !cell.isEmpty();
        sheet.present << present;
    }
    return sheet;
}

} // namespace

class TstRosterSheetSync : public QObject {
    Q_OBJECT

    struct Fixture {
        // Must stay above db, whose initializer calls temp.open(), and for the same reason it
        // outlives db on destruction.
        test::TempDatabase temp;
        std::unique_ptr<DatabaseManager> db = temp.open();
        // Builds a fresh RosterSheetSync for each call, so whatever apply needs has to travel in
        // the returned plan.
        RosterSheetPlan plan(const QList<RosterSyncRow>& rows,
                             const std::optional<QString>& filter = std::nullopt) {
            return RosterSheetSync(*db).plan(rows, filter);
        }
        // Plans and applies back to back, leaving no gap in which the register could change. Tests
        // that need such a gap call the two steps themselves.
        ServiceResult run(const QList<RosterSyncRow>& rows,
                          const std::optional<QString>& filter = std::nullopt) {
            return RosterSheetSync(*db).apply(plan(rows, filter), QStringLiteral("Excel"));
        }
        // The leading :: is required, because the member would otherwise hide the free function of
        // the same name.
        qint64 put(const Student& s) { return ::put(*db, s); }
    };

private slots:
    void a_sheet_gives_one_student_per_row_with_a_value_data() {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QStringList>("students");
        QTest::addColumn<QString>("warning");
        const QStringList headers{"Okul No", "Adı", "Soyadı", "Sınıfı", "Veli Telefonu", "Not"};
        // Of the three rows after the first student, the wholly empty one gives nothing. The one
        // with just a note gives a student with blank fields, and the one with just spaces is kept
        // with its spaces. Cells come through untouched, including the leading zeros of "0042" and
        // the space before the name.
        QTest::newRow("cells as read") << QList<QStringList>{headers,
                                                             {"0042", " ayşe", "KAYA", "10/B", "0555", ""},
                                                             {"", "", "", "", "", ""},
                                                             {"", "", "", "", "", "sadece not"},
                                                             {"  ", " ", "", "", "", ""}}
                                       << QStringList{"0042| ayşe|KAYA|10/B|", "||||", "  | |||"} << "";
        QTest::newRow("headers only") << QList<QStringList>{headers} << QStringList() << "";
        // The header row has to be found, not assumed to be the first one; the title line above it
        // must not turn into a student.
        QTest::newRow("a title row above the headers")
            << QList<QStringList>{{"2026-2027 Öğrenci Listesi", "", "", "", "", ""},
                                  headers,
                                  {"7", "Can", "Er", "9/A", "", ""}}
            << QStringList{"7|Can|Er|9/A|"} << "";
        // With no rows there are no headers either, and the missing number column is the one
        // reported.
        QTest::newRow("an empty sheet")
            << QList<QStringList>{} << QStringList() << "'okul_no' sütunu bulunamadı.";
        // A missing class column stops the reading altogether: the complete-looking student below
        // the headers is not returned.
        QTest::newRow("no class column")
            << QList<QStringList>{{"Okul No", "Adı", "Soyadı"}, {"1", "Ece", "Nur"}} << QStringList()
            << "'sinif' sütunu bulunamadı.";
    }
    void a_sheet_gives_one_student_per_row_with_a_value() {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QStringList, students);
        QFETCH(QString, warning);
        const services::RosterSheet sheet = services::read_roster_sheet(sheet_of(rows));
        QStringList read;
        for (const RosterSyncRow& s : sheet.students)
            read << QStringList{s.okul_no, s.ad, s.soyad, s.sinif, s.veli_telefon}.join(u'|');
        QCOMPARE(read, students);
        QCOMPARE(sheet.missing_column_message, warning);
    }

    // Every student named again is updated; names stay as stored, the class is the sheet's.
    void a_roster_of_every_student_updates_them_all_and_archives_none() {
        Fixture f;
        // Has a stored phone while his roster row brings none, so "0555" surviving the update
        // shows that a blank phone does not erase it.
        const qint64 ali = f.put({"10", lise, "Ali", "Kaya", "9/A", "Aktif", "0555"});
        const qint64 ece = f.put({"11", ortaokul, "ece", "ışık", "6/B"});
        // The names differ from the stored ones just in case and outer spaces, compared the
        // Turkish way. The class is taken from the row and upper-cased, so "10/a" is stored as
        // "10/A".
        const ServiceResult result =
            f.run({row("10", "ALİ", "KAYA", "10/a"), row("11", " Ece ", "IŞIK", "7/B")});
        QVERIFY(result.success);
        QCOMPARE(result.message,
                 QStringLiteral("V1.4 Dönem Senkronizasyonu Tamamlandı!\n(Tüm Okul Güncellendi)\n\n"
                                "📥 Toplam Okunan Satır (Excel): 2\n⏭️ Filtre Dışı (Atlanan): 0\n\n"
                                "✨ Yeni Eklenen: 0\n🔄 Bilgileri Güncellenen: 2\n"
                                "🎓 Mezun/Ayrılan (Arşivlenen): 0\n⚠️ Hatalı İşlem: 0\n"
                                "🔒 Korunan (Kitabı veya Borcu Olan): 0"));
        QCOMPARE(state(*f.db, ali), QStringLiteral("10|Lise|Ali|Kaya|10/A|Aktif|0555"));
        QCOMPARE(state(*f.db, ece), QStringLiteral("11|Ortaokul|ece|ışık|7/B|Aktif|<null>"));
    }

    // A pupil stored by an import that upper-cased without the Turkish rule ("NEHIR") is the
    // same pupil as the sheet's "Nehir": no retired number, no second record, nobody archived.
    void names_are_the_same_whichever_way_the_i_was_stored_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("given");
        QTest::newRow("upper-cased without the Turkish rule") << "NEHIR"
                                                              << "Nehir";
        QTest::newRow("dotless i") << "ışık"
                                   << "IŞIK";
        QTest::newRow("plain capital I against İ") << "İlkay"
                                                   << "ILKAY";
        QTest::newRow("ends trimmed") << "Ali"
                                      << "  ali\t";
    }
    void names_are_the_same_whichever_way_the_i_was_stored() {
        QFETCH(QString, stored);
        QFETCH(QString, given);
        Fixture f;
        const qint64 id = f.put({"1004", lise, stored, "YILDIZ", "9/A"});
        // The loan makes a wrong verdict on the name visible. Were the two names judged different,
        // the holder would be protected and the counters would read 0/0/0/1/0/1 instead of one
        // update.
        lend_open(*f.db, id);
        QCOMPARE(counters(f.run({row("1004", given, "Yıldız", "10/A")})), QStringLiteral("0/1/0/0/0/0"));
        QCOMPARE(all_students(*f.db), QStringList{"1004|Lise|" + stored + "|YILDIZ|10/A|Aktif"});
    }

    // The holder's surname and first name both differ from the row's, and he has neither loan nor
    // debt, so he gives up the number. His record stays as archived under "1234-MEZUN" plus his
    // own id, which frees 1234 in Lise for the newcomer.
    void another_person_with_the_number_retires_the_holder() {
        Fixture f;
        const qint64 holder = f.put({"1234", lise, "Ayşe", "Su", "9/A"});
        const RosterSheetPlan plan = f.plan({row("1234", "fatih", "ılgın", "9/a")});
        QCOMPARE(plan.retired.size(), 1);
        // The archived slot stays 0: a holder retired to free a number is listed in plan.retired
        // and not counted among the students archived for being absent.
        QCOMPARE(counters(RosterSheetSync(*f.db).apply(plan, "Excel")), QStringLiteral("1/0/0/0/0/0"));
        QCOMPARE(state(*f.db, holder),
                 QStringLiteral("1234-MEZUN%1|Lise|Ayşe|Su|9/A|Arsiv|<null>").arg(holder));
        // A new student is stored upper-cased the Turkish way.
        QCOMPARE(all_students(*f.db).last(), QStringLiteral("1234|Lise|FATİH|ILGIN|9/A|Aktif"));
    }

    // A student holding a copy or owing a fine keeps record, number and state on every path: the
    // row that would take his number is an error naming it, and he is counted as kept.
    void a_protected_holder_keeps_his_number_data() {
        QTest::addColumn<bool>("loan");
        QTest::addColumn<QVariant>("debt");
        // Either reason is enough by itself, so each case sets one and leaves the other out.
        QTest::newRow("open loan") << true << QVariant();
        QTest::newRow("debt") << false << QVariant(7.5);
    }
    void a_protected_holder_keeps_his_number() {
        QFETCH(bool, loan);
        QFETCH(QVariant, debt);
        Fixture f;
        const qint64 holder = f.put({"1234", lise, "Ayşe", "Su", "9/A", "Aktif", QVariant(), debt});
        if (loan)
            lend_open(*f.db, holder);
        const ServiceResult result = f.run({row("1234", "Fatih", "Er", "9/A")});
        // One failed row and one kept student. The holder is not named by the roster either, yet
        // he is not archived, because the protection covers absence as well as losing the number.
        QCOMPARE(counters(result), QStringLiteral("0/0/0/1/0/1"));
        QVERIFY2(result.message.contains(QStringLiteral(
                     "Okul numarası 1234 (Lise) kitabı veya borcu olan AYŞE SU öğrencisinde kalıyor; "
                     "FATİH ER satırı uygulanmadı.")),
                 qPrintable(result.message));
        QCOMPARE(all_students(*f.db), QStringList{QStringLiteral("1234|Lise|Ayşe|Su|9/A|Aktif")});
    }

    void students_are_told_apart_by_unit_and_number() {
        Fixture f;
        const qint64 ayse = f.put({"123", ortaokul, "Ayşe", "Ak", "6/A"});
        const qint64 mehmet = f.put({"123", lise, "Mehmet", "Er", "10/B"});
        const qint64 leaver = f.put({"124", ortaokul, "Can", "Ok", "6/A"});
        // Both rows say 123, and the unit that tells them apart comes from the class: 11/B belongs
        // to Lise, 7/A to Ortaokul. The rows are listed in the opposite order to the records, so
        // matching by position would swap the two pupils.
        QCOMPARE(counters(f.run({row("123", "Mehmet", "Er", "11/B"), row("123", "Ayşe", "Ak", "7/A")})),
                 QStringLiteral("0/2/1/0/0/0"));
        QCOMPARE(state(*f.db, ayse), QStringLiteral("123|Ortaokul|Ayşe|Ak|7/A|Aktif|<null>"));
        QCOMPARE(state(*f.db, mehmet), QStringLiteral("123|Lise|Mehmet|Er|11/B|Aktif|<null>"));
        // A student archived for being absent keeps his plain number 124. The MEZUN suffix is
        // given when someone else needs the number.
        QCOMPARE(state(*f.db, leaver), QStringLiteral("124|Ortaokul|Can|Ok|6/A|Arsiv|<null>"));
    }

    // The same number and names in another unit are the same pupil, who has moved on: the record
    // moves (unit and class), keeping its debt, loans and points; nobody new is added.
    void the_same_pupil_in_another_unit_moves_data() {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("durum");
        QTest::addColumn<bool>("loan");
        QTest::newRow("middle school to high school, with a debt") << ortaokul << "Aktif" << false;
        QTest::newRow("with a copy on loan") << ortaokul << "Aktif" << true;
        QTest::newRow("recorded before units were kept") << genel << "Aktif" << false;
        // The archived record must become active again as part of the move, and still counts as
        // one update.
        QTest::newRow("archived in the other unit") << ortaokul << "Arsiv" << false;
    }
    void the_same_pupil_in_another_unit_moves() {
        QFETCH(QString, unit);
        QFETCH(QString, durum);
        QFETCH(bool, loan);
        Fixture f;
        // The 7.5 debt is present in every case. It would shield him from being archived but must
        // not block his own move from 8/A to 9/A, which changes the unit from Ortaokul to Lise.
        const qint64 ali = f.put({"123", unit, "Ali", "Veli", "8/A", durum, "0555", 7.5});
        if (loan)
            lend_open(*f.db, ali);
        QCOMPARE(counters(f.run({row("123", "ALİ", "VELİ", "9/A")})), QStringLiteral("0/1/0/0/0/0"));
        QCOMPARE(all_students(*f.db), QStringList{QStringLiteral("123|Lise|Ali|Veli|9/A|Aktif")});
        // Selects without a WHERE clause, so the single expected line also confirms that no second
        // record was made.
        QCOMPARE(test::query(*f.db, QStringLiteral("SELECT ceza_borcu, veli_telefon FROM Ogrenciler")),
                 QStringList{QStringLiteral("7.5|0555")});
    }

    // A pupil moving into a number another holds: the holder, gone from the list, is retired; a
    // holder who must stay keeps it, and the moving pupil stays as he was (not archived).
    void moving_into_a_held_number() {
        Fixture f;
        const qint64 ali = f.put({"5", ortaokul, "Ali", "Veli", "8/A"});
        const qint64 zeynep = f.put({"5", lise, "Zeynep", "Ak", "12/A"});
        // One update for the moving pupil. The retired holder appears in no counter, just as when
        // a new student takes a number.
        QCOMPARE(counters(f.run({row("5", "Ali", "Veli", "9/A")})), QStringLiteral("0/1/0/0/0/0"));
        QCOMPARE(state(*f.db, ali), QStringLiteral("5|Lise|Ali|Veli|9/A|Aktif|<null>"));
        QCOMPARE(state(*f.db, zeynep),
                 QStringLiteral("5-MEZUN%1|Lise|Zeynep|Ak|12/A|Arsiv|<null>").arg(zeynep));

        // A second database keeps this half independent of the records retired in the first.
        Fixture g;
        const qint64 can = g.put({"6", ortaokul, "Can", "Er", "8/A"});
        const qint64 eda = g.put({"6", lise, "Eda", "Su", "12/A"});
        lend_open(*g.db, eda);
        // The failed row still counts as naming the moving pupil, so the archived slot is 0 and he
        // stays in 8/A. The kept student is the borrower who holds the number in Lise.
        QCOMPARE(counters(g.run({row("6", "Can", "Er", "9/A")})), QStringLiteral("0/0/0/1/0/1"));
        QCOMPARE(state(*g.db, can), QStringLiteral("6|Ortaokul|Can|Er|8/A|Aktif|<null>"));
        QCOMPARE(state(*g.db, eda), QStringLiteral("6|Lise|Eda|Su|12/A|Aktif|<null>"));
    }

    // Two pupils trading numbers between units reach the end without meeting each other's number.
    void pupils_trading_numbers_between_units() {
        Fixture f;
        const qint64 ali = f.put({"7", ortaokul, "Ali", "Veli", "8/A"});
        const qint64 ece = f.put({"7", lise, "Ece", "Nur", "9/A"});
        // Whichever row is handled first wants a unit and number the other pupil still has.
        // Neither may be taken for a holder to retire, since both are named by the roster; hence
        // two updates and nothing else.
        QCOMPARE(counters(f.run({row("7", "Ece", "Nur", "8/B"), row("7", "Ali", "Veli", "9/B")})),
                 QStringLiteral("0/2/0/0/0/0"));
        QCOMPARE(state(*f.db, ali), QStringLiteral("7|Lise|Ali|Veli|9/B|Aktif|<null>"));
        QCOMPARE(state(*f.db, ece), QStringLiteral("7|Ortaokul|Ece|Nur|8/B|Aktif|<null>"));
    }

    void a_returning_graduate_gets_his_number_back_data() {
        // A pattern whose %1 is filled with the record's own id once that is known. Both suffix
        // forms, with and without the second dash, must be recognised.
        QTest::addColumn<QString>("retired");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("row_phone");
        QTest::addColumn<QString>("phone_after");
        QTest::newRow("graduation's form, no phone in the row") << "77-MEZUN%1" << lise << ""
                                                                << "0555";
        QTest::newRow("class-list form") << "77-MEZUN-%1" << lise << ""
                                         << "0555";
        // The row's class 12/B points to Lise while the record sits in Ortaokul, so getting the
        // number back and changing the unit happen in one update.
        QTest::newRow("retired under another unit") << "77-MEZUN%1" << ortaokul << ""
                                                    << "0555";
        QTest::newRow("the row's phone replaces the stored one") << "77-MEZUN%1" << lise << "0532"
                                                                 << "0532";
    }
    void a_returning_graduate_gets_his_number_back() {
        QFETCH(QString, retired);
        QFETCH(QString, unit);
        QFETCH(QString, row_phone);
        QFETCH(QString, phone_after);
        Fixture f;
        // The retired number contains the id, which exists only after the insert, so the record
        // starts with a placeholder number and the UPDATE below replaces it.
        const qint64 id = f.put({"tmp", unit, "Deniz", "Göl", "12/A", "Arsiv", "0555"});
        test::raw_conn(*f.db).execute(
            QStringLiteral("UPDATE Ogrenciler SET okul_no = ? WHERE ogrenci_id = ?"), {retired.arg(id), id});
        test::raw_conn(*f.db).commit();
        QCOMPARE(counters(f.run({row("77", "DENİZ", "GÖL", "12/B", row_phone)})),
                 QStringLiteral("0/1/0/0/0/0"));
        QCOMPARE(state(*f.db, id), QStringLiteral("77|Lise|Deniz|Göl|12/B|Aktif|") + phone_after);
    }

    void a_graduate_with_other_names_stays_and_a_new_student_comes() {
        Fixture f;
        // The number would fit, but the surname in the row is different, so the archived record is
        // left untouched and the row creates a student of its own.
        const qint64 id = f.put({"77-MEZUN1", lise, "Deniz", "Göl", "12/A", "Arsiv"});
        QCOMPARE(counters(f.run({row("77", "Deniz", "Dağ", "9/A")})), QStringLiteral("1/0/0/0/0/0"));
        QCOMPARE(state(*f.db, id), QStringLiteral("77-MEZUN1|Lise|Deniz|Göl|12/A|Arsiv|<null>"));
    }

    // A retired number is the record's own: "1_3" finds neither "123-MEZUN5" nor one retired
    // under another record's id.
    void a_number_finds_only_its_own_retired_records_data() {
        QTest::addColumn<QString>("number");
        // These characters are special in an SQL LIKE pattern: _ matches one character, % matches
        // a run of them, and a backslash is a common escape character. Used unescaped, "1_3-MEZUN"
        // would also match "123-MEZUN1".
        QTest::newRow("underscore") << "1_3";
        QTest::newRow("percent") << "1%";
        QTest::newRow("backslash") << "1\\";
    }
    void a_number_finds_only_its_own_retired_records() {
        QFETCH(QString, number);
        Fixture f;
        // The seeding order matters: the suffixes 1 and 2 are meant to equal the ids a fresh
        // database gives the first and second student. The three records share names, class and
        // unit, leaving the number as the sole difference.
        const qint64 other = f.put({"123-MEZUN1", lise, "Eda", "Kum", "9/A", "Arsiv"});
        const qint64 own = f.put({number + "-MEZUN2", lise, "Eda", "Kum", "9/A", "Arsiv"});
        // Its suffix 99 is not its own id, so it must not be accepted as retired from this number
        // even though the part before the suffix fits.
        const qint64 foreign = f.put({number + "-MEZUN99", lise, "Eda", "Kum", "9/A", "Arsiv"});
        QCOMPARE(counters(f.run({row(number, "Eda", "Kum", "9/A")})), QStringLiteral("0/1/0/0/0/0"));
        QCOMPARE(state(*f.db, own), number + QStringLiteral("|Lise|Eda|Kum|9/A|Aktif|<null>"));
        QCOMPARE(durum_of(*f.db, other), QStringLiteral("Arsiv"));
        QCOMPARE(durum_of(*f.db, foreign), QStringLiteral("Arsiv"));
    }

    void an_archived_student_named_again_comes_back() {
        Fixture f;
        // Archived with the plain number, without a MEZUN suffix. Coming back counts as an update,
        // not as a new student.
        const qint64 id = f.put({"5", lise, "Ece", "Nur", "9/A", "Arsiv"});
        QCOMPARE(counters(f.run({row("5", "Ece", "Nur", "10/A")})), QStringLiteral("0/1/0/0/0/0"));
        QCOMPARE(state(*f.db, id), QStringLiteral("5|Lise|Ece|Nur|10/A|Aktif|<null>"));
    }

    // Only active students the list no longer names are archived, and only those without a
    // copy or a debt; those are counted as kept. Archived students are not counted again.
    void only_students_without_a_copy_or_a_debt_are_archived() {
        Fixture f;
        f.put({"1", lise, "Ada", "Su", "9/A"});
        const qint64 gone = f.put({"2", lise, "Bora", "Su", "9/A"});
        const qint64 borrower = f.put({"3", lise, "Cem", "Su", "9/A"});
        const qint64 debtor = f.put({"4", lise, "Dila", "Su", "9/A", "Aktif", QVariant(), 2.5});
        const qint64 archived = f.put({"5", lise, "Ekin", "Su", "9/A", "Arsiv"});
        lend_open(*f.db, borrower);
        // The one update is the student named with nothing to change, so updates count matched
        // rows and not differences. One absent student is archived, and the borrower and the
        // debtor are the two kept.
        QCOMPARE(counters(f.run({row("1", "Ada", "Su", "9/A")})), QStringLiteral("0/1/1/0/0/2"));
        QCOMPARE(durum_of(*f.db, gone), QStringLiteral("Arsiv"));
        QCOMPARE(state(*f.db, borrower), QStringLiteral("3|Lise|Cem|Su|9/A|Aktif|<null>"));
        QCOMPARE(state(*f.db, debtor), QStringLiteral("4|Lise|Dila|Su|9/A|Aktif|<null>"));
        QCOMPARE(durum_of(*f.db, archived), QStringLiteral("Arsiv"));
        // The same roster again: the student archived by the first run is no longer active, so
        // that slot falls to 0, while the two protected ones are counted as kept each time.
        QCOMPARE(counters(f.run({row("1", "Ada", "Su", "9/A")})), QStringLiteral("0/1/0/0/0/2"));
    }

    // A row with no number names nobody: an empty one is passed over, a named one is an error.
    void rows_without_a_number_add_nobody() {
        Fixture f;
        // The first two rows have neither number nor name and are skipped, even though the second
        // has a class. The third has a name but a blank number and fails; the fourth is added.
        // That gives 1/0/0/1/2/0.
        const ServiceResult result = f.run({row("", "", "", "", ""), row("  ", " ", "", "9/A"),
                                            row(" ", "Ayla", "Tan", "9/A"), row("8", "Ayla", "Tan", "9/A")});
        QCOMPARE(counters(result), QStringLiteral("1/0/0/1/2/0"));
        QVERIFY(result.message.contains(QStringLiteral("Okul numarası boş: AYLA TAN.")));
        QCOMPARE(all_students(*f.db), QStringList{QStringLiteral("8|Lise|AYLA|TAN|9/A|Aktif")});
    }

    // Rows repeating one unit and number are errors naming the number, whoever comes first: the
    // number's holder stays as he is and nobody is added for it.
    void repeated_numbers_in_the_list_are_errors() {
        Fixture f;
        const qint64 holder = f.put({"9", lise, "Ada", "Su", "9/A"});
        // The first row names the holder correctly and would have moved him to 10/A, but a
        // repeated number voids both of its rows. He is neither updated nor archived, and number
        // 10 between them is still added.
        const ServiceResult result = f.run(
            {row("9", "Ada", "Su", "10/A"), row("10", "Can", "Er", "9/A"), row("9", "Ece", "Nur", "9/A")});
        QCOMPARE(counters(result), QStringLiteral("1/0/0/2/0/0"));
        QVERIFY(result.message.contains(QStringLiteral("Okul numarası dosyada 2 satırda: 9 (Lise).")));
        QCOMPARE(state(*f.db, holder), QStringLiteral("9|Lise|Ada|Su|9/A|Aktif|<null>"));
    }

    void a_class_filter_limits_rows_and_archiving_to_its_class() {
        Fixture f;
        // Class spellings are compared in a common form: the stored " 9-a ", the row's "9 A" and
        // the filter "9/A" are one class.
        const qint64 same_class_leaver = f.put({"1", lise, "Ada", "Su", " 9-a "});
        const qint64 other_class = f.put({"2", lise, "Bora", "Su", "10/A"});
        const ServiceResult result =
            f.run({row("3", "Cem", "Su", "9 A"), row("4", "Dila", "Su", "10/A")}, QStringLiteral("9/A"));
        // One student is added, the 9/A leaver is archived and the 10/A row is skipped. The stored
        // 10/A student is absent from the processed rows too, but lies outside the filter and
        // stays active.
        QCOMPARE(counters(result), QStringLiteral("1/0/1/0/1/0"));
        QVERIFY(result.message.startsWith(QStringLiteral(
            "V1.4 Dönem Senkronizasyonu Tamamlandı!\n(Filtre Uygulandı: Sadece '9/A' sınıfı işlendi)\n\n")));
        QCOMPARE(durum_of(*f.db, same_class_leaver), QStringLiteral("Arsiv"));
        QCOMPARE(durum_of(*f.db, other_class), QStringLiteral("Aktif"));
        // The common form serves for comparing; the new student's class is stored as the sheet
        // wrote it, "9 A".
        QCOMPARE(all_students(*f.db).last(), QStringLiteral("3|Lise|CEM|SU|9 A|Aktif"));
    }

    // Planning writes nothing; the question gives the counts and the first students to go, and
    // says first when most of the register would leave.
    void the_plan_writes_nothing_and_the_question_says_what_would_happen() {
        Fixture f;
        // Twelve students and the borrower below make thirteen active ones, the total that the
        // warning quotes.
        for (int i = 1; i <= 12; ++i)
            f.put({QString::number(i), lise, QStringLiteral("Öğr%1").arg(i), "Su", "9/A"});
        const qint64 borrower = f.put({"13", lise, "Kitap", "Sende", "9/A"});
        lend_open(*f.db, borrower);
        const QStringList before = all_students(*f.db);
        // The roster names one existing student and one newcomer. Twelve active students are
        // therefore absent; the borrower among them is kept, which leaves eleven to archive, more
        // than half of thirteen.
        const RosterSheetPlan plan =
            f.plan({row("1", "Öğr1", "Su", "9/A"), row("50", "Yeni", "Gelen", "9/A")});
        QCOMPARE(all_students(*f.db), before);
        QVERIFY(plan.archives_most());
        const QString text = RosterSheetSync::confirmation_text(plan, QStringLiteral("Excel"));
        const QString opening = QStringLiteral(
            "DİKKAT: Aktif öğrencilerin yarısından fazlası (13 öğrenciden 11) arşivlenecek!\n\n"
            "Excel listesi (2 satır) öğrenci kayıtlarına şöyle uygulanacak:\n\n"
            "✨ Yeni eklenecek: 1\n🔄 Bilgileri güncellenecek: 1\n"
            "🔁 Numarası yeni öğrenciye geçecek (eski kaydı arşivlenir): 0\n"
            "🎓 Arşivlenecek (listede olmayan): 11\n🔒 Korunacak (kitabı veya borcu olan): 1\n"
            "⚠️ Hatalı satır: 0\n\nArşivlenecek öğrenciler: Öğr2 Su (2, 9/A), Öğr3 Su (3, 9/A)");
        QVERIFY2(text.startsWith(opening), qPrintable(text));
        // The question names the first ten leavers, Öğr2 to Öğr11, and sums up the rest: 11 minus
        // 10 leaves one more.
        QVERIFY(text.contains(QStringLiteral("Öğr11 Su (11, 9/A) ve 1 öğrenci daha.")));
        QVERIFY(text.endsWith(QStringLiteral("Devam edilsin mi? \"Hayır\" hiçbir kaydı değiştirmez.")));

        const RosterSheetPlan small = f.plan({row("1", "Öğr1", "Su", "9/A")});
        QCOMPARE(small.to_archive.size(), 11);
        // The first row gives number 1 to someone with another first name, so its holder is
        // retired. Rows 2 to 7 match, and Öğr8 to Öğr12 are left to archive.
        const RosterSheetPlan most =
            f.plan({row("1", "a", "Su", "9/A"), row("2", "Öğr2", "Su", "9/A"), row("3", "Öğr3", "Su", "9/A"),
                    row("4", "Öğr4", "Su", "9/A"), row("5", "Öğr5", "Su", "9/A"),
                    row("6", "Öğr6", "Su", "9/A"), row("7", "Öğr7", "Su", "9/A")});
        // Six of thirteen leave (five archived, the first number retired): not more than half.
        QVERIFY(!most.archives_most());
        QVERIFY(!RosterSheetSync::confirmation_text(most, "Excel").startsWith(QStringLiteral("DİKKAT")));
    }

    // The plan is applied as it stands, or not at all when the register changed after it was made.
    void a_register_changed_after_the_plan_is_refused_data() {
        QTest::addColumn<QString>("change");
        // Student 2 is not in the roster and so is due to be archived by the plan. The change
        // concerns a record that the roster's rows never mention, and it must still be noticed.
        QTest::newRow("a name corrected") << "UPDATE Ogrenciler SET ad = 'Ayşe' WHERE okul_no = '2'";
        QTest::newRow("a student added")
            << "INSERT INTO Ogrenciler (okul_no, ad, soyad) VALUES ('3', 'C', 'D')";
        // This change would turn the planned leaver into a protected student, so applying the old
        // plan would archive someone who owes money.
        QTest::newRow("a debt booked") << "UPDATE Ogrenciler SET ceza_borcu = 5 WHERE okul_no = '2'";
    }
    void a_register_changed_after_the_plan_is_refused() {
        QFETCH(QString, change);
        Fixture f;
        f.put({"1", lise, "Ada", "Su", "9/A"});
        f.put({"2", lise, "Aysa", "Su", "9/A"});
        const RosterSheetPlan plan = f.plan({row("1", "Ada", "Su", "10/A"), row("9", "Yeni", "Biri", "9/A")});
        test::raw_conn(*f.db).execute(change);
        test::raw_conn(*f.db).commit();
        // Taken after the outside change, so the final comparison checks that apply wrote nothing,
        // while the change itself stays in place.
        const QStringList before = all_students(*f.db);
        const ServiceResult result = RosterSheetSync(*f.db).apply(plan, QStringLiteral("Excel"));
        QVERIFY(!result.success);
        QCOMPARE(result.code, result_code::STALE_ROSTER);
        QCOMPARE(result.message, QStringLiteral("Öğrenci kayıtları onaydan sonra değişti; hiçbir değişiklik "
                                                "yapılmadı. Lütfen listeyi yeniden yükleyin."));
        QCOMPARE(all_students(*f.db), before);
    }

    // A write that fails undoes the whole roster: nothing of it stays, and the box says so.
    void a_failed_write_leaves_the_register_as_it_was() {
        Fixture f;
        f.put({"1", lise, "Ada", "Su", "9/A"});
        const qint64 leaver = f.put({"2", lise, "Bora", "Su", "9/A"});
        // Fails any UPDATE that sets durum on the leaver's record and lets other writes through.
        // ABORT undoes just the failing statement and leaves the surrounding transaction open, so
        // earlier writes disappear only if the service rolls them back.
        test::raw_conn(*f.db).execute(
            QStringLiteral("CREATE TRIGGER kilit BEFORE UPDATE OF durum ON Ogrenciler "
                           "WHEN OLD.ogrenci_id = %1 BEGIN SELECT RAISE(ABORT, 'kilitli'); END")
                .arg(leaver));
        const QStringList before = all_students(*f.db);
        // Besides the blocked archiving, this roster has an update and an insert that would
        // succeed. An unchanged student list afterwards shows that neither was left behind.
        const ServiceResult result = f.run({row("1", "Ada", "Su", "10/A"), row("3", "Can", "Er", "9/A")});
        QVERIFY(!result.success);
        QCOMPARE(result.code, result_code::SYNC_FAILED);
        QVERIFY(result.message.startsWith(
            QStringLiteral("Öğrenci listesi uygulanamadı; hiçbir değişiklik yapılmadı: ")));
        QCOMPARE(all_students(*f.db), before);
    }

    void progress_runs_over_the_rows_then_the_archiving() {
        Fixture f;
        QStringList steps;
        services::RosterSyncProgress progress;
        // The maximum is the number of rows plus one step for archiving, so three rows announce
        // 0..4.
        progress.begin = [&](qsizetype maximum) {
            steps << QStringLiteral("0..%1").arg(maximum);
        };
        progress.row = [&](qsizetype i) {
            steps << QString::number(i);
        };
        progress.archiving = [&] {
            steps << QStringLiteral("arşiv");
        };
        RosterSheetSync sync(*f.db);
        sync.apply(
            sync.plan({row("1", "A", "B", "9/A"), row("2", "C", "D", "9/A"), row("3", "E", "F", "9/A")},
                      std::nullopt),
            QStringLiteral("Excel"), progress);
        // Row indexes start at 0. The archiving step is reported even here, where the register was
        // empty and nobody could be archived.
        QCOMPARE(steps, (QStringList{"0..4", "0", "1", "2", "arşiv"}));
    }

    // The whole roster reaches the disk in one commit.
    void one_commit_for_the_roster() {
        Fixture f;
        f.put({"2", lise, "Bora", "Su", "9/A"});
        f.put({"4", lise, "Dila", "Su", "9/A"});
        // Planned before the hook is installed, so the count below covers apply alone. The roster
        // mixes two inserts, an update and an archiving, writes that could otherwise end up in
        // separate commits.
        const RosterSheetPlan plan = f.plan(
            {row("1", "Ada", "Su", "9/A"), row("2", "Bora", "Su", "10/A"), row("3", "Cem", "Su", "9/A")});
        int commits = 0;
        sqlite3_commit_hook(
            test::raw_conn(*f.db).handle(),
            [](void* count) {
                ++*static_cast<int*>(count);
                // Returning 0 lets the commit go ahead; a nonzero value would make SQLite turn it
                // into a rollback.
                return 0;
            },
            &commits);
        const ServiceResult result = RosterSheetSync(*f.db).apply(plan, QStringLiteral("Excel"));
        // Removed before the comparisons, because a failing QCOMPARE returns from the function at
        // once. The hook points at the local counter, which is destroyed before the fixture closes
        // its database.
        sqlite3_commit_hook(test::raw_conn(*f.db).handle(), nullptr, nullptr);
        QCOMPARE(commits, 1);
        QCOMPARE(counters(result), QStringLiteral("2/1/1/0/0/0"));
    }
};

QTEST_GUILESS_MAIN(TstRosterSheetSync)
#include "tst_roster_sheet_sync.moc"
