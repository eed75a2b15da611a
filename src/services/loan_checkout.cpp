// Lending: the rules in their fixed order (due date, fields, student, copy, fines and bans,
// quota, reservation queue), then the loan write.
#include "rules/money_text.h"
#include "services/loan_service.h"

#include "core/clock.h"
#include "core/output.h"
#include "core/py_text.h"
#include "core/text_rules.h"
#include "db/database_manager.h"
#include "rules/date_text.h"
#include "rules/fine_scenario.h"
#include "rules/fine_settings.h"
#include "rules/library_calendar_policy.h"
#include "rules/loan_settings.h"
#include "services/loan_records.h"
#include "services/resolve_student.h"

namespace {

namespace fine_settings = services::fine_settings;
using services::LibraryCalendarPolicy;

const QString shown_date_format = QStringLiteral("dd.MM.yyyy");

// For refusals that carry no data; the copy-on-loan refusal in checkout builds its result directly
// because it hands loan_extra to the caller.
ServiceResult refusal(const QString& message, const QString& code) {
    return ServiceResult(false, message, code);
}

// The typed due day moved past closed days; nothing when the text, or a closed day of the
// settings, cannot be read.
std::optional<QDate> read_due_date(DatabaseManager& db, const QString& tarih_str) {
    const auto typed = services::read_date(tarih_str, u"%d.%m.%Y");
    if (!typed)
        return std::nullopt;
    // Only core::ValueError becomes "no date". Any other exception leaves checkout as well, which
    // has no handler of its own.
    try {
        return LibraryCalendarPolicy::from_db(db).normalize_due_date(*typed);
    } catch (const core::ValueError&) {
        return std::nullopt;
    }
}

// Fines and bans of the student's row as the look-up read it (the debt and the ban end are
// among its columns), checked only while fines are on. Fails open: a failure is printed and lets
// the loan go on.
std::optional<ServiceResult> fine_refusal(DatabaseManager& db, const sql::Row& ogrenci) {
    try {
        if (!fine_settings::switched_on(db))
            return std::nullopt;
        const QString senaryo = fine_settings::senaryo(db);
        const QDate today = core::clock().today();
        // A stored text that does not read as a date leaves ban_end empty, and the ban test below
        // then counts the student as not banned.
        const auto ban_end =
            services::read_date(ogrenci[u"mahrumiyet_bitis"].toString(), services::ISO_DATE_FORMAT);
        if (services::scenario_blocks_debtors(senaryo)) {
            // A debt that is no number throws here, so the catch below ends the whole check and
            // the ban test is not reached either.
            const double debt = services::stored_debt(ogrenci);
            if (debt > 0)
                return refusal(
                    QStringLiteral("Öğrencinin ödenmemiş ") + services::money_text(debt) +
                        QStringLiteral(" TL borcu var. Borcunu ödemeden kitap alamaz (Ambargo Modu)."),
                    result_code::BLOCKED_DEBT);
        }
        // The ban's end day itself is free again: with an end of 10.05. a loan on 09.05. is
        // refused and one on 10.05. goes through.
        if (services::scenario_bans(senaryo) && ban_end && *ban_end > today)
            return refusal(QStringLiteral("Öğrenci cezalı! ") + ban_end->toString(shown_date_format) +
                               QStringLiteral(" tarihine kadar kitap alamaz."),
                           result_code::BLOCKED_BAN);
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Ceza kontrol hatası: ") + core::error_text(e));
    }
    return std::nullopt;
}

// The most open loans a student may hold. Fails open like the fine check.
std::optional<ServiceResult> quota_refusal(DatabaseManager& db, qint64 ogrenci_id) {
    try {
        const qint64 limit = services::loan_settings::active_loan_limit(db);
        // The new loan is not in the count yet, hence "at least": with a limit of 3, a student
        // with 2 open loans may take a third, and one with 3 is refused. A limit of 0 refuses
        // everyone.
        if (db.get_student_active_loan_count(ogrenci_id) >= limit)
            return refusal(
                QStringLiteral("Öğrenci aktif kitap kotasını doldurmuştur! Yeni bir kitap alabilmesi "
                               "için öncelikle üzerindeki kitaplardan en az birini iade etmelidir."),
                result_code::DAILY_LIMIT_REACHED);
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Aktif kota kontrol hatası: ") + core::error_text(e));
    }
    return std::nullopt;
}

// A copy whose oldest waiting reservation belongs to someone else stays for that student.
// Fails open like the fine check.
std::optional<ServiceResult> reservation_refusal(DatabaseManager& db, qint64 ogrenci_id,
                                                 const sql::Row& kitap) {
    try {
        const auto next = db.find_next_reservation(kitap[u"isbn"].toString());
        // An empty queue and a queue headed by the borrower both let the loan go on; a borrower
        // waiting further back is refused like anyone else.
        if (next && (*next)[u"ogrenci_id"].toLongLong() != ogrenci_id)
            return refusal(QStringLiteral("Bu kitap şu anda ") + (*next)[u"ad"].toString() + u' ' +
                               (*next)[u"soyad"].toString() +
                               QStringLiteral(" adına rezerve edilmiştir. Başkasına verilemez."),
                           result_code::RESERVED_FOR_ANOTHER);
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Rezervasyon kontrol hatası: ") + core::error_text(e));
    }
    return std::nullopt;
}

// tarih_str is the due date after the move past closed days, so the desk may read a later day here
// than the one typed.
QString success_message(const sql::Row& ogrenci, const sql::Row& kitap, const QString& tarih_str) {
    return QStringLiteral("İşlem Başarılı.\nKitap: ") + kitap[u"kitap_adi"].toString() +
           QStringLiteral("\nAlan: ") + ogrenci[u"ad"].toString() + u' ' + ogrenci[u"soyad"].toString() +
           QStringLiteral("\nTeslim Tarihi: ") + tarih_str;
}

} // namespace

// The first rule that fails gives the answer, so the order of the checks decides which message the
// desk sees. The loan itself is written by checkout_book, after the last of them.
ServiceResult LoanService::checkout(const QString& okul_no_text, const QString& kitap_id_text,
                                    const QString& tarih_text, std::optional<qint64> ogrenci_id) {
    // Stripped before any check, so a field of blanks counts as empty and the look-ups and the
    // write use the same text.
    const QString okul_no = core::py_strip(okul_no_text);
    const QString kitap_id = core::py_strip(kitap_id_text);
    // The rules read half a dozen rows; read together, they take the file's locks once.
    const auto reads = db.read_together();

    // Tested before the empty fields: a form left wholly blank is answered with the date message.
    const auto due = read_due_date(db, core::py_strip(tarih_text));
    if (!due)
        return refusal(
            QStringLiteral("Tarih formatı geçersiz. Lütfen 'gün.ay.yıl' (gg.aa.yyyy) şeklinde girin."),
            result_code::INVALID_DATE);
    // Tested on the moved day, not the typed one: a typed day that can still be stored may be
    // pushed past the limit when it and the days after it are closed.
    if (!services::is_storable_due_day(*due))
        return refusal(services::DUE_DAY_PAST_CALENDAR, result_code::INVALID_DATE);
    // One day in two forms: 5 March 2025 is shown as 05.03.2025 and stored as 2025-03-05.
    const QString tarih_str = due->toString(shown_date_format);
    const QString son_tarih_sql = services::iso_date_text(*due);

    if (okul_no.isEmpty() || kitap_id.isEmpty())
        return refusal(QStringLiteral("Lütfen Öğrenci Numarası ve Kitap ID alanlarını doldurun."),
                       result_code::MISSING_FIELDS);

    // The answer holds either a refusal or a student; the refusal must be tested first, because
    // the student is dereferenced right after.
    StudentResolution resolved = resolve_student(db, okul_no, ogrenci_id);
    if (resolved.refusal)
        return *resolved.refusal;
    // A reference into resolved, which therefore has to stay alive and unchanged until the
    // function returns.
    const sql::Row& ogrenci = *resolved.student;
    const qint64 borrower = ogrenci[u"ogrenci_id"].toLongLong();

    const auto kitap = db.find_book_by_id(kitap_id);
    if (!kitap)
        return refusal(QStringLiteral("Sistemde '") + kitap_id +
                           QStringLiteral("' numaralı bir kitap bulunamadı."),
                       result_code::BOOK_NOT_FOUND);
    // Built before the state checks because the copy-on-loan refusal needs it as well as the
    // success. The copy's row was read before the write, so even on success it holds the state
    // from before the loan.
    const QVariantMap loan_extra = {{extra_key::OGRENCI, QVariant::fromValue(ogrenci)},
                                    {extra_key::KITAP, QVariant::fromValue(*kitap)},
                                    {extra_key::TARIH_STR, tarih_str},
                                    {extra_key::SON_TARIH_SQL, son_tarih_sql}};
    // Just the lost and on-loan states refuse; any other text, "Bilinmiyor" included, goes on to
    // the next rules.
    const QString durum = services::copy_state(*kitap);
    if (durum == STATUS_KAYIP)
        return refusal(QStringLiteral("Bu kitap sistemde 'Kayıp' olarak işaretli. Ödünç verilemez."),
                       result_code::BOOK_LOST);
    if (durum == STATUS_ODUNC_VERILDI)
        return ServiceResult(false, QStringLiteral("Bu kitap şu anda başkasında."), result_code::BOOK_ON_LOAN,
                             loan_extra);

    // These three checks come after the state checks, so a copy that cannot be lent anyway is
    // answered without reading fines, quota or queue.
    if (auto refused = fine_refusal(db, ogrenci))
        return *refused;
    if (auto refused = quota_refusal(db, borrower))
        return *refused;
    if (auto refused = reservation_refusal(db, borrower, *kitap))
        return *refused;

    const auto written = db.checkout_book(kitap_id, borrower, son_tarih_sql);
    if (!written.is_true)
        return refusal(QStringLiteral("Veritabanı hatası: ") + written.text, result_code::DB_ERROR);
    return ServiceResult(true, success_message(ogrenci, *kitap, tarih_str), result_code::OK, loan_extra);
}
