// Schema: every table, created when missing, and the columns later versions added. There is no
// version number: each start brings whatever file it finds up to the current shape.
#include "db/database_manager.h"

#include "core/output.h"

namespace {

const QString create_students = QStringLiteral("CREATE TABLE IF NOT EXISTS Ogrenciler ("
                                               "ogrenci_id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                               "okul_no TEXT NOT NULL, "
                                               "okul_birimi TEXT NOT NULL DEFAULT 'Genel', "
                                               "ad TEXT NOT NULL, "
                                               "soyad TEXT NOT NULL, "
                                               "sinif TEXT, "
                                               "veli_telefon TEXT, "
                                               "UNIQUE (okul_birimi, okul_no))");

const QString create_books = QStringLiteral("CREATE TABLE IF NOT EXISTS Kitaplar ("
                                            "kitap_id TEXT PRIMARY KEY, "
                                            "isbn TEXT, "
                                            "kitap_adi TEXT NOT NULL, "
                                            "yazar TEXT, "
                                            "yayinevi TEXT, "
                                            "baski_yili TEXT, "
                                            "kategori TEXT, "
                                            "cevirmen TEXT, "
                                            "sayfa_sayisi TEXT, "
                                            "dil TEXT, "
                                            "raf_no TEXT, "
                                            "durum TEXT DEFAULT 'Rafta')");

const QString create_loans = QStringLiteral("CREATE TABLE IF NOT EXISTS Odunc_Islemleri ("
                                            "islem_id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                            "kitap_id TEXT, "
                                            "ogrenci_id INTEGER, "
                                            "alis_tarihi DATE NOT NULL, "
                                            "son_teslim_tarihi DATE NOT NULL, "
                                            "teslim_tarihi DATE, "
                                            "uzatma_sayisi INTEGER DEFAULT 0, "
                                            "oyunlastirma_sezonu INTEGER DEFAULT 1, "
                                            "FOREIGN KEY (kitap_id) REFERENCES Kitaplar(kitap_id), "
                                            "FOREIGN KEY (ogrenci_id) REFERENCES Ogrenciler(ogrenci_id))");

const QString create_reservations =
    QStringLiteral("CREATE TABLE IF NOT EXISTS Rezervasyonlar ("
                   "rez_id INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "isbn TEXT NOT NULL, "
                   "ogrenci_id INTEGER NOT NULL, "
                   "tarih DATE NOT NULL, "
                   "durum TEXT DEFAULT 'Bekliyor', "
                   "FOREIGN KEY (ogrenci_id) REFERENCES Ogrenciler(ogrenci_id))");

const QString create_settings = QStringLiteral("CREATE TABLE IF NOT EXISTS SistemAyarlari ("
                                               "ayar_adi TEXT PRIMARY KEY, "
                                               "ayar_degeri TEXT)");

const QString create_discipline =
    QStringLiteral("CREATE TABLE IF NOT EXISTS DisiplinKayitlari ("
                   "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "ogrenci_id INTEGER NOT NULL, "
                   "islem_tarihi DATETIME NOT NULL, "
                   "islem_tipi TEXT NOT NULL, "
                   "aciklama TEXT, "
                   "xp_degeri INTEGER DEFAULT 0, "
                   "tl_degeri REAL DEFAULT 0.0, "
                   "FOREIGN KEY (ogrenci_id) REFERENCES Ogrenciler(ogrenci_id))");

const QString seed_statement =
    QStringLiteral("INSERT OR IGNORE INTO SistemAyarlari (ayar_adi, ayar_degeri) VALUES (?, ?)");

struct Seed {
    const char* key;
    const char* value;
};

// Seeds 2 to 12, in order; 1 comes before the identity step and 13 after the season backfill.
constexpr Seed finishing_seeds[] = {
    {"ceza_master_switch", "0"},  {"ceza_senaryo", "Para"},    {"ceza_tolerans_gun", "0"},
    {"ceza_gunluk_bedel", "1.0"}, {"kasa_bakiye", "0.0"},      {"uzatma_limiti", "1"},
    {"okuma_xp_puani", "50"},     {"bronz_rozet_esigi", "3"},  {"gumus_rozet_esigi", "10"},
    {"altin_rozet_esigi", "25"},  {"elmas_rozet_esigi", "50"},
};

struct ColumnUpgrade {
    const char* table;
    const char* column;
    const char* type;
};

// Probe-and-add upgrades 1 to 6.
constexpr ColumnUpgrade probed_columns[] = {
    {"Kitaplar", "kapak_url", "TEXT"},          {"Ogrenciler", "veli_telefon", "TEXT"},
    {"Kitaplar", "kayit_tarihi", "TEXT"},       {"Ogrenciler", "ceza_borcu", "REAL DEFAULT 0.0"},
    {"Ogrenciler", "mahrumiyet_bitis", "DATE"}, {"Ogrenciler", "durum", "TEXT DEFAULT 'Aktif'"},
};

} // namespace

namespace {

void seed(sql::Connection& conn, const char* key, const char* value) {
    conn.execute(seed_statement, {QString::fromUtf8(key), QString::fromUtf8(value)});
}

// An ALTER that may meet an existing column: only the engine's operational error is ignored.
void add_column_ignoring_existing(sql::Connection& conn, const char* statement) {
    try {
        conn.execute(QString::fromUtf8(statement));
    } catch (const sql::Error& e) {
        if (e.kind() != sql::ErrorKind::Operational)
            throw;
    }
}

// Look-up paths of the desk: a copy's open loan, a student's open loans, the open loans (and
// the newest returns), the newest lendings, a title's reservation queue, the copies of one ISBN,
// the book list in title order and the students of one school number. Without them every lend,
// return and dashboard refresh reads whole tables. None is unique, so no rule of the schema
// changes (the identity rebuild looks at unique indexes of the student table only).
constexpr const char* lookup_indexes[] = {
    "CREATE INDEX IF NOT EXISTS ix_odunc_kitap_acik ON Odunc_Islemleri (kitap_id, teslim_tarihi)",
    "CREATE INDEX IF NOT EXISTS ix_odunc_ogrenci_acik ON Odunc_Islemleri (ogrenci_id, teslim_tarihi)",
    "CREATE INDEX IF NOT EXISTS ix_odunc_teslim ON Odunc_Islemleri (teslim_tarihi)",
    "CREATE INDEX IF NOT EXISTS ix_odunc_alis ON Odunc_Islemleri (alis_tarihi)",
    "CREATE INDEX IF NOT EXISTS ix_rezervasyon_isbn ON Rezervasyonlar (isbn, durum)",
    "CREATE INDEX IF NOT EXISTS ix_kitap_isbn ON Kitaplar (isbn)",
    // The title index carries every column of the book list, so the list and the title search
    // read no table row; it replaces the bare title index of earlier versions.
    "CREATE INDEX IF NOT EXISTS ix_kitap_liste ON Kitaplar (kitap_adi, kitap_id, isbn, yazar, raf_no, durum, "
    "kapak_url)",
    "DROP INDEX IF EXISTS ix_kitap_adi",
    // The inventory ids by length in bytes, then ASCII case aside: the next id's proposal reads the
    // longest ones first and stops once no shorter id can hold a larger number.
    "CREATE INDEX IF NOT EXISTS ix_kitap_id_uzunluk ON Kitaplar (length(CAST(kitap_id AS BLOB)), kitap_id "
    "COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS ix_ogrenci_no ON Ogrenciler (okul_no)",
    // Holds only loans without a season (normally none), so the backfill at every start reads
    // this empty index instead of the whole loan history.
    // One statement over two lines: the brackets tell the compiler the joined literal is meant.
    ("CREATE INDEX IF NOT EXISTS ix_odunc_sezonsuz ON Odunc_Islemleri (islem_id) "
     "WHERE oyunlastirma_sezonu IS NULL"),
    // The returned loans by copy, reader and season (the return day too, so that nothing is read
    // from the rows): the reading-game award counts a reader's returns of one copy from this
    // index alone. Open loans are not in it, so lending writes nothing more.
    ("CREATE INDEX IF NOT EXISTS ix_odunc_okunan ON Odunc_Islemleri "
     "(kitap_id, ogrenci_id, oyunlastirma_sezonu, teslim_tarihi) WHERE teslim_tarihi IS NOT NULL"),
    // The home page after every desk action: the open loans by due day (counted from this small
    // index alone: on loan, overdue, due today, the money overdue loans will charge), the students
    // who owe (their sum in student order, as the table gives it) and the leaderboard's readers in
    // its order (its top rows read first, no student sorted). Partial, so lending and returning
    // write a few entries more and nothing else changes for older readers of the file.
    ("CREATE INDEX IF NOT EXISTS ix_odunc_acik_son ON Odunc_Islemleri (teslim_tarihi, son_teslim_tarihi) "
     "WHERE teslim_tarihi IS NULL"),
    "CREATE INDEX IF NOT EXISTS ix_ogrenci_borclu ON Ogrenciler (ogrenci_id, ceza_borcu) WHERE ceza_borcu > "
    "0",
    ("CREATE INDEX IF NOT EXISTS ix_ogrenci_liderlik ON Ogrenciler (xp DESC, okunan_kitap_sayisi DESC) "
     "WHERE okunan_kitap_sayisi > 0 AND durum = 'Aktif'"),
    // The copies by registration day, then id: the day labels list their days and read each day's
    // copies a step at a time from it.
    "CREATE INDEX IF NOT EXISTS ix_kitap_kayit_gunu ON Kitaplar (kayit_tarihi, kitap_id)",
};

} // namespace

void DatabaseManager::setup_tables() {
    conn.execute(create_students);
    conn.execute(create_books);
    conn.execute(create_loans);
    conn.execute(create_reservations);
    conn.execute(create_settings);
    conn.commit();
    conn.execute(create_discipline);
    conn.commit();
    seed(conn, "gunluk_kitap_limiti", "2");
    conn.commit();
    _ensure_student_identity_schema();
}

QString DatabaseManager::_quote_identifier(const QString& value) {
    QString inner = value;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

void DatabaseManager::_add_column_if_not_exists(const QString& table_name, const QString& column_name,
                                                const QString& column_type) {
    // The names stay bare: a quoted name that matches no column reads as a text literal, so a
    // quoted probe would never fail. They come only from the fixed upgrade list above.
    try {
        conn.execute(QStringLiteral("SELECT ") + column_name + QStringLiteral(" FROM ") + table_name +
                     QStringLiteral(" LIMIT 1"));
        return;
    } catch (const sql::Error& e) {
        if (e.kind() != sql::ErrorKind::Operational)
            throw;
    }
    try {
        conn.execute(QStringLiteral("ALTER TABLE ") + table_name + QStringLiteral(" ADD COLUMN ") +
                     column_name + u' ' + column_type);
        conn.commit();
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Sütun ekleme hatası: ") + core::error_text(e));
        try {
            conn.rollback();
        } catch (const std::exception&) {
            // Already reported; the start goes on without the column.
        }
    }
}

void DatabaseManager::_finish_student_schema_setup() {
    for (const ColumnUpgrade& up : probed_columns)
        _add_column_if_not_exists(QString::fromUtf8(up.table), QString::fromUtf8(up.column),
                                  QString::fromUtf8(up.type));
    for (const Seed& s : finishing_seeds)
        seed(conn, s.key, s.value);
    conn.commit();

    add_column_ignoring_existing(conn,
                                 "ALTER TABLE Odunc_Islemleri ADD COLUMN uzatma_sayisi INTEGER DEFAULT 0");
    add_column_ignoring_existing(
        conn, "ALTER TABLE Odunc_Islemleri ADD COLUMN oyunlastirma_sezonu INTEGER DEFAULT 1");
    conn.execute(QStringLiteral(
        "UPDATE Odunc_Islemleri SET oyunlastirma_sezonu = 1 WHERE oyunlastirma_sezonu IS NULL"));
    seed(conn, "oyunlastirma_sezonu", "1");
    add_column_ignoring_existing(conn, "ALTER TABLE Ogrenciler ADD COLUMN xp INTEGER DEFAULT 0");
    add_column_ignoring_existing(conn,
                                 "ALTER TABLE Ogrenciler ADD COLUMN okunan_kitap_sayisi INTEGER DEFAULT 0");
    add_column_ignoring_existing(conn, "ALTER TABLE Ogrenciler ADD COLUMN rozetler TEXT DEFAULT ''");
    add_column_ignoring_existing(conn,
                                 "ALTER TABLE Ogrenciler ADD COLUMN basilan_sertifikalar TEXT DEFAULT ''");
    conn.commit();
    for (const char* statement : lookup_indexes)
        conn.execute(QString::fromUtf8(statement));
}
