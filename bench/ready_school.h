#pragma once

class DatabaseManager;

namespace bench {

// The administrator password a ready school opens with. Benchmark data only: it guards nothing.
inline constexpr const char* ready_admin_password = "selvor-yonetici";

// Makes a seeded school open in the program without a question, as a school in use would: the
// administrator password stored as the program stores it (its digest), and the loan history
// scored for the reading game with the flag that says so. Answers the seconds the scoring took;
// throws when the scoring fails.
double make_ready(DatabaseManager& db);

} // namespace bench
