/*
 * Reads the due dates of loans whose teslim_tarihi is still NULL and writes changed ones back by
 * islem_id, a whole batch in one commit.
 */
#include "db/database_open_loan_store.h"

#include "db/database_manager.h"
#include "rules/date_text.h"

QList<services::OpenLoanStore::DueDate> DatabaseOpenLoanStore::open_due_dates() {
    QList<DueDate> loans;
    const sql::Rows rows =
        db_.conn
            .execute(QStringLiteral(
                "SELECT islem_id, son_teslim_tarihi FROM Odunc_Islemleri WHERE teslim_tarihi IS NULL"))
            .fetchall();
    // The indexes follow the SELECT's column order: id first, then due date.
    for (const sql::Row& row : rows)
        loans.append({row[0].toLongLong(), row[1]});
    return loans;
}

void DatabaseOpenLoanStore::move_due_dates(const QList<Move>& moves) {
    QList<sql::Params> params;
    // Date before id, matching the order of the UPDATE's two placeholders.
    for (const Move& move : moves)
        params.append({services::iso_date_text(move.son_teslim_tarihi), move.islem_id});
    try {
        db_.conn.cursor().executemany(
            QStringLiteral("UPDATE Odunc_Islemleri SET son_teslim_tarihi = ? WHERE islem_id = ?"), params);
        db_.conn.commit();
    } catch (...) {
        // All moves or none: the rows already updated by this batch go back too.
        db_.conn.rollback();
        // The caller still gets the original error once the rollback succeeds.
        throw;
    }
}
