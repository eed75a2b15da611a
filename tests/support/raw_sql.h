#pragma once

#include "db/database_manager.h"

namespace test {

// The database's own connection, for the statements of tests and benchmarks: fixture rows written
// directly, state read back, triggers and engine hooks that make a write fail. The program itself
// reaches the database through DatabaseManager's methods only.
sql::Connection& raw_conn(DatabaseManager& db);

} // namespace test
