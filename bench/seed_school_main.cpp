// Writes a seeded school database for trying the program or a query by hand:
//   seed_school [--scale N] [--out FOLDER]
// The database opens with the key "selvor-bench" (benchmark data, no secret).
#include "school_seed.h"

#include "db/database_manager.h"
#include "platform/key_source.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("scale"), QStringLiteral("Multiplies every count."), QStringLiteral("N"),
                      QStringLiteral("1")});
    parser.addOption(
        {QStringLiteral("out"), QStringLiteral("Folder for selvor.db."), QStringLiteral("FOLDER")});
    parser.process(app);

    QString folder = parser.value(QStringLiteral("out"));
    if (folder.isEmpty()) {
        QTemporaryDir temp;
        temp.setAutoRemove(false);
        folder = temp.path();
    }
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("selvor.db"));
    QElapsedTimer timer;
    timer.start();
    DatabaseManager db(path, QDir(folder).filePath(QStringLiteral("yedekler")),
                       std::make_shared<platform::FixedKeySource>(QStringLiteral("selvor-bench")));
    const bench::SeededSchool school = bench::seed_school(db, parser.value(QStringLiteral("scale")).toInt());
    std::printf("%s: %d students, %d copies, %d loans (%d open) in %.1f s\n", qPrintable(path),
                school.students, school.copies, school.loans, school.open_loans,
                double(timer.elapsed()) / 1000.0);
    return 0;
}
