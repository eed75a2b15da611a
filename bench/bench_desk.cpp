// Times what a librarian waits on, through the code the desk uses, on a seeded school:
//   bench_desk [--scale N] [google benchmark flags]
// Prints one line per figure (the median of several repetitions) and, for each desk action,
// its ratio to one bare encrypted transaction on the same file, the two timed in turn.
#include "desk_benchmarks.h"
#include "median_reporter.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes "--scale N" / "--scale=N" out of the arguments Google Benchmark sees.
int take_scale(int& argc, char** argv) {
    int scale = 1;
    std::vector<char*> kept;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--scale=", 0) == 0) {
            scale = std::stoi(arg.substr(8));
        } else if (arg == "--scale" && i + 1 < argc) {
            scale = std::stoi(argv[++i]);
        } else {
            kept.push_back(argv[i]);
        }
    }
    argc = int(kept.size());
    for (int i = 0; i < argc; ++i)
        argv[i] = kept[size_t(i)];
    return scale;
}

} // namespace

int main(int argc, char** argv) {
    const int scale = take_scale(argc, argv);
    QCoreApplication app(argc, argv);
    bench::DeskBench desk(scale);
    desk.register_all();
    benchmark::Initialize(&argc, argv);
    bench::MedianReporter reporter(scale, desk.pairs());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
