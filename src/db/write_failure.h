#pragma once

#include "core/app_error.h"
#include "db/sql.h"

#include <QString>

// How the text-answering writes turn a failure into their answer.
namespace db_detail {

// duplicate_text only when a primary key or UNIQUE constraint refused the row; any other
// failure (a missing required value, a foreign key, a locked file) as "HATA: " and its text.
inline QString failure_text(const std::exception& e, const QString& duplicate_text) {
    const auto* engine_error = dynamic_cast<const sql::Error*>(&e);
    if (engine_error && engine_error->is_uniqueness_violation())
        return duplicate_text;
    return QStringLiteral("HATA: ") + core::error_text(e);
}

// Undoes the open transaction after a failed write whose answer is a text: the write's own
// failure is what the caller hears about, so an error of the rollback itself is dropped.
inline void rollback_quietly(sql::Connection& conn) {
    try {
        conn.rollback();
    } catch (const std::exception&) {
    }
}

} // namespace db_detail
