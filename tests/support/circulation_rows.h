#pragma once

// Plain inserts of the rows circulation tests start from, and a readable rendering of results.
#include "db/database_manager.h"
#include "support/raw_sql.h"
#include "support/student_rows.h"

#include <QStringList>

namespace test {

struct StudentRow {
    qint64 id;
    QString ad;
    QString soyad;
    QVariant sinif;
    QString durum = QStringLiteral("Aktif");
    QVariant veli_telefon = QVariant();
};

struct CopyRow {
    QString kitap_id;
    QVariant isbn;
    QString kitap_adi;
    QVariant yazar = QVariant();
    QVariant kategori = QVariant();
    QString durum = STATUS_RAFTA;
};

struct LoanRow {
    qint64 islem_id;
    QString kitap_id;
    qint64 ogrenci_id;
    QString alis_tarihi;
    QString son_teslim_tarihi;
    QVariant teslim_tarihi = QVariant();
};

struct ReservationRow {
    qint64 rez_id;
    QString isbn;
    qint64 ogrenci_id;
    QString tarih;
    QString durum = QStringLiteral("Bekliyor");
};

// The student numbered 100 + id.
inline void insert(DatabaseManager& db, const StudentRow& s) {
    add_student(db, {.ogrenci_id = s.id,
                     .ad = s.ad,
                     .soyad = s.soyad,
                     .sinif = s.sinif,
                     .durum = s.durum,
                     .veli_telefon = s.veli_telefon});
}

inline void insert(DatabaseManager& db, const CopyRow& c) {
    test::raw_conn(db).execute(
        QStringLiteral("INSERT INTO Kitaplar (kitap_id, isbn, kitap_adi, yazar, kategori, durum) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {c.kitap_id, c.isbn, c.kitap_adi, c.yazar, c.kategori, c.durum});
    test::raw_conn(db).commit();
}

inline void insert(DatabaseManager& db, const LoanRow& l) {
    test::raw_conn(db).execute(
        QStringLiteral("INSERT INTO Odunc_Islemleri (islem_id, kitap_id, ogrenci_id, alis_tarihi, "
                       "son_teslim_tarihi, teslim_tarihi) VALUES (?, ?, ?, ?, ?, ?)"),
        {l.islem_id, l.kitap_id, l.ogrenci_id, l.alis_tarihi, l.son_teslim_tarihi, l.teslim_tarihi});
    test::raw_conn(db).commit();
}

inline void insert(DatabaseManager& db, const ReservationRow& r) {
    test::raw_conn(db).execute(
        QStringLiteral("INSERT INTO Rezervasyonlar (rez_id, isbn, ogrenci_id, tarih, durum) "
                       "VALUES (?, ?, ?, ?, ?)"),
        {r.rez_id, r.isbn, r.ogrenci_id, r.tarih, r.durum});
    test::raw_conn(db).commit();
}

// One value as a test expects it written: null as "<null>", anything else as its text.
inline QString render(const QVariant& value) {
    return value.isNull() ? QStringLiteral("<null>") : value.toString();
}

// Each row as its values in column order, joined by "|".
inline QStringList render(const sql::Rows& rows) {
    QStringList out;
    for (const sql::Row& row : rows) {
        QStringList cells;
        for (const QVariant& value : row.values())
            cells.append(render(value));
        out.append(cells.join(u'|'));
    }
    return out;
}

// The rows of a statement of the test's own, rendered.
inline QStringList query(DatabaseManager& db, const QString& statement, const sql::Params& params = {}) {
    return render(test::raw_conn(db).execute(statement, params).fetchall());
}

} // namespace test
