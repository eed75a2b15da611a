#pragma once

#include "db/sql.h"

#include <functional>

namespace db_detail {

// Reads a long list in steps of `rows_per_step` rows, so that no read stays open while the
// caller handles events between them: `step(rows_so_far)` reads the next step (the first when
// nothing is read yet), going on after the last row read. `between_steps` runs after each full
// step; when it answers false the reading stops with the rows read so far. Without it the steps
// follow each other.
inline sql::Rows read_in_steps(const std::function<sql::Rows(const sql::Rows& so_far)>& step,
                               const std::function<bool()>& between_steps, int rows_per_step) {
    sql::Rows rows = step(sql::Rows());
    qsizetype last_step = rows.size();
    while (last_step == rows_per_step && (!between_steps || between_steps())) {
        const sql::Rows next = step(rows);
        rows.append(next);
        last_step = next.size();
    }
    return rows;
}

} // namespace db_detail
