// The synchronisation service's small rules (a row's normal form, identity, snapshot, same name,
// changed) and the applying of a preview in one immediate transaction.
#include "roster/student_sync_service.h"

#include "core/app_error.h"
#include "core/py_text.h"
#include "core/text_rules.h"
#include "db/database_manager.h"

namespace roster {

namespace {

const QString unknown_file = QStringLiteral("Bilinmeyen dosya");
// Both checks below throw this one text; apply_preview catches it and puts its own prefix before
// it, so the user reads the two joined.
const QString stale_preview =
    QStringLiteral("Önizleme eski kaldı; öğrenci verileri değişti. Lütfen yeniden önizleyin.");

// A stored value as text, NULL as the empty text.
QString stored_text(const QVariant& value) {
    return core::is_none(value) ? QString() : core::py_str(value);
}

// Names are the same when only letter case, blanks at the ends or the dots of I, İ, i and ı tell
// them apart: earlier imports upper-cased "Ali" as "ALI", later ones as "ALİ".
bool same_name_text(const QVariant& stored, const QString& incoming) {
    return core::name_match_key(stored_text(stored)) == core::name_match_key(incoming);
}

// Classes compare the same way, with "9/A", "9-A" and "9 A" as one class.
bool same_class_text(const QVariant& stored, const QString& incoming) {
    return core::class_match_key(stored_text(stored)) == core::class_match_key(incoming);
}

// NULL and the empty text both take the fallback, because stored_text has already made NULL empty.
// A text of blanks alone is not trimmed here and stays.
QString stored_or(const QVariant& value, const QString& fallback) {
    const QString text = stored_text(value);
    return text.isEmpty() ? fallback : text;
}

QString stored_unit(const sql::Row& student) {
    return stored_or(student[u"okul_birimi"], DatabaseManager::DEFAULT_STUDENT_UNIT);
}

QString stored_state(const sql::Row& student) {
    return stored_or(student[u"durum"], student_state::AKTIF);
}

RosterStudentValues values_of(const StudentSyncRow& row) {
    return {row.okul_no, row.okul_birimi, row.ad, row.soyad, row.sinif};
}

// Turns the preview into plain values to write, with students named by id. Source file and row
// number are dropped here.
RosterSyncWrites writes_of(const StudentSyncPreview& preview) {
    RosterSyncWrites writes;
    for (const StudentSyncRow& row : preview.to_create)
        writes.creates << values_of(row);
    // All five values come from the row, names included; nothing is compared with the stored text
    // at this point.
    for (const StudentSyncUpdate& update : preview.to_update)
        writes.updates << std::pair{update.student.ogrenci_id, values_of(update.row)};
    // Number "123" of student 45 is paired with the text "123-MEZUN-45". The id at the end keeps
    // the texts of two students apart even when they share a number in different units.
    for (const StudentSnapshot& student : preview.to_archive)
        writes.archives << std::pair{student.ogrenci_id, student.okul_no + QStringLiteral("-MEZUN-") +
                                                             QString::number(student.ogrenci_id)};
    return writes;
}

ServiceResult nothing_written(const QString& message, const QString& code) {
    return ServiceResult(false, message, code,
                         {{extra_key::CREATED, 0}, {extra_key::UPDATED, 0}, {extra_key::ARCHIVED, 0}});
}

} // namespace

StudentSyncService::StudentSyncService(DatabaseManager& db_manager, StudentPdfParser pdf_parser)
    : db(db_manager), parser(pdf_parser) {}

StudentSyncPreview StudentSyncService::preview_files(const QStringList& paths,
                                                     const QString& sinif_filtresi) {
    // Errors do not stop the preview: the rows that were read and the errors of the files go on to
    // build_preview together.
    const ParsedFiles parsed = parser.parse_files(paths);
    return build_preview(parsed.rows, parsed.errors, sinif_filtresi);
}

// Leaves identity unset. The class has to be normalised before the unit, which may be inferred
// from it.
StudentSyncRow StudentSyncService::_normalize_row(const StudentPdfRow& row, qint64 row_number) const {
    StudentSyncRow normal;
    normal.source_file = row.source_file.isEmpty() ? unknown_file : row.source_file;
    normal.row_number = row_number;
    normal.okul_no = parser.normalize_school_no(row.okul_no);
    normal.ad = parser.normalize_name(row.ad);
    normal.soyad = parser.normalize_name(row.soyad);
    normal.sinif = parser.normalize_classroom(row.sinif);
    // Only an empty unit is inferred from the class: one of blanks alone falls back to the default.
    const QString unit =
        row.okul_birimi.isEmpty() ? parser.infer_unit_from_classroom(normal.sinif) : row.okul_birimi;
    normal.okul_birimi = core::py_strip(unit);
    // Reached by an inferred unit as well as a given one, once the blanks are stripped.
    if (normal.okul_birimi.isEmpty())
        normal.okul_birimi = StudentPdfParser::DEFAULT_UNIT;
    return normal;
}

QList<sql::Row> StudentSyncService::_active_students(const QString& sinif_filtresi) {
    return db.roster_active_students(sinif_filtresi);
}

StudentIdentity StudentSyncService::_identity(const StudentSyncRow& row) {
    return {row.okul_birimi, row.okul_no};
}

// Takes the unit as stored, so NULL gives an empty first part, whereas _snapshot and
// _student_changed read it as the default unit.
StudentIdentity StudentSyncService::_identity(const sql::Row& student) {
    return {stored_text(student[u"okul_birimi"]), stored_text(student[u"okul_no"])};
}

StudentSnapshot StudentSyncService::_snapshot(const sql::Row& student) {
    // The values are positional and follow the field order of StudentSnapshot; six of them are
    // texts, so a swapped pair would still compile. Since the defaults are filled in here, a unit
    // going from NULL to the default unit is not seen as a change when applying.
    return {student[u"ogrenci_id"].toLongLong(),
            stored_text(student[u"okul_no"]),
            stored_unit(student),
            stored_text(student[u"ad"]),
            stored_text(student[u"soyad"]),
            stored_text(student[u"sinif"]),
            stored_state(student)};
}

bool StudentSyncService::_same_name(const sql::Row& student, const StudentSyncRow& row) {
    return same_name_text(student[u"ad"], row.ad) && same_name_text(student[u"soyad"], row.soyad);
}

// Unit and state are compared exactly, names and class by their match keys: a stored "9-A" against
// "9/A" is no change. A state other than active is a change even when all else agrees. The school
// number takes no part.
bool StudentSyncService::_student_changed(const sql::Row& student, const StudentSyncRow& row) {
    return stored_unit(student) != row.okul_birimi || !_same_name(student, row) ||
           !same_class_text(student[u"sinif"], row.sinif) || stored_state(student) != student_state::AKTIF;
}

void StudentSyncService::_assert_snapshot_current(const StudentSnapshot& snapshot) {
    const std::optional<sql::Row> current = db.student_row(snapshot.ogrenci_id);
    // The missing student is tested first, so the empty optional is never read. The comparison is
    // exact, unlike _same_name: a name whose letter case alone was edited since the preview still
    // refuses it.
    if (!current || _snapshot(*current) != snapshot)
        throw core::AppError(stale_preview);
}

void StudentSyncService::_assert_still_archivable(const StudentSnapshot& snapshot, const KeptStudents& kept) {
    _assert_snapshot_current(snapshot);
    // Loans and fines are not part of the snapshot, so an equal snapshot says nothing about them
    // and the set has to be asked as well.
    if (kept.contains(snapshot.ogrenci_id))
        throw core::AppError(stale_preview);
}

ServiceResult StudentSyncService::apply_preview(const StudentSyncPreview& preview) {
    if (!preview.can_apply)
        return nothing_written(QStringLiteral("Güvensiz önizleme uygulanmadı."), result_code::UNSAFE_PREVIEW);
    try {
        // The checks and the writes share one transaction that takes the write lock at its start,
        // so no other connection can change a student between being checked and being written.
        // Rows to create have no snapshot and are not checked here.
        db.run_immediate_transaction([&] {
            for (const StudentSyncUpdate& update : preview.to_update)
                _assert_snapshot_current(update.student);
            // Read inside the transaction, and once for all students to archive, so that a loan or
            // fine added after the preview counts.
            const KeptStudents kept = db.students_kept_from_archiving();
            for (const StudentSnapshot& student : preview.to_archive)
                _assert_still_archivable(student, kept);
            // Comes last: a check that throws above leaves before anything is written.
            db.write_roster_sync(writes_of(preview));
        });
    } catch (const std::exception& e) {
        // A stale preview ends here too, with SYNC_FAILED; UNSAFE_PREVIEW is kept for a preview
        // whose can_apply is false.
        return nothing_written(QStringLiteral("Öğrenci senkronizasyonu uygulanamadı: ") + core::error_text(e),
                               result_code::SYNC_FAILED);
    }
    // The counts are the sizes of the preview's lists, not numbers reported by the database; they
    // hold because the writes happen together or not at all.
    return ServiceResult(true, QStringLiteral("Öğrenci senkronizasyonu tamamlandı."), result_code::OK,
                         {{extra_key::CREATED, qint64(preview.to_create.size())},
                          {extra_key::UPDATED, qint64(preview.to_update.size())},
                          {extra_key::ARCHIVED, qint64(preview.to_archive.size())},
                          {extra_key::ARCHIVE_SKIPPED, qint64(preview.archive_skipped.size())}});
}

} // namespace roster
