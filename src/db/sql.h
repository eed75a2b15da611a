#pragma once

#include "core/app_error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3;

// A thin layer over SQLCipher's C API with the behaviour the whole program relies on:
// - values are always bound, never written into statement texts;
// - a data-changing statement (INSERT, UPDATE, DELETE, REPLACE) opens a transaction when none
//   is open, and it lasts until some caller commits or rolls back; reads, pragmas and schema
//   statements open none; commit and rollback are harmless when nothing is open;
// - rows are read by position and by column name (ASCII letter case ignored);
// - the connection belongs to the thread that opened it: use from any other thread throws.
namespace sql {

using Params = QVariantList;

// The engine's error classes, named as the failure rules speak of them.
enum class ErrorKind {
    Operational, // missing table or column, busy or locked file, I/O, read-only file
    Integrity,   // a constraint refused the change
    Database,    // not a database, corrupt file, other engine errors
    Programming, // closed connection, wrong thread, wrong number of bound values
    Data,        // a value too big
    Internal,
};

class Error : public core::AppError {
public:
    Error(ErrorKind kind, const QString& message, int extended_code = 0)
        : core::AppError(message), kind_(kind), extended_code_(extended_code) {}

    ErrorKind kind() const noexcept { return kind_; }
    // SQLite's extended result code (0 when the error did not come from the engine).
    int extended_code() const noexcept { return extended_code_; }
    // A primary-key or UNIQUE constraint refused the change (not NOT NULL, CHECK or a foreign key).
    bool is_uniqueness_violation() const noexcept;
    // The statement was stopped as asked (Connection::stop_statements_when).
    bool is_stop() const noexcept;

private:
    ErrorKind kind_;
    int extended_code_;
};

class Row {
public:
    Row() = default;
    Row(std::shared_ptr<const QStringList> names, QVariantList values)
        : names_(std::move(names)), values_(std::move(values)) {}

    qsizetype size() const { return values_.size(); }
    const QVariant& operator[](qsizetype index) const { return values_.at(index); }
    // The value of the column of that name, ASCII letter case ignored; throws sql::Error
    // (Programming) when the row has no such column.
    const QVariant& operator[](QStringView name) const;
    const QVariant& at(qsizetype index) const { return values_.at(index); }
    bool has_column(QStringView name) const { return index_of(name) >= 0; }
    const QStringList& names() const;
    const QVariantList& values() const { return values_; }
    QVariantMap to_map() const;

private:
    qsizetype index_of(QStringView name) const;

    std::shared_ptr<const QStringList> names_;
    QVariantList values_;
};

using Rows = QList<Row>;

namespace detail {
struct ConnectionState;
struct Statement;
} // namespace detail

class Cursor {
public:
    Cursor();
    ~Cursor();
    Cursor(Cursor&&) noexcept;
    Cursor& operator=(Cursor&&) noexcept;

    // Runs one statement; its first result row (if any) is read at once so that errors show
    // here. A previous result of this cursor is discarded.
    Cursor& execute(const QString& statement, const Params& params = {});
    // Runs one data-changing statement once per parameter list; rowcount is the sum.
    Cursor& executemany(const QString& statement, const QList<Params>& param_lists);

    std::optional<Row> fetchone();
    Rows fetchall();

    // Rows changed by the last data-changing statement; -1 after any other statement.
    qint64 rowcount() const { return rowcount_; }
    // Row id of the last inserted row on this cursor.
    qint64 lastrowid() const { return lastrowid_; }
    // Result column names of the last statement.
    QStringList description() const;

private:
    friend class Connection;
    explicit Cursor(std::shared_ptr<detail::ConnectionState> state);
    // Gives the statement back to the connection's cache.
    void release();
    // Reads the next row into pending_; `first` after binding, when the engine may have prepared
    // the statement again.
    void step(bool first);

    std::shared_ptr<detail::ConnectionState> state_;
    // Lent by the connection while rows are still to be read; given back once they are all read.
    std::unique_ptr<detail::Statement> stmt_;
    std::shared_ptr<const QStringList> names_;
    std::optional<Row> pending_;
    qint64 rowcount_ = -1;
    qint64 lastrowid_ = 0;
};

class DurableUnit;
class ReadSnapshot;

class Connection {
public:
    Connection() = default; // no database: every use throws as on a closed connection

    // Opens (and when missing creates) the database file. No key is applied yet.
    static Connection open(const QString& path);

    // Applies the SQLCipher passphrase; must come before any other statement. The program keys
    // through cipher_format::apply_key, which also fixes the file's format.
    void apply_key(const QString& key);

    Cursor cursor();
    Cursor execute(const QString& statement, const Params& params = {});

    void commit();
    void rollback();
    // Writes every committed change still in the write-ahead log into the database file and
    // empties the log when no one else holds it, so that a copy of the file alone is complete.
    // Throws when some committed change stays in the log only: another connection reads an
    // older state, or this connection has a transaction open. Harmless without a log.
    void checkpoint();
    void close();

    bool is_open() const;
    bool in_transaction() const;
    sqlite3* handle() const;

    // Counts from now on whatever may change rows of `table` through this connection: every
    // statement that writes and names it, every rollback (also one the engine makes when it
    // aborts a transaction) and closing. A value read from the table is still current while
    // watched_table_changes() stays as it was when it was read. One table per connection, named
    // before any cursor holds a statement.
    void watch_table(const QString& table);
    // Throws as any use of a closed connection or from another thread does.
    quint64 watched_table_changes() const;

    // From now on every statement of this connection asks `stop` every thousand steps of the
    // engine and, once it answers true, ends with an Operational error ("interrupted"); a read
    // stopped half-way reads no more rows. An empty function lets statements run to their end.
    void stop_statements_when(std::function<bool()> stop);

private:
    friend class DurableUnit;
    friend class ReadSnapshot;
    std::shared_ptr<detail::ConnectionState> state_;
};

// Lets a run of reads share one read transaction of the engine: each read on its own takes the
// file's locks and gives them back, several system calls apiece, which a desk action of half a
// dozen reads pays for every time. Writes keep their rules: until the first data-changing
// statement the connection reports no transaction, that statement's transaction is the shared
// one, and the commit or rollback that ends it ends the sharing (later reads take their own locks
// again). At its end a transaction no data-changing statement has joined is closed; pending
// writes stay as they are. When the connection already has a transaction open, it does nothing;
// operations that open a transaction of their own (BEGIN IMMEDIATE, a durable unit) cannot run
// inside it.
class ReadSnapshot {
public:
    explicit ReadSnapshot(Connection& conn);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    Connection& conn_;
    bool active_ = false;
};

// What a rollback() inside a durable unit undoes.
enum class UnitUndo {
    // Only the work of the operation that rolls back: the others' commits stay. The engine keeps
    // this promise with a savepoint, which copies (and encrypts) every page written after the
    // unit's first commit once more.
    each_operation,
    // The whole unit: nothing of it stays, the unit is over and finish() throws; an exception that
    // leaves the unit's scope undoes it too, instead of committing what the operations kept. For
    // callers that would rather do the whole work again another way than pay for the savepoint.
    whole_unit,
};

// Gathers the commits of several operations into one durable commit at its end. Each operation
// inside keeps its own rules: its commit() keeps its work, its rollback() undoes what `undo` says,
// and a failed write still leaves nothing of itself. Only the disk write is shared, so a desk
// action of four writes pays for one. The unit ends with finish() (throws when the final commit
// fails, after rolling everything back) or with its destructor. Operations that open an
// immediate transaction of their own cannot run inside a unit. When the connection already has
// pending work, the unit does nothing and every commit stays as it is.
class DurableUnit {
public:
    explicit DurableUnit(Connection& conn, UnitUndo undo = UnitUndo::each_operation);
    ~DurableUnit();
    DurableUnit(const DurableUnit&) = delete;
    DurableUnit& operator=(const DurableUnit&) = delete;

    void finish();
    // Whether the unit gathers the commits; false when the connection had pending work of
    // someone else, and every commit stays as it is.
    bool gathers() const { return active_; }

private:
    void roll_back_all() noexcept;

    Connection& conn_;
    UnitUndo undo_;
    int uncaught_at_start_;
    bool active_ = false;
};

// Rolls back what a write began unless the write reached commit(): a failed write never leaves
// its transaction open for the next unrelated commit. A transaction that was already open when
// the guard was made belongs to someone else and is left alone.
class WriteGuard {
public:
    explicit WriteGuard(Connection& conn) : conn_(conn), began_(!conn.in_transaction()) {}
    ~WriteGuard();
    WriteGuard(const WriteGuard&) = delete;
    WriteGuard& operator=(const WriteGuard&) = delete;

    void commit();

private:
    Connection& conn_;
    bool began_;
    bool done_ = false;
};

} // namespace sql
