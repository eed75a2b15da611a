/*
 * Turns a freshly seeded database into one that opens as a school in use, by storing the password
 * digest, scoring the history and then setting the flag.
 */
#include "ready_school.h"

#include "db/database_manager.h"
#include "rules/program_settings.h"
#include "services/admin_password.h"

#include <QElapsedTimer>

#include <stdexcept>

namespace bench {

double make_ready(DatabaseManager& db) {
    if (!db.set_ayar(admin_password::setting_key,
                     admin_password::digest(QString::fromUtf8(ready_admin_password))))
        throw std::runtime_error("the administrator password could not be stored");
    // The same steps as the first start: the flag only after a committed scoring.
    QElapsedTimer timer;
    // Started after the password is stored, so the seconds cover the scoring alone.
    timer.start();
    if (!db.gecmis_verileri_oyunlastir())
        throw std::runtime_error("the loan history could not be scored");
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    db.set_ayar(services::program_settings::GECMIS_SENKRONIZE.key, QStringLiteral("True"));
    return seconds;
}

// The initialisers depend on the declaration order: folder, then database, then seed.
ReadySchool::ReadySchool(int scale)
    : db_(open_school_database(dir_.path())), seeded_(seed_school(*db_, scale)) {
    make_ready(*db_);
}

} // namespace bench
