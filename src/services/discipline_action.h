#pragma once

#include "services/service_result.h"

#include <QDate>
#include <QString>

#include <optional>

class DatabaseManager;
class QVariant;

namespace discipline {
// The stored ban end ("%Y-%m-%d") when it lies strictly after `today`; an empty, unreadable or
// ended ban is none.
std::optional<QDate> running_ban_end(const QVariant& stored, const QDate& today);
} // namespace discipline

// The librarian's settlement of one student's fines: cash into the cash box, a deduction of
// experience points, days of ban, or a full pardon. Each action writes one ledger row naming
// exactly the steps that were stored, and reaches the disk as one unit.
class DisciplineAction {
public:
    // What the dialog held when it opened and what the librarian entered.
    struct Input {
        double mevcut_borc = 0.0;        // the debt when the dialog opened
        std::optional<QDate> mevcut_mah; // a ban still running when the dialog opened
        double tl = 0.0;                 // cash taken now
        qint64 xp = 0;                   // points to deduct
        int mah_gun = 0;                 // days of ban to add
        QString aciklama;                // the note, trimmed by the caller
    };

    explicit DisciplineAction(DatabaseManager& db_) : db(db_) {}

    // Runs the steps whose input is above zero in the order cash, points, ban. Refused with
    // invalid_input when all three are zero. A step whose write fails stops the action with
    // db_error naming that step; the ledger row then lists only the steps stored before it.
    // extra "kalan_borc": the debt as the action left it.
    ServiceResult apply(qint64 ogrenci_id, const Input& input);

    // Clears debt and ban without touching the cash box or the points, and records the pardon.
    ServiceResult pardon(qint64 ogrenci_id, const QString& aciklama);

    DatabaseManager& db;
};
