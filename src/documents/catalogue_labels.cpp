/*
 * Turns query rows into label records and hands them out in steps: each returned closure remembers
 * the last id it gave and asks for the rows after it, until an empty list marks the end.
 */
#include "documents/catalogue_labels.h"

#include "db/database_manager.h"

namespace catalogue_labels {

QList<LabelRecord> records(const sql::Rows& rows) {
    QList<LabelRecord> labels;
    labels.reserve(rows.size());
    for (const sql::Row& row : rows)
        labels << LabelRecord{row[0].toString(), row[1].toString()};
    return labels;
}

LabelSteps in_steps(DatabaseManager& db, int per_step) {
    return [&db, per_step, after = QVariant()]() mutable {
        QList<LabelRecord> step = records(db.get_barcode_label_step(after, per_step));
        // last() needs an element, so an empty step leaves the position as it was.
        if (!step.isEmpty())
            after = step.last().kitap_id;
        return step;
    };
}

LabelSteps of_days_in_steps(DatabaseManager& db, QList<QVariant> days, std::shared_ptr<qsizetype> given,
                            int per_step) {
    return [&db, days = std::move(days), given = std::move(given), per_step, day = qsizetype(0),
            after = QVariant()]() mutable {
        for (; day < days.size(); ++day, after = QVariant()) {
            QList<LabelRecord> step = records(db.get_label_day_step(days[day], after, per_step));
            // An empty step ends this day: the loop header moves to the next one and clears
            // `after`, so its reading starts afresh.
            if (step.isEmpty())
                continue;
            after = step.last().kitap_id;
            *given += step.size();
            return step;
        }
        return QList<LabelRecord>();
    };
}

} // namespace catalogue_labels
