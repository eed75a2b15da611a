/*
 * Gives tests a seeded database that can be put back to its starting state without being rebuilt
 * each time. create() seeds a fresh database and keeps a copy of its schema and rows in memory.
 * reset() undoes what a test left behind and rewrites the rows from that copy, falling back to
 * create() when the connection is closed or the schema differs.
 */
#include "support/reseeded_database.h"

#include "support/circulation_rows.h"
#include "support/raw_sql.h"

#include <sqlite3.h>

namespace test {

namespace {

const QString counters = QStringLiteral("sqlite_sequence");

QString quoted(QString name) {
    // Doubling inner quotes keeps any name a single identifier: a"b becomes "a""b".
    return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

ReseededDatabase::ReseededDatabase(Seed seed) : seed_(std::move(seed)) {
    create();
}

ReseededDatabase::~ReseededDatabase() = default;

void ReseededDatabase::create() {
    // The manager goes before the temporary database it was opened from.
    db_.reset();
    temp_ = std::make_unique<TempDatabase>();
    db_ = temp_->open();
    seed_(*db_);
    // Without this commit, the rollback in reset() could undo the seed.
    raw_conn(*db_).commit();
    backup_dir_ = db_->backup_dir;
    schema_ = schema();
    tables_.clear();
    // Every table, the engine's own counters last.
    const QStringList names =
        query(*db_, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                   "ORDER BY name = 'sqlite_sequence', name"));
    for (const QString& name : names) {
        Table table{name, {}, {}};
        for (const sql::Row& row :
             raw_conn(*db_).execute(QStringLiteral("SELECT * FROM ") + quoted(name)).fetchall()) {
            // Column names are stored for each row, parallel to its values, and restore_table()
            // relies on both lists having the same length.
            table.columns << row.names();
            table.rows << row.values();
        }
        tables_ << table;
    }
}

QStringList ReseededDatabase::schema() {
    return query(
        *db_, QStringLiteral("SELECT type, name, coalesce(sql, '') FROM sqlite_master ORDER BY type, name"));
}

void ReseededDatabase::drop_added_triggers() {
    const QStringList added =
        query(*db_, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'"));
    // schema() renders a trigger as "trigger|name|sql", so this prefix finds the seeded ones. A
    // seeded trigger that was changed stays, and the schema comparison in reset() then forces a
    // rebuild.
    for (const QString& name : added)
        if (schema_.filter(QStringLiteral("trigger|") + name + u'|').isEmpty())
            raw_conn(*db_).execute(QStringLiteral("DROP TRIGGER ") + quoted(name));
}

// Use the returned reference afterwards, since a rebuild replaces the manager and leaves older
// references dangling.
DatabaseManager& ReseededDatabase::reset() {
    sql::Connection& conn = raw_conn(*db_);
    if (!conn.is_open()) {
        create();
        return *db_;
    }
    // An authorizer left in place would refuse the very statements that put things back.
    sqlite3_set_authorizer(conn.handle(), nullptr, nullptr);
    conn.rollback();
    // Added triggers go before the comparison, where they would force a rebuild, and before the
    // rows are restored, where they could fire.
    drop_added_triggers();
    if (schema() != schema_) {
        create();
        return *db_;
    }
    db_->backup_dir = backup_dir_;
    restore_rows();
    return *db_;
}

void ReseededDatabase::restore_rows() {
    sql::Connection& conn = raw_conn(*db_);
    // The seeded rows satisfy every foreign key; checked one statement at a time, tables emptied
    // and filled in any order would not.
    conn.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    for (const Table& table : tables_)
        if (table.name != counters)
            conn.execute(QStringLiteral("DELETE FROM ") + quoted(table.name));
    for (const Table& table : tables_)
        if (table.name != counters)
            restore_table(table);
    // The inserts above moved the counters: they go back last.
    for (const Table& table : tables_)
        if (table.name == counters) {
            // Counter rows written by the inserts would otherwise remain beside the restored ones.
            conn.execute(QStringLiteral("DELETE FROM ") + quoted(counters));
            restore_table(table);
        }
    conn.commit();
    conn.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
}

void ReseededDatabase::restore_table(const Table& table) {
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        QStringList columns;
        for (const QString& column : table.columns[r])
            columns << quoted(column);
        // One mark per column, so two columns give "?, ?" and the values are bound rather than
        // written into the text.
        const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(u", ");
        raw_conn(*db_).execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(quoted(table.name), columns.join(u", "), marks),
                               table.rows[r]);
    }
}

} // namespace test
