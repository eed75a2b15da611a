#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <unordered_map>

struct sqlite3_stmt;

// The prepared statements of one connection (inside the sql wrapper only). Parsing a statement
// costs about as much as running a short one, and the desk runs the same few texts over and
// over, so a statement that has finished waits here for the next use of its text.
namespace sql::detail {

struct Statement {
    QString text;
    sqlite3_stmt* handle = nullptr; // null for a text without a statement (blanks, comments)
    // Result column names, shared by every row read through the statement.
    std::shared_ptr<const QStringList> names;
    bool changes_data = false;
    // Running it may change rows of the connection's watched table (see Connection::watch_table).
    bool may_change_watched = false;

    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Finalizes the handle now (the connection is closing); the object stays harmless.
    void finalize();
};

// A statement is in exactly one place: idle here, or lent to one cursor. A cursor therefore
// never shares its statement, even with a cursor running the same text at the same time.
class StatementCache {
public:
    // At most this many idle statements are kept; the one unused longest makes room.
    static constexpr qsizetype capacity = 64;

    StatementCache() = default;
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;
    ~StatementCache() { finalize_all(); }

    // The idle statement of this text, lent out; null when none waits.
    std::unique_ptr<Statement> take(const QString& text);
    // Records a newly prepared statement as lent out.
    void lend(Statement* stmt) { lent_.insert(stmt); }
    // Takes a lent statement back: reset, its bindings cleared and kept for its text, or
    // finalized when an idle one of that text is already kept.
    void give_back(std::unique_ptr<Statement> stmt);
    // Finalizes the idle statements.
    void clear_idle() { idle_.clear(); }
    // Finalizes every statement, lent ones included, so that the connection can close for good;
    // the cursors still holding one fail on their next use.
    void finalize_all();

private:
    struct Idle {
        std::unique_ptr<Statement> stmt;
        quint64 last_use = 0;
    };
    void make_room();

    std::unordered_map<QString, Idle> idle_;
    QSet<Statement*> lent_;
    quint64 uses_ = 0;
};

} // namespace sql::detail
