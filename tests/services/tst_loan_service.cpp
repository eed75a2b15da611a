/*
 * Exercises LoanService against a real SQLite database: lending, returning, renewing, reserving
 * and marking copies lost. One seeded database and one fixed clock are set up for the run; before
 * each test, and before each data row, the database is reset and a new service is built on it. A
 * test then bends settings or rows through the helpers, calls the service, and compares both the
 * answer (code, message, extra) and what the tables hold afterwards. Triggers and captured output
 * show what happens when a write is refused or a setting cannot be read.
 */
#include "core/clock.h"
#include "core/output.h"
#include "services/loan_service.h"
#include "support/circulation_rows.h"
#include "support/raw_sql.h"
#include "support/reseeded_database.h"

#include <QTest>

#include <sqlite3.h>

using namespace test;

namespace {

// Wednesday; the 18th is a Saturday.
const QDate today(2024, 5, 15);
// The one copy with an open loan in the seed. Return, renewal and lost-copy tests act on it, while
// K1 is the free copy that lending tests use.
const QString lent_book = QStringLiteral("K3");
// Read back by the tests that may charge a student. Rows come out in the order they were booked,
// with the columns joined by "|", so an expected line reads type|description|xp|tl.
const QString ledger_query =
    QStringLiteral("SELECT islem_tipi, aciklama, xp_degeri, tl_degeri FROM DisiplinKayitlari ORDER BY id");

using Settings = QMap<QString, QString>;

} // namespace

// Students 1 (Ali Yılmaz, 101) and 2 (Ayşe Kaya, 102), two active students sharing number 15;
// "Sefiller" (K1) on the shelf, a lost copy (K2), and K3 lent to student 1, due the day before
// yesterday.
class TestLoanService : public QObject {
    Q_OBJECT

    std::unique_ptr<core::ScopedClock> clock_;
    // Declared before service_, so on destruction the service goes first and never outlives the
    // database it refers to.
    std::unique_ptr<ReseededDatabase> school_;
    // Not owned: it points at the database that school_ hands out, and init() sets it afresh after
    // each reset.
    DatabaseManager* db_ = nullptr;
    // Holds a reference to *db_, so it has to be rebuilt after each reset; cleanup() drops it
    // before the next one.
    std::unique_ptr<LoanService> service_;
    // Id of the "Lise" student with number 15. It is not fixed in the seed but taken from
    // add_student(), and the shared-number test compares against it.
    qint64 shared_lise_ = 0;

    // Writes past the service, straight on the connection, to create states the service itself
    // might not produce.
    void run(const QString& statement, const sql::Params& params = {}) {
        test::raw_conn(*db_).execute(statement, params);
        // Without the commit the service would start with foreign work pending on the connection,
        // which changes how a return groups its writes; see
        // late_fine_is_booked_whole_or_not_at_all.
        test::raw_conn(*db_).commit();
    }
    // Goes through set_ayar() and stops at the first setting that is not accepted. Values are
    // stored as text, so malformed numbers and dates can be planted as well.
    void apply(const Settings& settings) {
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            QVERIFY(db_->set_ayar(it.key(), it.value()));
    }
    // Sets both columns at once; a null QVariant stores NULL, meaning no debt value or no ban end.
    // Text is allowed too, which is how an unreadable debt is made.
    void set_fine_fields(qint64 ogrenci_id, const QVariant& debt, const QVariant& ban_end) {
        run(QStringLiteral("UPDATE Ogrenciler SET ceza_borcu = ?, mahrumiyet_bitis = ? WHERE ogrenci_id = ?"),
            {debt, ban_end, ogrenci_id});
    }
    // Gives "debt|ban end", for example "9.5|2024-05-28", with NULL shown as <null>. value(0)
    // turns a missing student into an empty string, so the comparison fails instead of reading
    // past the list.
    QString fine_fields(qint64 ogrenci_id) {
        return query(
                   *db_,
                   QStringLiteral("SELECT ceza_borcu, mahrumiyet_bitis FROM Ogrenciler WHERE ogrenci_id = ?"),
                   {ogrenci_id})
            .value(0);
    }
    QString copy_state(const QString& kitap_id) {
        return query(*db_, QStringLiteral("SELECT durum FROM Kitaplar WHERE kitap_id = ?"), {kitap_id})
            .value(0);
    }
    // kitap_id|ogrenci_id|son_teslim_tarihi|teslim_tarihi|uzatma_sayisi of every loan.
    QStringList loans() {
        // Ordered by loan id, so last() is the newest loan and value(0) is the seeded loan of K3.
        return query(*db_, QStringLiteral("SELECT kitap_id, ogrenci_id, son_teslim_tarihi, teslim_tarihi, "
                                          "uzatma_sayisi FROM Odunc_Islemleri ORDER BY islem_id"));
    }
    // A statement that fails when a write of that kind reaches the table.
    void refuse(const QString& name, const QString& event_and_condition) {
        // BEFORE plus RAISE(ABORT) undoes the statement and makes "engellendi" the error text,
        // which the tests then look for in messages and printed lines. The condition may name one
        // column, as in "UPDATE OF durum ON Kitaplar", so other updates of the table still work.
        // Apart from the retry test nobody drops the trigger; the tests rely on the next reset for
        // that.
        run(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 BEGIN SELECT RAISE(ABORT, 'engellendi'); END")
                .arg(name, event_and_condition));
    }

private slots:
    void initTestCase() {
        // Installed before the database and service exist, so whatever asks the core clock sees 15
        // May 2024, 10:00. The expected late days, ban ends and return dates depend on it.
        clock_ = std::make_unique<core::ScopedClock>(
            std::make_shared<core::FixedClock>(QDateTime(today, QTime(10, 0))));
        // The lambda captures this because it also fills shared_lise_. The fixture keeps it for
        // seeding, so it should hold nothing that belongs to a single test.
        school_ = std::make_unique<ReseededDatabase>([this](DatabaseManager& db) {
            insert(db, StudentRow{1, QStringLiteral("Ali"), QStringLiteral("Yılmaz"), QStringLiteral("9-A")});
            insert(db, StudentRow{2, QStringLiteral("Ayşe"), QStringLiteral("Kaya"), QStringLiteral("10-A")});
            // Two students with the same number in different school units. The number alone cannot
            // tell them apart, which is what the shared-number test needs.
            add_student(db, {.okul_no = "15", .okul_birimi = "Ortaokul", .ad = "Can", .soyad = "Ortak"});
            shared_lise_ =
                add_student(db, {.okul_no = "15", .okul_birimi = "Lise", .ad = "Ece", .soyad = "Ortak"});
            insert(db, CopyRow{QStringLiteral("K1"), QStringLiteral("978-1"), QStringLiteral("Sefiller")});
            insert(db, CopyRow{QStringLiteral("K2"),
                               QStringLiteral("978-2"),
                               QStringLiteral("Kayıp Kitap"),
                               {},
                               {},
                               STATUS_KAYIP});
            insert(db, CopyRow{lent_book,
                               QStringLiteral("978-3"),
                               QStringLiteral("Nutuk"),
                               {},
                               {},
                               STATUS_ODUNC_VERILDI});
            // Loan id 1, due Monday 13 May. Tuesday and Wednesday are open days, so on the fixed
            // date the copy is two days late unless a test moves the due day or adds closed days.
            insert(db, LoanRow{1, lent_book, 1, QStringLiteral("2024-04-29"), QStringLiteral("2024-05-13")});
        });
    }

    // Runs before each data row too, so rows cannot influence one another. The order matters: the
    // service needs the database that reset() returns.
    void init() {
        db_ = &school_->reset();
        service_ = std::make_unique<LoanService>(*db_);
    }

    // Releases the service before the next init() resets the database under it.
    void cleanup() { service_.reset(); }

    // ---- Lending

    void checkout_refusals_data() {
        // The rows also pin the order of the checks: where several reasons to refuse apply at
        // once, the expected code names the one that must win.
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QStringList>("input"); // school number, inventory id, due date
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // An empty map changes no setting. The seed leaves the fine switch off, so debts and bans
        // play no part in rows that use it.
        const Settings fines_off;
        const Settings embargo = {{QStringLiteral("ceza_master_switch"), QStringLiteral("1")},
                                  {QStringLiteral("ceza_senaryo"), QStringLiteral("Ambargo")}};
        const Settings banning = {{QStringLiteral("ceza_master_switch"), QStringLiteral("1")},
                                  {QStringLiteral("ceza_senaryo"), QStringLiteral("Mahrumiyet")}};
        const QString debt = QStringLiteral("UPDATE Ogrenciler SET ceza_borcu = 12.5 WHERE ogrenci_id = 1");
        const QString ban_tomorrow =
            QStringLiteral("UPDATE Ogrenciler SET mahrumiyet_bitis = '2024-05-16' WHERE ogrenci_id = 1");
        // Reserves the title of the lost copy K2 for student 2, so that the lost-copy row has a
        // reservation standing against it as well.
        const QString other_reserved =
            QStringLiteral("INSERT INTO Rezervasyonlar (isbn, ogrenci_id, tarih, durum) "
                           "VALUES ('978-2', 2, '2024-05-01', 'Bekliyor')");
        const QString bad_date =
            QStringLiteral("Tarih formatı geçersiz. Lütfen 'gün.ay.yıl' (gg.aa.yyyy) şeklinde girin.");
        const QString missing = QStringLiteral("Lütfen Öğrenci Numarası ve Kitap ID alanlarını doldurun.");
        const QString past_calendar = QStringLiteral(
            "Son teslim tarihi 31.12.9999 tarihinden sonraya düşüyor ve kaydedilemez. Lütfen ayarlardaki "
            "tatil günlerini ve ödünç gün sayısını kontrol edin.");

        // All three fields are empty, which would also justify missing_fields; the date error has
        // to come first.
        QTest::newRow("date is read before the empty fields")
            << fines_off << QStringList() << QStringList{"", "", ""} << "invalid_date" << bad_date;
        QTest::newRow("no such day") << fines_off << QStringList() << QStringList{"101", "K1", "31.02.2025"}
                                     << "invalid_date" << bad_date;
        // The database keeps dates as yyyy-MM-dd, but the desk has to type day.month.year. The
        // stored form is refused rather than quietly understood.
        QTest::newRow("stored form is not typed form")
            << fines_off << QStringList() << QStringList{"101", "K1", "2025-03-01"} << "invalid_date"
            << bad_date;
        QTest::newRow("two-digit year")
            << fines_off << QStringList() << QStringList{"101", "K1", "1.3.25"} << "invalid_date" << bad_date;
        // The typed date is fine here. It is the closed-days setting that cannot be parsed, so no
        // open day can be worked out, and the answer is the same date message.
        QTest::newRow("unreadable closed days")
            << Settings{{QStringLiteral("ceza_tatiller"), QStringLiteral("yarın")}} << QStringList()
            << QStringList{"101", "K1", "20.05.2024"} << "invalid_date" << bad_date;
        // 20 May and each day after it up to the last storable date are closed, so the search for
        // an open day runs off the calendar. It must end in a refusal, not in an endless loop or
        // an unstorable date.
        QTest::newRow("closed to the end of the calendar")
            << Settings{{QStringLiteral("ceza_tatiller"), QStringLiteral("20.05.2024 - 31.12.9999")}}
            << QStringList() << QStringList{"101", "K1", "20.05.2024"} << "invalid_date" << past_calendar;
        QTest::newRow("no school number")
            << fines_off << QStringList() << QStringList{"  ", "K1", "20.05.2024"} << "missing_fields"
            << missing;
        QTest::newRow("no inventory id") << fines_off << QStringList() << QStringList{"101", "", "20.05.2024"}
                                         << "missing_fields" << missing;
        QTest::newRow("unknown student")
            << fines_off << QStringList() << QStringList{"999", "K1", "20.05.2024"} << "student_not_found"
            << "Sistemde '999' numaralı bir öğrenci bulunamadı.";
        // The id is trimmed before the lookup: " K9 " is typed and the message quotes 'K9'.
        QTest::newRow("unknown copy")
            << fines_off << QStringList() << QStringList{"101", " K9 ", "20.05.2024"} << "book_not_found"
            << "Sistemde 'K9' numaralı bir kitap bulunamadı.";
        // Three reasons apply: the copy is lost, the student owes 12.5 under the embargo, and
        // student 2 waits for the title. The state of the copy is checked first.
        QTest::newRow("lost copy even for a blocked student with the title reserved")
            << embargo << QStringList{debt, other_reserved} << QStringList{"101", "K2", "20.05.2024"}
            << "book_lost"
            << "Bu kitap sistemde 'Kayıp' olarak işaretli. Ödünç verilemez.";
        // Student 1 already holds K3. The answer is the same as for a stranger, so the message
        // says someone else has it.
        QTest::newRow("copy lent, to this very student")
            << fines_off << QStringList() << QStringList{"101", lent_book, "20.05.2024"} << "book_on_loan"
            << "Bu kitap şu anda başkasında.";
        QTest::newRow("embargo and a debt")
            << embargo << QStringList{debt} << QStringList{"101", "K1", "20.05.2024"} << "blocked_debt"
            << "Öğrencinin ödenmemiş 12.5 TL borcu var. Borcunu ödemeden kitap alamaz (Ambargo Modu).";
        // The ban end is the last banned day plus one at most: 16 May still blocks on the 15th,
        // while an end on the 15th itself does not, as the rows of the passing test show.
        QTest::newRow("ban ending tomorrow")
            << banning << QStringList{ban_tomorrow} << QStringList{"101", "K1", "20.05.2024"} << "blocked_ban"
            << "Öğrenci cezalı! 16.05.2024 tarihine kadar kitap alamaz.";
        // The seeded loan of K3 counts as one open loan, so a limit of 1 is already used up and a
        // second copy is refused.
        QTest::newRow("quota of one reached by the open loan")
            << Settings{{QStringLiteral("gunluk_kitap_limiti"), QStringLiteral("1")}} << QStringList()
            << QStringList{"101", "K1", "20.05.2024"} << "daily_limit_reached"
            << "Öğrenci aktif kitap kotasını doldurmuştur! Yeni bir kitap alabilmesi için öncelikle "
               "üzerindeki "
               "kitaplardan en az birini iade etmelidir.";
        // Student 1 waits for the title as well, but since 2 May, a day after student 2. Having a
        // reservation is not enough; it must be the oldest one waiting.
        QTest::newRow("oldest waiting reservation is another student's")
            << fines_off
            << QStringList{QStringLiteral(
                   "INSERT INTO Rezervasyonlar (isbn, ogrenci_id, tarih, durum) VALUES "
                   "('978-1', 2, '2024-05-01', 'Bekliyor'), ('978-1', 1, '2024-05-02', "
                   "'Bekliyor')")}
            << QStringList{"101", "K1", "20.05.2024"} << "reserved_for_another"
            << "Bu kitap şu anda Ayşe Kaya adına rezerve edilmiştir. Başkasına verilemez.";
    }

    void checkout_refusals() {
        QFETCH(Settings, settings);
        QFETCH(QStringList, setup);
        QFETCH(QStringList, input);
        QFETCH(QString, code);
        QFETCH(QString, message);
        // Settings go in before the setup statements, and both before the snapshot of loans, so
        // the later comparison sees only what checkout did.
        apply(settings);
        for (const QString& statement : setup)
            run(statement);
        const QStringList loans_before = loans();

        const ServiceResult r = service_->checkout(input[0], input[1], input[2]);
        QVERIFY(!r.success);
        QCOMPARE(r.code, code);
        QCOMPARE(r.message, message);
        if (code == u"book_on_loan") {
            // What the desk needs to offer a reservation.
            QCOMPARE(r.extra.value(extra_key::OGRENCI).value<sql::Row>()[u"ogrenci_id"].toLongLong(), 1);
            QCOMPARE(r.extra.value(extra_key::KITAP).value<sql::Row>()[u"isbn"].toString(),
                     QStringLiteral("978-3"));
            QCOMPARE(r.extra.value(extra_key::SON_TARIH_SQL).toString(), QStringLiteral("2024-05-20"));
        } else if (code != u"student_not_found") {
            // Other refusals carry no extra data. An unknown student is left out of this check, so
            // nothing is promised here about its extra.
            QVERIFY(r.extra.isEmpty());
        }
        // A refusal must leave no trace: no new loan row, and the free copy still on the shelf.
        QCOMPARE(loans(), loans_before);
        QCOMPARE(copy_state(QStringLiteral("K1")), STATUS_RAFTA);
    }

    // Student 2 waits for the title herself, so her reservation does not block the loan but is
    // closed by it. The typed Saturday, 18 May, is moved past the weekend to Monday, 20 May.
    void checkout_lends_to_the_first_open_day_and_completes_own_reservation() {
        run(QStringLiteral("INSERT INTO Rezervasyonlar (isbn, ogrenci_id, tarih, durum) VALUES "
                           "('978-1', 2, '2024-05-01', 'Bekliyor')"));
        const ServiceResult r =
            service_->checkout(QStringLiteral(" 102 "), QStringLiteral("K1"), QStringLiteral("18.5.2024"));
        QVERIFY(r.success);
        QCOMPARE(r.code, result_code::OK);
        QCOMPARE(
            r.message,
            QStringLiteral("İşlem Başarılı.\nKitap: Sefiller\nAlan: Ayşe Kaya\nTeslim Tarihi: 20.05.2024"));
        QCOMPARE(r.extra.value(extra_key::TARIH_STR).toString(), QStringLiteral("20.05.2024"));
        QCOMPARE(r.extra.value(extra_key::SON_TARIH_SQL).toString(), QStringLiteral("2024-05-20"));
        QCOMPARE(r.extra.value(extra_key::OGRENCI).value<sql::Row>()[u"ogrenci_id"].toLongLong(), 2);
        // The copy as it was before the loan.
        QCOMPARE(r.extra.value(extra_key::KITAP).value<sql::Row>()[u"durum"].toString(), STATUS_RAFTA);
        // A new loan starts with no return date and no renewals, and stores the moved due date,
        // not the typed one.
        QCOMPARE(loans().last(), QStringLiteral("K1|2|2024-05-20|<null>|0"));
        QCOMPARE(copy_state(QStringLiteral("K1")), STATUS_ODUNC_VERILDI);
        // The reservation is kept and marked as completed, not deleted; that is what later lets
        // the same student reserve the title again.
        QCOMPARE(query(*db_, QStringLiteral("SELECT durum FROM Rezervasyonlar")), QStringList{"Tamamlandi"});
    }

    void checkout_passes_blocks_that_do_not_apply_data() {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QVariant>("debt");
        QTest::addColumn<QVariant>("ban_end");
        const QString on = QStringLiteral("1");
        // The switch is " 1" with a leading blank. It is compared as it stands, so it does not
        // count as on, and neither the debt nor the ban blocks.
        QTest::newRow("fines switched off")
            << Settings{{"ceza_master_switch", " 1"}, {"ceza_senaryo", "Ambargo"}} << QVariant(40.0)
            << QVariant("2024-06-01");
        // Two limits in one row: a ban whose end is today is over, and under "Hibrit" a debt of 40
        // does not block, since that is left to the embargo.
        QTest::newRow("ban ending today") << Settings{{"ceza_master_switch", on}, {"ceza_senaryo", "Hibrit"}}
                                          << QVariant(40.0) << QVariant("2024-05-15");
        // Bans are read in the stored form. "16.06.2024" would lie in the future if understood,
        // but it is not, so the loan goes ahead.
        QTest::newRow("ban end in typed form is no ban")
            << Settings{{"ceza_master_switch", on}, {"ceza_senaryo", "Mahrumiyet"}} << QVariant()
            << QVariant("16.06.2024");
        // Under "Para" neither the debt of 40 nor a ban running until June holds the student back.
        QTest::newRow("money scenario never blocks")
            << Settings{{"ceza_master_switch", on}, {"ceza_senaryo", "Para"}} << QVariant(40.0)
            << QVariant("2024-06-01");
        QTest::newRow("embargo without debt")
            << Settings{{"ceza_master_switch", on}, {"ceza_senaryo", "Ambargo"}} << QVariant(0.0)
            << QVariant();
    }

    void checkout_passes_blocks_that_do_not_apply() {
        QFETCH(Settings, settings);
        QFETCH(QVariant, debt);
        QFETCH(QVariant, ban_end);
        apply(settings);
        set_fine_fields(1, debt, ban_end);
        const ServiceResult r =
            service_->checkout(QStringLiteral("101"), QStringLiteral("K1"), QStringLiteral("20.05.2024"));
        QCOMPARE(r.code, result_code::OK);
        QCOMPARE(copy_state(QStringLiteral("K1")), STATUS_ODUNC_VERILDI);
    }

    // A check that cannot be carried out because its setting is broken must not stop lending. It
    // prints one line and lets the loan through.
    void checkout_guarding_checks_fail_open_data() {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QString>("printed");
        QTest::newRow("quota not a whole number")
            << Settings{{QStringLiteral("gunluk_kitap_limiti"), QStringLiteral("2.5")}}
            << "Aktif kota kontrol hatası: invalid literal for int() with base 10: '2.5'";
        QTest::newRow("empty quota")
            << Settings{{QStringLiteral("gunluk_kitap_limiti"), QString()}}
            << "Aktif kota kontrol hatası: invalid literal for int() with base 10: ''";
    }

    void checkout_guarding_checks_fail_open() {
        QFETCH(Settings, settings);
        QFETCH(QString, printed);
        apply(settings);
        // Has to exist before the call, since it collects what is printed while it lives.
        core::OutputCapture output;
        const ServiceResult r =
            service_->checkout(QStringLiteral("101"), QStringLiteral("K1"), QStringLiteral("20.05.2024"));
        QCOMPARE(r.code, result_code::OK);
        QCOMPARE(output.printed(), QStringList{printed});
    }

    // The counterpart for the debt check: the column holds a word instead of a number, so
    // comparing it fails, the failure is printed, and the book is still lent despite the embargo.
    void checkout_debt_that_is_no_number_fails_open() {
        apply({{QStringLiteral("ceza_master_switch"), QStringLiteral("1")},
               {QStringLiteral("ceza_senaryo"), QStringLiteral("Ambargo")}});
        set_fine_fields(1, QStringLiteral("borçlu"), QVariant());
        core::OutputCapture output;
        QCOMPARE(service_->checkout(QStringLiteral("101"), QStringLiteral("K1"), QStringLiteral("20.05.2024"))
                     .code,
                 QStringLiteral("ok"));
        QCOMPARE(output.printed().size(), 1);
        // Only the start is compared; the rest is the text of the conversion error, which this
        // test leaves open.
        QVERIFY(output.printed()[0].startsWith(QStringLiteral("Ceza kontrol hatası: ")));
    }

    // The first call writes no loan and returns the candidates. The second repeats the same input
    // plus the chosen id, which settles the shared number.
    void checkout_shared_number_asks_then_lends_to_the_chosen_student() {
        const ServiceResult asked =
            service_->checkout(QStringLiteral("15"), QStringLiteral("K1"), QStringLiteral("20.05.2024"));
        QCOMPARE(asked.code, result_code::STUDENT_AMBIGUOUS);
        const auto candidates = asked.extra.value(extra_key::CANDIDATES).value<sql::Rows>();
        QCOMPARE(candidates.size(), 2);
        const qint64 chosen = candidates[0][u"ogrenci_id"].toLongLong();
        // Ece was added after Can but is listed first, so the candidates do not come in the order
        // they were added.
        QCOMPARE(chosen, shared_lise_);

        const ServiceResult lent = service_->checkout(QStringLiteral("15"), QStringLiteral("K1"),
                                                      QStringLiteral("20.05.2024"), chosen);
        QCOMPARE(lent.code, result_code::OK);
        QCOMPARE(loans().last(), QStringLiteral("K1|%1|2024-05-20|<null>|0").arg(chosen));
    }

    // The loan row and the state of the copy belong together. When the insert is refused, K1 must
    // still be on the shelf, and the one remaining loan is the seeded one.
    void checkout_write_failure_answers_its_text_and_changes_nothing() {
        refuse(QStringLiteral("no_loans"), QStringLiteral("INSERT ON Odunc_Islemleri"));
        const ServiceResult r =
            service_->checkout(QStringLiteral("101"), QStringLiteral("K1"), QStringLiteral("20.05.2024"));
        QCOMPARE(r.code, result_code::DB_ERROR);
        QCOMPARE(r.message, QStringLiteral("Veritabanı hatası: Ödünç verme hatası: engellendi"));
        QCOMPARE(copy_state(QStringLiteral("K1")), STATUS_RAFTA);
        QCOMPARE(loans().size(), 1);
    }

    // ---- Returning

    void return_refusals_and_found_copy_data() {
        QTest::addColumn<QString>("kitap_id");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("blanks") << "  " << false << "missing_fields"
                                << "İade işlemi için Kitap ID okutun veya girin.";
        QTest::newRow("unknown") << " K9 " << false << "book_not_found"
                                 << "'K9' numaralı kitap sistemde kayıtlı değil.";
        QTest::newRow("on the shelf") << "K1" << false << "already_on_shelf"
                                      << "Bu kitap zaten rafta görünüyor. İade alınamaz.";
        // The only row that succeeds: returning a lost copy means it was found, so it goes back on
        // the shelf under a code of its own.
        QTest::newRow("lost copy found") << "K2" << true << "book_lost_found"
                                         << "Kayıp olarak işaretlenen kitap bulundu ve rafa kaldırıldı.";
    }

    void return_refusals_and_found_copy() {
        QFETCH(QString, kitap_id);
        QFETCH(bool, success);
        QFETCH(QString, code);
        QFETCH(QString, message);
        // An overdue loan of the lost copy with fines on: a found copy is never charged.
        apply({{QStringLiteral("ceza_master_switch"), QStringLiteral("1")}});
        // Two months overdue, so a fine would surely show if this path charged one. The loan also
        // stays open, as the unchanged loans list proves.
        insert(*db_, LoanRow{2, QStringLiteral("K2"), 2, QStringLiteral("2024-03-01"),
                             QStringLiteral("2024-03-15")});
        const QStringList loans_before = loans();

        const ServiceResult r = service_->return_book(kitap_id);
        QCOMPARE(r.success, success);
        QCOMPARE(r.code, code);
        QCOMPARE(r.message, message);
        QCOMPARE(loans(), loans_before);
        QCOMPARE(fine_fields(2), QStringLiteral("0|<null>"));
        QCOMPARE(query(*db_, ledger_query), QStringList());
        // K2 is touched by one row only; in the refused rows it has to remain lost.
        QCOMPARE(copy_state(QStringLiteral("K2")), success ? STATUS_RAFTA : STATUS_KAYIP);
    }

    void return_charges_late_days_data() {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QVariant>("ban_end"); // student 1's stored ban end
        QTest::addColumn<QString>("fine");     // ceza_borcu|mahrumiyet_bitis afterwards
        QTest::addColumn<QStringList>("ledger");
        QTest::addColumn<QStringList>("printed");
        const QString on = QStringLiteral("1");
        // One unit of money per late day. With the starting debt of 5 that the test stores, one
        // late day must end at 6.
        const Settings para = {
            {"ceza_master_switch", on}, {"ceza_senaryo", "Para"}, {"ceza_gunluk_bedel", "1.0"}};
        const QString otomatik = QStringLiteral("Otomatik Ceza|");

        QTest::newRow("one day late")
            << para << "2024-05-14" << QVariant() << "6|<null>"
            << QStringList{otomatik + "Geciken Kitap İadesi (1 Gün)|0|1"} << QStringList();
        // Friday due: the weekend is closed, so Monday to Wednesday are the 3 late days.
        QTest::newRow("hybrid lengthens a running ban")
            << Settings{{"ceza_master_switch", on}, {"ceza_senaryo", "Hibrit"}, {"ceza_gunluk_bedel", "1.5"}}
            << "2024-05-10" << QVariant("2024-05-25") << "9.5|2024-05-28"
            << QStringList{otomatik + "Geciken Kitap İadesi (3 Gün) + 3 Gün Uzaklaştırma|0|4.5"}
            << QStringList();
        // Due Thursday the 9th: Friday, Monday, Tuesday and Wednesday make 4 late days. The old
        // ban ended on 1 May, so the new one counts from today, 15 + 4 = 19 May. That is a Sunday,
        // so ban days are plain calendar days. No money is added in this scenario, hence the 0 in
        // the ledger.
        QTest::newRow("ban from today, debt kept")
            << Settings{{"ceza_master_switch", on}, {"ceza_senaryo", "Mahrumiyet"}} << "2024-05-09"
            << QVariant("2024-05-01") << "5|2024-05-19"
            << QStringList{otomatik + "Geciken Kitap İadesi (4 Gün) + 4 Gün Uzaklaştırma|0|0"}
            << QStringList();
        Settings grace = para;
        grace.insert(QStringLiteral("ceza_tolerans_gun"), QStringLiteral("2"));
        // Due Monday, so Tuesday and Wednesday are late; two grace days leave nothing to charge,
        // and no ledger row is written.
        QTest::newRow("grace days absorb lateness")
            << grace << "2024-05-13" << QVariant() << "5|<null>" << QStringList() << QStringList();
        // Due Wednesday the 8th gives 5 late open days: 9, 10, 13, 14 and 15 May. Grace is
        // subtracted, not just a threshold, so 3 days are charged and the debt goes from 5 to 8.
        QTest::newRow("grace days are taken off")
            << grace << "2024-05-08" << QVariant() << "8|<null>"
            << QStringList{otomatik + "Geciken Kitap İadesi (3 Gün)|0|3"} << QStringList();
        Settings holiday = para;
        holiday.insert(QStringLiteral("ceza_tatiller"), QStringLiteral("15.05.2024"));
        // The only day after the due date is today, and today is declared closed, so no late day
        // is left.
        QTest::newRow("late only across closed days")
            << holiday << "2024-05-14" << QVariant() << "5|<null>" << QStringList() << QStringList();
        QTest::newRow("fines switched off") << Settings{{"ceza_senaryo", "Para"}} << "2024-04-15"
                                            << QVariant() << "5|<null>" << QStringList() << QStringList();
        QTest::newRow("scenario that charges nothing")
            << Settings{{"ceza_master_switch", on}, {"ceza_senaryo", "Uyarı"}} << "2024-05-14" << QVariant()
            << "5|<null>" << QStringList() << QStringList();
        Settings word_grace = para;
        word_grace.insert(QStringLiteral("ceza_tolerans_gun"), QStringLiteral("iki"));
        // A setting that cannot be read costs the library the fine, not the return: the error is
        // printed and the debt stays at 5.
        QTest::newRow("grace that is a word")
            << word_grace << "2024-05-14" << QVariant() << "5|<null>" << QStringList()
            << QStringList{"Ceza hesaplama hatası (İade): invalid literal for int() with base 10: 'iki'"};
        QTest::newRow("due day in typed form")
            << para << "14.05.2024" << QVariant() << "5|<null>" << QStringList()
            << QStringList{
                   "Ceza hesaplama hatası (İade): time data '14.05.2024' does not match format '%Y-%m-%d'"};
    }

    void return_charges_late_days() {
        QFETCH(Settings, settings);
        QFETCH(QString, due);
        QFETCH(QVariant, ban_end);
        QFETCH(QString, fine);
        QFETCH(QStringList, ledger);
        QFETCH(QStringList, printed);
        apply(settings);
        // Starting from 5 instead of 0 shows whether a charge is added to the old debt or replaces
        // it; "5" afterwards means nothing was charged.
        set_fine_fields(1, 5.0, ban_end);
        // Lateness is varied by moving the due day, because the clock stays the same for the whole
        // run.
        run(QStringLiteral("UPDATE Odunc_Islemleri SET son_teslim_tarihi = ? WHERE islem_id = 1"), {due});

        core::OutputCapture output;
        const ServiceResult r = service_->return_book(lent_book);
        QCOMPARE(r.code, result_code::OK);
        QCOMPARE(r.extra.value(extra_key::OGRENCI_ID).toLongLong(), 1);
        QCOMPARE(fine_fields(1), fine);
        QCOMPARE(query(*db_, ledger_query), ledger);
        QCOMPARE(output.printed(), printed);
        // The return is complete in each row, whatever became of the fine: today is stored as the
        // return date and the due day is left as it was.
        QCOMPARE(loans(), QStringList{QStringLiteral("K3|1|%1|2024-05-15|0").arg(due)});
        QCOMPARE(copy_state(lent_book), STATUS_RAFTA);
    }

    // With the bronze threshold lowered to 1, the first return earns the badge along with the
    // points, so both lines of the message can be seen at once.
    void return_names_award_badge_and_next_holder() {
        apply({{QStringLiteral("bronz_rozet_esigi"), QStringLiteral("1")}});
        run(QStringLiteral("INSERT INTO Rezervasyonlar (isbn, ogrenci_id, tarih, durum) VALUES "
                           "('978-3', 2, '2024-05-02', 'Bekliyor')"));
        const ServiceResult first = service_->return_book(lent_book);
        QCOMPARE(first.code, result_code::OK);
        QCOMPARE(first.message, QStringLiteral("'Nutuk' başarıyla iade alındı.\n+50 deneyim puanı "
                                               "kazanıldı.\nYeni rozet: 🥉 Bronz Okur"));
        const auto award =
            first.extra.value(extra_key::GAMIFICATION).value<DatabaseManager::ReturnGamificationResult>();
        QCOMPARE(award,
                 (DatabaseManager::ReturnGamificationResult{true, 50, QStringLiteral("🥉 Bronz Okur")}));
        const auto next = first.extra.value(extra_key::SIRADAKI).value<sql::Row>();
        // The return names the student who waits next but does not lend to her: the copy goes to
        // the shelf and her reservation stays open.
        QCOMPARE(next[u"ogrenci_id"].toLongLong(), 2);
        QCOMPARE(next[u"ad"].toString(), QStringLiteral("Ayşe"));
        // The row in the answer is read before the return, so it still shows the copy as lent.
        QCOMPARE(first.extra.value(extra_key::KITAP).value<sql::Row>()[u"durum"].toString(),
                 STATUS_ODUNC_VERILDI);

        // Ayşe's reservation keeps the copy for her. Once it is gone, lent again to Ali in the
        // same season: no more points for this copy, and nobody waits.
        QCOMPARE(service_->checkout(QStringLiteral("101"), lent_book, QStringLiteral("20.05.2024")).code,
                 QStringLiteral("reserved_for_another"));
        run(QStringLiteral("DELETE FROM Rezervasyonlar"));
        QCOMPARE(service_->checkout(QStringLiteral("101"), lent_book, QStringLiteral("20.05.2024")).code,
                 QStringLiteral("ok"));
        const ServiceResult second = service_->return_book(lent_book);
        QCOMPARE(second.message, QStringLiteral("'Nutuk' başarıyla iade alındı."));
        QVERIFY(!second.extra.value(extra_key::GAMIFICATION)
                     .value<DatabaseManager::ReturnGamificationResult>()
                     .awarded);
        // The key is present even when nobody waits, with a null value. The literal text is used
        // here to pin the name of the key as well.
        QVERIFY(second.extra.contains(QStringLiteral("siradaki")));
        QVERIFY(second.extra.value(extra_key::SIRADAKI).isNull());
    }

    // Finding a lost copy is a single change of state. If that write is refused, the error text is
    // passed on and the copy stays lost.
    void found_copy_whose_state_write_fails_answers_its_text() {
        refuse(QStringLiteral("no_shelving"), QStringLiteral("UPDATE OF durum ON Kitaplar"));
        const ServiceResult r = service_->return_book(QStringLiteral("K2"));
        QCOMPARE(r.code, result_code::DB_ERROR);
        QCOMPARE(r.message, QStringLiteral("Durum güncelleme hatası: engellendi"));
        QCOMPARE(copy_state(QStringLiteral("K2")), STATUS_KAYIP);
    }

    // K3 is still marked as lent although its loan row is gone. The return must put the state
    // right anyway; with no borrower there are no points, and the student id is present but null.
    void return_without_open_loan_names_no_borrower() {
        run(QStringLiteral("DELETE FROM Odunc_Islemleri"));
        const ServiceResult r = service_->return_book(lent_book);
        QCOMPARE(r.message, QStringLiteral("'Nutuk' başarıyla iade alındı."));
        QVERIFY(r.extra.contains(QStringLiteral("ogrenci_id")));
        QVERIFY(r.extra.value(extra_key::OGRENCI_ID).isNull());
        QCOMPARE(copy_state(lent_book), STATUS_RAFTA);
    }

    // A refused return must not leave its fine behind, or trying again would charge the student
    // twice. After the trigger is dropped, the retry books 2 late days exactly once.
    void failed_return_books_nothing_and_a_retry_charges_once() {
        apply({{QStringLiteral("ceza_master_switch"), QStringLiteral("1")}});
        // Refuses just the write of the return date, so the return fails while updates of other
        // columns would go through.
        refuse(QStringLiteral("no_returns"), QStringLiteral("UPDATE OF teslim_tarihi ON Odunc_Islemleri"));
        const ServiceResult failed = service_->return_book(lent_book);
        QCOMPARE(failed.code, result_code::DB_ERROR);
        QCOMPARE(failed.message, QStringLiteral("İade hatası: engellendi"));
        QCOMPARE(fine_fields(1), QStringLiteral("0|<null>"));
        QCOMPARE(query(*db_, ledger_query), QStringList());
        QCOMPARE(copy_state(lent_book), STATUS_ODUNC_VERILDI);

        run(QStringLiteral("DROP TRIGGER no_returns"));
        QCOMPARE(service_->return_book(lent_book).code, result_code::OK);
        QCOMPARE(fine_fields(1), QStringLiteral("2|<null>"));
        QCOMPARE(query(*db_, ledger_query), QStringList{"Otomatik Ceza|Geciken Kitap İadesi (2 Gün)|0|2"});
    }

    void late_fine_is_booked_whole_or_not_at_all_data() {
        QTest::addColumn<QString>("senaryo");
        QTest::addColumn<QString>("refused_write");
        QTest::addColumn<bool>("pending_work");
        QTest::newRow("debt refused") << "Para"
                                      << "UPDATE OF ceza_borcu ON Ogrenciler" << false;
        // Under "Hibrit" the charge also sets a ban, and the refused debt must keep the ban from
        // being stored too.
        QTest::newRow("debt and ban refused") << "Hibrit"
                                              << "UPDATE OF ceza_borcu ON Ogrenciler" << false;
        // Here the debt itself could be written and the ledger row is what fails, so the debt has
        // to be taken back.
        QTest::newRow("ledger row refused") << "Para"
                                            << "INSERT ON DisiplinKayitlari" << false;
        // The connection already holds someone's uncommitted work, so the return cannot gather
        // its writes into one unit of its own: each is committed as it comes.
        QTest::newRow("debt refused, work pending") << "Para"
                                                    << "UPDATE OF ceza_borcu ON Ogrenciler" << true;
    }

    // The debt and its "Otomatik Ceza" row are stored together or not at all; the return itself
    // stands either way.
    void late_fine_is_booked_whole_or_not_at_all() {
        QFETCH(QString, senaryo);
        QFETCH(QString, refused_write);
        QFETCH(bool, pending_work);
        apply({{QStringLiteral("ceza_master_switch"), QStringLiteral("1")},
               {QStringLiteral("ceza_senaryo"), senaryo}});
        set_fine_fields(1, 5.0, QVariant());
        refuse(QStringLiteral("no_fines"), refused_write);
        // Executed directly and not through run(), which would commit. It matches no copy, so no
        // data changes, but the connection is left with uncommitted work.
        if (pending_work)
            test::raw_conn(*db_).execute(
                QStringLiteral("UPDATE Kitaplar SET raf_no = raf_no WHERE kitap_id = 'yok'"));

        core::OutputCapture output;
        const ServiceResult r = service_->return_book(lent_book);
        QCOMPARE(r.code, result_code::OK);
        // The reading award is not lost to the failed fine.
        QVERIFY(r.extra.value(extra_key::GAMIFICATION)
                    .value<DatabaseManager::ReturnGamificationResult>()
                    .awarded);
        QCOMPARE(copy_state(lent_book), STATUS_RAFTA);
        // Debt and ban are as before and the ledger is empty, although the return and the award
        // went through.
        QCOMPARE(fine_fields(1), QStringLiteral("5|<null>"));
        QCOMPARE(query(*db_, ledger_query), QStringList());
        QCOMPARE(output.printed(), QStringList{QStringLiteral("Ceza hesaplama hatası (İade): engellendi")});
    }

    // Adding to a debt that could not be read would mean starting from nothing and losing the 10
    // already owed. The charge is given up instead, and the return stands.
    void unreadable_debt_stops_a_ban_charge_instead_of_wiping_the_debt() {
        apply({{QStringLiteral("ceza_master_switch"), QStringLiteral("1")},
               {QStringLiteral("ceza_senaryo"), QStringLiteral("Hibrit")}});
        set_fine_fields(1, 10.0, QVariant());
        // Reading the ban column is refused; writing it is not.
        sqlite3_set_authorizer(
            test::raw_conn(*db_).handle(),
            [](void*, int action, const char* table, const char* column, const char*, const char*) {
                // SQLite asks for SQLITE_READ per table and column while it prepares a statement.
                // Denying this one makes a SELECT of the ban fail, whereas a plain assignment to
                // the column is asked for as an update and passes.
                const bool ban_read = action == SQLITE_READ && table && column &&
                                      qstrcmp(table, "Ogrenciler") == 0 &&
                                      qstrcmp(column, "mahrumiyet_bitis") == 0;
                return ban_read ? SQLITE_DENY : SQLITE_OK;
            },
            nullptr);
        core::OutputCapture output;
        const ServiceResult r = service_->return_book(lent_book);
        // Must be removed before the checks, because fine_fields() reads the very column that is
        // denied.
        sqlite3_set_authorizer(test::raw_conn(*db_).handle(), nullptr, nullptr);
        QCOMPARE(r.code, result_code::OK);
        QCOMPARE(fine_fields(1), QStringLiteral("10|<null>"));
        QCOMPARE(query(*db_, ledger_query), QStringList());
        QCOMPARE(output.printed(), QStringList{QStringLiteral(
                                       "Ceza hesaplama hatası (İade): Öğrencinin ceza bilgisi okunamadı.")});
    }

    // An unreadable badge threshold costs the award but not the return. Unlike a failed fine, this
    // error goes to the log, not to the printed output.
    void broken_game_setting_still_returns_the_book() {
        apply({{QStringLiteral("gumus_rozet_esigi"), QStringLiteral("on")}});
        core::OutputCapture output;
        const ServiceResult r = service_->return_book(lent_book);
        QVERIFY(r.success);
        QCOMPARE(r.message, QStringLiteral("'Nutuk' başarıyla iade alındı."));
        QVERIFY(!r.extra.value(extra_key::GAMIFICATION)
                     .value<DatabaseManager::ReturnGamificationResult>()
                     .awarded);
        QCOMPARE(output.logged(),
                 QStringList{"Sessiz hata yoksayildi: invalid literal for int() with base 10: 'on'"});
        QCOMPARE(copy_state(lent_book), STATUS_RAFTA);
        QCOMPARE(loans(), QStringList{"K3|1|2024-05-13|2024-05-15|0"});
    }

    // ---- Renewal and reservation

    void renewal_uses_the_limit_then_refuses() {
        // Takes the setting away entirely, so the renewal has to manage without one; it works with
        // a limit of 1, as the message shows.
        run(QStringLiteral("DELETE FROM SistemAyarlari WHERE ayar_adi = 'uzatma_limiti'"));
        // Due Friday: 15 days on is a Saturday, moved to Monday, whatever the day of renewal.
        run(QStringLiteral("UPDATE Odunc_Islemleri SET son_teslim_tarihi = '2024-03-01' WHERE islem_id = 1"));
        // The new date counts from the old due day, not from today: 1 March + 15 = 16 March, moved
        // to Monday the 18th, even though that is already past.
        const ServiceResult renewed = service_->renew_book(1, 1);
        QCOMPARE(renewed.code, result_code::OK);
        QCOMPARE(renewed.message,
                 QStringLiteral("'Nutuk' adlı kitabın süresi uzatıldı.\nYeni Son Teslim Tarihi: "
                                "18.03.2024\n(Kullanılan Hak: 1/1)"));
        QCOMPARE(loans(), QStringList{"K3|1|2024-03-18|<null>|1"});
        QCOMPARE(db_->get_ayar(QStringLiteral("uzatma_limiti")).toString(), QStringLiteral("1"));

        // The one renewal is used up, so the second call changes neither the date nor the counter.
        const ServiceResult refused = service_->renew_book(1, 1);
        QCOMPARE(refused.code, result_code::LIMIT_REACHED);
        QCOMPARE(refused.message, QStringLiteral("Bu kitabın uzatma hakkı dolmuştur. (Limit: 1 kez)"));
        QCOMPARE(loans(), QStringList{"K3|1|2024-03-18|<null>|1"});
    }

    void renewal_answers_data() {
        QTest::addColumn<QString>("limit");
        // How often the loan has been renewed before the call; on success the counter and the
        // message show one more.
        QTest::addColumn<int>("done");
        QTest::addColumn<bool>("other_waiting");
        QTest::addColumn<qint64>("ogrenci_id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        const QString renewed =
            QStringLiteral("'Nutuk' adlı kitabın süresi uzatıldı.\nYeni Son Teslim Tarihi: "
                           "28.05.2024\n(Kullanılan Hak: %1)");
        // Two renewals used out of three, so the last one is granted: 13 May + 15 days = 28 May, a
        // Tuesday, and the message reads 3/3.
        QTest::newRow("limit of three") << "3" << 2 << false << qint64(1) << "ok" << renewed.arg("3/3");
        // Zero is a valid limit and means no renewals; it does not fall back to 1 like the
        // unusable values below.
        QTest::newRow("limit 0 forbids") << "0" << 0 << false << qint64(1) << "limit_reached"
                                         << "Bu kitabın uzatma hakkı dolmuştur. (Limit: 0 kez)";
        QTest::newRow("signed limit counts as 1")
            << "-1" << 0 << false << qint64(1) << "ok" << renewed.arg("1/1");
        // One renewal has been used. Were 2.5 rounded down to 2, this would still be allowed; the
        // refusal shows that it counts as 1.
        QTest::newRow("fractional limit counts as 1") << "2.5" << 1 << false << qint64(1) << "limit_reached"
                                                      << "Bu kitabın uzatma hakkı dolmuştur. (Limit: 1 kez)";
        QTest::newRow("blank limit counts as 1")
            << " " << 0 << false << qint64(1) << "ok" << renewed.arg("1/1");
        QTest::newRow("limit beats the reservation") << "1" << 1 << true << qint64(1) << "limit_reached"
                                                     << "Bu kitabın uzatma hakkı dolmuştur. (Limit: 1 kez)";
        QTest::newRow("reserved for another") << "1" << 0 << true << qint64(1) << "reserved_for_another"
                                              << "Bu kitap şu anda Ayşe Kaya adına rezerve edilmiştir. "
                                                 "Başkasına verileceği için süresi uzatılamaz.";
        // The loan exists but belongs to student 1. Asking for it as student 2 is answered as if
        // there were no such loan.
        QTest::newRow("another student's loan") << "1" << 0 << false << qint64(2) << "not_found"
                                                << "Bu kitap zaten iade edilmiş veya işlem bulunamadı.";
    }

    void renewal_answers() {
        QFETCH(QString, limit);
        QFETCH(int, done);
        QFETCH(bool, other_waiting);
        QFETCH(qint64, ogrenci_id);
        QFETCH(QString, code);
        QFETCH(QString, message);
        apply({{QStringLiteral("uzatma_limiti"), limit}});
        run(QStringLiteral("UPDATE Odunc_Islemleri SET uzatma_sayisi = ? WHERE islem_id = 1"), {done});
        if (other_waiting)
            run(QStringLiteral("INSERT INTO Rezervasyonlar (isbn, ogrenci_id, tarih, durum) VALUES "
                               "('978-3', 2, '2024-05-01', 'Bekliyor')"));
        const ServiceResult r = service_->renew_book(1, ogrenci_id);
        QCOMPARE(r.code, code);
        QCOMPARE(r.message, message);
        // One check covers both outcomes: a granted renewal moves the date and raises the counter,
        // a refused one leaves both as they were.
        QCOMPARE(loans().value(0),
                 QStringLiteral("K3|1|%1|<null>|%2")
                     .arg(code == u"ok" ? QStringLiteral("2024-05-28") : QStringLiteral("2024-05-13"))
                     .arg(code == u"ok" ? done + 1 : done));
    }

    void copy_without_isbn_has_no_queue_data() {
        QTest::addColumn<QVariant>("isbn");
        QTest::newRow("no ISBN") << QVariant();
        QTest::newRow("empty ISBN") << QVariant(QStringLiteral(""));
    }

    // A stray reservation stored under an empty ISBN names no title: it never holds back a copy
    // that has none.
    void copy_without_isbn_has_no_queue() {
        // Takes the copy through renewal, return and a new loan, the three places where a
        // reservation could hold it back. Student 2 holds the stray row, so it would count as
        // another student's in each of them.
        QFETCH(QVariant, isbn);
        run(QStringLiteral("UPDATE Kitaplar SET isbn = ? WHERE kitap_id = ?"), {isbn, lent_book});
        insert(*db_, ReservationRow{1, QStringLiteral(""), 2, QStringLiteral("2024-05-01")});

        QCOMPARE(service_->renew_book(1, 1).code, result_code::OK);
        const ServiceResult returned = service_->return_book(lent_book);
        QCOMPARE(returned.code, result_code::OK);
        QVERIFY(returned.extra.value(extra_key::SIRADAKI).isNull());
        QCOMPARE(service_->checkout(QStringLiteral("101"), lent_book, QStringLiteral("20.05.2024")).code,
                 result_code::OK);
    }

    void renewal_past_the_calendar_is_refused_data() {
        QTest::addColumn<Settings>("settings");
        // 13 May + 15 days falls inside the closed range, and the range has no end before the last
        // storable date.
        QTest::newRow("closed to the end of the calendar")
            << Settings{{QStringLiteral("ceza_tatiller"), QStringLiteral("01.05.2024 - 31.12.9999")}};
        // Three million days are more than 8,200 years, so the sum itself passes the year 9999
        // before closed days matter.
        QTest::newRow("loan period of millions of days")
            << Settings{{QStringLiteral("odunc_gun_sayisi"), QStringLiteral("3000000")}};
    }

    void renewal_past_the_calendar_is_refused() {
        QFETCH(Settings, settings);
        apply(settings);
        const ServiceResult r = service_->renew_book(1, 1);
        QCOMPARE(r.code, result_code::INVALID_DATE);
        QCOMPARE(r.message, QStringLiteral("Son teslim tarihi 31.12.9999 tarihinden sonraya düşüyor ve "
                                           "kaydedilemez. Lütfen ayarlardaki tatil günlerini ve ödünç gün "
                                           "sayısını kontrol edin."));
        QCOMPARE(loans(), QStringList{"K3|1|2024-05-13|<null>|0"});
    }

    // A loan period that is no number leaves no date to offer, so unlike the lending checks this
    // one fails the renewal and reports the error.
    void renewal_failure_answers_exception_and_keeps_the_loan() {
        apply({{QStringLiteral("odunc_gun_sayisi"), QStringLiteral("on beş")}});
        const ServiceResult r = service_->renew_book(1, 1);
        QCOMPARE(r.code, result_code::EXCEPTION);
        QCOMPARE(
            r.message,
            QStringLiteral("Süre uzatma hatası (Service): invalid literal for int() with base 10: 'on beş'"));
        QCOMPARE(loans(), QStringList{"K3|1|2024-05-13|<null>|0"});
    }

    void renewal_write_failure_answers_db_error() {
        refuse(QStringLiteral("no_renewals"),
               QStringLiteral("UPDATE OF son_teslim_tarihi ON Odunc_Islemleri"));
        core::OutputCapture output;
        const ServiceResult r = service_->renew_book(1, 1);
        QCOMPARE(r.code, result_code::DB_ERROR);
        // A general text here: the reason given by the database does not reach the message, as it
        // does for lending and returning.
        QCOMPARE(r.message, QStringLiteral("Veritabanı güncellenirken bir hata oluştu."));
        QCOMPARE(loans(), QStringList{"K3|1|2024-05-13|<null>|0"});
    }

    void reservation_answers_data() {
        QTest::addColumn<QString>("isbn");
        QTest::addColumn<qint64>("ogrenci_id"); // -1: none given
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        const QString missing = QStringLiteral("Rezervasyon hatası: ISBN veya Öğrenci bilgisi eksik.");
        QTest::newRow("stored trimmed") << " 978-1 " << qint64(2) << "ok"
                                        << "Rezervasyon başarıyla oluşturuldu.";
        QTest::newRow("already waiting") << "978-3" << qint64(1) << "reservation_error"
                                         << "Bu öğrencinin bu kitap için zaten aktif rezervasyonu var.";
        QTest::newRow("blank isbn") << "   " << qint64(2) << "missing_fields" << missing;
        // An id of 0 is treated like no id at all and is refused before the database is asked.
        QTest::newRow("student id 0") << "978-1" << qint64(0) << "missing_fields" << missing;
        QTest::newRow("no student") << "978-1" << qint64(-1) << "missing_fields" << missing;
    }

    void reservation_answers() {
        QFETCH(QString, isbn);
        QFETCH(qint64, ogrenci_id);
        QFETCH(QString, code);
        QFETCH(QString, message);
        run(QStringLiteral("INSERT INTO Rezervasyonlar (isbn, ogrenci_id, tarih, durum) VALUES "
                           "('978-3', 1, '2024-05-01', 'Bekliyor')"));
        // The table column is a plain number, so -1 stands for an absent id and is turned into an
        // empty optional here.
        const auto id = ogrenci_id < 0 ? std::nullopt : std::optional<qint64>(ogrenci_id);
        const ServiceResult r = service_->reserve_book(isbn, id);
        QCOMPARE(r.code, code);
        QCOMPARE(r.message, message);
        const bool reached_database = code != u"missing_fields";
        // The answer repeats the trimmed ISBN once the request has got as far as the database,
        // even if it was refused there as a duplicate. A request with missing fields carries none.
        QCOMPARE(r.extra.value(extra_key::ISBN).toString(), reached_database ? isbn.trimmed() : QString());
        // One reservation is there from the start, so a success makes two and a refusal leaves
        // one.
        QCOMPARE(query(*db_, QStringLiteral("SELECT COUNT(*) FROM Rezervasyonlar")).value(0),
                 code == u"ok" ? QStringLiteral("2") : QStringLiteral("1"));
    }

    // Only a waiting reservation blocks another for the same student and title. The loan completes
    // the first, so the second request goes through.
    void reservation_completed_by_a_loan_can_be_made_again() {
        QCOMPARE(service_->reserve_book(QStringLiteral("978-1"), 2).code, result_code::OK);
        QCOMPARE(service_->checkout(QStringLiteral("102"), QStringLiteral("K1"), QStringLiteral("20.05.2024"))
                     .code,
                 QStringLiteral("ok"));
        QCOMPARE(service_->reserve_book(QStringLiteral("978-1"), 2).code, result_code::OK);
    }

    // ---- Lost copies

    void lost_refusals_write_nothing_data() {
        QTest::addColumn<QString>("kitap_id");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("blanks") << "  " << true << "missing_fields"
                                << "Kayıp işlemi için Kitap ID girilmelidir.";
        QTest::newRow("unknown") << "K9" << true << "book_not_found"
                                 << "Bu ID ile kayıtlı kitap bulunamadı.";
        // Confirmation does not help: a copy already lost is refused, so its charge cannot be
        // booked again.
        QTest::newRow("already lost, confirmed") << "K2" << true << "already_lost"
                                                 << "Bu kitap zaten 'Kayıp' statüsünde.";
        // Without confirmation the answer is a question back to the desk, carrying the copy so it
        // can be shown.
        QTest::newRow("lent, unconfirmed") << " K3 " << false << "confirm_required"
                                           << "Onay gerekli.";
        QTest::newRow("on the shelf, unconfirmed") << "K1" << false << "confirm_required"
                                                   << "Onay gerekli.";
    }

    void lost_refusals_write_nothing() {
        QFETCH(QString, kitap_id);
        QFETCH(bool, confirm);
        QFETCH(QString, code);
        QFETCH(QString, message);
        const QStringList states_before =
            query(*db_, QStringLiteral("SELECT durum FROM Kitaplar ORDER BY kitap_id"));
        // A real charge is passed along, so that the untouched debt checked below means something.
        const ServiceResult r = service_->mark_lost(kitap_id, confirm, 12.5);
        QVERIFY(!r.success);
        QCOMPARE(r.code, code);
        QCOMPARE(r.message, message);
        QCOMPARE(query(*db_, QStringLiteral("SELECT durum FROM Kitaplar ORDER BY kitap_id")), states_before);
        QCOMPARE(loans(), QStringList{"K3|1|2024-05-13|<null>|0"});
        QCOMPARE(fine_fields(1), QStringLiteral("0|<null>"));
        if (code == u"confirm_required") {
            QCOMPARE(r.extra.value(extra_key::KITAP_ID).toString(), kitap_id.trimmed());
            QCOMPARE(r.extra.value(extra_key::KITAP).value<sql::Row>()[u"kitap_id"].toString(),
                     kitap_id.trimmed());
        }
    }

    // Only a charge above zero is booked. Zero and negative amounts still close the loan, but
    // leave debt and ledger alone, so a negative value cannot reduce a debt.
    void lost_copy_on_loan_closes_loan_and_charges_data() {
        QTest::addColumn<double>("charge");
        QTest::addColumn<QString>("fine");
        QTest::addColumn<QStringList>("ledger");
        QTest::newRow("charged") << 12.5 << "12.5|<null>"
                                 << QStringList{
                                        "Kayıp Kitap Bedeli|'Nutuk' adlı kitabın kaybedilmesi.|0|12.5"};
        QTest::newRow("no charge") << 0.0 << "0|<null>" << QStringList();
        QTest::newRow("negative charge") << -5.0 << "0|<null>" << QStringList();
    }

    void lost_copy_on_loan_closes_loan_and_charges() {
        QFETCH(double, charge);
        QFETCH(QString, fine);
        QFETCH(QStringList, ledger);
        const ServiceResult r = service_->mark_lost(lent_book, true, charge);
        QVERIFY(r.success);
        QCOMPARE(r.message, QStringLiteral("Kitap durumu 'Kayıp' olarak güncellendi."));
        // Again the row as it was before the change, so the caller can still see that the copy was
        // on loan.
        QCOMPARE(r.extra.value(extra_key::KITAP).value<sql::Row>()[u"durum"].toString(),
                 STATUS_ODUNC_VERILDI);
        QCOMPARE(copy_state(lent_book), STATUS_KAYIP);
        // Marking the copy lost ends the loan with today as its return date; the borrower no
        // longer has it open.
        QCOMPARE(loans(), QStringList{"K3|1|2024-05-13|2024-05-15|0"});
        QCOMPARE(fine_fields(1), fine);
        QCOMPARE(query(*db_, ledger_query), ledger);
    }

    // Nobody has the copy, so there is no student to charge and the 25 are dropped. Student 1's
    // loan of another copy must not be drawn in.
    void lost_copy_on_the_shelf_drops_the_charge() {
        QCOMPARE(service_->mark_lost(QStringLiteral("K1"), true, 25.0).code, result_code::OK);
        QCOMPARE(copy_state(QStringLiteral("K1")), STATUS_KAYIP);
        QCOMPARE(loans(), QStringList{"K3|1|2024-05-13|<null>|0"});
        QCOMPARE(query(*db_, ledger_query), QStringList());
    }

    // Closing the loan, charging the student and changing the state stand or fall together. With
    // the state write refused, loan, debt and ledger must look untouched.
    void lost_state_write_failure_changes_nothing() {
        refuse(QStringLiteral("no_losses"), QStringLiteral("UPDATE OF durum ON Kitaplar"));
        const ServiceResult r = service_->mark_lost(lent_book, true, 12.5);
        QCOMPARE(r.code, result_code::DB_ERROR);
        QCOMPARE(r.message, QStringLiteral("Durum güncelleme hatası: engellendi"));
        QCOMPARE(copy_state(lent_book), STATUS_ODUNC_VERILDI);
        QCOMPARE(loans(), QStringList{"K3|1|2024-05-13|<null>|0"});
        QCOMPARE(fine_fields(1), QStringLiteral("0|<null>"));
        QCOMPARE(query(*db_, ledger_query), QStringList());
    }
};

// Runs the slots with a QCoreApplication, as nothing here needs a window. The moc file is included
// below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestLoanService)
#include "tst_loan_service.moc"
