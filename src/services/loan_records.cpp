/*
 * Turns columns of copy, loan and fine rows into plain values. copy_state and stored_debt work on
 * a row the caller already holds, while find_open_loan queries the database itself.
 */
#include "services/loan_records.h"

#include "core/py_text.h"
#include "db/database_manager.h"

namespace services {

QString copy_state(const sql::Row& kitap) {
    if (!kitap.has_column(u"durum"))
        return QStringLiteral("Bilinmiyor");
    return kitap[u"durum"].toString();
}

std::optional<OpenLoan> find_open_loan(DatabaseManager& db, const QString& kitap_id) {
    const auto row = db.find_first_open_loan(kitap_id);
    if (!row)
        return std::nullopt;
    return OpenLoan{(*row)[u"ogrenci_id"].toLongLong(), (*row)[u"son_teslim_tarihi"]};
}

double stored_debt(const sql::Row& ceza_bilgisi) {
    const QVariant debt = ceza_bilgisi[u"ceza_borcu"];
    // Tested before the conversion, which would throw for an empty text.
    if (core::is_none(debt) || debt.toString().isEmpty())
        return 0.0;
    return core::py_float_or_raise(debt);
}

} // namespace services
