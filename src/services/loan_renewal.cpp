// Renewing an open loan and reserving a title.
#include "services/loan_service.h"

#include "core/py_text.h"
#include "core/text_rules.h"
#include "db/database_manager.h"
#include "rules/library_calendar_policy.h"
#include "rules/loan_settings.h"

namespace {

namespace loan_settings = services::loan_settings;
using services::LibraryCalendarPolicy;

// The student's open loan with that id; another student's loan, or a returned one, is none.
std::optional<sql::Row> open_loan_of_student(DatabaseManager& db, qint64 islem_id, qint64 ogrenci_id) {
    // Searching the student's own active loans, rather than looking the id up directly, is what
    // ties the loan to this student.
    for (const sql::Row& loan : db.get_active_loans_by_student(ogrenci_id))
        if (loan[u"islem_id"].toLongLong() == islem_id)
            return loan;
    return std::nullopt;
}

// Each refusal returns before renew_loan, so a refused renewal changes nothing. Exceptions are
// left to renew_book, which turns them into an answer.
ServiceResult renew(DatabaseManager& db, qint64 islem_id, qint64 ogrenci_id) {
    const auto loan = open_loan_of_student(db, islem_id, ogrenci_id);
    if (!loan)
        return ServiceResult(false, QStringLiteral("Bu kitap zaten iade edilmiş veya işlem bulunamadı."),
                             result_code::NOT_FOUND);
    // A count that cannot be read as a whole number throws, which stops the renewal instead of
    // passing for zero renewals used.
    const qint64 done = core::py_int_or_raise((*loan)[u"uzatma_sayisi"]);
    const qint64 limit = loan_settings::renewal_limit(db);
    // With a limit of 2, loans renewed 0 or 1 times pass and one renewed twice is refused.
    if (done >= limit)
        return ServiceResult(false,
                             QStringLiteral("Bu kitabın uzatma hakkı dolmuştur. (Limit: %1 kez)").arg(limit),
                             result_code::LIMIT_REACHED);

    const auto next = db.find_next_reservation((*loan)[u"isbn"].toString());
    // A reservation of the borrower's own at the head of the queue does not stop the renewal.
    if (next && (*next)[u"ogrenci_id"].toLongLong() != ogrenci_id)
        return ServiceResult(false,
                             QStringLiteral("Bu kitap şu anda ") + (*next)[u"ad"].toString() + u' ' +
                                 (*next)[u"soyad"].toString() +
                                 QStringLiteral(" adına rezerve edilmiştir. Başkasına verileceği için "
                                                "süresi uzatılamaz."),
                             result_code::RESERVED_FOR_ANOTHER);

    const qint64 period = loan_settings::loan_days(db);
    // The period counts from the stored due date and the day of renewal plays no part, so renewing
    // early costs the student no days.
    const QDate current_due = LibraryCalendarPolicy::parse_date((*loan)[u"son_teslim_tarihi"].toString());
    const QDate new_due = LibraryCalendarPolicy::from_db(db).build_due_date(current_due, period);
    // Must come before the write, so that a date that cannot be stored never reaches renew_loan.
    if (!services::is_storable_due_day(new_due))
        return ServiceResult(false, services::DUE_DAY_PAST_CALENDAR, result_code::INVALID_DATE);
    if (!db.renew_loan(islem_id, period, new_due))
        return ServiceResult(false, QStringLiteral("Veritabanı güncellenirken bir hata oluştu."),
                             result_code::DB_ERROR);
    // The loan's row was read before the write, hence done + 1: a second renewal under a limit of
    // 2 shows 2/2.
    return ServiceResult(true,
                         u'\'' + (*loan)[u"kitap_adi"].toString() +
                             QStringLiteral("' adlı kitabın süresi uzatıldı.\nYeni Son Teslim Tarihi: ") +
                             new_due.toString(QStringLiteral("dd.MM.yyyy")) +
                             QStringLiteral("\n(Kullanılan Hak: %1/%2)").arg(done + 1).arg(limit));
}

} // namespace

// The handler covers the settings, the dates and the database calls alike, so a failure in any of
// them is answered with the EXCEPTION code.
ServiceResult LoanService::renew_book(qint64 islem_id, qint64 ogrenci_id) {
    try {
        return renew(db, islem_id, ogrenci_id);
    } catch (const std::exception& e) {
        return ServiceResult(false, QStringLiteral("Süre uzatma hatası (Service): ") + core::error_text(e),
                             result_code::EXCEPTION);
    }
}

// A missing student id and an id of 0 are both refused as missing, before the database is asked.
ServiceResult LoanService::reserve_book(const QString& isbn_text, std::optional<qint64> ogrenci_id) {
    const QString isbn = core::py_strip(isbn_text);
    if (isbn.isEmpty() || !ogrenci_id || *ogrenci_id == 0)
        return ServiceResult(false, QStringLiteral("Rezervasyon hatası: ISBN veya Öğrenci bilgisi eksik."),
                             result_code::MISSING_FIELDS);
    // Declared outside the try because the answer is read after it; an exception returns from the
    // handler, so stored is filled whenever the code below runs.
    DatabaseManager::TrueOrText stored;
    try {
        stored = db.create_reservation(isbn, *ogrenci_id);
    } catch (const std::exception& e) {
        return database_failure(QStringLiteral("Rezervasyon oluşturulamadı."), e);
    }
    // Both answers below carry the stripped ISBN and the student id; the answer for an exception
    // is given without them.
    const QVariantMap extra = {{extra_key::ISBN, isbn}, {extra_key::OGRENCI_ID, *ogrenci_id}};
    if (stored.is_true)
        return ServiceResult(true, QStringLiteral("Rezervasyon başarıyla oluşturuldu."), result_code::OK,
                             extra);
    // Here the database layer refused without throwing, and its own text becomes the message.
    return ServiceResult(false, stored.text, result_code::RESERVATION_ERROR, extra);
}
