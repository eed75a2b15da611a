/*
 * Decides whether a student's debts call for the discipline dialog, and answers with a result code
 * and sometimes a text. Each check returns as soon as it settles the matter, so the live fine is
 * read only for a student with a fine record. The silent and manual calls part after that read.
 */
#include "services/fine_gate.h"

#include "core/clock.h"
#include "db/database_manager.h"
#include "rules/fine_settings.h"
#include "services/student_card.h"

ServiceResult FineGate::check(qint64 ogrenci_id, bool manuel_tetikleme) {
    if (!services::fine_settings::switched_on(db))
        return ServiceResult(false, QStringLiteral("Disiplin ve Ceza sistemi şu anda ayarlardan kapalıdır."),
                             result_code::FINES_OFF);
    // A failed read is the database's failure, never a student that is not there.
    const auto fine_record = db.fine_record(ogrenci_id);
    if (!fine_record)
        return ServiceResult(false, QStringLiteral("Öğrenci aktif değil veya sistemde bulunamadı."),
                             result_code::STUDENT_NOT_FOUND);
    const DatabaseManager::LiveFine live = db.get_canli_ceza_durumu(ogrenci_id);
    if (!manuel_tetikleme) {
        const bool owes = student_card::has_something_to_settle(*fine_record, live, core::clock().today());
        return ServiceResult(owes, QString(), owes ? result_code::OK : result_code::NOTHING_TO_SETTLE);
    }
    // Only the live fine raises the question; a manual call with nothing owed still succeeds
    // below, without a text.
    if (live.money > 0 || live.ban_days > 0)
        return ServiceResult(true,
                             QStringLiteral("Öğrencinin henüz iade etmediği gecikmiş kitabı var.\n"
                                            "Disiplin işlemlerini iade almadan önce mi yapmak istiyorsunuz?"),
                             result_code::CONFIRM_REQUIRED);
    return ServiceResult(true, QString());
}
