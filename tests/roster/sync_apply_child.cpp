// The crash test's child: builds the synchronisation preview of the school the test seeded and
// applies it, but stops inside the transaction, after the new students and the first update are
// written, prints "applying" and waits there to be killed.
//   sync_apply_child <database file>
#include "platform/key_source.h"
#include "roster/student_sync_service.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"
#include "sync_apply_school.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Waits to be killed however long the test takes to do it. A test that ends first closes this
// input: the child then leaves without finishing the transaction.
[[noreturn]] void announce_and_wait(sqlite3_context*, int, sqlite3_value**) {
    std::puts("applying");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    std::_Exit(3);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    DatabaseManager db(path, QFileInfo(path).dir().filePath(QStringLiteral("yedekler")),
                       std::make_shared<platform::FixedKeySource>(test::test_key));
    roster::StudentSyncService service(db);
    const roster::StudentSyncPreview preview = service.build_preview(test::next_year_class_list());
    if (!preview.can_apply || preview.to_create.isEmpty() || preview.to_update.isEmpty())
        return 3;
    sqlite3_create_function(test::raw_conn(db).handle(), "announce_and_wait", 0, SQLITE_UTF8, nullptr,
                            announce_and_wait, nullptr, nullptr);
    test::raw_conn(db).execute(QStringLiteral("CREATE TEMP TRIGGER pause_mid_apply AFTER UPDATE ON "
                                              "Ogrenciler BEGIN SELECT announce_and_wait(); END"));
    service.apply_preview(preview);
    return 4; // never reached: the test kills the process inside the transaction
}
