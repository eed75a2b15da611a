/*
 * Returns the manager's own connection by reference, so callers share its transaction.
 */
#include "support/raw_sql.h"

namespace test {

sql::Connection& raw_conn(DatabaseManager& db) {
    return db.conn;
}

} // namespace test
