#pragma once

#include "services/loan_service.h"

#include <QString>
#include <QStringList>

class DatabaseManager;

namespace bench {

// The four desk actions a librarian repeats all day, through LoanService on a seeded school, and
// the bare transaction they are compared with. Each call is one round: an action's set-up and
// undo run around it untimed, and the call answers the milliseconds of the action alone. An
// action the service refuses throws std::runtime_error with the service's message.
class DeskActions {
public:
    explicit DeskActions(DatabaseManager& db);

    // One UPDATE, one INSERT and a commit on the same file: what any desk action pays at least.
    double bare_transaction();
    double checkout();
    double return_with_fine_and_award();
    double renewal();
    double reservation();

    // The floor under checkout and return: only the writes each makes, through the same database
    // methods and in the same transactions, with none of the rules' reads before them.
    double checkout_writes_only();
    double return_writes_only();

    // Copies on the shelf and students free to borrow, in turn: what a round lends.
    QString next_copy();
    struct Borrower {
        qint64 id = 0;
        QString okul_no;
    };
    const Borrower& next_borrower();

private:
    qint64 open_late_loan(const QString& kitap_id, qint64 ogrenci_id);
    void take_back(const QString& kitap_id);

    DatabaseManager& db_;
    LoanService loans_;
    QStringList shelf_copies_;
    QList<Borrower> borrowers_;
    qsizetype next_copy_ = 0;
    qsizetype next_borrower_ = 0;
    qint64 bare_rounds_ = 0;
};

} // namespace bench
