#pragma once

#include <QString>

#include <memory>

class DatabaseManager;

namespace bench {

// The key of every seeded database (benchmark data, no secret).
inline constexpr const char* seeded_school_key = "selvor-bench";

// What a seeded school holds, for the benchmarks to pick from.
struct SeededSchool {
    int students = 0;
    int copies = 0;
    int loans = 0;
    int open_loans = 0;
    QString sample_okul_no;    // a number one active student has
    QString sample_title_word; // a word that stands in some titles
};

// Fills a freshly created database with a realistic school of the given scale (1 = 2,000
// students over three units and about 60 classes, 20,000 copies over about 8,000 ISBNs,
// 100,000 loans over three school years of which about 400 are open, 300 waiting reservations,
// 5,000 ledger rows, fines on under "Hibrit" and a school year's closed days). Deterministic:
// the same scale gives the same data. The loan history is left unscored, as in a school that has
// not yet started this version of the program.
SeededSchool seed_school(DatabaseManager& db, int scale);

// Opens (creating) `folder`/selvor.db with the seeded school's key, its backups in
// `folder`/yedekler: the database every benchmark program seeds.
std::unique_ptr<DatabaseManager> open_school_database(const QString& folder);

} // namespace bench
