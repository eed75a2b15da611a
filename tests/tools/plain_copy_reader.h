#pragma once

// Reads a plain copy of the database with the sqlite3 command-line tool, an engine of its own
// with no key, and compares it with the encrypted source row by row.
#include "support/raw_sql.h"

#include <QProcess>
#include <QStringList>

namespace test {

// The output lines of one statement run by the sqlite3 tool on `path`; fails the test when the
// tool cannot read the file.
inline QStringList sqlite3_lines(const QString& path, const QString& statement) {
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path, statement});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0) {
        qWarning("sqlite3: %s", tool.readAllStandardError().constData());
        return {QStringLiteral("<sqlite3 failed>")};
    }
    return QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Every row of every table of the source, each value quoted by the engine, with its table name.
// `read` runs one statement and answers its lines: on the source or through the sqlite3 tool.
template <typename Read> QStringList all_rows(DatabaseManager& source, Read read) {
    QStringList lines;
    const sql::Rows tables =
        raw_conn(source)
            .execute(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                    "AND name NOT LIKE 'sqlite_%' ORDER BY name"))
            .fetchall();
    for (const sql::Row& table : tables) {
        const QString name = table[0].toString();
        QStringList quoted;
        for (const sql::Row& column :
             raw_conn(source).execute(QStringLiteral("PRAGMA table_info(\"%1\")").arg(name)).fetchall())
            quoted << QStringLiteral("quote(\"%1\")").arg(column[1].toString());
        lines << u'#' + name;
        lines << read(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid")
                          .arg(quoted.join(QStringLiteral("||'|'||")), name));
    }
    return lines;
}

inline QStringList source_rows(DatabaseManager& source) {
    return all_rows(source, [&source](const QString& statement) {
        QStringList lines;
        for (const sql::Row& row : raw_conn(source).execute(statement).fetchall())
            lines << row[0].toString();
        return lines;
    });
}

inline QStringList plain_copy_rows(DatabaseManager& source, const QString& plain_path) {
    return all_rows(source,
                    [&plain_path](const QString& statement) { return sqlite3_lines(plain_path, statement); });
}

} // namespace test
