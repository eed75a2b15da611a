/*
 * Seeds one school when a DeskBench is built, then registers named timings that all run on that
 * same database. Simple ones are timed by the library around a whole call. Paired ones call a bare
 * transaction and then a desk action, report the action's own milliseconds as manual time and
 * store both figures in pairs_. Registration runs nothing: the lambdas keep `this` or references
 * to members, so the DeskBench must outlive the benchmark run, and pairs_ has its figures only
 * afterwards.
 */
#include "desk_benchmarks.h"

#include "desk_actions.h"

#include "db/database_manager.h"
#include "platform/key_source.h"
#include "services/book_service.h"
#include "services/resolve_student.h"
#include "services/student_service.h"
#include "support/raw_sql.h"

#include <QDir>

#include <benchmark/benchmark.h>

#include <functional>

namespace bench {

namespace {

std::shared_ptr<platform::KeySource> keys() {
    return std::make_shared<platform::FixedKeySource>(QString::fromUtf8(seeded_school_key));
}

// Registers a benchmark whose every iteration is one call of `body`, reported in milliseconds
// as the median of several repetitions.
benchmark::internal::Benchmark* add(const char* name, std::function<void(benchmark::State&)> body) {
    // The pointer goes back to the caller so that more options can be chained on, as add_paired
    // does with UseManualTime. With aggregates only, a reporter gets the median and its fellow
    // statistics instead of five separate repetitions.
    return benchmark::RegisterBenchmark(name, std::move(body))
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

// Rounds of one bare transaction and then the action, so that both meet the same disk and the
// same load. The iteration's time is the action's.
void run_pairs(benchmark::State& state, const char* name, double (DeskActions::*action)(),
               DeskActions& actions, PairedSamples& pairs) {
    for (auto _ : state) {
        try {
            const double bare_ms = actions.bare_transaction();
            const double action_ms = (actions.*action)();
            // Reached only when both calls succeeded, so a refused action leaves no half pair. The
            // library also calls this function with trial iteration counts before the measured
            // repetitions, and those rounds are stored too, so the pair count can exceed the
            // reported iterations.
            pairs.add(name, bare_ms, action_ms);
            // The library expects seconds: an action of 2.5 ms is handed over as 0.0025.
            state.SetIterationTime(action_ms / 1000.0);
        } catch (const std::exception& e) {
            // SkipWithError only marks the run as failed; the loop has to be left by hand, hence
            // the break after it.
            state.SkipWithError(e.what());
            break;
        }
    }
}

void add_paired(const char* name, double (DeskActions::*action)(), DeskActions& actions,
                PairedSamples& pairs) {
    // `actions` and `pairs` are captured by reference and used long after this function has
    // returned. `name` is kept as a bare pointer, which is why callers pass string literals.
    add(name, [name, action, &actions, &pairs](benchmark::State& state) {
        run_pairs(state, name, action, actions, pairs);
    })->UseManualTime();
}

// The value `call` returns is only handed to DoNotOptimize, so that the compiler cannot drop the
// work as unused. It is not part of the timing, even when it is itself a number of milliseconds.
template <typename F> void add_simple(const char* name, F call) {
    add(name, [call](benchmark::State& state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(call());
    });
}

} // namespace

DeskBench::DeskBench(int scale) {
    db_path_ = QDir(dir_.path()).filePath(QStringLiteral("selvor.db"));
    db_ = std::make_unique<DatabaseManager>(db_path_, QDir(dir_.path()).filePath(QStringLiteral("yedekler")),
                                            keys());
    // The history can only be scored once the loans are in, so seeding comes first.
    school_ = seed_school(*db_, scale);
    // Scores of this season's history, as the first start of the program gives them.
    db_->gecmis_verileri_oyunlastir();
    actions_ = std::make_unique<DeskActions>(*db_);
}

// Defined here because the header only forward-declares DatabaseManager and DeskActions, and
// unique_ptr needs the complete types to delete them. Members go in reverse order of declaration:
// the actions before the database they refer to, and the database before its temporary folder is
// removed.
DeskBench::~DeskBench() = default;

void DeskBench::register_all() {
    register_database();
    register_desk_actions();
    register_dashboard();
    register_lists();
}

void DeskBench::register_database() {
    // Opens a second manager on the file that db_ still holds open, with the same key. It is
    // destroyed at the end of each iteration, so closing is part of the measured time.
    add("open_database", [this](benchmark::State& state) {
        for (auto _ : state) {
            DatabaseManager opened(db_path_, QDir(dir_.path()).filePath(QStringLiteral("yedekler")), keys());
            benchmark::DoNotOptimize(test::raw_conn(opened).is_open());
        }
    });
    add_simple("bare_transaction", [this] { return actions_->bare_transaction(); });
    add_simple("resolve_student",
               [this] { return resolve_student(*db_, school_.sample_okul_no).student.has_value(); });
    add_simple("inventory_id_allocation",
               [this] { return db_->get_next_available_kitap_id(QStringLiteral("SLV")); });
}

void DeskBench::register_desk_actions() {
    add_paired("checkout", &DeskActions::checkout, *actions_, pairs_);
    add_paired("return_with_fine_and_award", &DeskActions::return_with_fine_and_award, *actions_, pairs_);
    add_paired("renewal", &DeskActions::renewal, *actions_, pairs_);
    add_paired("reservation", &DeskActions::reservation, *actions_, pairs_);
    add_paired("checkout_writes_only", &DeskActions::checkout_writes_only, *actions_, pairs_);
    add_paired("return_writes_only", &DeskActions::return_writes_only, *actions_, pairs_);
}

void DeskBench::register_dashboard() {
    // What the home page reads on every refresh: counters, cash box, money still to come and the
    // recent transactions.
    add_simple("dashboard_refresh", [this] {
        const auto stats = db_->get_dashboard_stats();
        const auto cash = db_->get_toplam_kasa_ozeti();
        const double live = db_->get_toplam_canli_kasa_bekleyen();
        // Adds up one figure from each query so that no result goes unused; the sum itself has no
        // meaning.
        return stats.oduncte_olan + qint64(cash.first + live) + db_->get_recent_transactions(10).size();
    });
    add_simple("fined_students_list", [this] { return db_->get_cezali_ogrenciler().size(); });
    add_simple("leaderboard", [this] { return db_->get_liderlik_tablosu(50).size(); });
}

void DeskBench::register_lists() {
    add_simple("recent_transactions", [this] { return db_->get_recent_transactions(10).size(); });
    // The service object is built inside the call, so its construction is timed together with the
    // query.
    add_simple("list_all_books", [this] { return BookService(*db_).list_all_books().success; });
    add_simple("title_search", [this] {
        return BookService(*db_).search_books(school_.sample_title_word, QString()).success;
    });
    // The seeded names Ayşe and Aydın both begin with these letters, so the school holds students
    // for the search to find.
    add_simple("student_search", [this] {
        return StudentService(*db_).search_students(QStringLiteral("Ay"), QString()).success;
    });
    add_simple("monthly_reading_trend", [this] { return db_->get_monthly_reading_trend().size(); });
    add_simple("overdue_list", [this] { return db_->get_overdue_books().size(); });
}

} // namespace bench
