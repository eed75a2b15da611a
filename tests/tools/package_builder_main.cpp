// Builds one migration package from a test database in a process of its own, so that a test can
// kill it part-way: half-way through the archive it prints "half" and waits on its input until it
// is killed. Arguments: the database file and the package's path.
#include "db/database_manager.h"
#include "platform/key_source.h"
#include "support/temp_database.h"
#include "tools/migration_package.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3)
        return 2;
    DatabaseManager db(arguments[1], QFileInfo(arguments[1]).absolutePath(),
                       std::make_shared<platform::FixedKeySource>(test::test_key));
    const auto wait_half_way = [](double done) {
        if (done < 0.5)
            return;
        std::puts("half");
        std::fflush(stdout);
        std::getchar();
    };
    tools::prepare_cloud_migration_package(
        db, arguments[2],
        {QStringLiteral("Okul"), QStringLiteral("K1"), QStringLiteral("Yetkili"), QString(), QString()},
        wait_half_way);
    return 0;
}
