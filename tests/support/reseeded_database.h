#pragma once

#include "support/temp_database.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <stdexcept>

namespace test {

// A database a test class seeds once and every test function starts from. Opening an encrypted
// file derives its key from the passphrase, the dearest step of a small test, and every seeding
// commit waits for the disk; here a class pays both once. Before each function the open database
// is put back to its seeded rows in one transaction: the triggers a function added are dropped,
// an authorizer it left is cleared, an open transaction is rolled back. A function that changed
// the schema otherwise (a renamed table) or closed the connection leaves it to be made and seeded
// afresh, as every function's own database was.
class ReseededDatabase {
public:
    using Seed = std::function<void(DatabaseManager&)>;

    explicit ReseededDatabase(Seed seed);
    ~ReseededDatabase();

    // The database as seeded: the same object as before unless it had to be made afresh.
    DatabaseManager& reset();
    DatabaseManager& db() { return *db_; }
    const TempDatabase& temp() const { return *temp_; }

private:
    struct Table {
        QString name;
        QList<QStringList> columns; // of each row
        QList<QVariantList> rows;
    };

    void create();
    QStringList schema();
    void drop_added_triggers();
    void restore_rows();
    void restore_table(const Table& table);

    Seed seed_;
    std::unique_ptr<TempDatabase> temp_;
    std::unique_ptr<DatabaseManager> db_;
    QString backup_dir_;
    QStringList schema_;  // every schema object as seeded: type, name and statement
    QList<Table> tables_; // the engine's autoincrement counters last
};

// The class's shared database put back, for a fixture a test function builds; the class seeds it in
// initTestCase, and a fixture built without it is a fault of the test.
inline DatabaseManager& reset_shared(ReseededDatabase* shared) {
    if (shared == nullptr)
        throw std::logic_error("the shared database is seeded in initTestCase");
    return shared->reset();
}

} // namespace test
