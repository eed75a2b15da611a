#include "db/sql.h"

#include "core/text_rules.h"
#include "db/statement_cache.h"

#include <sqlite3.h>

#include <sstream>
#include <thread>
#include <utility>

namespace sql {

namespace detail {

struct ConnectionState {
    sqlite3* db = nullptr;
    std::thread::id owner;
    StatementCache statements;
    // See Connection::watch_table.
    QString watched_table;
    quint64 watched_changes = 0;
    // Inside a durable unit (see DurableUnit): writes since the last commit() of an operation.
    bool in_unit = false;
    bool unit_dirty = false;
    // The unit's savepoint marks its last commit; it is opened at the first commit only (see
    // DurableUnit), since before that the unit's transaction itself is the mark.
    bool unit_savepoint_open = false;
    // A rollback() inside the unit undoes the whole unit (UnitUndo::whole_unit).
    bool unit_undoes_whole = false;
    // The engine's error that rolled the unit's whole transaction back (a full disk, an I/O
    // error, a trigger's RAISE(ROLLBACK)): nothing more runs inside the unit, which fails with it.
    std::optional<Error> unit_abort;
    // A ReadSnapshot's transaction that nothing has written in yet (see ReadSnapshot).
    bool snapshot_read_only = false;
    // See Connection::stop_statements_when.
    std::function<bool()> stop;

    ~ConnectionState() {
        statements.finalize_all();
        if (db)
            sqlite3_close_v2(db);
    }
};

} // namespace detail

namespace {

ErrorKind kind_of(int code) {
    switch (code & 0xff) {
    case SQLITE_ERROR:
    case SQLITE_PERM:
    case SQLITE_ABORT:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_INTERRUPT:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_EMPTY:
    case SQLITE_SCHEMA:
        return ErrorKind::Operational;
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
        return ErrorKind::Integrity;
    case SQLITE_TOOBIG:
        return ErrorKind::Data;
    case SQLITE_INTERNAL:
    case SQLITE_NOTFOUND:
        return ErrorKind::Internal;
    case SQLITE_MISUSE:
    case SQLITE_RANGE:
        return ErrorKind::Programming;
    default:
        return ErrorKind::Database;
    }
}

[[noreturn]] void throw_engine_error(sqlite3* db, int rc) {
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    const QString message =
        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw Error(kind_of(extended), message, extended);
}

QString thread_text(std::thread::id id) {
    std::ostringstream s;
    s << id;
    return QString::fromStdString(s.str());
}

detail::ConnectionState& usable(const std::shared_ptr<detail::ConnectionState>& state) {
    if (!state || !state->db)
        throw Error(ErrorKind::Programming, QStringLiteral("Cannot operate on a closed database."));
    const auto here = std::this_thread::get_id();
    if (here != state->owner)
        throw Error(ErrorKind::Programming,
                    QStringLiteral("SQLite objects created in a thread can only be used in that same "
                                   "thread. The object was created in thread id %1 and this is thread id %2.")
                        .arg(thread_text(state->owner), thread_text(here)));
    return *state;
}

// The statement's first keyword, upper-cased, past blanks and comments.
QString first_keyword(const QString& statement) {
    qsizetype i = 0;
    const qsizetype n = statement.size();
    while (i < n) {
        if (statement[i].isSpace()) {
            ++i;
        } else if (statement.mid(i, 2) == u"--") {
            while (i < n && statement[i] != u'\n')
                ++i;
        } else if (statement.mid(i, 2) == u"/*") {
            const qsizetype end = statement.indexOf(u"*/", i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    qsizetype j = i;
    while (j < n && statement[j].isLetter())
        ++j;
    return statement.mid(i, j - i).toUpper();
}

// The first keyword decides whether a statement changes data (and so opens a transaction).
bool is_data_changing(const QString& keyword) {
    return keyword == u"INSERT" || keyword == u"UPDATE" || keyword == u"DELETE" || keyword == u"REPLACE";
}

bool only_blank_or_comments(const char* tail) {
    const QString rest = QString::fromUtf8(tail);
    qsizetype i = 0;
    while (i < rest.size()) {
        if (rest[i].isSpace() || rest[i] == u';') {
            ++i;
        } else if (rest.mid(i, 2) == u"--") {
            while (i < rest.size() && rest[i] != u'\n')
                ++i;
        } else if (rest.mid(i, 2) == u"/*") {
            const qsizetype end = rest.indexOf(u"*/", i + 2);
            i = end < 0 ? rest.size() : end + 2;
        } else {
            return false;
        }
    }
    return true;
}

std::shared_ptr<const QStringList> column_names(sqlite3_stmt* handle) {
    auto names = std::make_shared<QStringList>();
    const int columns = handle ? sqlite3_column_count(handle) : 0;
    names->reserve(columns);
    for (int c = 0; c < columns; ++c)
        names->append(QString::fromUtf8(sqlite3_column_name(handle, c)));
    return names;
}

std::unique_ptr<detail::Statement> prepare(sqlite3* db, const QString& statement,
                                           const QString& watched_table) {
    const QByteArray text = statement.toUtf8();
    auto stmt = std::make_unique<detail::Statement>();
    stmt->text = statement;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt->handle, &tail);
    if (rc != SQLITE_OK)
        throw_engine_error(db, rc);
    if (tail && !only_blank_or_comments(tail))
        throw Error(ErrorKind::Programming, QStringLiteral("You can only execute one statement at a time."));
    const QString keyword = first_keyword(statement);
    stmt->changes_data = is_data_changing(keyword);
    // Any write that names the table (rows, its schema, a whole-table delete, which reports no
    // single row) and any undo may change what was read from it.
    stmt->may_change_watched =
        keyword == u"ROLLBACK" ||
        (!watched_table.isEmpty() && stmt->handle && !sqlite3_stmt_readonly(stmt->handle) &&
         statement.contains(watched_table, Qt::CaseInsensitive));
    stmt->names = column_names(stmt->handle);
    return stmt;
}

// The statement of this text: the connection's idle one, or a newly prepared one. Either way it
// is lent to the caller alone until it is given back.
std::unique_ptr<detail::Statement> statement_for(detail::ConnectionState& state, const QString& text) {
    std::unique_ptr<detail::Statement> stmt = state.statements.take(text);
    if (!stmt) {
        stmt = prepare(state.db, text, state.watched_table);
        state.statements.lend(stmt.get());
    }
    if (stmt->may_change_watched)
        ++state.watched_changes;
    return stmt;
}

// The engine prepares a statement again by itself when the schema changed after it was prepared
// (another connection may have altered a table); its result columns are then read again.
void refresh_names(detail::Statement& stmt) {
    const int columns = sqlite3_column_count(stmt.handle);
    bool same = columns == stmt.names->size();
    for (int c = 0; same && c < columns; ++c)
        same = QAnyStringView::equal(stmt.names->at(c), QUtf8StringView(sqlite3_column_name(stmt.handle, c)));
    if (!same)
        stmt.names = column_names(stmt.handle);
}

// After a failed statement: inside a unit whose transaction the engine has rolled back, the unit is
// over and this error is what it fails with.
void note_unit_abort(detail::ConnectionState& state, const Error& error) {
    if (state.in_unit && !state.unit_abort && sqlite3_get_autocommit(state.db))
        state.unit_abort = error;
}

// A statement run after the unit's transaction is gone would begin a transaction of its own,
// outside the unit: it fails with the unit's error instead.
void refuse_if_unit_aborted(const detail::ConnectionState& state) {
    if (state.in_unit && state.unit_abort)
        throw *state.unit_abort;
}

// Runs one of the wrapper's own transaction statements (BEGIN, COMMIT, savepoints).
void run_control(detail::ConnectionState& state, const QString& text) {
    std::unique_ptr<detail::Statement> stmt = statement_for(state, text);
    const int rc = sqlite3_step(stmt->handle);
    // Read the message before the statement is reset: the reset may replace it.
    const int extended = sqlite3_extended_errcode(state.db);
    const QString message = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(state.db));
    state.statements.give_back(std::move(stmt));
    if (rc != SQLITE_DONE) {
        const Error error(kind_of(extended), message, extended);
        note_unit_abort(state, error);
        throw error;
    }
}

void begin_if_needed(detail::ConnectionState& state, const detail::Statement& stmt) {
    if (!stmt.changes_data)
        return;
    // A read snapshot's transaction becomes this write's, as if the write had begun it.
    state.snapshot_read_only = false;
    if (sqlite3_get_autocommit(state.db))
        run_control(state, QStringLiteral("BEGIN"));
}

void bind_value(sqlite3* db, sqlite3_stmt* stmt, int index, const QVariant& value) {
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(stmt, index, text.constData(), sqlite3_uint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        throw_engine_error(db, rc);
}

void bind_all(sqlite3* db, detail::Statement& stmt, const Params& params) {
    if (!stmt.handle)
        return;
    const int expected = sqlite3_bind_parameter_count(stmt.handle);
    if (expected != params.size())
        throw Error(ErrorKind::Programming,
                    QStringLiteral("Incorrect number of bindings supplied. The current statement uses "
                                   "%1, and there are %2 supplied.")
                        .arg(expected)
                        .arg(params.size()));
    sqlite3_reset(stmt.handle);
    sqlite3_clear_bindings(stmt.handle);
    for (int i = 0; i < expected; ++i)
        bind_value(db, stmt.handle, i + 1, params[i]);
}

QVariant column_value(sqlite3_stmt* stmt, int c) {
    switch (sqlite3_column_type(stmt, c)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, c)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, c));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, c)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, c));
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, c)));
    }
    default:
        return QVariant();
    }
}

} // namespace

bool Error::is_uniqueness_violation() const noexcept {
    return extended_code_ == SQLITE_CONSTRAINT_PRIMARYKEY || extended_code_ == SQLITE_CONSTRAINT_UNIQUE;
}

bool Error::is_stop() const noexcept {
    return extended_code_ == SQLITE_INTERRUPT;
}

// ---- Row

qsizetype Row::index_of(QStringView name) const {
    if (!names_)
        return -1;
    for (qsizetype i = 0; i < names_->size(); ++i)
        if (core::ascii_case_equal(names_->at(i), name))
            return i;
    return -1;
}

const QVariant& Row::operator[](QStringView name) const {
    const qsizetype i = index_of(name);
    if (i < 0)
        throw Error(ErrorKind::Programming, QStringLiteral("No item with that key: ") + name.toString());
    return values_.at(i);
}

const QStringList& Row::names() const {
    static const QStringList none;
    return names_ ? *names_ : none;
}

QVariantMap Row::to_map() const {
    QVariantMap map;
    for (qsizetype i = 0; i < values_.size(); ++i)
        map.insert(names_->at(i), values_.at(i));
    return map;
}

// ---- Cursor

Cursor::Cursor() = default;
Cursor::~Cursor() {
    release();
}
Cursor::Cursor(Cursor&&) noexcept = default;
Cursor& Cursor::operator=(Cursor&& other) noexcept {
    if (this != &other) {
        release();
        state_ = std::move(other.state_);
        stmt_ = std::move(other.stmt_);
        names_ = std::move(other.names_);
        pending_ = std::move(other.pending_);
        other.pending_.reset();
        rowcount_ = other.rowcount_;
        lastrowid_ = other.lastrowid_;
    }
    return *this;
}

Cursor::Cursor(std::shared_ptr<detail::ConnectionState> state) : state_(std::move(state)) {}

void Cursor::release() {
    pending_.reset();
    if (stmt_)
        state_->statements.give_back(std::move(stmt_));
}

void Cursor::step(bool first) {
    sqlite3* db = state_->db;
    const int rc = sqlite3_step(stmt_->handle);
    if (first && (rc == SQLITE_ROW || rc == SQLITE_DONE))
        refresh_names(*stmt_);
    if (rc == SQLITE_ROW) {
        QVariantList values;
        const int columns = int(stmt_->names->size());
        values.reserve(columns);
        for (int c = 0; c < columns; ++c)
            values.append(column_value(stmt_->handle, c));
        pending_ = Row(stmt_->names, std::move(values));
        return;
    }
    pending_.reset();
    if (rc != SQLITE_DONE) {
        // Read the message before the statement is reset: the reset may replace it.
        const int extended = sqlite3_extended_errcode(db);
        const Error error(kind_of(extended), QString::fromUtf8(sqlite3_errmsg(db)), extended);
        release();
        note_unit_abort(*state_, error);
        throw error;
    }
}

Cursor& Cursor::execute(const QString& statement, const Params& params) {
    detail::ConnectionState& state = usable(state_);
    refuse_if_unit_aborted(state);
    release();
    rowcount_ = -1;
    names_.reset();
    stmt_ = statement_for(state, statement);
    bind_all(state.db, *stmt_, params);
    begin_if_needed(state, *stmt_);
    if (!stmt_->handle) { // an empty statement
        names_ = stmt_->names;
        release();
        return *this;
    }
    const bool changes_data = stmt_->changes_data;
    step(true);
    names_ = stmt_->names;
    if (changes_data) {
        rowcount_ = sqlite3_changes(state.db);
        lastrowid_ = sqlite3_last_insert_rowid(state.db);
        state.unit_dirty = state.unit_dirty || state.in_unit;
    }
    if (!pending_)
        release();
    return *this;
}

Cursor& Cursor::executemany(const QString& statement, const QList<Params>& param_lists) {
    detail::ConnectionState& state = usable(state_);
    refuse_if_unit_aborted(state);
    release();
    rowcount_ = -1;
    names_.reset();
    stmt_ = statement_for(state, statement);
    if (!stmt_->changes_data) {
        release();
        throw Error(ErrorKind::Programming, QStringLiteral("executemany() can only execute DML statements."));
    }
    qint64 total = 0;
    for (const Params& params : param_lists) {
        bind_all(state.db, *stmt_, params);
        begin_if_needed(state, *stmt_);
        step(false);
        total += sqlite3_changes(state.db);
        lastrowid_ = sqlite3_last_insert_rowid(state.db);
        state.unit_dirty = state.unit_dirty || state.in_unit;
    }
    rowcount_ = total;
    release();
    return *this;
}

std::optional<Row> Cursor::fetchone() {
    if (!pending_)
        return std::nullopt;
    usable(state_);
    std::optional<Row> row = std::move(pending_);
    pending_.reset();
    step(false);
    if (!pending_)
        release();
    return row;
}

Rows Cursor::fetchall() {
    Rows rows;
    while (auto row = fetchone())
        rows.append(std::move(*row));
    return rows;
}

QStringList Cursor::description() const {
    return names_ ? *names_ : QStringList();
}

// ---- Connection

// The engine's own per-call locking is left out (NOMUTEX): the connection refuses every thread
// but its owner, so no two threads can use it at once.
Connection Connection::open(const QString& path) {
    Connection conn;
    conn.state_ = std::make_shared<detail::ConnectionState>();
    conn.state_->owner = std::this_thread::get_id();
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &conn.state_->db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = conn.state_->db ? QString::fromUtf8(sqlite3_errmsg(conn.state_->db))
                                                : QString::fromUtf8(sqlite3_errstr(rc));
        throw Error(kind_of(rc), message, rc);
    }
    sqlite3_extended_result_codes(conn.state_->db, 1);
    return conn;
}

void Connection::apply_key(const QString& key) {
    detail::ConnectionState& state = usable(state_);
    const QByteArray bytes = key.toUtf8();
    const int rc = sqlite3_key(state.db, bytes.constData(), int(bytes.size()));
    if (rc != SQLITE_OK)
        throw_engine_error(state.db, rc);
}

Cursor Connection::cursor() {
    usable(state_);
    return Cursor(state_);
}

Cursor Connection::execute(const QString& statement, const Params& params) {
    Cursor c = cursor();
    c.execute(statement, params);
    return c;
}

namespace {

// Inside a durable unit an operation's commit keeps its work and its rollback undoes only what
// came after the last commit: one savepoint stands for "since the last commit".
const QString unit_savepoint = QStringLiteral("SAVEPOINT selvor_birim");
const QString unit_release = QStringLiteral("RELEASE selvor_birim");
const QString unit_undo = QStringLiteral("ROLLBACK TO selvor_birim");

// Before the unit's first commit nothing of it is kept yet, so the whole transaction is undone
// and begun again: the first operation then writes no page twice (once to the savepoint's
// journal, encrypted, and once to the log).
void undo_since_last_unit_commit(detail::ConnectionState& state) {
    if (state.unit_savepoint_open) {
        run_control(state, unit_undo);
        return;
    }
    run_control(state, QStringLiteral("ROLLBACK"));
    run_control(state, QStringLiteral("BEGIN"));
}

// Ends a unit whose operation rolled back when the unit promised no more than all or nothing:
// every write of it is undone, and whatever runs inside it afterwards fails as after an engine
// abort, so nothing can slip into a transaction of its own.
void abandon_unit(detail::ConnectionState& state) {
    run_control(state, QStringLiteral("ROLLBACK"));
    state.unit_abort = Error(ErrorKind::Operational,
                             QStringLiteral("Bir işlem geri alındığı için birimin tamamı geri alındı."));
}

} // namespace

void Connection::commit() {
    detail::ConnectionState& state = usable(state_);
    if (state.in_unit) {
        refuse_if_unit_aborted(state);
        if (state.unit_dirty && !state.unit_undoes_whole) {
            if (std::exchange(state.unit_savepoint_open, true))
                run_control(state, unit_release);
            run_control(state, unit_savepoint);
        }
        state.unit_dirty = false;
    } else if (!sqlite3_get_autocommit(state.db)) {
        state.snapshot_read_only = false;
        run_control(state, QStringLiteral("COMMIT"));
    }
}

void Connection::rollback() {
    detail::ConnectionState& state = usable(state_);
    if (state.in_unit) {
        // After the engine's own rollback nothing of the unit is left to undo.
        if (state.unit_dirty && !state.unit_abort) {
            if (state.unit_undoes_whole)
                abandon_unit(state);
            else
                undo_since_last_unit_commit(state);
        }
        state.unit_dirty = false;
    } else if (!sqlite3_get_autocommit(state.db)) {
        state.snapshot_read_only = false;
        run_control(state, QStringLiteral("ROLLBACK"));
    }
}

void Connection::checkpoint() {
    detail::ConnectionState& state = usable(state_);
    int in_log = -1;
    int written = -2;
    const int rc = sqlite3_wal_checkpoint_v2(state.db, "main", SQLITE_CHECKPOINT_TRUNCATE, &in_log, &written);
    // Busy only for emptying the log (a writer holds it) still leaves the file complete.
    if (rc == SQLITE_OK || (rc == SQLITE_BUSY && in_log == written))
        return;
    throw_engine_error(state.db, rc);
}

void Connection::close() {
    if (!state_ || !state_->db)
        return;
    usable(state_);
    // Cursors that still hold a statement fail from now on. With no statement left the engine
    // closes at once, and the last connection to the file writes the log into it.
    state_->statements.finalize_all();
    const int rc = sqlite3_close_v2(state_->db);
    state_->db = nullptr;
    ++state_->watched_changes;
    if (rc != SQLITE_OK)
        throw Error(kind_of(rc), QString::fromUtf8(sqlite3_errstr(rc)), rc);
}

bool Connection::is_open() const {
    return state_ && state_->db;
}

bool Connection::in_transaction() const {
    if (!is_open())
        return false;
    if (state_->in_unit)
        return state_->unit_dirty;
    return !sqlite3_get_autocommit(state_->db) && !state_->snapshot_read_only;
}

sqlite3* Connection::handle() const {
    return state_ ? state_->db : nullptr;
}

void Connection::watch_table(const QString& table) {
    detail::ConnectionState& state = usable(state_);
    state.watched_table = table;
    // Statements kept so far were not judged against this table.
    state.statements.clear_idle();
    sqlite3_rollback_hook(
        state.db, [](void* watcher) { ++static_cast<detail::ConnectionState*>(watcher)->watched_changes; },
        &state);
}

quint64 Connection::watched_table_changes() const {
    return usable(state_).watched_changes;
}

void Connection::stop_statements_when(std::function<bool()> stop) {
    detail::ConnectionState& state = usable(state_);
    state.stop = std::move(stop);
    if (!state.stop) {
        sqlite3_progress_handler(state.db, 0, nullptr, nullptr);
        return;
    }
    constexpr int steps_between_asks = 1000;
    sqlite3_progress_handler(
        state.db, steps_between_asks,
        [](void* asked) { return static_cast<detail::ConnectionState*>(asked)->stop() ? 1 : 0; }, &state);
}

// ---- DurableUnit

DurableUnit::DurableUnit(Connection& conn, UnitUndo undo)
    : conn_(conn), undo_(undo), uncaught_at_start_(std::uncaught_exceptions()) {
    detail::ConnectionState& state = usable(conn.state_);
    // Only a connection with nothing pending can gather a unit; otherwise commits stay as they are.
    if (state.in_unit || !sqlite3_get_autocommit(state.db))
        return;
    run_control(state, QStringLiteral("BEGIN"));
    state.in_unit = true;
    state.unit_dirty = false;
    state.unit_savepoint_open = false;
    state.unit_undoes_whole = undo == UnitUndo::whole_unit;
    state.unit_abort.reset();
    active_ = true;
}

DurableUnit::~DurableUnit() {
    if (!active_)
        return;
    if (undo_ == UnitUndo::whole_unit && std::uncaught_exceptions() > uncaught_at_start_) {
        roll_back_all();
        return;
    }
    try {
        finish();
    } catch (const std::exception&) {
        // finish() already rolled back; the caller that wanted to know called finish() itself.
    }
}

void DurableUnit::roll_back_all() noexcept {
    active_ = false;
    if (!conn_.is_open())
        return;
    detail::ConnectionState& state = *conn_.state_;
    state.in_unit = false;
    state.unit_dirty = false;
    state.unit_savepoint_open = false;
    state.unit_abort.reset();
    if (!sqlite3_get_autocommit(state.db))
        sqlite3_exec(state.db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void DurableUnit::finish() {
    if (!active_)
        return;
    active_ = false;
    detail::ConnectionState& state = usable(conn_.state_);
    state.in_unit = false;
    const bool uncommitted = std::exchange(state.unit_dirty, false);
    // Without a savepoint, work no operation committed can be dropped only with the whole unit.
    if (uncommitted && state.unit_undoes_whole && !state.unit_abort)
        abandon_unit(state);
    if (state.unit_abort) {
        // The engine rolled everything back already; its error is the unit's answer.
        const Error abort = *std::exchange(state.unit_abort, std::nullopt);
        throw abort;
    }
    try {
        // Work no operation committed is dropped, as closing the connection would drop it.
        if (uncommitted)
            undo_since_last_unit_commit(state);
        if (std::exchange(state.unit_savepoint_open, false))
            run_control(state, unit_release);
        run_control(state, QStringLiteral("COMMIT"));
    } catch (const std::exception&) {
        if (!sqlite3_get_autocommit(state.db))
            sqlite3_exec(state.db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// ---- ReadSnapshot

ReadSnapshot::ReadSnapshot(Connection& conn) : conn_(conn) {
    detail::ConnectionState& state = usable(conn.state_);
    if (state.in_unit || !sqlite3_get_autocommit(state.db))
        return;
    run_control(state, QStringLiteral("BEGIN"));
    state.snapshot_read_only = true;
    active_ = true;
}

ReadSnapshot::~ReadSnapshot() {
    if (!active_ || !conn_.is_open())
        return;
    detail::ConnectionState& state = *conn_.state_;
    if (!std::exchange(state.snapshot_read_only, false) || sqlite3_get_autocommit(state.db))
        return;
    // No write joined it: ending it keeps nothing of anyone's, so a failure to end it concerns no one.
    sqlite3_exec(state.db, "COMMIT", nullptr, nullptr, nullptr);
}

// ---- WriteGuard

WriteGuard::~WriteGuard() {
    if (done_ || !began_)
        return;
    try {
        conn_.rollback();
    } catch (const std::exception&) {
        // The write already failed; its own error is the one that matters.
    }
}

void WriteGuard::commit() {
    conn_.commit();
    done_ = true;
}

} // namespace sql
