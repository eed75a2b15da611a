#pragma once

#include <QDate>
#include <QList>
#include <QVariant>

namespace services {

// What the calendar needs of the loan records to move due dates off closed days. The database
// layer implements it; the calendar rules stay free of any database header.
class OpenLoanStore {
public:
    struct DueDate {
        qint64 islem_id = 0;
        QVariant son_teslim_tarihi; // as stored: text in any of the accepted forms, or null
    };
    struct Move {
        qint64 islem_id = 0;
        QDate son_teslim_tarihi; // the new due day
    };

    virtual ~OpenLoanStore() = default;
    // Every loan not yet returned with its stored due date; throws when the read fails.
    virtual QList<DueDate> open_due_dates() = 0;
    // Stores every move in one transaction: either all are written or, on a failure that is
    // then thrown, none.
    virtual void move_due_dates(const QList<Move>& moves) = 0;
};

} // namespace services
