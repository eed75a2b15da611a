#pragma once

#include "db/roster_sheet_values.h"
#include "db/roster_sync_values.h"
#include "services/roster_sync_row.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace services {

// What one row of a roster does to the register.
enum class RosterRowAction {
    skipped, // outside the class filter, or empty
    failed,  // not applied; the plan's errors say why
    update,  // a student of the register: updated, moved or brought back
    create,  // a new student
};

struct PlannedRosterRow {
    RosterRowAction action = RosterRowAction::skipped;
    qint64 ogrenci_id = 0;      // the student an update writes
    RosterStudentValues values; // what an update or a creation writes
    QVariant veli_telefon;      // the phone an update writes
    bool changes = false;       // whether an update changes anything
};

// What a roster would do to the register, worked out from one read of it. A student is the pair of
// school unit (the one his class gives) and school number; names are compared with the Turkish
// rule in which I, İ, i and ı are one letter. The librarian confirms the plan, and it is then
// applied as it stands, or not at all.
struct RosterSheetPlan {
    QList<RosterSheetStudent> register_read; // the register as planned against
    std::optional<QString> filter;           // the class filter, when one was given
    QList<PlannedRosterRow> rows;            // one for each row of the roster, in its order
    QList<RosterSheetStudent> retired;       // holders whose number passes to someone new
    QList<qint64> released;                  // students whose unit or number changes
    QList<RosterSheetStudent> to_archive;    // active students the roster no longer names
    QList<RosterSheetStudent> kept;          // students left as they are: they hold a copy or owe a fine
    QStringList errors;                      // why rows failed, naming their numbers
    qint64 active_count = 0;                 // active students the roster speaks for

    qint64 count(RosterRowAction action) const;
    // More than half of the active students would leave the register (archived or retired).
    bool archives_most() const;
};

// The plan of `rows` over the register. With a filter (a non-empty text) only rows and students of
// that class take part. Who is who, in order:
// - rows without a number name nobody (skipped when wholly empty, else an error); rows repeating
//   one unit and number are errors naming the number, and touch nobody;
// - a row is the register student of its unit and number with its names; else one of its number
//   and names in another unit, who moves to the row's unit; else a returning graduate whose
//   retired number was the row's; else a new student;
// - a new student, or one moving in, takes the number from its holder, who is archived under a
//   retired number; a holder who holds a copy or owes a fine keeps it, and the row is an error;
// - active students no row names are archived, except those who hold a copy or owe a fine.
// Students named keep their stored names; new ones are stored upper-cased the Turkish way.
RosterSheetPlan plan_roster_sheet(const QList<RosterSheetStudent>& register_read,
                                  const QList<RosterSyncRow>& rows, const std::optional<QString>& filter);

} // namespace services
