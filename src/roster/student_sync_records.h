#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <utility>

namespace roster {

// The codes of a preview's issues; the user reads only their messages.
namespace sync_issue {
inline const QString MISSING_REQUIRED_FIELD = QStringLiteral("missing_required_field");
inline const QString DUPLICATE_IDENTITY_IN_FILES = QStringLiteral("duplicate_identity_in_files");
// Two rows of different identities taken by one register student.
inline const QString STUDENT_MATCHED_TWICE = QStringLiteral("student_matched_twice");
// A row would take the unit and number an archived student still holds.
inline const QString ARCHIVED_IDENTITY_IN_USE = QStringLiteral("archived_identity_in_use");
// A row would take the unit and number an active student of a class outside the filter holds.
inline const QString IDENTITY_IN_OTHER_CLASS = QStringLiteral("identity_in_other_class");
inline const QString NO_STUDENTS = QStringLiteral("no_students");
// Files were read, but none of their rows is of the class the filter names.
inline const QString NO_STUDENTS_IN_CLASS = QStringLiteral("no_students_in_class");
inline const QString ARCHIVE_RATIO_TOO_HIGH = QStringLiteral("archive_ratio_too_high");
inline const QString ACTIVE_LOAN_ARCHIVE_SKIPPED = QStringLiteral("active_loan_archive_skipped");
// Kept from archiving for a fine owed alone (no book on loan).
inline const QString DEBT_ARCHIVE_SKIPPED = QStringLiteral("debt_archive_skipped");
} // namespace sync_issue

// A student's identity in the register: (okul_birimi, okul_no), the pair the student table
// keeps unique. The number alone is not unique across school units.
using StudentIdentity = std::pair<QString, QString>;

// One class-list row as the synchronisation holds it: normalised, with its place in the input.
struct StudentSyncRow {
    QString source_file;
    qint64 row_number = 0; // 1-based over every row given to the preview, before any is left out
    QString okul_no;
    QString okul_birimi;
    QString ad;
    QString soyad;
    QString sinif;
    StudentIdentity identity; // set once the row is accepted

    bool operator==(const StudentSyncRow&) const = default;
};

// A register row as the preview read it; applying compares the register with it again, field by
// field and exactly, and refuses the whole preview when any differs.
struct StudentSnapshot {
    qint64 ogrenci_id = 0;
    QString okul_no;
    QString okul_birimi; // "Genel" for an empty stored unit
    QString ad;
    QString soyad;
    QString sinif; // empty for a NULL class
    QString durum; // "Aktif" for an empty stored state

    bool operator==(const StudentSnapshot&) const = default;
};

// A matched student whose stored data differ from his row: the row's data replace them, except a
// name the register holds with the same key (another letter case, another dot on an i), which
// keeps its stored text.
struct StudentSyncUpdate {
    StudentSnapshot student;
    StudentSyncRow row;
};

struct StudentSyncFileSummary {
    QString source_file;
    qint64 student_count = 0;
    QStringList units; // sorted
};

// A hard error or a warning of a preview: the code and the message the dialog shows, and the
// fields its code carries (source_file, row_number, fields, identity, count, archive_count,
// existing_count).
struct StudentSyncIssue {
    QString code;
    QString message;
    QVariantMap details;
};

struct StudentSyncCounts {
    qint64 total_students = 0;
    qint64 to_create = 0;
    qint64 to_update = 0;
    qint64 to_archive = 0;
    qint64 archive_skipped = 0;
    qint64 hard_errors = 0;

    bool operator==(const StudentSyncCounts&) const = default;
};

// What a class-list synchronisation would do, read from the register at one moment; the user
// confirms it and it is then applied as it stands.
struct StudentSyncPreview {
    bool can_apply = false; // exactly when hard_errors is empty
    QList<StudentSyncRow> rows;
    QList<StudentSyncRow> to_create;
    QList<StudentSyncUpdate> to_update;
    QList<StudentSnapshot> to_archive;
    QList<StudentSnapshot> archive_skipped; // kept active: they hold an open loan or owe a fine
    QList<StudentSyncIssue> hard_errors;
    QList<StudentSyncIssue> warnings;
    QList<std::pair<QString, qint64>> unit_counts; // in order of first appearance
    QList<StudentSyncFileSummary> file_summaries;  // by file name

    qint64 total_students() const { return rows.size(); }
    StudentSyncCounts counts() const {
        return {rows.size(),       to_create.size(),       to_update.size(),
                to_archive.size(), archive_skipped.size(), hard_errors.size()};
    }
};

} // namespace roster
