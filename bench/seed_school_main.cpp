// Writes a seeded school database for trying the program or a query by hand:
//   seed_school [--scale N] [--out FOLDER] [--ready]
// A folder that already holds a school is not seeded again: --ready then readies that school
// (which is how a school seeded by one build is opened and written by another).
// The database opens with the key "selvor-bench" (benchmark data, no secret). With --ready the
// program opens it as it stands: the administrator password is "selvor-yonetici" and the loan
// history is scored; the time that scoring takes is what a school's first start waits.
#include "ready_school.h"
#include "school_seed.h"

#include "db/database_manager.h"
#include "platform/key_source.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>

namespace {

std::unique_ptr<DatabaseManager> open_school(const QString& folder) {
    return std::make_unique<DatabaseManager>(
        QDir(folder).filePath(QStringLiteral("selvor.db")), QDir(folder).filePath(QStringLiteral("yedekler")),
        std::make_shared<platform::FixedKeySource>(QString::fromUtf8(bench::seeded_school_key)));
}

void seed(const QString& folder, int scale) {
    QElapsedTimer timer;
    timer.start();
    const bench::SeededSchool school = bench::seed_school(*open_school(folder), scale);
    std::printf("%s: %d students, %d copies, %d loans (%d open) in %.1f s\n",
                qPrintable(QDir(folder).filePath(QStringLiteral("selvor.db"))), school.students,
                school.copies, school.loans, school.open_loans, double(timer.elapsed()) / 1000.0);
}

// Opened afresh, as the program opens it at its first start.
void make_ready(const QString& folder) {
    const double seconds = bench::make_ready(*open_school(folder));
    std::printf("ready to open: loan history scored in %.2f s, administrator password \"%s\"\n", seconds,
                bench::ready_admin_password);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("scale"), QStringLiteral("Multiplies every count."), QStringLiteral("N"),
                      QStringLiteral("1")});
    parser.addOption(
        {QStringLiteral("out"), QStringLiteral("Folder for selvor.db."), QStringLiteral("FOLDER")});
    parser.addOption({QStringLiteral("ready"),
                      QStringLiteral("Store the administrator password and score the loan history, so that "
                                     "the program opens the school without a question.")});
    parser.process(app);

    QString folder = parser.value(QStringLiteral("out"));
    if (folder.isEmpty()) {
        QTemporaryDir temp;
        temp.setAutoRemove(false);
        folder = temp.path();
    }
    QDir().mkpath(folder);
    try {
        if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("selvor.db"))))
            seed(folder, parser.value(QStringLiteral("scale")).toInt());
        if (parser.isSet(QStringLiteral("ready")))
            make_ready(folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "seed_school: %s\n", e.what());
        return 1;
    }
    return 0;
}
