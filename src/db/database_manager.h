#pragma once

#include "core/settings_reader.h"
#include "db/sql.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace platform {
class KeySource;
}

// States of a copy, a student, a reservation: defined once here, compared and written everywhere.
inline const QString STATUS_RAFTA = QStringLiteral("Rafta");
inline const QString STATUS_ODUNC_VERILDI = QStringLiteral("OduncVerildi");
inline const QString STATUS_KAYIP = QStringLiteral("Kayıp");

// The one database handle of the process: opens the encrypted file (converting a plain one),
// brings the schema up to date, and offers every query and write of the program. GUI thread
// only; every operation runs to its end before it answers.
class DatabaseManager : public core::SettingsReader {
public:
    static inline const QString DEFAULT_STUDENT_UNIT = QStringLiteral("Genel");
    static inline const QString description = QStringLiteral("Veritabanı katmanı: DatabaseManager");
    static inline const QString version = QStringLiteral("Versiyon: 1.6.0");

    // Opens db_path with the key that `keys` supplies (the installation's key when none is
    // given) and creates or upgrades the schema. Throws whatever the opening met.
    DatabaseManager(const QString& db_path, const QString& backup_dir,
                    std::shared_ptr<platform::KeySource> keys = {});
    ~DatabaseManager() override;
    DatabaseManager(const DatabaseManager&) = delete;
    DatabaseManager& operator=(const DatabaseManager&) = delete;

    QString db_path;
    QString backup_dir;
    sql::Connection conn;
    sql::Cursor cursor; // the one shared cursor: holds one result at a time

    // ---- Opening (db_open.cpp)
    void siber_goc_kontrolu_yap();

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
    // The stored value of a key, or nothing when the key is missing; throws sql::Error when the
    // read fails. For callers that must tell a missing key from a failed read.
    std::optional<QVariant> read_ayar(const QString& ayar_adi);

    // ---- Backups and compaction (db_backup.cpp)


    // ---- Students (db_students.cpp)


    // ---- Graduation (db_graduation.cpp)


    // ---- Book copies (db_books.cpp)


    // ---- Inventory ids (db_inventory.cpp)


    // ---- Loans and reservations (db_loans.cpp)
    // Answer of a circulation write: exactly true, or the text that says why not.
    struct TrueOrText {
        bool is_true = false;
        QString text; // empty when is_true
        static TrueOrText yes() { return {true, QString()}; }
        static TrueOrText no(const QString& why) { return {false, why}; }
    };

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
    // A waiting reservation of the ISBN for the student, unless one waits already.
    TrueOrText create_reservation(const QString& isbn, qint64 ogrenci_id);
    // The oldest waiting reservation of the ISBN: rez_id, ogrenci_id, ad, soyad, sinif.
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
    // Either bound may be left empty: no limit on that side.
    sql::Rows get_all_loans_for_export(const QString& baslangic_tarihi = QString(),
                                       const QString& bitis_tarihi = QString());
    sql::Rows get_stats_by_class();
    sql::Rows get_monthly_reading_trend();
    sql::Rows get_category_distribution();
    sql::Rows get_most_read_books(int limit = 20);
    sql::Rows get_books_borrowed_by_student(qint64 ogrenci_id);
    sql::Rows get_categories_borrowed_by_student(qint64 ogrenci_id);
    sql::Rows get_whatsapp_list();

    // ---- Working days and live fines (db_fines.cpp)


    // ---- Debts and bans (db_debts.cpp)


    // ---- Discipline ledger and XP (db_discipline.cpp)


    // ---- Reading game (db_game.cpp)


    // ---- Dashboard and cash box (db_dashboard.cpp)


private:
    QString _build_k();
    void _add_column_if_not_exists(const QString& table_name, const QString& column_name,
                                   const QString& column_type);
    void open_connection();

    std::shared_ptr<platform::KeySource> keys_;
    QString db_key;
};
