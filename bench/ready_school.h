#pragma once

#include "school_seed.h"

#include <QTemporaryDir>

#include <memory>

class DatabaseManager;

namespace bench {

// The administrator password a ready school opens with. Benchmark data only: it guards nothing.
inline constexpr const char* ready_admin_password = "selvor-yonetici";

// Makes a seeded school open in the program without a question, as a school in use would: the
// administrator password stored as the program stores it (its digest), and the loan history
// scored for the reading game with the flag that says so. Answers the seconds the scoring took;
// throws when the scoring fails.
double make_ready(DatabaseManager& db);

// A school seeded at `scale` in a temporary folder of its own and made ready: where the window
// benchmarks start. Files a benchmark writes may go into the same folder (file()).
class ReadySchool {
public:
    explicit ReadySchool(int scale);

    DatabaseManager& db() const { return *db_; }
    const SeededSchool& seeded() const { return seeded_; }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    std::unique_ptr<DatabaseManager> db_;
    SeededSchool seeded_;
};

} // namespace bench
