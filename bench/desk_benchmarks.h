#pragma once

#include "school_seed.h"

#include <QTemporaryDir>

#include <memory>

class DatabaseManager;

namespace bench {

class DeskActions;

inline constexpr const char* bare_transaction_name = "bare_transaction";
inline constexpr const char* desk_action_names[] = {"checkout", "return_with_fine_and_award", "renewal",
                                                    "reservation"};

// A seeded school in a temporary folder with its own key, and the benchmarks that run on it.
class DeskBench {
public:
    explicit DeskBench(int scale);
    ~DeskBench();

    void register_all();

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
};

} // namespace bench
