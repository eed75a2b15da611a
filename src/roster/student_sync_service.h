#pragma once

#include "db/kept_students.h"
#include "roster/student_pdf_parser.h"
#include "roster/student_sync_records.h"
#include "services/service_result.h"

class DatabaseManager;
namespace sql {
class Row;
}

namespace roster {

// Compares the students read from class lists with the active students of the register, turns
// the difference into a preview, and applies an accepted preview in one transaction after
// proving that none of the students it changes has changed since, and that none it archives has
// borrowed a book or come to owe a fine. GUI thread, the window's database; keeps nothing
// between calls.
class StudentSyncService {
public:
    // The largest share of the compared active students one preview may leave unmatched.
    static constexpr double ARCHIVE_RATIO_HARD_LIMIT = 0.5;

    explicit StudentSyncService(DatabaseManager& db_manager, StudentPdfParser pdf_parser = {});

    // Parses the files here, in the caller's thread, and builds their preview.
    StudentSyncPreview preview_files(const QStringList& paths, const QString& sinif_filtresi = {});
    // Reads the register and writes nothing; a failing read reaches the caller.
    StudentSyncPreview build_preview(const QList<StudentPdfRow>& rows,
                                     const QList<PdfFileError>& file_errors = {},
                                     const QString& sinif_filtresi = {});
    // All of the preview's writes or none. Success carries extra created, updated, archived and
    // archive_skipped; a refusal or failure carries created, updated and archived as 0.
    ServiceResult apply_preview(const StudentSyncPreview& preview);

    StudentSyncRow _normalize_row(const StudentPdfRow& row, qint64 row_number) const;
    QList<sql::Row> _active_students(const QString& sinif_filtresi);
    static StudentIdentity _identity(const StudentSyncRow& row);
    static StudentIdentity _identity(const sql::Row& student);
    static StudentSnapshot _snapshot(const sql::Row& student);
    static bool _same_name(const sql::Row& student, const StudentSyncRow& row);
    static bool _student_changed(const sql::Row& student, const StudentSyncRow& row);
    // Throws core::AppError when the student is gone or differs from the snapshot.
    void _assert_snapshot_current(const StudentSnapshot& snapshot);
    // Throws as _assert_snapshot_current does, and also when the student has borrowed a book or
    // come to owe a fine since: nobody kept from archiving is archived on an old picture.
    void _assert_still_archivable(const StudentSnapshot& snapshot, const KeptStudents& kept);

    DatabaseManager& db;
    StudentPdfParser parser;
};

} // namespace roster
