#pragma once

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

class DatabaseManager;

namespace bench {

// The four desk actions a librarian repeats all day, timed through LoanService on a seeded
// school. Each iteration's set-up and undo run with the timer paused.
class DeskActions {
public:
    explicit DeskActions(DatabaseManager& db);

    void checkout(benchmark::State& state);
    void return_with_fine_and_award(benchmark::State& state);
    void renewal(benchmark::State& state);
    void reservation(benchmark::State& state);

private:
    QString next_copy();
    struct Borrower {
        qint64 id = 0;
        QString okul_no;
    };
    const Borrower& next_borrower();
    qint64 open_late_loan(const QString& kitap_id, qint64 ogrenci_id);
    void take_back(const QString& kitap_id);

    DatabaseManager& db_;
    QStringList shelf_copies_;
    QList<Borrower> borrowers_;
    qsizetype next_copy_ = 0;
    qsizetype next_borrower_ = 0;
};

} // namespace bench
