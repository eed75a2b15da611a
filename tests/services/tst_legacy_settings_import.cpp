/*
 * Runs the import of an old ini file against a temporary database and checks the printed line, the
 * six settings and the place where the file ends up. After a good import the file lies under a
 * backup name without its password line; after a failed one it is still under its own name.
 * Settings are compared as lists in the order of imported_keys, so expected values are written as
 * changes by position. The later tests make the store, the reading and the putting aside fail in
 * turn.
 */
#include "core/output.h"
#include "services/admin_password.h"
#include "services/legacy_settings_import.h"
#include "support/file_modes.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// The order is shared by `before`, stored() and the index numbers in the data rows, so a key added
// or moved here shifts them all. In the rows, 0 to 3 are set under [Ayarlar], 4 under [Guvenlik]
// and 5 under [Oyunlastirma].
const QStringList imported_keys{
    QStringLiteral("odunc_gun_sayisi"),     QStringLiteral("yedekleme_klasoru"),
    QStringLiteral("google_books_api_key"), QStringLiteral("demirbas_on_eki"),
    QStringLiteral("admin_sifre"),          QStringLiteral("gecmis_senkronize"),
};

// The values the database holds before the import.
const QStringList before{
    QStringLiteral("7"),   QStringLiteral("eski_yedek"),  QStringLiteral("anahtar"),
    QStringLiteral("ESK"), QStringLiteral("onceki-ozet"), QStringLiteral("True"),
};

// The list is taken by value, so `before` itself never changes. with(before, {{0, "30"}}) gives
// the seeded values with the first, 7, replaced by 30.
QStringList with(QStringList values, const QList<QPair<int, QString>>& changes) {
    for (const auto& [index, value] : changes)
        values[index] = value;
    return values;
}

const QString success_line = QStringLiteral("Eski ayarlar başarıyla veritabanına taşındı.");

// `[Ayarlar]` where demirbas_on_eki refers to a7, each a<n> refers `fan_out` times to a<n-1>, and
// a0 is eight characters: the value would be 8 * fan_out^7 characters long.
QByteArray nested_references(int fan_out) {
    QByteArray text("[Ayarlar]\na0 = 12345678\n");
    // With fan_out 1 the value stays at the eight characters of a0. With 8 it would grow to 8 *
    // 8^7 = 16,777,216 characters, although no line holds more than eight references.
    for (int level = 1; level <= 7; ++level)
        text += "a" + QByteArray::number(level) + " = " +
                QByteArray("%(a" + QByteArray::number(level - 1) + ")s").repeated(fan_out) + '\n';
    return text + "demirbas_on_eki = %(a7)s\n";
}

} // namespace

class TestLegacySettingsImport : public QObject {
    Q_OBJECT

private slots:
    void imports_once_data();
    void imports_once();
    void failed_store_keeps_the_file();
    void unreadable_file_is_left_in_place_data();
    void unreadable_file_is_left_in_place();
    void file_that_cannot_be_put_aside_is_never_imported();

private:
    // A database holding the `before` values.
    static std::unique_ptr<DatabaseManager> seeded(const test::TempDatabase& temp) {
        auto db = temp.open();
        for (int i = 0; i < imported_keys.size(); ++i)
            db->set_ayar(imported_keys[i], before[i]);
        return db;
    }
    // A setting without a value reads as an empty text, just like one stored empty, so the
    // comparisons do not tell these two apart.
    static QStringList stored(DatabaseManager& db) {
        QStringList values;
        for (const QString& key : imported_keys)
            values << db.get_ayar(key).toString();
        return values;
    }
    // A failed QVERIFY leaves only this helper, not the test that called it. The file is closed
    // when f goes out of scope, so the bytes are written out before the import opens it.
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened gives empty bytes, the same as an empty file, so a caller that
    // minds the difference has to check for it.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

void TestLegacySettingsImport::imports_once_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("earlier_copy_exists");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("printed_start");
    QTest::addColumn<QString>("kept_name"); // empty: the file stays where it is

    // Once the file has an [Ayarlar] section, all four of its settings are written: the three
    // missing ones take the defaults yedekler, empty and SLV and do not keep the database's
    // values. The password and the game flag belong to other sections and stay.
    QTest::newRow("one key of Ayarlar") << QByteArray("[Ayarlar]\nodunc_gun_sayisi = 21\n") << false
                                        << with(before, {{0, "21"}, {1, "yedekler"}, {2, ""}, {3, "SLV"}})
                                        << success_line << "ayarlar_eski.bak";
    // Key names are matched without regard to case, a colon separates as well as an equals sign,
    // and [DEFAULT] fills in for a key missing from the section. The value kTp keeps its letters
    // as written.
    QTest::newRow("keys in capitals, colon, comments, DEFAULT")
        << QByteArray("# eski dosya\n[DEFAULT]\nyedekleme_klasoru = ortak\n[Ayarlar]\nODUNC_GUN_SAYISI: 30\n"
                      "; not\nDemirbas_On_Eki=kTp\n")
        << false << with(before, {{0, "30"}, {1, "ortak"}, {2, ""}, {3, "kTp"}}) << success_line
        << "ayarlar_eski.bak";
    // Section names, unlike key names, must match in case. The file counts as imported and is put
    // aside although nothing was taken from it.
    QTest::newRow("section in small letters is another section")
        << QByteArray("[ayarlar]\nodunc_gun_sayisi = 21\n") << false << before << success_line
        << "ayarlar_eski.bak";
    // %(ONEK)s finds the key onek and gives KTP, and %%1 becomes %1, which together make KTP-%1.
    // The indented b continues the value above it after a line break. 15 is the default for the
    // missing odunc_gun_sayisi.
    QTest::newRow("percent signs and references")
        << QByteArray(
               "[Ayarlar]\nonek = KTP\ndemirbas_on_eki = %(ONEK)s-%%1\ngoogle_books_api_key = a\n  b\n")
        << false << with(before, {{0, "15"}, {1, "yedekler"}, {2, "a\nb"}, {3, "KTP-%1"}}) << success_line
        << "ayarlar_eski.bak";
    // Blanks around the password are cut and the one inside it is kept before the digest is made.
    // There is no [Ayarlar] section, so no defaults are written over the first four values.
    QTest::newRow("password digested without blanks, game flag")
        << QByteArray(
               "[Guvenlik]\nadmin_sifre =   gizli şifre  \n[Oyunlastirma]\ngecmis_senkronize = false\n")
        << false << with(before, {{4, admin_password::digest(QStringLiteral("gizli şifre"))}, {5, "false"}})
        << success_line << "ayarlar_eski.bak";
    // An empty entry must not replace the stored digest, but its line is still left out of the
    // kept copy.
    QTest::newRow("empty password leaves the stored one")
        << QByteArray("[Guvenlik]\nadmin_sifre =\n") << false << before << success_line << "ayarlar_eski.bak";
    QTest::newRow("earlier kept copy: the next free name")
        << QByteArray("[Ayarlar]\nodunc_gun_sayisi = 21\n") << true
        << with(before, {{0, "21"}, {1, "yedekler"}, {2, ""}, {3, "SLV"}}) << success_line
        << "ayarlar_eski_2.bak";
    // The mark's three bytes stand before the bracket, so the line is not taken for a section
    // header and the file seems to have none.
    QTest::newRow("byte-order mark spoils the first header")
        << QByteArray("\xef\xbb\xbf[Ayarlar]\nodunc_gun_sayisi = 21\n") << false << before
        << "Ayarları taşırken hata: File contains no section headers."
        << "";
    // The bad value stands in the second section, yet the sound 21 from the first is not stored
    // either. Half an import would leave settings changed while the file still waits to be read.
    QTest::newRow("bad percent sign stores nothing at all")
        << QByteArray("[Ayarlar]\nodunc_gun_sayisi = 21\n[Guvenlik]\nadmin_sifre = %a\n") << false << before
        << "Ayarları taşırken hata: '%' must be followed by '%' or '(', found: '%a'"
        << "";
    QTest::newRow("reference to a missing key")
        << QByteArray("[Ayarlar]\ndemirbas_on_eki = %(yok)s\n") << false << before
        << "Ayarları taşırken hata: Bad value substitution: option 'demirbas_on_eki'"
        << "";
    // Refused for its length, not its depth: eight references by name are fewer than the ten that
    // the next row accepts.
    QTest::newRow("references nesting past the size limit")
        << nested_references(8) << false << before
        << "Ayarları taşırken hata: Ayar değeri çok uzun: [Ayarlar] bölümündeki 'demirbas_on_eki' ayarı"
        << "";
    // The chain from a9 down to a0 makes ten references, the deepest that is still accepted. With
    // a fan-out of 1 the value stays at eight characters, so the size limit plays no part.
    QTest::newRow("references nested ten steps deep")
        << nested_references(1).replace("demirbas_on_eki = %(a7)s", "a8 = %(a7)s\na9 = %(a8)s\n"
                                                                    "demirbas_on_eki = %(a9)s")
        << false << with(before, {{0, "15"}, {1, "yedekler"}, {2, ""}, {3, "12345678"}}) << success_line
        << "ayarlar_eski.bak";
    // a10 adds the eleventh reference and changes nothing else, so this row and the one above mark
    // both sides of the limit.
    QTest::newRow("references nested eleven steps deep")
        << nested_references(1).replace("demirbas_on_eki = %(a7)s", "a8 = %(a7)s\na9 = %(a8)s\n"
                                                                    "a10 = %(a9)s\ndemirbas_on_eki = %(a10)s")
        << false << before << "Ayarları taşırken hata: Recursion limit exceeded in value substitution"
        << "";
    // Case is ignored in key names, so a and A are the same key given twice.
    QTest::newRow("key given twice") << QByteArray("[Ayarlar]\na = 1\nA = 2\n") << false << before
                                     << "Ayarları taşırken hata: While reading from"
                                     << "";
    QTest::newRow("entry before any section") << QByteArray("odunc_gun_sayisi = 21\n") << false << before
                                              << "Ayarları taşırken hata: File contains no section headers."
                                              << "";
    // Without an equals sign or a colon the line is neither an entry nor a header, and the whole
    // file is refused.
    QTest::newRow("line that is no entry") << QByteArray("[Ayarlar]\nsadece metin\n") << false << before
                                           << "Ayarları taşırken hata: Source contains parsing errors"
                                           << "";
    // The byte 0xff cannot occur anywhere in valid UTF-8.
    QTest::newRow("not UTF-8") << QByteArray("[Ayarlar]\ndemirbas_on_eki = \xff\n") << false << before
                               << "Ayarları taşırken hata: 'utf-8' codec can't decode"
                               << "";
}

void TestLegacySettingsImport::imports_once() {
    QFETCH(QByteArray, ini);
    QFETCH(bool, earlier_copy_exists);
    QFETCH(QStringList, expected);
    QFETCH(QString, printed_start);
    QFETCH(QString, kept_name);

    test::TempDatabase temp;
    auto db = seeded(temp);
    const QDir folder(temp.folder());
    const QString config_path = folder.filePath(QStringLiteral("ayarlar.ini"));
    write(config_path, ini);
    if (earlier_copy_exists)
        write(folder.filePath(QStringLiteral("ayarlar_eski.bak")), "önceki kopya");

    core::OutputCapture output;
    import_legacy_settings(*db, config_path);

    QCOMPARE(output.printed().size(), 1);
    // Only the start is compared, so a row may leave out the part of a message that follows it.
    QVERIFY2(output.printed().first().startsWith(printed_start), qPrintable(output.printed().first()));
    QCOMPARE(stored(*db), expected);
    // The file is gone from its old place exactly when the row names a kept copy. A failed import
    // must leave it there for the next try.
    QCOMPARE(QFileInfo::exists(config_path), kept_name.isEmpty());
    if (kept_name.isEmpty())
        return;
    // The kept copy still holds the book service's key.
    QVERIFY(test::is_owner_only(folder.filePath(kept_name)));
    const QByteArray kept = read(folder.filePath(kept_name));
    // An unreadable copy comes back empty and would pass the password check below, so that case is
    // ruled out first.
    QVERIFY(!kept.isEmpty());
    QVERIFY(!kept.contains("admin_sifre"));
    // Apart from the password line the copy must match the original byte for byte. The two
    // replacements cover the two password lines in the rows above; a row that writes the line
    // differently needs its own replacement here.
    QCOMPARE(QByteArray(ini)
                 .replace(QByteArray("admin_sifre =   gizli şifre  \n"), "")
                 .replace("admin_sifre =\n", ""),
             kept);
    if (earlier_copy_exists)
        QCOMPARE(read(folder.filePath(QStringLiteral("ayarlar_eski.bak"))), QByteArray("önceki kopya"));
}

void TestLegacySettingsImport::failed_store_keeps_the_file() {
    test::TempDatabase temp;
    auto db = temp.open();
    // The trigger refuses only the password's row, so reading the file and putting it aside go
    // well and the failure comes as late as the store.
    test::raw_conn(*db).execute(
        QStringLiteral("CREATE TRIGGER kilit BEFORE INSERT ON SistemAyarlari "
                       "WHEN NEW.ayar_adi = 'admin_sifre' BEGIN SELECT RAISE(ABORT, 'kilitli'); END"));
    const QString config_path = QDir(temp.folder()).filePath(QStringLiteral("ayarlar.ini"));
    write(config_path, "[Guvenlik]\nadmin_sifre = yeni\n");

    core::OutputCapture output;
    import_legacy_settings(*db, config_path);

    QVERIFY(
        output.printed().contains(QStringLiteral("Ayarları taşırken hata: Ayar kaydedilemedi: admin_sifre")));
    QVERIFY(QFileInfo::exists(config_path));
    // The file was put aside before the store and is back as it was, password included.
    QCOMPARE(read(config_path), QByteArray("[Guvenlik]\nadmin_sifre = yeni\n"));
    // Nothing may stay behind under the backup name either, since that copy would lie beside a
    // file still to be imported.
    QVERIFY(!QFileInfo::exists(QDir(temp.folder()).filePath(QStringLiteral("ayarlar_eski.bak"))));
}

void TestLegacySettingsImport::unreadable_file_is_left_in_place_data() {
    // Root reads files of any mode, so the read is refused with something in the file's place
    // that no reader can open as a file.
    QTest::addColumn<bool>("through_link");
    QTest::newRow("a folder in its place") << false;
    QTest::newRow("a link to a folder in its place") << true;
}

void TestLegacySettingsImport::unreadable_file_is_left_in_place() {
    QFETCH(bool, through_link);
    test::TempDatabase temp;
    auto db = seeded(temp);
    const QDir folder(temp.folder());
    const QString config_path = folder.filePath(QStringLiteral("ayarlar.ini"));
    if (through_link) {
        QVERIFY(folder.mkdir(QStringLiteral("klasor")));
        // The first argument is the target and the second the name of the link, so ayarlar.ini
        // becomes a link that leads to klasor.
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("klasor")), config_path));
    } else {
        QVERIFY(folder.mkdir(QStringLiteral("ayarlar.ini")));
    }

    core::OutputCapture output;
    import_legacy_settings(*db, config_path);

    QCOMPARE(output.printed().size(), 1);
    QVERIFY2(output.printed().first().startsWith(
                 QStringLiteral("Ayarları taşırken hata: Ayar dosyası okunamadı: ") + config_path),
             qPrintable(output.printed().first()));
    QCOMPARE(stored(*db), before);
    // isDir() follows a link and so holds for both rows. isSymLink() looks at the entry itself and
    // shows that the link is still a link and was not replaced by what it points to.
    QVERIFY(QFileInfo(config_path).isDir());
    QCOMPARE(QFileInfo(config_path).isSymLink(), through_link);
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("ayarlar_eski.bak"))));
}

// Runs the import twice against an obstacle that stays, as two program starts would. If values
// were stored while the file remained, the second run would write the file's 21 over a setting
// changed in between.
void TestLegacySettingsImport::file_that_cannot_be_put_aside_is_never_imported() {
    test::TempDatabase temp;
    auto db = seeded(temp);
    const QDir folder(temp.folder());
    const QString config_path = folder.filePath(QStringLiteral("ayarlar.ini"));
    write(config_path, "[Ayarlar]\nodunc_gun_sayisi = 21\n[Guvenlik]\nadmin_sifre = eski\n");
    // The kept copy's name leads into a folder that does not exist: the copy cannot be written,
    // for root too.
    QVERIFY(QFile::link(folder.filePath(QStringLiteral("yok/kopya")),
                        folder.filePath(QStringLiteral("ayarlar_eski.bak"))));

    // Each call has its own capture, so the count of one line holds for that run alone. A failed
    // check inside leaves only the lambda, and the test goes on after it.
    auto import_fails = [&] {
        core::OutputCapture output;
        import_legacy_settings(*db, config_path);
        QCOMPARE(output.printed().size(), 1);
        QVERIFY2(output.printed().first().startsWith(QStringLiteral("Ayarları taşırken hata: ")),
                 qPrintable(output.printed().first()));
        QVERIFY(QFileInfo::exists(config_path));
    };

    import_fails();
    QCOMPARE(stored(*db), before);
    // A value set after the failed start stays at the next one.
    db->set_ayar(imported_keys[0], QStringLiteral("30"));
    import_fails();
    // The first value is the 30 set between the two runs, neither the file's 21 nor the seeded 7,
    // so the failed import touched nothing.
    QCOMPARE(stored(*db), with(before, {{0, "30"}}));
}

QTEST_GUILESS_MAIN(TestLegacySettingsImport)
#include "tst_legacy_settings_import.moc"
