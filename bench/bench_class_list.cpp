// Parsing a whole school's class list (80 pages, 2,000 students) on a worker thread while the
// main thread's event loop keeps ticking: prints the median parse time and the longest pause
// of the event loop. Target: under 3 s, the window responsive.
//
//   bench_class_list [--runs N] [--pdf FILE]   (without --pdf the list is generated first)
#include "bench_common.h"
#include "class_list_writer.h"
#include "roster/student_pdf_parser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

struct Run {
    double parse_ms = 0;
    double longest_pause_ms = 0;
    qsizetype rows = 0;
};

Run parse_on_worker(const QString& path) {
    Run run;
    QEventLoop loop;
    QElapsedTimer clock;
    QElapsedTimer since_tick;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        run.longest_pause_ms = std::max(run.longest_pause_ms, since_tick.nsecsElapsed() / 1e6);
        since_tick.restart();
    });
    QThread* worker = QThread::create([&] {
        run.rows = roster::StudentPdfParser().parse_file(path).size();
        run.parse_ms = clock.nsecsElapsed() / 1e6;
    });
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    clock.start();
    since_tick.start();
    ticker.start();
    worker->start();
    loop.exec();
    delete worker;
    return run;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int runs = std::max(1, bench::option(argc, argv, "--runs").toInt());
    QString path = bench::option(argc, argv, "--pdf");
    QTemporaryDir dir;
    if (path.isEmpty()) {
        path = dir.filePath("okul.pdf");
        test::write_class_list(path, test::generated_school(QList<int>(40, 50)), 25);
    }
    std::vector<double> parse_times;
    std::vector<double> pauses;
    qsizetype rows = 0;
    for (int i = 0; i < runs; ++i) {
        const Run run = parse_on_worker(path);
        parse_times.push_back(run.parse_ms);
        pauses.push_back(run.longest_pause_ms);
        rows = run.rows;
    }
    std::printf("class list: %lld rows, parse median %.0f ms, longest event-loop pause %.1f ms\n",
                static_cast<long long>(rows), bench::median(parse_times), bench::median(pauses));
    return 0;
}
