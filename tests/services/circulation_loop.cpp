// The crash-safety test's child: lends and takes back the copies of a test database without end,
// each return late enough to be fined and to earn the reading-game award, until it is killed.
//   circulation_loop <database file> <copies> <students>
// Copies K1.. go round students 1.. (school numbers 101..), each time to another student, so
// that returns keep earning awards. Prints "ready" once the database is open and "done" after each
// lending or return it has committed, so the test kills it by its progress, not by the clock.
#include "core/clock.h"
#include "platform/key_source.h"
#include "services/loan_service.h"
#include "support/circulation_rows.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

// Every operation happens 20 days after the one before, so each return is late; a new run goes
// on from the last day the database holds.
QDate last_day_stored(DatabaseManager& db) {
    const QStringList last = test::query(
        db, QStringLiteral("SELECT max(max(alis_tarihi, coalesce(teslim_tarihi, ''))) FROM Odunc_Islemleri"));
    const QDate stored = QDate::fromString(last.value(0), Qt::ISODate);
    return stored.isValid() ? stored : QDate(2024, 1, 1);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int copies = QString::fromLatin1(argv[2]).toInt();
    const int students = QString::fromLatin1(argv[3]).toInt();
    DatabaseManager db(path, QFileInfo(path).dir().filePath(QStringLiteral("yedekler")),
                       std::make_shared<platform::FixedKeySource>(test::test_key));
    LoanService loans(db);
    QDate day = last_day_stored(db);
    std::puts("ready");
    std::fflush(stdout);

    for (qint64 turn = 0;; ++turn) {
        day = day.addDays(20);
        core::ScopedClock clock(std::make_shared<core::FixedClock>(QDateTime(day, QTime(10, 0))));
        const int n = int(turn % copies) + 1;
        const int borrower = int((n + turn / copies) % students) + 1;
        const QString kitap_id = QStringLiteral("K%1").arg(n);
        const auto copy = db.find_book_by_id(kitap_id);
        const ServiceResult result =
            copy && (*copy)[u"durum"].toString() == STATUS_RAFTA
                ? loans.checkout(QString::number(100 + borrower), kitap_id,
                                 day.addDays(14).toString(QStringLiteral("dd.MM.yyyy")))
                : loans.return_book(kitap_id);
        if (!result.success) {
            std::fprintf(stderr, "%s\n", result.message.toUtf8().constData());
            return 1;
        }
        std::puts("done");
        std::fflush(stdout);
    }
}
