#pragma once

#include "rules/open_loan_store.h"

class DatabaseManager;

// The loan records of the database as the calendar sees them, read and written on the
// database's connection.
class DatabaseOpenLoanStore final : public services::OpenLoanStore {
public:
    explicit DatabaseOpenLoanStore(DatabaseManager& db) : db_(db) {}

    QList<DueDate> open_due_dates() override;
    void move_due_dates(const QList<Move>& moves) override;

private:
    DatabaseManager& db_;
};
