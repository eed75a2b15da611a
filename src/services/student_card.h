#pragma once

#include "db/database_manager.h"

#include <QDate>
#include <QStringList>
#include <QVariant>

#include <optional>

// What the student card shows and decides about a student's debts, bans and renewals: plain
// rules over the stored values, kept apart from the widgets so they are checked directly.
namespace student_card {

// Whether the stored ban end is a year-month-day day after today; an empty or unreadable one
// is no ban.
bool ban_is_running(const QVariant& mahrumiyet_bitis, const QDate& today);

// The ban end the card shows: the stored text while that day is today or later (an ended ban
// shows nothing), unless live ban days run; then that many days after the stored end (or after
// today, when the end is missing or already past). A stored end that is not a day is shown
// unchanged.
QString ban_end_to_show(const QVariant& mahrumiyet_bitis, qint64 live_ban_days, const QDate& today);

// The notes after the card's status line: the settled debt, the running fine and the ban, each
// only when there is one. `fine_record` holds ceza_borcu and mahrumiyet_bitis.
QStringList fine_notes(const std::optional<sql::Row>& fine_record, const DatabaseManager::LiveFine& live,
                       const QDate& today);

// Whether a return by this student leaves something to settle: a debt, a ban running past
// today, or a running fine or running ban days from other overdue loans.
bool has_something_to_settle(const sql::Row& fine_record, const DatabaseManager::LiveFine& live,
                             const QDate& today);

} // namespace student_card
