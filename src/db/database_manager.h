#pragma once

#include "core/settings_reader.h"
#include "db/sql.h"
#include "services/day_set.h"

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


    // ---- Circulation lists and reports (db_reports.cpp)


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
    LiveFine get_canli_ceza_durumu(qint64 ogrenci_id);
    // The live fine money of every open overdue loan of the school, counted in working days
    // like each student's; 0.0 while fines are off or charge no money.
    double get_toplam_canli_kasa_bekleyen();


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
