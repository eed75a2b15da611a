#pragma once

#include "db/sql.h"

#include <QString>

class DatabaseManager;

// What the student card shows of a loaded student beyond his form fields: the status line with
// his fine notes, and his open loans with the renewals allowed. Read afresh at every call;
// database errors reach the caller.
class StudentCardService {
public:
    explicit StudentCardService(DatabaseManager& db_) : db(db_) {}

    struct Status {
        // "'<ad>' bilgileri yüklendi. Üzerinde <n> kitap var.", then " | " and the fine notes
        // joined by " - " when there are any.
        QString line;
        bool has_notes = false;
    };
    // The status line of the student row (ogrenci_id and ad) holding loan_count copies.
    Status status(const sql::Row& ogrenci, qint64 loan_count);

    struct ActiveLoans {
        // islem_id, kitap_adi, son_teslim_tarihi, uzatma_sayisi and isbn, earliest due first.
        sql::Rows loans;
        // As renewing counts it (loan_settings::renewal_limit).
        qint64 renewal_limit = 1;
    };
    ActiveLoans active_loans(qint64 ogrenci_id);

    DatabaseManager& db;
};
