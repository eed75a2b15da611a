#pragma once

#include "services/service_result.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class DatabaseManager;

namespace services {

// One student of a spreadsheet roster, every value as read from the sheet.
struct RosterSyncRow {
    QString okul_no;
    QString ad;
    QString soyad;
    QString sinif;
    QString veli_telefon; // the empty text when the sheet gives none

    bool operator==(const RosterSyncRow&) const = default;
};

// What a run reports while it works: the range once (0 to `maximum`), the position of each row
// before it is applied, and the start of the archiving step.
struct RosterSyncProgress {
    std::function<void(qsizetype maximum)> begin = [](qsizetype) {
    };
    std::function<void(qsizetype row)> row = [](qsizetype) {
    };
    std::function<void()> archiving = [] {
    };
};

// Applies a term roster to the student register, without a preview: a student is the pair of
// school unit (the one his class gives, see DatabaseManager::infer_student_unit) and school
// number. A row whose pair is held by someone else retires that holder's number and adds the
// new student; a known student is updated and made active; a returning graduate gets his number
// back; a new one is added; active students the roster no longer names are archived, except
// those who still hold a copy. An old record of the unit "Genel" with the row's number and names
// is the same student, as in the class-list sync. Each row keeps its own answer, and the whole
// run reaches the disk in one commit.
class RosterSheetSync {
public:
    explicit RosterSheetSync(DatabaseManager& db) : db_(db) {}

    // Answers the summary as its message and the five counters in extra (extra_key::CREATED,
    // UPDATED, ARCHIVED, FAILED_ROWS, SKIPPED_ROWS); an empty roster is refused with
    // result_code::EMPTY_ROSTER before anything is read. With a class filter (a non-empty text)
    // only rows and students of that class take part. A failure of one known student's writes
    // counts under FAILED_ROWS and the run goes on; any other database failure ends the run and is
    // thrown, the rows applied before it kept.
    ServiceResult run(const QList<RosterSyncRow>& rows, const QString& kaynak,
                      const std::optional<QString>& sinif_filtresi, const RosterSyncProgress& progress = {});

    // Two records name the same person when both keys are equal: "i" and "ı" taken as the
    // capitals "İ" and "I", upper case, ends trimmed.
    static QString name_key(const QString& value);
    // The class as the filter compares it: ends trimmed, upper case with no Turkish rule.
    static QString class_key(const QString& value);

private:
    DatabaseManager& db_;
};

} // namespace services
