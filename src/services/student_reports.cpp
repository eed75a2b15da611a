// The two per-student reading reports: every loan of the student, and his loans per category.
#include "services/student_service.h"

#include "core/text_rules.h"
#include "db/database_manager.h"
#include "services/resolve_student.h"

namespace {

using ReportQuery = sql::Rows (DatabaseManager::*)(qint64);

// A failing student look-up reaches the caller; a failing report query is answered.
ServiceResult student_report(DatabaseManager& db, const QString& okul_no, std::optional<qint64> ogrenci_id,
                             ReportQuery query) {
    // Trimming comes first, so a number made of blanks is answered as a missing one and no look-up
    // is made.
    const QString number = core::py_strip(okul_no);
    if (number.isEmpty())
        return ServiceResult(false, QStringLiteral("Okul No giriniz."), result_code::MISSING_FIELDS);
    const StudentResolution found = resolve_student(db, number, ogrenci_id);
    // The refusal goes out with its own code and message; the lines below rely on found.student
    // holding a row once this check is passed.
    if (found.refusal)
        return *found.refusal;
    try {
        // The id is taken from the resolved row, because the optional argument may be empty. The
        // query is a member pointer, which lets both reports share this path and differ only in
        // the rows they read. A student without loans still gets a successful report with an empty
        // list.
        const sql::Rows rows = (db.*query)((*found.student)[u"ogrenci_id"].toLongLong());
        return ServiceResult(true, QStringLiteral("Rapor hazır."), result_code::OK,
                             {{extra_key::OGRENCI, QVariant::fromValue(*found.student)},
                              {extra_key::DATA, QVariant::fromValue(rows)}});
    } catch (const std::exception& e) {
        return database_failure(QStringLiteral("Rapor hatası."), e);
    }
}

} // namespace

ServiceResult StudentService::get_student_books_report(const QString& okul_no,
                                                       std::optional<qint64> ogrenci_id) {
    return student_report(db, okul_no, ogrenci_id, &DatabaseManager::get_books_borrowed_by_student);
}

ServiceResult StudentService::get_student_categories_report(const QString& okul_no,
                                                            std::optional<qint64> ogrenci_id) {
    return student_report(db, okul_no, ogrenci_id, &DatabaseManager::get_categories_borrowed_by_student);
}
