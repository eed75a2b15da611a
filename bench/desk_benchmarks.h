#pragma once

#include "paired_samples.h"
#include "school_seed.h"

#include <QTemporaryDir>

#include <memory>

class DatabaseManager;

namespace bench {

class DeskActions;

// A seeded school in a temporary folder with its own key, and the benchmarks that run on it.
class DeskBench {
public:
    explicit DeskBench(int scale);
    ~DeskBench();

    void register_all();
    // Each desk action against the bare transaction taken just before it.
    const PairedSamples& pairs() const { return pairs_; }

private:
    void register_database();
    void register_desk_actions();
    void register_dashboard();
    void register_lists();

    QTemporaryDir dir_;
    QString db_path_;
    std::unique_ptr<DatabaseManager> db_;
    SeededSchool school_;
    std::unique_ptr<DeskActions> actions_;
    PairedSamples pairs_;
};

} // namespace bench
