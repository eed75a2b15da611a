// Student identity rebuild: an old student table (no unit column, or a number unique on its
// own) becomes unique over (okul_birimi, okul_no), in place and in one transaction, after a
// safety copy of the whole file.
#include "db/database_manager.h"

#include "core/clock.h"
#include "platform/owner_only.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString unit_column = QStringLiteral("okul_birimi");
const QString number_column = QStringLiteral("okul_no");

struct ColumnInfo {
    QString name;
    QString type;
    bool not_null = false;
    // The default as SQL source text, quotes included ('Genel', not Genel); null when the column
    // declares none.
    QVariant default_value;
    bool primary_key = false;
};

QList<ColumnInfo> student_columns(sql::Connection& conn) {
    QList<ColumnInfo> columns;
    for (const sql::Row& row : conn.execute(QStringLiteral("PRAGMA table_info(Ogrenciler)")).fetchall()) {
        ColumnInfo c;
        c.name = row[u"name"].toString();
        c.type = row[u"type"].toString();
        c.not_null = row[u"notnull"].toLongLong() != 0;
        c.default_value = row[u"dflt_value"];
        c.primary_key = row[u"pk"].toLongLong() != 0;
        columns.append(c);
    }
    return columns;
}

QString declaration(const ColumnInfo& c) {
    const QString name = DatabaseManager::_quote_identifier(c.name);
    if (c.primary_key)
        return name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    QString decl = name + u' ' + (c.type.isEmpty() ? QStringLiteral("TEXT") : c.type);
    if (c.not_null)
        decl += QStringLiteral(" NOT NULL");
    if (!c.default_value.isNull())
        decl += QStringLiteral(" DEFAULT ") + c.default_value.toString();
    return decl;
}

// Copies content and times; the copy is readable by its owner only, as every backup. An existing
// target is replaced.
void copy_with_times(const QString& from, const QString& to) {
    // QFile::copy refuses to overwrite, so an old target has to go first.
    if (QFileInfo::exists(to) && !QFile::remove(to))
        throw core::AppError(QStringLiteral("Güvenlik yedeği yazılamadı: %1").arg(to));
    QFile source(from);
    if (!source.copy(to))
        throw core::AppError(QStringLiteral("Güvenlik yedeği alınamadı: %1").arg(source.errorString()));
    const QFileInfo info(from);
    QFile target(to);
    // ReadWrite opens without truncating, and setFileTime needs an open file. When the open fails,
    // the copy stands with its own times and no error is raised.
    if (target.open(QIODevice::ReadWrite)) {
        target.setFileTime(info.lastModified(), QFileDevice::FileModificationTime);
        target.setFileTime(info.lastRead(), QFileDevice::FileAccessTime);
    }
    platform::restrict_to_owner(to);
}

} // namespace

bool DatabaseManager::_student_identity_schema_needs_rebuild() {
    bool has_unit = false;
    for (const ColumnInfo& c : student_columns(conn))
        has_unit = has_unit || c.name == unit_column;
    if (!has_unit)
        return true;

    const sql::Rows indexes = conn.execute(QStringLiteral("PRAGMA index_list(Ogrenciler)")).fetchall();
    for (const sql::Row& index : indexes) {
        if (index[u"unique"].toLongLong() == 0)
            continue;
        const QString quoted = _quote_identifier(index[u"name"].toString());
        QStringList names;
        for (const sql::Row& col :
             conn.execute(QStringLiteral("PRAGMA index_info(") + quoted + u')').fetchall())
            names << col[u"name"].toString();
        // The lists are equal only when the number is the index's sole column. The rebuilt table's
        // UNIQUE over unit and number gives two names and passes, so the rebuild does not repeat
        // at the next call.
        if (names == QStringList{number_column})
            return true;
    }
    return false;
}

QString DatabaseManager::_backup_before_student_identity_migration() {
    if (!QDir().mkpath(backup_dir))
        throw core::AppError(QStringLiteral("Yedek klasörü oluşturulamadı: %1").arg(backup_dir));
    const QString stamp = core::format_time(core::clock().now_precise(), QStringLiteral("%Y%m%d_%H%M%S_%f"));
    const QString path =
        QDir(backup_dir)
            .filePath(QStringLiteral("selvor_oncesi_okul_birimi_") + stamp + QStringLiteral(".db"));
    // The copy takes just the file at db_path, so pending changes are committed before it is made.
    conn.commit();
    _write_log_into_file();
    copy_with_times(db_path, path);
    return path;
}

void DatabaseManager::_ensure_student_identity_schema() {
    if (!_student_identity_schema_needs_rebuild()) {
        _finish_student_schema_setup();
        return;
    }
    const QString backup_path = _backup_before_student_identity_migration();

    const QList<ColumnInfo> columns = student_columns(conn);
    QStringList existing_names;
    for (const ColumnInfo& c : columns)
        existing_names << c.name;
    const bool has_unit = existing_names.contains(unit_column);

    QStringList target_columns;
    for (const ColumnInfo& c : columns) {
        target_columns << declaration(c);
        // The new column sits directly after the number, the same place it gets in the insert
        // lists below.
        if (!has_unit && c.name == number_column)
            target_columns << QStringLiteral("\"okul_birimi\" TEXT NOT NULL DEFAULT 'Genel'");
    }
    if (!has_unit && !existing_names.contains(number_column))
        throw core::AppError(QStringLiteral("Öğrenci kimlik göçü için okul numarası sütunu bulunamadı."));
    // SQLite accepts table constraints only after the last column definition, so this is appended
    // last.
    target_columns << QStringLiteral("UNIQUE (\"okul_birimi\", \"okul_no\")");

    QStringList insert_columns = existing_names;
    QStringList select_parts;
    for (const QString& name : existing_names)
        select_parts << _quote_identifier(name);
    if (!has_unit) {
        // With columns ogrenci_id, okul_no, ad the number is at 1, so the unit goes in at 2 in
        // both lists. They pair by position and must stay equally long.
        const qsizetype at = insert_columns.indexOf(number_column) + 1;
        insert_columns.insert(at, unit_column);
        select_parts.insert(at, QStringLiteral("'Genel'"));
    } else {
        // NULL, '' and '  ' all become 'Genel', and ' Lise ' becomes 'Lise'. Rows that end up with
        // the same unit and number break the new UNIQUE, which fails the insert and rolls
        // everything back.
        select_parts[insert_columns.indexOf(unit_column)] =
            QStringLiteral("COALESCE(NULLIF(TRIM(\"okul_birimi\"), ''), 'Genel')");
    }
    QStringList quoted_columns;
    for (const QString& name : insert_columns)
        quoted_columns << _quote_identifier(name);

    conn.commit();
    conn.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    try {
        // Takes the write lock at once, so no other connection can change the students between the
        // copy and the swap.
        conn.execute(QStringLiteral("BEGIN IMMEDIATE"));
        conn.execute(QStringLiteral("DROP TABLE IF EXISTS Ogrenciler_yeni"));
        conn.execute(QStringLiteral("CREATE TABLE Ogrenciler_yeni (") +
                     target_columns.join(QStringLiteral(", ")) + u')');
        conn.execute(QStringLiteral("INSERT INTO Ogrenciler_yeni (") +
                     quoted_columns.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ") +
                     select_parts.join(QStringLiteral(", ")) + QStringLiteral(" FROM Ogrenciler"));
        // The old table is dropped before the new one takes its name, so references in other
        // tables keep pointing at Ogrenciler. Its indexes and triggers go with it.
        conn.execute(QStringLiteral("DROP TABLE Ogrenciler"));
        conn.execute(QStringLiteral("ALTER TABLE Ogrenciler_yeni RENAME TO Ogrenciler"));
        conn.commit();
    } catch (const std::exception& e) {
        // A failing rollback is swallowed so that enforcement is still switched back on and the
        // caller gets the error that names the backup.
        try {
            conn.rollback();
        } catch (const std::exception&) {
        }
        conn.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        throw core::AppError(QStringLiteral("Öğrenci kimlik şeması güncellenemedi. Güvenlik yedeği: ") +
                                 backup_path,
                             core::error_text(e));
    }
    conn.execute(QStringLiteral("PRAGMA foreign_keys = ON"));

    if (conn.execute(QStringLiteral("PRAGMA foreign_key_check")).fetchone())
        throw core::AppError(
            QStringLiteral("Öğrenci kimlik göçü yabancı anahtar kontrolünden geçemedi. Güvenlik yedeği: ") +
            backup_path);
    _finish_student_schema_setup();
}
