#pragma once

// Reads a plain copy of the database with the sqlite3 command-line tool, an engine of its own
// with no key, and compares it with the encrypted source row by row.
#include "support/patience.h"
#include "support/raw_sql.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace test {

// Whether the sqlite3 tool is installed (scripts/install-deps.sh installs it); tests that read a
// plain copy skip without it.
inline bool sqlite3_available() {
    return !QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty();
}

// The output lines of one statement run by the sqlite3 tool on `path`; fails the test when the
// tool cannot read the file.
inline QStringList sqlite3_lines(const QString& path, const QString& statement) {
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path, statement});
    if (!tool.waitForFinished(test::patience_ms) || tool.exitCode() != 0) {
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

// The rows a plain copy must hold: the source's, with the values of the two secret settings
// emptied and their rows kept.
inline QStringList expected_copy_rows(DatabaseManager& source) {
    QStringList lines = source_rows(source);
    for (QString& line : lines)
        for (const QString& key : {QStringLiteral("admin_sifre"), QStringLiteral("google_books_api_key")})
            if (line.startsWith(u'\'' + key + QStringLiteral("'|")))
                line = u'\'' + key + QStringLiteral("'|''");
    return lines;
}

// The two secret settings and an ordinary one as the plain copy at `path` holds them, each
// "name=value" with the value quoted by the engine ('' for an empty text, NULL for none).
inline QStringList copy_settings(const QString& path) {
    return sqlite3_lines(path,
                         QStringLiteral("SELECT ayar_adi || '=' || quote(ayar_degeri) FROM SistemAyarlari "
                                        "WHERE ayar_adi IN ('admin_sifre', 'google_books_api_key', "
                                        "'odunc_gun_sayisi') ORDER BY ayar_adi"));
}

inline const QStringList settings_without_secrets{QStringLiteral("admin_sifre=''"),
                                                  QStringLiteral("google_books_api_key=''"),
                                                  QStringLiteral("odunc_gun_sayisi='21'")};

// The two secret settings as the encrypted source holds them, read past the settings the
// manager keeps.
inline QStringList source_secrets(DatabaseManager& source) {
    QStringList values;
    for (const sql::Row& row :
         raw_conn(source)
             .execute(QStringLiteral("SELECT ayar_degeri FROM SistemAyarlari WHERE ayar_adi IN "
                                     "('admin_sifre', 'google_books_api_key') ORDER BY ayar_adi"))
             .fetchall())
        values << row[0].toString();
    return values;
}

inline QStringList plain_copy_rows(DatabaseManager& source, const QString& plain_path) {
    return all_rows(source,
                    [&plain_path](const QString& statement) { return sqlite3_lines(plain_path, statement); });
}

} // namespace test
