#include "db/statement_cache.h"

#include <sqlite3.h>

#include <algorithm>

namespace sql::detail {

Statement::~Statement() {
    finalize();
}

void Statement::finalize() {
    sqlite3_finalize(handle);
    handle = nullptr;
}

std::unique_ptr<Statement> StatementCache::take(const QString& text) {
    const auto found = idle_.find(text);
    if (found == idle_.end())
        return nullptr;
    std::unique_ptr<Statement> stmt = std::move(found->second.stmt);
    idle_.erase(found);
    lent_.insert(stmt.get());
    return stmt;
}

void StatementCache::give_back(std::unique_ptr<Statement> stmt) {
    lent_.remove(stmt.get());
    if (!stmt->handle)
        return;
    const auto [slot, free] = idle_.try_emplace(stmt->text);
    if (!free)
        return;
    // A statement left half-read still holds its read transaction until it is reset.
    sqlite3_reset(stmt->handle);
    sqlite3_clear_bindings(stmt->handle);
    slot->second = Idle{std::move(stmt), ++uses_};
    make_room();
}

void StatementCache::make_room() {
    if (qsizetype(idle_.size()) <= capacity)
        return;
    // The statement just kept was used last, so it is never the one to go.
    const auto oldest = std::min_element(idle_.begin(), idle_.end(), [](const auto& a, const auto& b) {
        return a.second.last_use < b.second.last_use;
    });
    idle_.erase(oldest);
}

void StatementCache::finalize_all() {
    idle_.clear();
    for (Statement* stmt : std::as_const(lent_))
        stmt->finalize();
    lent_.clear();
}

} // namespace sql::detail
