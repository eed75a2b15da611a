// The cloud-migration package: its zip, manifest and read-me read back by independent tools.
#include "core/clock.h"
#include "library_fixture.h"
#include "plain_copy_reader.h"
#include "platform/owner_only.h"
#include "support/file_modes.h"
#include "support/patience.h"
#include "tools/file_placement.h"
#include "tools/migration_package.h"
#include "tools/migration_work_folder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Answers standard output alone. A program that is missing or prints nothing gives empty bytes,
// which the caller's comparison then reports.
QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(test::patience_ms);
    return process.readAllStandardOutput();
}

// Blanks and a tab at the ends, a slash, a line break and quotes: one form tries the trimming, the
// slug in the default name and the escapes in the manifest.
tools::MigrationForm sample_form() {
    return {QStringLiteral("  Selvor Işıklı Anadolu Lisesi \t"), QStringLiteral("ABC/12"),
            QStringLiteral("Ayşe Öztürk "), QStringLiteral("ayse@example.org"),
            QStringLiteral(" birinci satır\nikinci \"satır\" ")};
}

} // namespace

// The test functions share one seeded database and one temporary folder, and nothing is put back
// between them. Each therefore uses destination names of its own, and one that needs a changed
// database or a file for another process makes its own TempDatabase. A working folder left by one
// function would be counted by the next.
class TstMigrationPackage : public QObject {
    Q_OBJECT

    // The system's temporary folder of this test: the working folders are looked for there.
    QTemporaryDir system_temp_;
    // Declared before db_, so it is destroyed after it: the manager closes the file before the
    // folder is deleted.
    test::TempDatabase temp_;
    std::unique_ptr<DatabaseManager> db_;
    // Holds the time at 2026-03-14 09:05:07, which the default name and the manifest's date are
    // compared with. The separate builder process does not see this clock.
    core::ScopedClock clock_{
        std::make_shared<core::FixedClock>(QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7)))};

    QStringList working_folders() const {
        return QDir(system_temp_.path()).entryList({QStringLiteral("selvor_cloud_goc_*")}, QDir::AllEntries);
    }
    QString destination(const QString& name) const { return QDir(temp_.folder()).filePath(name); }

private slots:
    // Runs once, before the other functions. TMPDIR must be set before a package is built, or the
    // working folders would land outside the folder that working_folders() searches; child
    // processes inherit it too.
    void initTestCase() {
        qputenv("TMPDIR", system_temp_.path().toUtf8());
        db_ = temp_.open();
        test::seed_small_library(*db_);
    }

    void packageHoldsPlainCopyManifestAndReadme() {
        if (!test::sqlite3_available())
            QSKIP("the sqlite3 tool is not installed (scripts/install-deps.sh installs it)");
        // Neither "yeni klasör" nor "alt" exists yet, so the build has to make both. The name has
        // no .zip ending and must be kept as given.
        const QString zip = destination(QStringLiteral("yeni klasör/alt/paket"));
        const tools::MigrationPackage package =
            tools::prepare_cloud_migration_package(*db_, zip, sample_form());
        QCOMPARE(package.zip_path, zip);
        // Made from the form and the clock, not from the chosen destination: "ABC/12" turns into
        // abc_12, and the time is cut to the minute.
        QCOMPARE(package.default_name, QStringLiteral("selvor_cloud_goc_abc_12_20260314_0905.zip"));
        QVERIFY(test::is_owner_only(zip));
        QCOMPARE(working_folders(), QStringList{});

        // Three deflated entries, in order, at the root.
        const QString listing = QString::fromUtf8(run(QStringLiteral("unzip"), {QStringLiteral("-v"), zip}));
        // The unzip tool marks a normally deflated entry "Defl:N" and a stored one "Stored", so an
        // uncompressed entry would be missing from the names. The multiline option lets $ match at
        // the end of each listed line.
        static const QRegularExpression entry(QStringLiteral(R"(Defl:N .* (\S+)$)"),
                                              QRegularExpression::MultilineOption);
        QStringList names;
        for (auto it = entry.globalMatch(listing); it.hasNext();)
            names << it.next().captured(1);
        QCOMPARE(names, (QStringList{QStringLiteral("selvor_plaintext.db"), QStringLiteral("manifest.json"),
                                     QStringLiteral("README.txt")}));
        // The pattern above passes over entries packed another way; the total shows that there is
        // no fourth.
        QVERIFY(run(QStringLiteral("unzip"), {QStringLiteral("-l"), zip}).contains("3 files"));

        QCOMPARE(
            run(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, QStringLiteral("README.txt")}),
            QByteArray(
                "SELVOR CLOUD GOC HAZIRLIK PAKETI\n\nBu paket okul tarafinda dogrudan buluta yuklenmez.\n"
                "Kurumsal onay sonrasi Selvor super adminine iletilir.\n\nIcerik:\n- selvor_plaintext.db\n"
                "- manifest.json\n- README.txt\n"));

        const QByteArray manifest =
            run(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, QStringLiteral("manifest.json")});
        // With -p unzip prints only the entry's bytes, so the comparison is exact down to the last
        // byte.
        QCOMPARE(manifest, tools::manifest_text(package.manifest));
        const QJsonObject parsed = QJsonDocument::fromJson(manifest).object();
        QCOMPARE(parsed[u"olusturulma_tarihi"].toString(), QStringLiteral("2026-03-14T09:05:07"));
        QCOMPARE(parsed[u"okul"][u"okul_adi"].toString(), QStringLiteral("Selvor Işıklı Anadolu Lisesi"));
        QCOMPARE(parsed[u"notlar"][u"ek_not"].toString(), QStringLiteral("birinci satır\nikinci \"satır\""));
        const QJsonObject ozet = parsed[u"ozet"].toObject();
        // The counts follow from seed_small_library: copies SLV-1 and SLV-2, of which SLV-2 is on
        // loan, three reservations with one completed, and one discipline record.
        QCOMPARE(ozet[u"toplam_kitap"].toInt(), 2);
        QCOMPARE(ozet[u"oduncte_olan"].toInt(), 1);
        QCOMPARE(ozet[u"aktif_rezervasyon"].toInt(), 2); // waiting and ready, not completed
        QCOMPARE(ozet[u"disiplin_kaydi"].toInt(), 1);
        QCOMPARE(ozet[u"kasa_islemi"].toInt(), 0);

        // The text as written: members in their order, two-space steps, letters unescaped, the
        // note's line break escaped, nothing after the last brace.
        const QString text = QString::fromUtf8(manifest);
        // QJsonObject sorts its members by name, so the parsed object cannot show the order in
        // which they were written; only the raw text can.
        QVERIFY(
            text.startsWith(QStringLiteral("{\n  \"paket_tipi\": \"selvor_cloud_goc_hazirlik_paketi\",\n  "
                                           "\"paket_surumu\": \"1.0\",\n  \"olusturulma_tarihi\"")));
        QVERIFY(text.contains(
            QStringLiteral("\"okul\": {\n    \"okul_adi\": \"Selvor Işıklı Anadolu Lisesi\",\n    "
                           "\"kurum_kodu\": \"ABC/12\"\n  },\n  \"yetkili\"")));
        QVERIFY(text.contains(QStringLiteral("\"ek_not\": \"birinci satır\\nikinci \\\"satır\\\"\"")));
        // indexOf answers -1 for a missing member, which would also count as smaller; the counts
        // read from ozet above rule that out.
        QVERIFY(text.indexOf(u"\"ozet\"") < text.indexOf(u"\"notlar\""));
        QVERIFY(text.endsWith(QStringLiteral("\n  }\n}")));

        // The plain copy opens with the sqlite3 tool and holds every table and row, the two secret
        // settings emptied; the database keeps them.
        const QString unpacked = destination(QStringLiteral("acilan.db"));
        QFile out(unpacked);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(
            run(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, QStringLiteral("selvor_plaintext.db")}));
        // Closing writes out what QFile still buffers. The sqlite3 tool is another process and
        // would otherwise find a file cut short.
        out.close();
        // Table and column names come from the encrypted source on both sides, so a table missing
        // from the copy shows up as a failed sqlite3 line instead of being passed over.
        QCOMPARE(test::plain_copy_rows(*db_, unpacked), test::expected_copy_rows(*db_));
        QCOMPARE(test::copy_settings(unpacked), test::settings_without_secrets);
        QCOMPARE(test::source_secrets(*db_), test::seeded_secrets);
    }

    void existingDestinationIsRefusedAndKept() {
        const QString zip = destination(QStringLiteral("var.zip"));
        QFile file(zip);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("eski");
        file.close();
        // Caught by hand because the message is compared too: it must name the refused path.
        try {
            tools::prepare_cloud_migration_package(*db_, zip, sample_form());
            QFAIL("an existing file was replaced");
        } catch (const core::AppError& e) {
            QCOMPARE(e.message(), QStringLiteral("Hedef dosya zaten mevcut: ") + zip);
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("eski"));
        QCOMPARE(working_folders(), QStringList{});
    }

    // The destination's folder disappears while the archive is written: the build fails, and
    // neither a part of the archive nor the working folder stays anywhere.
    void failureHalfWayLeavesNoPartialFile() {
        const QString folder = destination(QStringLiteral("silinecek"));
        const QString zip = folder + QStringLiteral("/paket.zip");
        bool removed = false;
        // Called by the build as it goes on. The flag stops further removals after the first that
        // succeeds, so a folder made again later would stay and be found below.
        const auto remove_folder_half_way = [&](double done) {
            if (done >= 0.5 && !removed)
                removed = QDir(folder).removeRecursively();
        };
        QVERIFY_THROWS_EXCEPTION(core::AppError, tools::prepare_cloud_migration_package(
                                                     *db_, zip, sample_form(), remove_folder_half_way));
        // Shows that the build got as far as the half-way mark; an error thrown earlier would
        // satisfy the exception check as well.
        QVERIFY(removed);
        QVERIFY(!QFileInfo::exists(zip));
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(working_folders(), QStringList{});
    }

    // The export fails (the copy's settings table refuses an empty password digest): the build
    // passes its error on and leaves neither a plain copy nor a file at the destination.
    void failedExportLeavesNoCopyAndNoArchive() {
        // A database of its own, since the changed settings table would make the exports of other
        // functions fail.
        test::TempDatabase temp;
        auto db = temp.open();
        test::seed_small_library(*db);
        test::refuse_blank_password_digest(*db);
        const QString folder = destination(QStringLiteral("basarisiz"));
        QVERIFY_THROWS_EXCEPTION(
            core::AppError, tools::prepare_cloud_migration_package(*db, folder + QStringLiteral("/paket.zip"),
                                                                   sample_form()));
        // Hidden entries are listed too, so a partial file under a dotted name would be seen. A
        // folder that was never made also lists as empty, and either outcome is accepted.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{});
        QCOMPARE(working_folders(), QStringList{});
    }

    // A build killed half-way through its archive leaves no file at the destination, only its
    // private working folder with the plain copy; the next start removes that folder.
    void killedBuildLeavesNothingAtTheDestination() {
        test::TempDatabase temp;
        // The manager is a temporary that dies at the end of this statement, so the file is closed
        // before the builder process opens it.
        test::seed_small_library(*temp.open());
        const QString folder = destination(QStringLiteral("oldurulen"));
        QProcess builder;
        builder.start(QStringLiteral(PACKAGE_BUILDER),
                      {temp.db_path(), folder + QStringLiteral("/paket.zip")});
        QVERIFY(builder.waitForStarted());
        QByteArray said;
        // Output may arrive in pieces, so it is gathered until the whole line is there. The wait
        // ends with false when the builder exits or stays silent for a minute, and the check below
        // then shows its error output.
        while (!said.contains("half\n") && builder.waitForReadyRead(60000))
            said += builder.readAllStandardOutput();
        QVERIFY2(said.contains("half\n"), builder.readAllStandardError().constData());
        // The builder is waiting on its input here, so it dies at a known point. On Unix this is
        // SIGKILL: no destructor or handler runs to tidy up.
        builder.kill();
        // The process must be gone before its files are examined.
        QVERIFY(builder.waitForFinished());

        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{});
        const QStringList left = working_folders();
        // Exactly one, which relies on the other functions having left none in the shared
        // temporary folder.
        QCOMPARE(left.size(), 1);
        QVERIFY(QFileInfo::exists(
            QDir(system_temp_.path()).filePath(left.first() + QStringLiteral("/selvor_plaintext.db"))));
        // Only the bits of group and others are masked in; the owner's own permissions are not
        // compared.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(QDir(system_temp_.path()).filePath(left.first())) & others,
                 QFileDevice::Permissions{});

        // Another folder of the temporary folder is no working folder and stays.
        const QString other = QDir(system_temp_.path()).filePath(QStringLiteral("selvor_baska"));
        QVERIFY(QDir().mkpath(other));
        QCOMPARE(tools::remove_left_over_work_folders(), 1);
        QCOMPARE(working_folders(), QStringList{});
        QVERIFY(QFileInfo::exists(other));
    }

    // A finished file reaches its name whole, from the same disk and from another one, and
    // never replaces a file that stands there.
    void placement_data() {
        QTest::addColumn<QString>("from_folder");
        QTest::newRow("same disk") << QString();
        QTest::newRow("another disk") << QStringLiteral("/dev/shm");
    }
    void placement() {
        QFETCH(QString, from_folder);
        // By now tempPath() is system_temp_, which was created in the same place as temp_ before
        // TMPDIR changed, so this row stays on one disk.
        const QString parent = from_folder.isEmpty() ? QDir::tempPath() : from_folder;
        const QTemporaryDir from(parent + QStringLiteral("/yer_XXXXXX"));
        QVERIFY(from.isValid());
        // If both paths are on one device, the row would only repeat the first case and prove
        // nothing about crossing disks.
        if (!from_folder.isEmpty() &&
            QStorageInfo(from.path()).device() == QStorageInfo(temp_.folder()).device())
            QSKIP("no second file system to copy from");
        const QString file = from.filePath(QStringLiteral("paket.zip"));
        // 3 MiB and 17 bytes, 3145745 in all: too large for one small buffer and no round
        // multiple, so a copy that lost its last short piece would differ.
        const QByteArray content(3 * 1024 * 1024 + 17, 'p');
        QFile written(file);
        QVERIFY(written.open(QIODevice::WriteOnly, platform::owner_only));
        written.write(content);
        written.close();

        const QString folder =
            destination(from_folder.isEmpty() ? QStringLiteral("ayni_disk") : QStringLiteral("baska_disk"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/paket.zip");
        tools::place_new_file(file, target);
        QFile placed(target);
        QVERIFY(placed.open(QIODevice::ReadOnly));
        QCOMPARE(placed.readAll(), content);
        QVERIFY(test::is_owner_only(target));
        // The target must be the only entry: a helper file used on the way and left behind would
        // be listed, hidden or not.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("paket.zip")});

        QFile other(from.filePath(QStringLiteral("baska.zip")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("başka");
        other.close();
        QVERIFY_THROWS_EXCEPTION(core::AppError, tools::place_new_file(other.fileName(), target));
        // The first readAll left the position at the end; without the seek the second would answer
        // nothing.
        placed.seek(0);
        QCOMPARE(placed.readAll(), content);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("paket.zip")});
    }

    // The rows fix these rules: letters are lowered, a run of other characters becomes one
    // underscore, none stays at either end, and a value with nothing left becomes "okul".
    void slug_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("slug");
        QTest::newRow("folder separator") << "ABC/12"
                                          << "abc_12";
        QTest::newRow("Turkish capitals") << "IŞIK"
                                          << "işik";
        // İ lowers to i followed by the combining dot U+0307. The mark is kept instead of turning
        // into an underscore, so five characters become seven.
        QTest::newRow("dotted capital keeps its dot") << "İZMİR" << QStringLiteral("i\u0307zmi\u0307r");
        // The six leading dots and slashes form one run at the start and vanish, so the slug
        // cannot point to a parent folder.
        QTest::newRow("path climbing") << "../../etc"
                                       << "etc";
        // The four characters between a and b shrink to one underscore; the outer blanks leave
        // none.
        QTest::newRow("runs of others") << "  a -- b  "
                                        << "a_b";
        QTest::newRow("punctuation only") << "!!!"
                                          << "okul";
        QTest::newRow("blanks only") << "   "
                                     << "okul";
        // Number signs beyond the digits count as keepable: Ⅻ has a lower-case form and changes to
        // it, ½ has none and stays.
        QTest::newRow("numbers of every kind") << "Ⅻ½"
                                               << "ⅻ½";
    }
    void slug() {
        QFETCH(QString, value);
        QFETCH(QString, slug);
        QCOMPARE(tools::safe_slug(value), slug);
    }
};

// Runs without a display, on a QCoreApplication. The .moc include after it supplies the
// meta-object code that a Q_OBJECT class declared in a .cpp file needs to link.
QTEST_GUILESS_MAIN(TstMigrationPackage)
#include "tst_migration_package.moc"
