#pragma once

#include "core/domain_words.h"
#include "core/settings_reader.h"
#include "core/work_runner.h"
#include "db/cipher_format.h"
#include "db/export_reading.h"
#include "db/kept_students.h"
#include "db/report_reads.h"
#include "db/roster_sheet_values.h"
#include "db/roster_sync_values.h"
#include "db/sql.h"
#include "rules/day_set.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class KeySource;
}

class DatabaseManager;
namespace test {
// The tests' and benchmarks' own way to the connection (tests/support/raw_sql.h).
sql::Connection& raw_conn(DatabaseManager& db);
} // namespace test

// The one database handle of the process: opens the encrypted file (converting a plain one),
// brings the schema up to date, and offers every query and write of the program. GUI thread
// only; every operation runs to its end before it answers.
class DatabaseManager : public core::SettingsReader {
public:
    static inline const QString DEFAULT_STUDENT_UNIT = QStringLiteral("Genel");
    static inline const QString description = QStringLiteral("Veritabanı katmanı: DatabaseManager");
    static inline const QString version = QStringLiteral("Versiyon: 1.6.0");

    // Answer of the circulation writes and of a copy's state change: exactly true, or the text
    // that says why not. (A text in a QVariant would read as true; this cannot be mistaken.)
    struct TrueOrText {
        bool is_true = false;
        QString text; // empty when is_true
        static TrueOrText yes() { return {true, QString()}; }
        static TrueOrText no(const QString& why) { return {false, why}; }
    };

    // Opens db_path with the key that `keys` supplies (the installation's key when none is
    // given) and creates or upgrades the schema. Throws whatever the opening met.
    DatabaseManager(const QString& db_path, const QString& backup_dir,
                    std::shared_ptr<platform::KeySource> keys = {});
    ~DatabaseManager() override;
    DatabaseManager(const DatabaseManager&) = delete;
    DatabaseManager& operator=(const DatabaseManager&) = delete;

    QString db_path;
    QString backup_dir;

    // ---- Opening (db_open.cpp)
    void siber_goc_kontrolu_yap();
    // Gathers the commits of the operations that follow into one disk commit, until the unit's
    // finish() or its end (see sql::DurableUnit). The unit is returned in place, never copied:
    // `auto unit = db.begin_durable_unit();`.
    sql::DurableUnit begin_durable_unit(sql::UnitUndo undo = sql::UnitUndo::each_operation);
    // Lets the reads that follow share one read transaction until a write's commit or rollback,
    // or the snapshot's end (see sql::ReadSnapshot): `const auto reads = db.read_together();`.
    sql::ReadSnapshot read_together();
    // Opens, on the thread that calls it, a read connection of that thread's own to this file, keyed
    // as this one: for reads that run on a worker while this connection serves the window.
    report_reads::ConnectionOpener reader_opener() const;

    // ---- Schema (db_schema.cpp)
    void setup_tables();
    static QString _quote_identifier(const QString& value);
    void _finish_student_schema_setup();

    // ---- Student identity rebuild (db_identity.cpp)
    void _ensure_student_identity_schema();
    bool _student_identity_schema_needs_rebuild();
    QString _backup_before_student_identity_migration();

    // ---- Settings (db_settings.cpp)
    // The stored text of the key; a missing key with a default stores the default and answers
    // it unchanged; a read failure is logged and answers the default. Never throws.
    QVariant get_ayar(const QString& ayar_adi, const QVariant& varsayilan = QVariant()) override;
    // Stores the value's text, commits, answers true; a failure is logged and answers false.
    bool set_ayar(const QString& ayar_adi, const QVariant& ayar_degeri);
    // Stores the value's text inside the caller's transaction, without committing; throws the
    // engine's error.
    void _write_ayar(const QString& ayar_adi, const QVariant& ayar_degeri);
    // The stored value of a key, or nothing when the key is missing; throws sql::Error when the
    // read fails. For callers that must tell a missing key from a failed read.
    std::optional<QVariant> read_ayar(const QString& ayar_adi);

    // ---- Backups and compaction (db_backup.cpp)
    // Closes the connection (for good) and copies the file into the backup folder; false when
    // the copy could not be written.
    bool close_and_backup();
    // Copies the file into the backup folder, then compacts it: (true, report) or (false, error).
    // Both run through `run` on a connection of their own, touching no member of the manager:
    // the window runs them on a thread while this connection stays idle.
    std::pair<bool, QString> vacuum_database(const core::WorkRunner& run = core::run_in_place);
    // The three-line report of a compaction from the file sizes before and after it.
    static QString _vacuum_report(qint64 ilk_boyut, qint64 son_boyut);
    // Writes every committed change still in the write-ahead log into the database file, so that
    // a copy of the file alone is complete and current; throws core::AppError when some change
    // would stay behind. Every copy of the database file comes after it.
    void _write_log_into_file();

    // ---- Students (db_students.cpp)
    // Writes answer a text beginning with "BASARILI: " or "HATA: "; a null QVariant is "none".
    static QString normalize_student_unit(const QVariant& okul_birimi);
    static QString infer_student_unit(const QVariant& sinif);
    QString add_student(const QVariant& okul_no, const QVariant& ad, const QVariant& soyad,
                        const QVariant& sinif, const QVariant& veli_telefon = QVariant(),
                        const QVariant& okul_birimi = QVariant());
    QString update_student(qint64 ogrenci_id, const QVariant& okul_no, const QVariant& ad,
                           const QVariant& soyad, const QVariant& sinif,
                           const QVariant& veli_telefon = QVariant(),
                           const QVariant& okul_birimi = QVariant());
    bool update_student_phone(qint64 ogrenci_id, const QVariant& telefon);
    // Archives the student (state "Arsiv") unless a loan is still open; drops its reservations.
    QString delete_student(qint64 ogrenci_id);
    // Erases the student's personal data for good (name "Silinmiş Öğrenci", number retired as
    // "<no>-KVKK<id>", no guardian's phone) and archives him, in one commit; his loans stay.
    // Throws the database error, leaving nothing of the change behind.
    void anonymize_student(qint64 ogrenci_id);
    // Active students of the class ("9/A", "9-A" and "9 A" one class, letter case and the dots
    // of I, İ, i and ı ignored); 0 also on any error.
    qint64 count_students_in_class(const QString& sinif);
    qint64 get_student_loan_count(qint64 ogrenci_id);
    // Lookups see active students only and hand database errors to the caller.
    sql::Rows find_students_by_no(const QString& okul_no);
    std::optional<sql::Row> find_student_by_id(qint64 ogrenci_id);
    std::optional<sql::Row> find_student_by_no(const QString& okul_no,
                                               const QVariant& okul_birimi = QVariant());
    sql::Rows get_all_students();
    sql::Rows find_students_advanced(const QString& ad, const QString& sinif);

    // ---- Graduation (db_graduation.cpp)
    // Archive the selected active students who hold no open loan and owe nothing (ceza_borcu),
    // retiring their school numbers; answer (archived, kept). The class is picked as
    // count_students_in_class picks it. Committed per chunk of 100; a failure throws
    // core::AppError after rolling back the chunk in progress.
    std::pair<qint64, qint64> delete_students_by_class_safe(const QString& sinif);
    std::pair<qint64, qint64> delete_all_students_safe();
    // The students no bulk archiving takes, read now; database errors reach the caller.
    KeptStudents students_kept_from_archiving();

    // ---- Spreadsheet roster sync (db_roster_sheet.cpp)
    // Every student, by id, with whether bulk archiving must leave him (students_kept_from_archiving).
    QList<RosterSheetStudent> roster_sheet_register();
    // The writes of a confirmed roster, inside run_immediate_transaction only: none commits.
    // Archives each student and retires his number ("<no>-MEZUN<id>"), so another may take it.
    void retire_roster_numbers(const QList<qint64>& ogrenci_idler);
    // Gives each student a passing number of his own, so students changing unit or number inside
    // one transaction never meet another's old number on the way.
    void release_roster_numbers(const QList<qint64>& ogrenci_idler);
    // Writes number, unit, names, class and phone of the student and makes him active.
    void write_roster_student(qint64 ogrenci_id, const RosterStudentValues& values,
                              const QVariant& veli_telefon);
    // Adds an active student without a phone.
    void insert_roster_student(const RosterStudentValues& values);
    // Archives the students, their numbers kept.
    void archive_roster_students(const QList<qint64>& ogrenci_idler);
    // ---- Class-list synchronisation (db_roster_sync.cpp)
    // Reads hand database errors to the caller.
    // Every column of the active students, of the class `sinif_filtresi` only when it is not
    // empty (picked as count_students_in_class picks it), by unit, then number (as text), then id.
    sql::Rows roster_active_students(const QString& sinif_filtresi);
    // ogrenci_id, okul_birimi, okul_no, durum and sinif of every student roster_active_students leaves out
    // with the same filter (the archived ones, and the active ones of other classes): their
    // numbers are taken all the same.
    sql::Rows roster_students_outside(const QString& sinif_filtresi);
    // Every column of the student, whatever his state; nothing when no row has the id.
    std::optional<sql::Row> student_row(qint64 ogrenci_id);
    // Runs `work` in one transaction that holds the write lock from its start (BEGIN IMMEDIATE)
    // and commits it: all of the work is kept or none. Any failure (beginning, the work, the
    // commit) rolls the connection back and is thrown again.
    void run_immediate_transaction(const std::function<void()>& work);
    // The writes of an accepted preview, inside run_immediate_transaction only: never commits.
    void write_roster_sync(const RosterSyncWrites& writes);

    // ---- Book copies (db_books.cpp)
    // Field values are stored exactly as given; a null QVariant is stored as NULL.
    QString add_book(const QString& kitap_id, const QVariant& isbn, const QVariant& kitap_adi,
                     const QVariant& yazar, const QVariant& yayinevi, const QVariant& baski_yili,
                     const QVariant& kategori, const QVariant& cevirmen, const QVariant& sayfa_sayisi,
                     const QVariant& dil, const QVariant& raf_no, const QVariant& kapak_url);
    QString update_book(const QString& kitap_id, const QVariant& isbn, const QVariant& kitap_adi,
                        const QVariant& yazar, const QVariant& yayinevi, const QVariant& baski_yili,
                        const QVariant& kategori, const QVariant& cevirmen, const QVariant& sayfa_sayisi,
                        const QVariant& dil, const QVariant& raf_no, const QVariant& kapak_url);
    // Updates the copy, and copies its shared catalogue fields to the chosen copies of its ISBN.
    // Answers the number of entries in copy_ids; throws the database error after a rollback.
    qint64 update_book_and_sync_isbn_copies(const QString& kitap_id, const QVariant& isbn,
                                            const QVariant& kitap_adi, const QVariant& yazar,
                                            const QVariant& yayinevi, const QVariant& baski_yili,
                                            const QVariant& kategori, const QVariant& cevirmen,
                                            const QVariant& sayfa_sayisi, const QVariant& dil,
                                            const QVariant& raf_no, const QVariant& kapak_url,
                                            const QStringList& copy_ids);
    QString delete_book(const QString& kitap_id);
    // True, or the text "Durum güncelleme hatası: " with the error.
    TrueOrText update_book_status(const QString& kitap_id, const QVariant& new_status);
    // Answers the number of copies changed; throws the database error after a rollback.
    qint64 bulk_update_book_shelves(const QStringList& kitap_ids, const QVariant& raf_no);
    // Reads hand database errors to the caller.
    std::optional<sql::Row> find_book_by_id(const QString& kitap_id);
    std::optional<sql::Row> find_book_by_isbn_any(const QString& isbn);
    // Whole rows of the copies other than kitap_id whose ISBN has this normal form (see
    // services::normalize_isbn), without reading the rest of the catalogue.
    sql::Rows find_other_copies_of_isbn(const QString& kitap_id, const QString& isbn_normal_form);
    // An empty term does not narrow the search: with both empty it lists every copy.
    sql::Rows search_books(const QString& kitap_adi, const QString& yazar);
    // The rows and order of search_books, read `rows_per_step` at a time: between steps it calls
    // `between_steps` (the window handles its events there) and stops, answering the rows read so
    // far, when that answers false. Each step is a statement of its own, so a change made between
    // steps shows in the steps after it.
    sql::Rows search_books_in_steps(const QString& kitap_adi, const QString& yazar,
                                    const std::function<bool()>& between_steps, int rows_per_step = 2000);
    // The ids among kitap_ids that are exactly the inventory id of a copy.
    QSet<QString> find_existing_kitap_ids(const QStringList& kitap_ids);
    // Every copy's id and title by id, read in steps like search_books_in_steps.
    sql::Rows get_barcode_label_data(const std::function<bool()>& between_steps = {},
                                     int rows_per_step = 2000);

    // ---- Inventory ids (db_inventory.cpp)
    // The prefix and one above the highest number in use under it, at least four digits; the
    // prefix and "ERR" when the ids cannot be read.
    QString get_next_available_kitap_id(const QString& prefix);
    // The same id, but a failed read throws the engine's error instead of answering "ERR": for
    // callers that must tell the librarian why no id could be had.
    QString read_next_free_kitap_id(const QString& prefix);

    // ---- Loans and reservations (db_loans.cpp)
    // Open loans of the student; a failed read prints its line and counts 0.
    qint64 get_student_active_loan_count(qint64 ogrenci_id);
    // Lends the copy: copy on loan, one open loan row from today, the borrower's reservations of
    // the copy's ISBN completed, all in one commit.
    TrueOrText checkout_book(const QString& kitap_id, qint64 ogrenci_id,
                             const QString& son_teslim_tarihi_str);
    // Takes the copy back: on the shelf, every open loan of it closed today under the current season.
    TrueOrText return_book(const QString& kitap_id);
    // Closes every open loan of the copy on the given day without taking the copy back.
    TrueOrText close_loan(const QString& kitap_id, const QString& teslim_tarihi_str);
    // The copy's first open loan (lowest loan id, should it have several): ogrenci_id,
    // son_teslim_tarihi.
    std::optional<sql::Row> find_first_open_loan(const QString& kitap_id);
    // A waiting reservation of the ISBN for the student, unless one waits already.
    TrueOrText create_reservation(const QString& isbn, qint64 ogrenci_id);
    // The oldest waiting reservation of the ISBN: rez_id, ogrenci_id, ad, soyad, sinif. An empty
    // ISBN (a copy without one) has none.
    std::optional<sql::Row> find_next_reservation(const QString& isbn);
    // The student's open loans, earliest due first: islem_id, kitap_adi, son_teslim_tarihi,
    // uzatma_sayisi, isbn.
    sql::Rows get_active_loans_by_student(qint64 ogrenci_id);
    // Moves the loan's due day uzatma_gunu days past the stored one, or to yeni_tarih when given,
    // and counts the renewal.
    bool renew_loan(qint64 islem_id, const QVariant& uzatma_gunu);
    bool renew_loan(qint64 islem_id, const QVariant& uzatma_gunu, const QDate& yeni_tarih);

    // ---- Circulation lists and reports (db_reports.cpp)
    // Every list fetches all its rows; the column names and their order are what callers read.
    sql::Rows get_all_reservations();
    sql::Rows get_overdue_books();
    qint64 get_books_due_today();
    sql::Rows get_active_loans_list();
    sql::Rows get_books_due_today_list();
    sql::Rows get_recent_transactions(int limit = 10);
    sql::Rows get_stats_by_class();
    sql::Rows get_monthly_reading_trend();
    sql::Rows get_category_distribution();
    sql::Rows get_most_read_books(int limit = 20);
    sql::Rows get_books_borrowed_by_student(qint64 ogrenci_id);
    sql::Rows get_categories_borrowed_by_student(qint64 ogrenci_id);
    sql::Rows get_whatsapp_list();

    // ---- Spreadsheet reports (db_exports.cpp)
    // Their reads for a thread of their own: each read on a reader it opens where it runs
    // (reader_opener()), so this connection stays idle meanwhile.
    ExportReading export_reading() const;

    // ---- Working days and live fines (db_fines.cpp)
    // What a student's open overdue loans would bring if they came back today; never stored.
    struct LiveFine {
        double money = 0.0; // TL, not rounded
        qint64 ban_days = 0;
        bool operator==(const LiveFine&) const = default;
    };
    // The closed days of setting `ceza_tatiller`; an unreadable text is reported on standard
    // output and closes no day.
    services::DaySet get_tatiller();
    // Working days d with baslangic < d <= bitis: weekends skipped unless `ceza_haftasonu_dahil`
    // is "1", closed days skipped.
    qint64 hesapla_is_gunu(const QDate& baslangic, const QDate& bitis);
    // (0.0, 0) while fines are off or when the computation fails (reported on standard output).
    // A loan whose due text cannot be read is reported and left out; the others still count.
    LiveFine get_canli_ceza_durumu(qint64 ogrenci_id);
    // The live fine of every student with an open loan, by student id, in one pass; empty while
    // fines are off or when the computation fails (reported as get_canli_ceza_durumu does).
    QHash<qint64, LiveFine> get_canli_ceza_durumlari();
    // The live fine money of every open overdue loan of the school, counted in working days
    // like each student's; 0.0 while fines are off or charge no money.
    double get_toplam_canli_kasa_bekleyen();

    // ---- Debts and bans (db_debts.cpp)
    // The writers commit at once and answer true also for an id that matches no student; a
    // failed write rolls back and answers false.
    // The student's ceza_borcu and mahrumiyet_bitis; nothing when no student has the id. A failed
    // read reaches the caller.
    std::optional<sql::Row> fine_record(qint64 ogrenci_id);
    // The same; nothing also when the read fails.
    std::optional<sql::Row> get_ogrenci_ceza_bilgisi(qint64 ogrenci_id);
    // Sets the debt and the ban end ("%Y-%m-%d" text; none stores NULL, lifting the ban).
    bool update_ogrenci_ceza(qint64 ogrenci_id, double ceza_miktari = 0.0,
                             const QVariant& mahrumiyet_bitis_str = QVariant());
    bool ceza_borcu_ekle(qint64 ogrenci_id, double eklenecek_miktar);
    // Books a fine in one write: `money` TL added to the debt (nothing owed counts as 0), the
    // ban's new last day when given, and its ledger row (islem_tipi, aciklama, no XP, `money` TL).
    // All of it is stored or, on a failure that is then thrown, none of it.
    void book_fine(qint64 ogrenci_id, double money, const std::optional<QDate>& mahrumiyet_bitis,
                   const QString& islem_tipi, const QString& aciklama);
    // Debt 0.0 and no ban.
    bool borcu_sil_affet(qint64 ogrenci_id);
    // Active students who owe money, are banned or carry a live fine, by class then first name:
    // okul_no, ad, soyad, sinif, the debt text and the ban text. A database failure is printed
    // and thrown, so that it is not mistaken for a school without fines.
    QList<QStringList> get_cezali_ogrenciler();

    // ---- Discipline ledger and XP (db_discipline.cpp)
    // Changes a student's XP by `fark` (cut toward zero to a whole number), never below 0.
    bool xp_degistir(qint64 ogrenci_id, const QVariant& fark);
    // Deducts `xp` points (never below 0) and, when `settle_debt`, sets the debt to 0.0 (the ban
    // end stays), all or nothing; false, with nothing stored, when either write fails.
    bool deduct_points(qint64 ogrenci_id, qint64 xp, bool settle_debt);
    // Appends one ledger row stamped now; the ledger is never changed afterwards.
    bool disiplin_kaydi_ekle(qint64 ogrenci_id, const QVariant& islem_tipi,
                             const QVariant& aciklama = QString(), const QVariant& xp_degeri = 0,
                             const QVariant& tl_degeri = 0.0);
    // One student's rows (id, islem_tarihi, islem_tipi, aciklama, xp_degeri, tl_degeri), newest first.
    sql::Rows get_disiplin_gecmisi(qint64 ogrenci_id);
    // Every row with the student's ad, soyad and okul_no (NULL when the student row is missing),
    // newest first; read by column name.
    sql::Rows get_tum_disiplin_gecmisi();

    // ---- Reading game (db_game.cpp)
    // Scores count distinct copies returned in the current season (setting `oyunlastirma_sezonu`).
    struct ReturnGamificationResult {
        bool awarded = false;
        qint64 xp = 0;                // points added
        std::optional<QString> badge; // the badge won by this return
        bool operator==(const ReturnGamificationResult&) const = default;
    };
    // Active students with a reading count above 0, most points first, then most copies:
    // ad, soyad, sinif, okunan_kitap_sayisi, xp, rozetler. Empty (after printing) on failure.
    sql::Rows get_liderlik_tablosu(int limit = 50);
    // Adds points and one to the reading count, and appends the badge when one is given; no
    // season or copy check.
    void update_ogrenci_oyunlastirma(qint64 ogrenci_id, qint64 kazanilan_xp,
                                     const QString& kazanilan_rozet = QString());
    // After a committed return: points and at most one badge for the student's first return of
    // the copy in the season. Throws database errors and unreadable settings.
    ReturnGamificationResult apply_return_gamification(qint64 ogrenci_id, const QString& kitap_id);
    // Active students holding a badge: ogrenci_id, ad, soyad, sinif, rozetler, basilan_sertifikalar.
    sql::Rows get_sertifika_adaylari();
    void update_basilan_sertifikalar(qint64 ogrenci_id, const QString& yeni_basilanlar_str);
    // Scores the season's loan history from scratch, in one transaction: true when it was
    // committed, false (printed, nothing written) otherwise.
    bool gecmis_verileri_oyunlastir();
    // Clears every student's scores and starts the next season, in one transaction; false and
    // nothing changed on any failure.
    bool sezonu_sifirla();

    // ---- Dashboard and cash box (db_dashboard.cpp)
    // The home page's counters, in the order the page shows them.
    struct DashboardStats {
        qint64 toplam_kitap = 0;     // every copy, lost ones included
        qint64 toplam_ogrenci = 0;   // active students
        qint64 geciken_kitaplar = 0; // open loans due before today
        qint64 oduncte_olan = 0;     // open loans
        qint64 bugun_iade = 0;       // open loans due today
        bool operator==(const DashboardStats&) const = default;
    };
    // Each counter is 0 on any failure.
    qint64 get_total_students();
    qint64 get_total_books();
    qint64 get_overdue_count();
    // A failing due-today count is thrown; the other failures count 0.
    DashboardStats get_dashboard_stats();
    // (cash balance, sum of the positive stored debts, archived students included) in TL;
    // (0.0, 0.0) after printing on any failure.
    std::pair<double, double> get_toplam_kasa_ozeti();
    // Adds the amount to the cash balance; false, with nothing written, when the balance or the
    // amount cannot be read or the write fails.
    bool kasa_tahsilat_yap(const QVariant& miktar);
    // Cash taken for a student's debt, all or nothing: the balance rises by `miktar` and the
    // student's debt becomes `kalan_borc` (his ban end stays). false, with nothing stored, when
    // either write fails, so a retry never credits the box twice.
    bool take_payment(qint64 ogrenci_id, double miktar, double kalan_borc);
    // The balance with `miktar` added; throws when the stored balance cannot be read.
    double _cash_after(double miktar);
    // Empties the cash box ("0.0").
    bool butceyi_kitaba_donustur();

    // ---- Cloud-migration package (db_migration.cpp)
    // The package manifest's own counts, each 0 when its table cannot be read (a database made
    // by this program has no cash-box table, so kasa_islemi stays 0 there).
    struct MigrationCounts {
        qint64 aktif_rezervasyon = 0; // reservations waiting or ready
        qint64 disiplin_kaydi = 0;    // rows of the discipline log
        qint64 kasa_islemi = 0;       // rows of a cash-box table, when one exists
    };
    MigrationCounts get_migration_counts();
    // The source of this database's key: the plain export opens the file with the same key.
    std::shared_ptr<platform::KeySource> key_source() const { return keys_; }

    // ---- Labels (db_labels.cpp)
    // kitap_id and kitap_adi of up to `rows` copies registered on `day` (a null day meaning the
    // copies without one), by id after the id `after` (from the first when it is null). The day
    // labels read the chosen days this way, a step at a time.
    sql::Rows get_label_day_step(const QVariant& day, const QVariant& after, int rows);
    // One step of get_barcode_label_data: up to `rows` copies after the id `after` (from the first
    // when it is null), in the same order and columns. A sheet of the whole catalogue reads its
    // labels this way as it draws them, holding no more than a step.
    sql::Rows get_barcode_label_step(const QVariant& after, int rows);

private:
    friend class DatabaseOpenLoanStore;
    friend sql::Connection& test::raw_conn(DatabaseManager& db);

    QString _build_k();
    void _add_column_if_not_exists(const QString& table_name, const QString& column_name,
                                   const QString& column_type);
    void open_connection();

    // Every method runs its statements on cursors of its own, so a caller that reads rows while
    // calling another method never loses its result.
    sql::Connection conn;
    // Settings as read (nothing for a missing key) while the connection's count of changes to the
    // settings table stays at settings_read_at_.
    QHash<QString, std::optional<QVariant>> settings_read_;
    quint64 settings_read_at_ = 0;
    // The live fine money of one overdue loan by its due text (nothing for a text that is no
    // day), as computed on `today` while the settings table's change count stayed at
    // settings_at: what is known holds until the day, a fine setting or a closed day changes.
    struct LoanFineMemo {
        QDate today;
        quint64 settings_at = 0;
        QHash<QString, std::optional<double>> money_by_due_text;
    };
    LoanFineMemo fine_memo_;
    std::shared_ptr<platform::KeySource> keys_;
    QString db_key;
    // The format the file was found in: every further connection to it is keyed the same way.
    cipher_format::Format file_format_ = cipher_format::Format::version_3;
};
