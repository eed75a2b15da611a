/*
 * Looks the student up by id when the caller gives one, otherwise by number. A number shared by
 * several is refused with the candidates attached, and a second call with the chosen one's id
 * settles it.
 */
#include "services/resolve_student.h"

#include "db/database_manager.h"

StudentResolution resolve_student(DatabaseManager& db, const QString& okul_no,
                                  std::optional<qint64> ogrenci_id) {
    if (ogrenci_id) {
        // A chosen student must still be active under the very number typed (an edited number
        // field means the choice no longer holds).
        auto row = db.find_student_by_id(*ogrenci_id);
        // The row is tested before it is read, and the numbers must match exactly as texts. Either
        // failure ends in the refusal below; the number alone is not tried instead.
        if (row && (*row)[u"okul_no"].toString() == okul_no)
            return {std::move(row), std::nullopt};
        return {std::nullopt, ServiceResult(false, QStringLiteral("Seçilen öğrenci artık aktif değil."),
                                            result_code::STUDENT_NOT_FOUND)};
    }
    const sql::Rows students = db.find_students_by_no(okul_no);
    if (students.isEmpty())
        return {std::nullopt, ServiceResult(false,
                                            QStringLiteral("Sistemde '") + okul_no +
                                                QStringLiteral("' numaralı bir öğrenci bulunamadı."),
                                            result_code::STUDENT_NOT_FOUND)};
    if (students.size() > 1)
        return {
            // No student is picked here, not even the first; the rows travel in CANDIDATES for the
            // user to choose from.
            std::nullopt,
            ServiceResult(
                false,
                QStringLiteral("Bu okul numarası birden fazla öğrenciye ait. Lütfen doğru öğrenciyi seçin."),
                result_code::STUDENT_AMBIGUOUS, {{extra_key::CANDIDATES, QVariant::fromValue(students)}})};
    return {students.first(), std::nullopt};
}
