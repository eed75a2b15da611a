/*
 * Runs the program's start-up from end to end inside the test process and checks what it leaves
 * behind: the database, its backups and settings, the log and the boxes shown. Machine points the
 * environment at a temporary folder; a test prepares files there, starts the program and then
 * opens the database again through Machine to read the result. Machine::start supplies the key,
 * the answer to the exit question and a timer that quits, so a start that succeeds comes back with
 * 0. Tests whose start must fail call run_startup directly, because it returns 1 before any event
 * loop would need quitting.
 */
#include "app/admin/sifre_belirle_dialog.h"
#include "app/log/app_log.h"
#include "app/shell/ana_pencere.h"
#include "app/startup/startup.h"
#include "core/app_error.h"
#include "core/clock.h"
#include "core/output.h"
#include "db/database_manager.h"
#include "platform/data_folders.h"
#include "platform/key_source.h"
#include "scripted_prompter.h"
#include "support/file_modes.h"
#include "support/scoped_variable.h"
#include "support/temp_database.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A machine with an empty PROGRAMDATA and resources folder, the test key, and a prompter that
// sets the first password and says Yes to the close question. Each start quits by timer.
struct Machine {
    // Must stay the first member: members are built in the order declared, and the variables below
    // take their paths from it. They are also destroyed in reverse, so the folder goes last.
    QTemporaryDir root;
    test::ScopedVariable programdata{"PROGRAMDATA", root.filePath(QStringLiteral("programdata"))};
    test::ScopedVariable resources{platform::resources_env_variable,
                                   root.filePath(QStringLiteral("resources"))};
    test::ScopedVariable key{platform::InstalledKeySource::env_variable, test::test_key};
    std::shared_ptr<test::ScriptedPrompter> prompter = std::make_shared<test::ScriptedPrompter>();
    ScopedPrompter scoped{prompter};

    Machine() {
        // Any dialog other than the password one makes the reference cast throw, so an unexpected
        // dialog fails the test instead of being answered.
        prompter->on_dialog = [](QDialog& dialog) {
            auto& first = dynamic_cast<SifreBelirleDialog&>(dialog);
            first.txt_sifre->setText(QStringLiteral("abcd"));
            first.txt_tekrar->setText(QStringLiteral("abcd"));
            first.kaydet();
            return first.result();
        };
    }

    QString data_folder() const { return root.filePath(QStringLiteral("programdata/Selvor_Revevariz")); }
    QString db_path() const { return QDir(data_folder()).filePath(QStringLiteral("selvor.db")); }
    QString template_path() const { return root.filePath(QStringLiteral("resources/selvor.db")); }

    int start(const StartupOptions& options = {}) {
        // A start takes the key out of its environment; each start here is given it again, as
        // each program is.
        qputenv(platform::InstalledKeySource::env_variable, test::test_key.toUtf8());
        prompter->answers = {QMessageBox::Yes};
        // Queued before run_startup so that it fires as soon as the event loop runs; without it a
        // successful start would never return.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return run_startup(*qApp, options);
    }

    // Opens a database file with the test key (creating it when missing).
    static std::unique_ptr<DatabaseManager> open(const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        return std::make_unique<DatabaseManager>(path, QFileInfo(path).absolutePath(),
                                                 std::make_shared<platform::FixedKeySource>(test::test_key));
    }
    // Opens the database afresh and closes it at the end of the statement, so it reads what is
    // really in the file and leaves nothing open for the next start.
    QString setting(const QString& key) { return open(db_path())->get_ayar(key).toString(); }
};

// Runs the test in another working directory, then goes back.
class ScopedWorkingDirectory {
public:
    // The member is initialised before the body runs, so the old directory is saved before the
    // change.
    explicit ScopedWorkingDirectory(const QString& path) : saved_(QDir::currentPath()) {
        QDir::setCurrent(path);
    }
    ~ScopedWorkingDirectory() { QDir::setCurrent(saved_); }

private:
    QString saved_;
};

// A file that cannot be opened reads as empty text, so a missing log fails the contains() checks
// of its callers.
QString read_text(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// Each test builds its own Machine, so files and settings do not carry over. The process and its
// qApp are shared, however, which is why a test that needs an effect of the start-up runs a start
// itself.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void first_start_without_template();
    void template_is_copied_once();
    void existing_database_is_never_replaced();
    void uncopyable_template_ends_quietly();
    void failing_window_ends_the_start();
    void legacy_settings_are_imported_once();
    void data_folder_in_the_way_is_reported();
    void refused_database_is_explained_and_logged_data();
    void refused_database_is_explained_and_logged();
    void history_is_scored_once_data();
    void history_is_scored_once();
    void standard_buttons_read_turkish();
    void password_text_is_masked_from_the_start();
    void a_killed_packages_working_folder_is_removed();
};

void TestStartup::first_start_without_template() {
    Machine m;
    app_log::setup(app_log::default_log_file());
    core::ScopedClock clock(std::make_shared<core::FixedClock>(QDateTime(QDate(2026, 3, 1), QTime(9, 0))));
    QCOMPARE(m.start(), 0);
    // The log is shut down before the folder is examined, so its file is complete and closed by
    // then.
    app_log::shutdown();

    // Nothing the program started could have inherited the key.
    QVERIFY(!qEnvironmentVariableIsSet(platform::InstalledKeySource::env_variable));
    QVERIFY(QFileInfo::exists(QDir(m.data_folder()).filePath(QStringLiteral("orvane_app.log"))));
    QFile file(m.db_path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A plain SQLite file begins with the text "SQLite format 3", so a different beginning shows
    // that the database was encrypted from its creation.
    QVERIFY(!file.read(16).startsWith("SQLite format 3"));
    QCOMPARE(m.prompter->titles(),
             (QStringList{"Yönetici Şifresi Belirleme - ZORUNLU", "Başarılı", "Çıkış"}));
    // The name carries the fixed clock's time, 1 March 2026 at 09:00:00, so the exact file can be
    // looked for. It lies in "yedekler" inside the data folder, because that setting is relative.
    QVERIFY(QFileInfo::exists(
        QDir(m.data_folder()).filePath(QStringLiteral("yedekler/selvor.db_2026-03-01_09-00-00.backup"))));
    QCOMPARE(m.setting(QStringLiteral("yedekleme_klasoru")), QStringLiteral("yedekler"));
    QCOMPARE(m.setting(QStringLiteral("odunc_gun_sayisi")), QStringLiteral("15"));
    QCOMPARE(m.setting(QStringLiteral("google_books_api_key")), QStringLiteral(""));
    QCOMPARE(m.setting(QStringLiteral("demirbas_on_eki")), QStringLiteral("SLV"));
    QCOMPARE(m.setting(QStringLiteral("gecmis_senkronize")), QStringLiteral("True"));
}

void TestStartup::template_is_copied_once() {
    Machine m;
    {
        // The inner scope closes the template before the start copies it, so both settings are in
        // the file by then.
        auto tpl = Machine::open(m.template_path());
        tpl->set_ayar(QStringLiteral("demirbas_on_eki"), QStringLiteral("TPL"));
        tpl->set_ayar(QStringLiteral("yedekleme_klasoru"), QStringLiteral(""));
    }
    // A packaged template is readable by everyone; the library's copy of it is not.
    QVERIFY(QFile::setPermissions(m.template_path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                         QFile::ReadOther));
    QCOMPARE(m.start(), 0);
    QVERIFY(test::is_owner_only(m.db_path()));
    QCOMPARE(m.setting(QStringLiteral("demirbas_on_eki")), QStringLiteral("TPL"));
    // An empty backup folder setting means the data folder itself.
    QVERIFY(!QDir(m.data_folder()).entryList({QStringLiteral("selvor.db_*.backup")}).isEmpty());
    // No leftover with this ending may stay beside the database once the start has succeeded.
    QVERIFY(!QFileInfo::exists(m.db_path() + QStringLiteral(".kopyalaniyor")));
}

void TestStartup::existing_database_is_never_replaced() {
    Machine m;
    // The two files hold different prefixes, so the value read after the start tells which one was
    // used. Each manager is a temporary that closes its file at the end of its line.
    Machine::open(m.template_path())->set_ayar(QStringLiteral("demirbas_on_eki"), QStringLiteral("TPL"));
    Machine::open(m.db_path())->set_ayar(QStringLiteral("demirbas_on_eki"), QStringLiteral("VAR"));
    QCOMPARE(m.start(), 0);
    QCOMPARE(m.setting(QStringLiteral("demirbas_on_eki")), QStringLiteral("VAR"));
}

void TestStartup::uncopyable_template_ends_quietly() {
    Machine m;
    QVERIFY(QDir().mkpath(m.template_path())); // a folder cannot be copied as a file
    core::OutputCapture output;
    QCOMPARE(run_startup(*qApp), 1);
    QVERIFY(m.prompter->shown.isEmpty());
    // The failure is told by the exit code alone: no box, no printed line, no log entry.
    QVERIFY(output.printed().isEmpty() && output.logged().isEmpty());
    // The data folder is still made but must stay empty; half a database left here would be taken
    // for an existing one by the next start.
    QCOMPARE(QDir(m.data_folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestStartup::failing_window_ends_the_start() {
    Machine m;
    StartupOptions options;
    // Stands in for building the real window and throws, which takes the start past opening the
    // database and into its error path.
    options.make_window = [](DatabaseManager&) -> std::unique_ptr<AnaPencere> {
        throw core::AppError(QStringLiteral("sayfa kurulamadı"));
    };
    QCOMPARE(run_startup(*qApp, options), 1);
    QCOMPARE(m.prompter->shown.size(), 1);
    QCOMPARE(m.prompter->shown.first().kind, QStringLiteral("critical"));
    QCOMPARE(m.prompter->shown.first().title, QStringLiteral("Başlatma Hatası"));
    QCOMPARE(m.prompter->shown.first().text, QStringLiteral("Program başlatılamadı:\nsayfa kurulamadı"));
    // A start that fails at the window makes no exit backup, so not even the backup folder
    // appears.
    QVERIFY(!QFileInfo::exists(QDir(m.data_folder()).filePath(QStringLiteral("yedekler"))));
}

void TestStartup::legacy_settings_are_imported_once() {
    Machine m;
    QVERIFY(QDir().mkpath(m.data_folder()));
    QFile ini(QDir(m.data_folder()).filePath(QStringLiteral("ayarlar.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The file holds one ordinary setting and the password, in separate sections, so the import
    // has to read both.
    ini.write("[Ayarlar]\ndemirbas_on_eki = ESK\n[Guvenlik]\nadmin_sifre = eski1\n");
    ini.close();

    core::OutputCapture output;
    QCOMPARE(m.start(), 0);
    QVERIFY(output.printed().contains(QStringLiteral("Eski ayarlar başarıyla veritabanına taşındı.")));
    // The imported password counts as set, so the compulsory first-password dialog must not come
    // up.
    QVERIFY(!m.prompter->titles().contains(QStringLiteral("Yönetici Şifresi Belirleme - ZORUNLU")));
    // Changed between the two starts: a second import would put "ESK" back over it.
    Machine::open(m.db_path())->set_ayar(QStringLiteral("demirbas_on_eki"), QStringLiteral("YENI"));

    output.clear();
    QCOMPARE(m.start(), 0);
    QVERIFY(!output.printed().join(u'\n').contains(QStringLiteral("ayar")));
    QCOMPARE(m.setting(QStringLiteral("demirbas_on_eki")), QStringLiteral("YENI"));
}

void TestStartup::data_folder_in_the_way_is_reported() {
    Machine m;
    // Only the parent folder is made. A plain file then takes the data folder's own name, so the
    // folder cannot be created.
    QVERIFY(QDir().mkpath(QFileInfo(m.data_folder()).absolutePath()));
    QFile in_the_way(m.data_folder());
    QVERIFY(in_the_way.open(QIODevice::WriteOnly));
    in_the_way.close();
    QTemporaryDir working;
    // The log lies outside both the blocked data folder and the working folder, so it can be
    // written whatever happens to those two.
    const QString log_path = m.root.filePath(QStringLiteral("orvane_app.log"));
    {
        // The scope returns to the old directory before `working` is deleted. A relative fallback
        // path inside start() is thus resolved in the temporary folder.
        ScopedWorkingDirectory cwd(working.path());
        app_log::setup(log_path);
        QCOMPARE(m.start(), 0);
        app_log::shutdown();
    }

    QVERIFY(!m.prompter->shown.isEmpty());
    const auto& box = m.prompter->shown.first();
    QCOMPARE(box.kind, QStringLiteral("warning"));
    QCOMPARE(box.title, QStringLiteral("Veri Klasörü"));
    QVERIFY2(box.text.startsWith(QStringLiteral("Veri klasörü oluşturulamadı: ") + m.data_folder() + u'\n'),
             qPrintable(box.text));
    QVERIFY(box.text.contains(QStringLiteral("Program bu klasördeki verilerle açılıyor: ") + working.path()));
    QVERIFY(read_text(log_path).contains(
        QStringLiteral("[WARNING] orvane_app: Veri klasörü oluşturulamadı: ") + m.data_folder()));
    // The program really works from the working folder, and the file in the way is still a file:
    // it was neither removed nor replaced.
    QVERIFY(QFileInfo::exists(QDir(working.path()).filePath(QStringLiteral("selvor.db"))));
    QVERIFY(QFileInfo(m.data_folder()).isFile());
}

void TestStartup::refused_database_is_explained_and_logged_data() {
    QTest::addColumn<bool>("empty_file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("explanation"); // {db} stands for the database's path
    QTest::newRow("a key that does not open the database")
        << false << QStringLiteral("yanlış anahtar")
        << QStringLiteral(
               "Veritabanı anahtarı bu veritabanını açmıyor: {db}\nAnahtarın kaynağı: SELVOR_DB_KEY "
               "ortam değişkeni.");
    // The key is right in this row. SQLite itself takes a file of 0 bytes for a new, empty
    // database, so the start has to refuse it before opening; otherwise lost data would look like
    // a fresh library.
    QTest::newRow("an empty database file")
        << true << test::test_key << QStringLiteral("Veritabanı dosyası boş (0 bayt): {db}\n");
}

void TestStartup::refused_database_is_explained_and_logged() {
    QFETCH(bool, empty_file);
    QFETCH(QString, key);
    QFETCH(QString, explanation);
    Machine m;
    if (empty_file) {
        QVERIFY(QDir().mkpath(m.data_folder()));
        QFile empty(m.db_path());
        // Opening for writing creates the file, and nothing is written, so it stays at 0 bytes.
        QVERIFY(empty.open(QIODevice::WriteOnly));
    } else {
        Machine::open(m.db_path());
    }
    QFile db_file(m.db_path());
    QVERIFY(db_file.open(QIODevice::ReadOnly));
    const QByteArray before = db_file.readAll();
    db_file.close();
    explanation.replace(QStringLiteral("{db}"), m.db_path());
    // Replaces the key Machine has set. m.start() would put the test key back into the variable,
    // so run_startup is called directly below.
    test::ScopedVariable key_variable(platform::InstalledKeySource::env_variable, key);
    const QString log_path = m.root.filePath(QStringLiteral("orvane_app.log"));

    app_log::setup(log_path);
    QCOMPARE(run_startup(*qApp), 1);
    app_log::shutdown();

    QCOMPARE(m.prompter->shown.size(), 1);
    QCOMPARE(m.prompter->shown.first().title, QStringLiteral("Başlatma Hatası"));
    const QString text = m.prompter->shown.first().text;
    QVERIFY2(text.startsWith(QStringLiteral("Program başlatılamadı:\n") + explanation), qPrintable(text));
    const QString log = read_text(log_path);
    QVERIFY2(log.contains(QStringLiteral("[CRITICAL] orvane_app: Program başlatılamadı\n")), qPrintable(log));
    QVERIFY(log.contains(explanation));
    // The key itself must appear neither in the box nor in the log, though the message may name
    // the variable it came from.
    QVERIFY(!text.contains(key) && !log.contains(key));
    QVERIFY(db_file.open(QIODevice::ReadOnly));
    // A refused database is left byte for byte as it was, the empty one included.
    QCOMPARE(db_file.readAll(), before);
}

void TestStartup::history_is_scored_once_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("xp_setting");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("flag_after");
    const QString scored =
        QStringLiteral("Geçmiş veriler oyunlaştırma sistemine başarıyla senkronize edildi.");
    // The flag is read without regard to case, so "FALSE" means not yet scored; after a successful
    // run it is written as "True".
    QTest::newRow("FALSE") << "FALSE"
                           << "50" << scored << "True";
    // This row and the next count as already scored. The flag must keep the spelling it had, which
    // shows that it was not written again.
    QTest::newRow("TRUE") << "TRUE"
                          << "50"
                          << ""
                          << "TRUE";
    QTest::newRow("1") << "1"
                       << "50"
                       << ""
                       << "1";
    // "elli" is not a number, so the scoring fails. The flag stays "False" for another try, and
    // the start itself still ends with 0.
    QTest::newRow("failed scoring runs again next time") << "False"
                                                         << "elli"
                                                         << "Geçmiş veri senk. hatası: "
                                                         << "False";
}

void TestStartup::history_is_scored_once() {
    QFETCH(QString, flag);
    QFETCH(QString, xp_setting);
    QFETCH(QString, printed);
    QFETCH(QString, flag_after);
    Machine m;
    {
        auto db = Machine::open(m.db_path());
        db->set_ayar(QStringLiteral("gecmis_senkronize"), flag);
        db->set_ayar(QStringLiteral("okuma_xp_puani"), xp_setting);
    }
    core::OutputCapture output;
    QCOMPARE(m.start(), 0);
    // The success and the failure message both contain this text, so the filter catches either one
    // and the count shows that only one was printed.
    const QStringList game_lines = output.printed().filter(QStringLiteral("Geçmiş veri"));
    if (printed.isEmpty())
        QVERIFY(game_lines.isEmpty());
    else
        QVERIFY(game_lines.size() == 1 && game_lines.first().startsWith(printed));
    QCOMPARE(m.setting(QStringLiteral("gecmis_senkronize")), flag_after);
}

void TestStartup::standard_buttons_read_turkish() {
    Machine m;
    QCOMPARE(m.start(), 0);

    QMessageBox box;
    const QList<QMessageBox::StandardButton> buttons{QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok,
                                                     QMessageBox::Cancel};
    QStringList texts;
    for (const QMessageBox::StandardButton button : buttons) {
        box.addButton(button);
        // Button texts may hold an ampersand marking the shortcut letter; it is taken out so that
        // only the word is compared.
        texts << box.button(button)->text().remove(u'&');
    }
    QCOMPARE(texts, (QStringList{"Evet", "Hayır", "Tamam", "İptal"}));
    // Only texts are translated: numbers keep their decimal point.
    QCOMPARE(QLocale().toString(1.5), QStringLiteral("1.5"));
}

void TestStartup::password_text_is_masked_from_the_start() {
    // Qt takes the handler as a plain function pointer, so the lambda cannot capture a local
    // variable; a static one needs no capture.
    static QStringList delivered;
    // Installed before the start so that the program's own handler finds this one in place and
    // passes its events on to it.
    QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
        if (event->type() == QAccessible::TextInserted)
            delivered << static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
    });
    Machine m;
    QCOMPARE(m.start(), 0);
    // Some Qt versions (6.8) hand the start-up's own text events to the handler as well.
    delivered.clear();

    // Qt calls the handler only while assistive technology is active (never on a headless
    // display), so the installed one is taken out and given a password field's typed text.
    const QAccessible::UpdateHandler installed = QAccessible::installUpdateHandler(nullptr);
    QLineEdit field;
    field.setEchoMode(QLineEdit::Password);
    QAccessibleTextInsertEvent typed(&field, 0, QStringLiteral("g"));
    installed(&typed);
    // The event must still be passed on, exactly once, but with other text than the typed letter.
    QCOMPARE(delivered.size(), 1);
    QVERIFY(delivered.first() != QStringLiteral("g"));
}

// A migration package killed part-way left its working folder, with a plain copy of the
// database, in the temporary folder: the next start removes it and nothing else.
void TestStartup::a_killed_packages_working_folder_is_removed() {
    Machine m;
    QTemporaryDir temp;
    // On Unix, Qt takes the temporary folder from TMPDIR, so the clean-up at start looks in this
    // folder and not in the machine's real one.
    test::ScopedVariable tmpdir{"TMPDIR", temp.path()};
    const QString left_over = temp.filePath(QStringLiteral("selvor_cloud_goc_Ab12Cd"));
    const QString other = temp.filePath(QStringLiteral("selvor_guncelleme_Xy34Zw"));
    QVERIFY(QDir().mkpath(left_over) && QDir().mkpath(other));
    // A file inside makes the folder non-empty, so its removal has to take the contents along.
    QFile copy(left_over + QStringLiteral("/selvor_plaintext.db.partial"));
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write("SQLite format 3");
    copy.close();
    QCOMPARE(m.start(), 0);
    QVERIFY(!QFileInfo::exists(left_over));
    QVERIFY(QFileInfo::exists(other));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
