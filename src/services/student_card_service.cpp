/*
 * Puts together the text and the loan list that a student card needs, reading the database at each
 * call and keeping no results in between. The stored fine record and the live fine go through
 * student_card::fine_notes.
 */
#include "services/student_card_service.h"

#include "core/clock.h"
#include "core/py_text.h"
#include "db/database_manager.h"
#include "rules/loan_settings.h"
#include "services/student_card.h"

StudentCardService::Status StudentCardService::status(const sql::Row& ogrenci, qint64 loan_count) {
    QString line = u'\'' + core::py_str(ogrenci[u"ad"]) + QStringLiteral("' bilgileri yüklendi. Üzerinde ") +
                   QString::number(loan_count) + QStringLiteral(" kitap var.");
    const qint64 ogrenci_id = ogrenci[u"ogrenci_id"].toLongLong();
    const auto fine_record = db.get_ogrenci_ceza_bilgisi(ogrenci_id);
    const DatabaseManager::LiveFine live = db.get_canli_ceza_durumu(ogrenci_id);
    const QStringList notes = student_card::fine_notes(fine_record, live, core::clock().today());
    if (!notes.isEmpty())
        line += QStringLiteral(" | ") + notes.join(QStringLiteral(" - "));
    // The flag comes from the same list as the text, so it is true exactly when the " | " part was
    // added.
    return {line, !notes.isEmpty()};
}

StudentCardService::ActiveLoans StudentCardService::active_loans(qint64 ogrenci_id) {
    const sql::Rows loans = db.get_active_loans_by_student(ogrenci_id);
    return {loans, services::loan_settings::renewal_limit(db)};
}
