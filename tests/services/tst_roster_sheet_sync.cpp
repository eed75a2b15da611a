#include "services/roster_sheet_sync.h"
#include "services/roster_sheet_sync_rows.h"
#include "support/circulation_rows.h"
#include "support/raw_sql.h"
#include "support/student_rows.h"
#include "support/temp_database.h"

#include <QTest>

#include <sqlite3.h>

using services::RosterSheetSync;
using services::RosterSyncRow;

namespace {

const QString lise = QStringLiteral("Lise");
const QString ortaokul = QStringLiteral("Ortaokul");
const QString genel = QStringLiteral("Genel");

qint64 put(DatabaseManager& db, const QString& no, const QString& unit, const QString& ad,
           const QString& soyad, const QString& sinif, const QString& durum = QStringLiteral("Aktif"),
           const QVariant& phone = QVariant()) {
    return test::add_student(db, {.okul_no = no,
                                  .okul_birimi = unit,
                                  .ad = ad,
                                  .soyad = soyad,
                                  .sinif = sinif,
                                  .durum = durum,
                                  .veli_telefon = phone});
}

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
    return test::query(db,
                       QStringLiteral("SELECT okul_no, okul_birimi, ad, soyad, sinif, durum, veli_telefon "
                                      "FROM Ogrenciler WHERE ogrenci_id = ?"),
                       {id})
        .value(0);
}

// Every student as okul_no|okul_birimi|ad|durum, by id.
QStringList all_students(DatabaseManager& db) {
    return test::query(
        db, QStringLiteral("SELECT okul_no, okul_birimi, ad, durum FROM Ogrenciler ORDER BY ogrenci_id"));
}

RosterSyncRow row(const QString& no, const QString& ad, const QString& soyad, const QString& sinif,
                  const QString& phone = QString()) {
    return {no, ad, soyad, sinif, phone};
}

// The five counters as eklenen/guncellenen/arsivlenen/hatali/atlanan.
QString counters(const ServiceResult& result) {
    QStringList values;
    for (const QString& key : {extra_key::CREATED, extra_key::UPDATED, extra_key::ARCHIVED,
                               extra_key::FAILED_ROWS, extra_key::SKIPPED_ROWS})
        values << result.extra.value(key).toString();
    return values.join(u'/');
}

// Makes every write to the student's names fail, as a locked or damaged record would.
void refuse_updates_of(DatabaseManager& db, qint64 id) {
    test::raw_conn(db).execute(
        QStringLiteral("CREATE TRIGGER kilit BEFORE UPDATE OF ad ON Ogrenciler "
                       "WHEN OLD.ogrenci_id = %1 BEGIN SELECT RAISE(ABORT, 'kilitli'); END")
            .arg(id));
}

// A sheet as the reader gives it: a cell has a value when its text is not empty.
platform::xlsx::SheetTable sheet_of(const QList<QStringList>& rows) {
    platform::xlsx::SheetTable sheet{rows, {}};
    for (const QStringList& cells : rows) {
        QList<bool> present;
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
        test::TempDatabase temp;
        std::unique_ptr<DatabaseManager> db = temp.open();
        ServiceResult run(const QList<RosterSyncRow>& rows,
                          const std::optional<QString>& filter = std::nullopt) {
            return RosterSheetSync(*db).run(rows, QStringLiteral("Excel"), filter);
        }
    };

private slots:
    void a_sheet_gives_one_student_per_row_with_a_value_data() {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QStringList>("students");
        QTest::addColumn<QString>("warning");
        const QStringList headers{"Okul No", "Adı", "Soyadı", "Sınıfı", "Veli Telefonu", "Not"};
        QTest::newRow("cells as read") << QList<QStringList>{headers,
                                                             {"0042", " ayşe", "KAYA", "10/B", "0555", ""},
                                                             {"", "", "", "", "", ""},
                                                             {"", "", "", "", "", "sadece not"},
                                                             {"  ", " ", "", "", "", ""}}
                                       << QStringList{"0042| ayşe|KAYA|10/B|", "||||", "  | |||"} << "";
        QTest::newRow("headers only") << QList<QStringList>{headers} << QStringList() << "";
        QTest::newRow("a title row above the headers")
            << QList<QStringList>{{"2026-2027 Öğrenci Listesi", "", "", "", "", ""},
                                  headers,
                                  {"7", "Can", "Er", "9/A", "", ""}}
            << QStringList{"7|Can|Er|9/A|"} << "";
        QTest::newRow("an empty sheet")
            << QList<QStringList>{} << QStringList() << "'okul_no' sütunu bulunamadı.";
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

    void a_roster_of_every_student_updates_them_all_and_archives_none() {
        Fixture f;
        const qint64 ali = put(*f.db, "10", lise, "Ali", "Kaya", "9/A", "Aktif", "0555");
        const qint64 ece = put(*f.db, "11", ortaokul, "ece", "ışık", "6/B");
        const ServiceResult result =
            f.run({row("10", "ALİ", "KAYA", "10/A"), row("11", " Ece ", "IŞIK", "7/B")});
        QVERIFY(result.success);
        QCOMPARE(result.message,
                 QStringLiteral("V1.4 Dönem Senkronizasyonu Tamamlandı!\n(Tüm Okul Güncellendi)\n\n"
                                "📥 Toplam Okunan Satır (Excel): 2\n⏭️ Filtre Dışı (Atlanan): 0\n\n"
                                "✨ Yeni Eklenen: 0\n🔄 Bilgileri Güncellenen: 2\n"
                                "🎓 Mezun/Ayrılan (Arşivlenen): 0\n⚠️ Hatalı İşlem: 0"));
        // Names and class are written as the sheet has them; the unit and the phone stay.
        QCOMPARE(state(*f.db, ali), QStringLiteral("10|Lise|ALİ|KAYA|10/A|Aktif|0555"));
        QCOMPARE(state(*f.db, ece), QStringLiteral("11|Ortaokul| Ece |IŞIK|7/B|Aktif|"));
    }

    void names_compare_by_their_turkish_capitals_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("same");
        QTest::newRow("dotless i") << "ışık"
                                   << "IŞIK" << true;
        QTest::newRow("dotted i") << "çiğdem"
                                  << "ÇİĞDEM" << true;
        QTest::newRow("plain capital I is not İ") << "İlkay"
                                                  << "ILKAY" << false;
        QTest::newRow("ends trimmed") << "Ali"
                                      << "  ali\t" << true;
        QTest::newRow("inner blanks kept") << "Ali Can"
                                           << "Ali  Can" << false;
    }
    void names_compare_by_their_turkish_capitals() {
        QFETCH(QString, stored);
        QFETCH(QString, given);
        QFETCH(bool, same);
        QCOMPARE(RosterSheetSync::name_key(stored) == RosterSheetSync::name_key(given), same);
    }

    void another_person_with_the_number_retires_the_holder() {
        Fixture f;
        const qint64 holder = put(*f.db, "1234", lise, "İlkay", "Su", "9/A");
        const ServiceResult result = f.run({row("1234", "ILKAY", "SU", "9/A")});
        QCOMPARE(counters(result), QStringLiteral("1/0/0/0/0"));
        QCOMPARE(state(*f.db, holder),
                 QStringLiteral("1234-MEZUN%1|Lise|İlkay|Su|9/A|Arsiv|<null>").arg(holder));
        QCOMPARE(all_students(*f.db).last(), QStringLiteral("1234|Lise|ILKAY|Aktif"));
    }

    void students_are_told_apart_by_unit_and_number() {
        Fixture f;
        const qint64 ayse = put(*f.db, "123", ortaokul, "Ayşe", "Ak", "6/A");
        const qint64 mehmet = put(*f.db, "123", lise, "Mehmet", "Er", "10/B");
        const qint64 leaver = put(*f.db, "124", ortaokul, "Can", "Ok", "6/A");
        const ServiceResult result =
            f.run({row("123", "Mehmet", "Er", "11/B"), row("123", "Ayşe", "Ak", "7/A")});
        QCOMPARE(counters(result), QStringLiteral("0/2/1/0/0"));
        QCOMPARE(state(*f.db, ayse), QStringLiteral("123|Ortaokul|Ayşe|Ak|7/A|Aktif|"));
        QCOMPARE(state(*f.db, mehmet), QStringLiteral("123|Lise|Mehmet|Er|11/B|Aktif|"));
        QCOMPARE(state(*f.db, leaver), QStringLiteral("124|Ortaokul|Can|Ok|6/A|Arsiv|<null>"));
    }

    // Students recorded before units were kept are all "Genel": the same number and names are
    // the same student, whatever unit the class now gives; other names are someone new.
    void a_general_unit_record_with_the_same_names_is_the_same_student() {
        Fixture f;
        const qint64 old = put(*f.db, "42", genel, "Ali", "Veli", "9-A");
        QCOMPARE(counters(f.run({row("42", "ALİ", "VELİ", "10/A")})), QStringLiteral("0/1/0/0/0"));
        QCOMPARE(all_students(*f.db), QStringList{QStringLiteral("42|Genel|ALİ|Aktif")});

        QCOMPARE(counters(f.run({row("42", "Zehra", "Kar", "10/A")})), QStringLiteral("1/0/1/0/0"));
        QCOMPARE(state(*f.db, old), QStringLiteral("42|Genel|ALİ|VELİ|10/A|Arsiv|"));
        QCOMPARE(all_students(*f.db).last(), QStringLiteral("42|Lise|Zehra|Aktif"));
    }

    void a_returning_graduate_gets_his_number_back_data() {
        QTest::addColumn<QString>("retired");
        QTest::addColumn<QString>("row_phone");
        QTest::addColumn<QString>("phone_after");
        QTest::newRow("graduation's form, no phone in the row") << "77-MEZUN%1"
                                                                << ""
                                                                << "0555";
        QTest::newRow("class-list form, no phone in the row") << "77-MEZUN-%1"
                                                              << ""
                                                              << "0555";
        QTest::newRow("the row's phone replaces the stored one") << "77-MEZUN%1"
                                                                 << "0532"
                                                                 << "0532";
    }
    void a_returning_graduate_gets_his_number_back() {
        QFETCH(QString, retired);
        QFETCH(QString, row_phone);
        QFETCH(QString, phone_after);
        Fixture f;
        const qint64 id = put(*f.db, "tmp", lise, "Deniz", "Göl", "12/A", "Arsiv", "0555");
        test::raw_conn(*f.db).execute(
            QStringLiteral("UPDATE Ogrenciler SET okul_no = ? WHERE ogrenci_id = ?"), {retired.arg(id), id});
        test::raw_conn(*f.db).commit();
        QCOMPARE(counters(f.run({row("77", "DENİZ", "GÖL", "12/B", row_phone)})),
                 QStringLiteral("0/1/0/0/0"));
        QCOMPARE(state(*f.db, id), QStringLiteral("77|Lise|DENİZ|GÖL|12/B|Aktif|") + phone_after);
    }

    void a_graduate_with_other_names_stays_and_a_new_student_comes() {
        Fixture f;
        const qint64 id = put(*f.db, "77-MEZUN9", lise, "Deniz", "Göl", "12/A", "Arsiv");
        QCOMPARE(counters(f.run({row("77", "Deniz", "Dağ", "9/A")})), QStringLiteral("1/0/0/0/0"));
        QCOMPARE(state(*f.db, id), QStringLiteral("77-MEZUN9|Lise|Deniz|Göl|12/A|Arsiv|<null>"));
    }

    // "%" and "_" in a number are characters of the number, not a pattern matching another.
    void a_number_finds_only_its_own_retired_records_data() {
        QTest::addColumn<QString>("number");
        QTest::newRow("underscore") << "1_3";
        QTest::newRow("percent") << "1%";
        QTest::newRow("backslash") << "1\\";
    }
    void a_number_finds_only_its_own_retired_records() {
        QFETCH(QString, number);
        Fixture f;
        const qint64 other = put(*f.db, "123-MEZUN5", lise, "Eda", "Kum", "9/A", "Arsiv");
        const qint64 own = put(*f.db, number + "-MEZUN6", lise, "Eda", "Kum", "9/A", "Arsiv");
        QCOMPARE(counters(f.run({row(number, "Eda", "Kum", "9/A")})), QStringLiteral("0/1/0/0/0"));
        QCOMPARE(state(*f.db, own), number + QStringLiteral("|Lise|Eda|Kum|9/A|Aktif|"));
        QCOMPARE(state(*f.db, other), QStringLiteral("123-MEZUN5|Lise|Eda|Kum|9/A|Arsiv|<null>"));
    }

    void an_archived_student_named_again_comes_back() {
        Fixture f;
        const qint64 id = put(*f.db, "5", lise, "Ece", "Nur", "9/A", "Arsiv");
        QCOMPARE(counters(f.run({row("5", "Ece", "Nur", "10/A")})), QStringLiteral("0/1/0/0/0"));
        QCOMPARE(state(*f.db, id), QStringLiteral("5|Lise|Ece|Nur|10/A|Aktif|"));
    }

    // A refused update is an error: the record stays as it was, archived, and is not archived
    // by the roster either.
    void a_refused_update_is_an_error_and_reactivates_nobody_data() {
        QTest::addColumn<QString>("stored_number");
        QTest::addColumn<QString>("durum");
        QTest::newRow("known number, archived") << "5"
                                                << "Arsiv";
        QTest::newRow("known number, active") << "5"
                                              << "Aktif";
        QTest::newRow("returning graduate") << "5-MEZUN99"
                                            << "Arsiv";
    }
    void a_refused_update_is_an_error_and_reactivates_nobody() {
        QFETCH(QString, stored_number);
        QFETCH(QString, durum);
        Fixture f;
        const qint64 id = put(*f.db, stored_number, lise, "Ece", "Nur", "9/A", durum);
        refuse_updates_of(*f.db, id);
        QCOMPARE(counters(f.run({row("5", "Ece", "Nur", "10/A")})), QStringLiteral("0/0/0/1/0"));
        QCOMPARE(state(*f.db, id), stored_number + QStringLiteral("|Lise|Ece|Nur|9/A|") + durum + "|<null>");
    }

    void only_active_students_without_a_copy_are_archived() {
        Fixture f;
        put(*f.db, "1", lise, "Ada", "Su", "9/A");
        const qint64 gone = put(*f.db, "2", lise, "Bora", "Su", "9/A");
        const qint64 borrower = put(*f.db, "3", lise, "Cem", "Su", "9/A");
        const qint64 archived = put(*f.db, "4", lise, "Dila", "Su", "9/A", "Arsiv");
        lend_open(*f.db, borrower);
        const ServiceResult first = f.run({row("1", "Ada", "Su", "9/A")});
        QCOMPARE(counters(first), QStringLiteral("0/1/1/0/0"));
        QCOMPARE(state(*f.db, gone).section(u'|', 5, 5), QStringLiteral("Arsiv"));
        QCOMPARE(state(*f.db, borrower).section(u'|', 5, 5), QStringLiteral("Aktif"));
        QCOMPARE(state(*f.db, archived).section(u'|', 5, 5), QStringLiteral("Arsiv"));
        // The same roster again archives and counts nobody more.
        QCOMPARE(counters(f.run({row("1", "Ada", "Su", "9/A")})), QStringLiteral("0/1/0/0/0"));
    }

    // A row with no number names nobody: an empty one is passed over, a named one is an error.
    void rows_without_a_number_add_nobody() {
        Fixture f;
        const ServiceResult result = f.run({row("", "", "", "", ""), row("  ", " ", "", "9/A"),
                                            row(" ", "Ayla", "Tan", "9/A"), row("8", "Ayla", "Tan", "9/A")});
        QCOMPARE(counters(result), QStringLiteral("1/0/0/1/2"));
        QCOMPARE(all_students(*f.db), QStringList{QStringLiteral("8|Lise|Ayla|Aktif")});
    }

    void the_second_row_of_a_new_number_is_an_error() {
        Fixture f;
        const ServiceResult result = f.run({row("9", "Ada", "Su", "9/A"), row("9", "Ada", "Su", "9/A")});
        QCOMPARE(counters(result), QStringLiteral("1/0/0/1/0"));
        QCOMPARE(all_students(*f.db), QStringList{QStringLiteral("9|Lise|Ada|Aktif")});
    }

    void a_class_filter_limits_rows_and_archiving_to_its_class() {
        Fixture f;
        const qint64 same_class_leaver = put(*f.db, "1", lise, "Ada", "Su", " 9/a ");
        const qint64 other_class = put(*f.db, "2", lise, "Bora", "Su", "10/A");
        const ServiceResult result =
            f.run({row("3", "Cem", "Su", "9/A"), row("4", "Dila", "Su", "10/A")}, QStringLiteral("9/A"));
        QCOMPARE(counters(result), QStringLiteral("1/0/1/0/1"));
        QVERIFY(result.message.startsWith(QStringLiteral(
            "V1.4 Dönem Senkronizasyonu Tamamlandı!\n(Filtre Uygulandı: Sadece '9/A' sınıfı işlendi)\n\n")));
        QCOMPARE(state(*f.db, same_class_leaver).section(u'|', 5, 5), QStringLiteral("Arsiv"));
        QCOMPARE(state(*f.db, other_class).section(u'|', 5, 5), QStringLiteral("Aktif"));
        QCOMPARE(all_students(*f.db).last(), QStringLiteral("3|Lise|Cem|Aktif"));
    }

    void an_empty_roster_is_refused_before_anything_is_touched() {
        Fixture f;
        const qint64 id = put(*f.db, "1", lise, "Ada", "Su", "9/A");
        bool began = false;
        services::RosterSyncProgress progress;
        progress.begin = [&](qsizetype) {
            began = true;
        };
        const ServiceResult result =
            RosterSheetSync(*f.db).run({}, QStringLiteral("Excel"), std::nullopt, progress);
        QVERIFY(!result.success);
        QCOMPARE(result.code, result_code::EMPTY_ROSTER);
        QVERIFY(!began);
        QCOMPARE(state(*f.db, id).section(u'|', 5, 5), QStringLiteral("Aktif"));
    }

    void progress_runs_over_the_rows_then_the_archiving() {
        Fixture f;
        QStringList steps;
        services::RosterSyncProgress progress;
        progress.begin = [&](qsizetype maximum) {
            steps << QStringLiteral("0..%1").arg(maximum);
        };
        progress.row = [&](qsizetype i) {
            steps << QString::number(i);
        };
        progress.archiving = [&] {
            steps << QStringLiteral("arşiv");
        };
        RosterSheetSync(*f.db).run(
            {row("1", "A", "B", "9/A"), row("2", "C", "D", "9/A"), row("3", "E", "F", "9/A")},
            QStringLiteral("Excel"), std::nullopt, progress);
        QCOMPARE(steps, (QStringList{"0..4", "0", "1", "2", "arşiv"}));
    }

    // The whole roster reaches the disk in one commit, yet a row that fails keeps its own answer
    // and undoes nothing of the others.
    void one_commit_for_the_roster_and_each_row_keeps_its_answer() {
        Fixture f;
        const qint64 locked = put(*f.db, "2", lise, "Bora", "Su", "9/A");
        refuse_updates_of(*f.db, locked);
        int commits = 0;
        sqlite3_commit_hook(
            test::raw_conn(*f.db).handle(),
            [](void* count) {
                ++*static_cast<int*>(count);
                return 0;
            },
            &commits);
        const ServiceResult result = f.run(
            {row("1", "Ada", "Su", "9/A"), row("2", "Bora", "Su", "10/A"), row("3", "Cem", "Su", "9/A")});
        sqlite3_commit_hook(test::raw_conn(*f.db).handle(), nullptr, nullptr);
        QCOMPARE(commits, 1);
        QCOMPARE(counters(result), QStringLiteral("2/0/0/1/0"));
        QCOMPARE(all_students(*f.db),
                 (QStringList{QStringLiteral("2|Lise|Bora|Aktif"), QStringLiteral("1|Lise|Ada|Aktif"),
                              QStringLiteral("3|Lise|Cem|Aktif")}));
    }
};

QTEST_GUILESS_MAIN(TstRosterSheetSync)
#include "tst_roster_sheet_sync.moc"
