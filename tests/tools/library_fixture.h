#pragma once

// A small library in a fresh encrypted database: students with Turkish names, copies, open and
// closed loans, reservations in every state, a discipline record, and settings that include the
// two secrets a plain copy must not carry.
#include "support/circulation_rows.h"
#include "support/temp_database.h"

namespace test {

// SHA-256 of "parola": the form `admin_sifre` holds.
inline const QString secret_password_digest =
    QStringLiteral("a80b568a237f50391d2f1f97beaf99564e33d2e1c8a2e5cac21ceda701570312");
inline const QString secret_api_key = QStringLiteral("AIzaGizliAnahtar-42");
// Both, in the order of their setting names.
inline const QStringList seeded_secrets{secret_password_digest, secret_api_key};

inline void seed_small_library(DatabaseManager& db) {
    insert(db, StudentRow{1, QStringLiteral("Çiğdem"), QStringLiteral("Işık"), QStringLiteral("9-A")});
    insert(db, StudentRow{2, QStringLiteral("Ömer"), QStringLiteral("Güneş"), QStringLiteral("10-B")});
    insert(db, CopyRow{QStringLiteral("SLV-1"), QStringLiteral("9789750718533"),
                       QStringLiteral("Kürk Mantolu Madonna")});
    insert(db, CopyRow{QStringLiteral("SLV-2"), QStringLiteral("9789750719387"),
                       QStringLiteral("Şeker Portakalı"), QVariant(), QVariant(), STATUS_ODUNC_VERILDI});
    insert(db, LoanRow{1, QStringLiteral("SLV-2"), 1, QStringLiteral("2026-01-02"),
                       QStringLiteral("2026-01-17")});
    insert(db, LoanRow{2, QStringLiteral("SLV-1"), 2, QStringLiteral("2025-12-01"),
                       QStringLiteral("2025-12-16"), QStringLiteral("2025-12-10")});
    insert(db, ReservationRow{1, QStringLiteral("9789750719387"), 2, QStringLiteral("2026-01-03")});
    insert(db, ReservationRow{2, QStringLiteral("9789750719387"), 1, QStringLiteral("2026-01-04"),
                              QStringLiteral("Hazir")});
    insert(db, ReservationRow{3, QStringLiteral("9789750718533"), 1, QStringLiteral("2025-12-01"),
                              QStringLiteral("Tamamlandi")});
    raw_conn(db).execute(
        QStringLiteral("INSERT INTO DisiplinKayitlari (ogrenci_id, islem_tarihi, islem_tipi, "
                       "aciklama) VALUES (1, '2026-01-05 10:00:00', 'Uyarı', 'Geç iade')"));
    raw_conn(db).commit();
    db.set_ayar(QStringLiteral("admin_sifre"), secret_password_digest);
    db.set_ayar(QStringLiteral("google_books_api_key"), secret_api_key);
    db.set_ayar(QStringLiteral("odunc_gun_sayisi"), QStringLiteral("21"));
}

// The settings table, rows kept, made to refuse an empty password digest: blanking the secrets
// in a copy of it fails, as a full disk or a damaged copy would.
inline void refuse_blank_password_digest(DatabaseManager& db) {
    sql::Connection& conn = raw_conn(db);
    conn.execute(QStringLiteral("ALTER TABLE SistemAyarlari RENAME TO eski_ayarlar"));
    conn.execute(QStringLiteral("CREATE TABLE SistemAyarlari (ayar_adi TEXT PRIMARY KEY, ayar_degeri TEXT "
                                "CHECK (ayar_adi <> 'admin_sifre' OR ayar_degeri <> ''))"));
    conn.execute(QStringLiteral("INSERT INTO SistemAyarlari SELECT * FROM eski_ayarlar"));
    conn.execute(QStringLiteral("DROP TABLE eski_ayarlar"));
    conn.commit();
}

} // namespace test
