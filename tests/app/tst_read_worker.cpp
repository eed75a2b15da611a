#include "app/shell/read_worker.h"
#include "support/patience.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A read of the whole history that never ends unless its statement is stopped.
const QString endless_read =
    u"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT max(x) FROM c"_s;

// What the worker did with one read.
struct Outcome {
    std::atomic<bool> started = false;
    bool delivered = false;
    bool failed = false;
};

} // namespace

class TestReadWorker : public QObject {
    Q_OBJECT

private slots:
    void init();
    void a_newer_read_stops_the_one_under_way();
    void stopping_the_worker_stops_its_read();
    void a_failed_read_is_told_and_the_next_one_reads_afresh();

private:
    // A read of `statement` that records what became of it.
    static ReadWorker::Read reading(const QString& statement, const std::shared_ptr<Outcome>& outcome) {
        return [statement, outcome](sql::Connection& conn) -> ReadWorker::Delivery {
            outcome->started = true;
            conn.execute(statement).fetchall();
            return [outcome] {
                outcome->delivered = true;
            };
        };
    }
    static ReadWorker::Failure failing(const std::shared_ptr<Outcome>& outcome) {
        return [outcome](const std::exception_ptr&) {
            outcome->failed = true;
        };
    }

    QTemporaryDir dir;
    QObject window;
    std::shared_ptr<std::atomic<int>> opened;
    report_reads::ConnectionOpener opener;
};

void TestReadWorker::init() {
    opened = std::make_shared<std::atomic<int>>(0);
    opener = [path = dir.filePath(u"okul.db"_s), opened = opened] {
        ++*opened;
        return sql::Connection::open(path);
    };
}

// The window asked for other rows: the read over the whole history stops instead of holding the
// newer one back, hands nothing over, and its connection reads the newer one.
void TestReadWorker::a_newer_read_stops_the_one_under_way() {
    ReadWorker worker(opener, &window);
    const auto endless = std::make_shared<Outcome>();
    worker.ask(reading(endless_read, endless), failing(endless));
    QTRY_VERIFY_WITH_TIMEOUT(endless->started, test::patience_ms);

    const auto quick = std::make_shared<Outcome>();
    worker.ask(reading(u"SELECT 1"_s, quick), failing(quick));
    QTRY_VERIFY_WITH_TIMEOUT(quick->delivered, test::patience_ms);
    QVERIFY(!worker.waiting());
    QVERIFY(!endless->delivered && !endless->failed);
    QCOMPARE(opened->load(), 1);

    // Forgetting stops a read under way too, and the worker reads on.
    const auto forgotten = std::make_shared<Outcome>();
    worker.ask(reading(endless_read, forgotten), failing(forgotten));
    QTRY_VERIFY_WITH_TIMEOUT(forgotten->started, test::patience_ms);
    worker.forget();
    const auto after = std::make_shared<Outcome>();
    worker.ask(reading(u"SELECT 2"_s, after), failing(after));
    QTRY_VERIFY_WITH_TIMEOUT(after->delivered, test::patience_ms);
    QVERIFY(!forgotten->delivered && !forgotten->failed);
}

// The window closing stops the worker at once, even in the middle of a read.
void TestReadWorker::stopping_the_worker_stops_its_read() {
    auto* worker = new ReadWorker(opener, &window);
    const auto endless = std::make_shared<Outcome>();
    worker->ask(reading(endless_read, endless), failing(endless));
    QTRY_VERIFY_WITH_TIMEOUT(endless->started, test::patience_ms);
    worker->requestInterruption();
    QVERIFY(worker->wait(test::patience_ms));
    QCoreApplication::processEvents();
    QVERIFY(!endless->delivered && !endless->failed);
    delete worker;
}

void TestReadWorker::a_failed_read_is_told_and_the_next_one_reads_afresh() {
    ReadWorker worker(opener, &window);
    const auto broken = std::make_shared<Outcome>();
    worker.ask(reading(u"SELECT * FROM yok"_s, broken), failing(broken));
    QTRY_VERIFY_WITH_TIMEOUT(broken->failed, test::patience_ms);
    QVERIFY(!broken->delivered);
    const auto next = std::make_shared<Outcome>();
    worker.ask(reading(u"SELECT 1"_s, next), failing(next));
    QTRY_VERIFY_WITH_TIMEOUT(next->delivered, test::patience_ms);
    QCOMPARE(opened->load(), 2);
}

QTEST_GUILESS_MAIN(TestReadWorker)
#include "tst_read_worker.moc"
