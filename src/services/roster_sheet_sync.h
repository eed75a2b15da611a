#pragma once

#include "services/roster_sheet_plan.h"
#include "services/roster_sync_row.h"
#include "services/service_result.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class DatabaseManager;

namespace services {

// What an apply reports while it writes: the range once (0 to `maximum`), the position of each
// row before it is written, and the start of the archiving step.
struct RosterSyncProgress {
    std::function<void(qsizetype maximum)> begin = [](qsizetype) {
    };
    std::function<void(qsizetype row)> row = [](qsizetype) {
    };
    std::function<void()> archiving = [] {
    };
};

// Applies a term roster to the student register in two steps: a plan read from the register
// (nothing written), which the librarian confirms, then that plan as it stands, in one
// transaction, all or nothing (see plan_roster_sheet for who is who).
class RosterSheetSync {
public:
    explicit RosterSheetSync(DatabaseManager& db) : db_(db) {}

    // Reads the register once and works out what the roster would do. An empty filter is none.
    RosterSheetPlan plan(const QList<RosterSyncRow>& rows, const std::optional<QString>& sinif_filtresi);

    // The question asked before anything is written: the counts, the first students to be
    // archived and the rows' errors; it says first when most of the register would leave.
    static QString confirmation_text(const RosterSheetPlan& plan, const QString& kaynak);

    // Writes the plan in one immediate transaction. Answers the summary as its message and the
    // counters in extra (extra_key::CREATED, UPDATED, ARCHIVED, FAILED_ROWS, SKIPPED_ROWS,
    // ARCHIVE_SKIPPED). Nothing is written when the register is no longer the one planned against
    // (result_code::STALE_ROSTER) or when a write fails (result_code::SYNC_FAILED).
    ServiceResult apply(const RosterSheetPlan& plan, const QString& kaynak,
                        const RosterSyncProgress& progress = {});

private:
    void write(const RosterSheetPlan& plan, const RosterSyncProgress& progress);

    DatabaseManager& db_;
};

} // namespace services
