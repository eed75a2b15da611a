// Student records: the form, saving, archiving, the list and the search.
#include "services/student_service.h"

#include "core/text_rules.h"
#include "db/database_manager.h"
#include "services/resolve_student.h"

namespace {

// An empty list is still a success here, so a caller that cares must look at the rows under DATA.
ServiceResult student_rows(const QString& message, const sql::Rows& rows) {
    return ServiceResult(true, message, result_code::OK, {{extra_key::DATA, QVariant::fromValue(rows)}});
}

// The form shows the student even when his open loans cannot be counted.
qint64 open_loans_or_zero(DatabaseManager& db, qint64 ogrenci_id) {
    try {
        return db.get_student_loan_count(ogrenci_id);
    } catch (const std::exception&) {
        // A loan count of zero can therefore mean a failed count as well as no open loans; it
        // suits display, not a decision.
        return 0;
    }
}

} // namespace

ServiceResult StudentService::load_student_for_form(const QString& okul_no,
                                                    std::optional<qint64> ogrenci_id) {
    const QString number = core::py_strip(okul_no);
    if (number.isEmpty())
        return ServiceResult(false, QStringLiteral("Lütfen bir Okul Numarası girin."),
                             result_code::MISSING_FIELDS);
    // Kept non-const because the refusal may be reworded below.
    StudentResolution found = resolve_student(db, number, ogrenci_id);
    if (found.refusal) {
        // Only the not-found refusal gets the form's own code and text. Any other refusal leaves
        // with the code and message that resolve_student gave it.
        if (found.refusal->code == result_code::STUDENT_NOT_FOUND) {
            found.refusal->code = result_code::NOT_FOUND;
            found.refusal->message = QStringLiteral("Öğrenci bulunamadı.");
        }
        return *found.refusal;
    }
    // A reference into found, which lives until the return; the answer stores its own copy of the
    // row.
    const sql::Row& ogrenci = *found.student;
    const qint64 loan_count = open_loans_or_zero(db, ogrenci[u"ogrenci_id"].toLongLong());
    return ServiceResult(
        true, QStringLiteral("Öğrenci bilgileri yüklendi."), result_code::OK,
        {{extra_key::OGRENCI, QVariant::fromValue(ogrenci)}, {extra_key::LOAN_COUNT, loan_count}});
}

ServiceResult StudentService::save_student(std::optional<qint64> ogrenci_id, const QString& okul_no,
                                           const QString& ad, const QString& soyad, const QString& sinif,
                                           const QString& veli_telefon) {
    // All fields are trimmed before the check, so a name of blanks counts as empty and stored
    // values carry no outer spaces. Class and phone may stay empty.
    const QString number = core::py_strip(okul_no);
    const QString first_name = core::py_strip(ad);
    const QString surname = core::py_strip(soyad);
    const QString grade = core::py_strip(sinif);
    const QString phone = core::py_strip(veli_telefon);
    if (number.isEmpty() || first_name.isEmpty() || surname.isEmpty())
        return ServiceResult(false, QStringLiteral("Okul No, Ad ve Soyad alanları boş bırakılamaz."),
                             result_code::MISSING_FIELDS);
    // The id alone decides between adding and updating; the school number plays no part in that
    // choice. The result is handed back as IS_NEW.
    const bool is_new = !ogrenci_id.has_value();
    QString text;
    try {
        // No unit is passed: a new student's unit follows his class, an update keeps the stored one.
        text = is_new ? db.add_student(number, first_name, surname, grade, phone)
                      : db.update_student(*ogrenci_id, number, first_name, surname, grade, phone);
    } catch (const std::exception& e) {
        return database_failure(QStringLiteral("Kayıt sırasında veritabanı hatası oluştu."), e);
    }
    // The database calls report in two ways: an exception for a failure, and a text for an
    // outcome. Only a text starting with BASARILI is a success; any other becomes a DB_ERROR
    // answer without its marker, so "HATA: x" is shown as "x".
    if (!text.startsWith(QStringLiteral("BASARILI")))
        return ServiceResult(false, text.remove(QStringLiteral("HATA: ")), result_code::DB_ERROR);
    return ServiceResult(true, text, result_code::OK, {{extra_key::IS_NEW, is_new}});
}

ServiceResult StudentService::delete_student(std::optional<qint64> ogrenci_id) {
    // Without a selection the database is not touched.
    if (!ogrenci_id)
        return ServiceResult(false, QStringLiteral("Önce silinecek öğrenciyi seçmelisiniz."),
                             result_code::MISSING_SELECTION);
    QString text;
    try {
        text = db.delete_student(*ogrenci_id);
    } catch (const std::exception& e) {
        return database_failure(QStringLiteral("Silme işlemi başarısız."), e);
    }
    // The same BASARILI convention as in save_student, but a refusal text is passed on whole,
    // including any "HATA: " at its start.
    if (!text.startsWith(QStringLiteral("BASARILI")))
        return ServiceResult(false, text, result_code::DB_ERROR);
    return ServiceResult(true, text);
}

ServiceResult StudentService::anonymize_student(qint64 ogrenci_id) {
    try {
        // Success here means that no exception was thrown; no outcome text is examined, unlike in
        // delete_student.
        db.anonymize_student(ogrenci_id);
    } catch (const std::exception& e) {
        return ServiceResult(false, core::error_text(e), QStringLiteral("db_error"));
    }
    return ServiceResult(true, QStringLiteral("Öğrenci KVKK kapsamında anonimleştirildi."));
}

ServiceResult StudentService::list_all_students() {
    try {
        return student_rows(QStringLiteral("Liste yüklendi."), db.get_all_students());
    } catch (const std::exception& e) {
        return database_failure(QStringLiteral("Liste yüklenirken hata oluştu."), e);
    }
}

ServiceResult StudentService::search_students(const QString& ad, const QString& sinif) {
    const QString name_term = core::py_strip(ad);
    const QString class_term = core::py_strip(sinif);
    // One criterion is enough. The other then reaches find_students_advanced as an empty string.
    if (name_term.isEmpty() && class_term.isEmpty())
        return ServiceResult(false, QStringLiteral("Arama yapmak için bir kriter girin."),
                             result_code::MISSING_FIELDS);
    try {
        const sql::Rows rows = db.find_students_advanced(name_term, class_term);
        // No match is a success too, answered with "0 kayıt bulundu." and an empty list.
        return student_rows(QString::number(rows.size()) + QStringLiteral(" kayıt bulundu."), rows);
    } catch (const std::exception& e) {
        return database_failure(QStringLiteral("Arama hatası."), e);
    }
}
