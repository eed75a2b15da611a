/*
 * Checks where the platform layer puts its data and where it looks for bundled resources. Each
 * test points environment variables such as PROGRAMDATA, LOCALAPPDATA or HOME into a fresh
 * temporary folder, calls the chooser, then compares the answered path and what exists on disk.
 * Refused permission is simulated by passing in a replacement for the folder-creating function.
 * The environment belongs to the whole process, so a ScopedEnvironment must stay alive for as long
 * as the calls that depend on it.
 */
#include "platform/data_folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Sets or clears the variables of the data-folder choice for one test, then restores them.
class ScopedEnvironment {
public:
    ScopedEnvironment(const QList<QPair<QByteArray, QString>>& values) {
        for (const auto& [name, value] : values) {
            // The old value is read before the new one is set, or the destructor would restore the
            // test's own value. A name should appear once in the list, because restoring runs
            // front to back.
            saved_ << qMakePair(name, qgetenv(name.constData()));
            set(name, value);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_)
            value.isNull() ? qunsetenv(name.constData()) : qputenv(name.constData(), value);
    }

private:
    static void set(const QByteArray& name, const QString& value) {
        // Null and empty differ here: a null QString removes the variable, while "" sets it to an
        // empty value.
        value.isNull() ? qunsetenv(name.constData()) : qputenv(name.constData(), value.toUtf8());
    }
    QList<QPair<QByteArray, QByteArray>> saved_;
};

} // namespace

class TestDataFolders : public QObject {
    Q_OBJECT

private slots:
    void chooses_the_machine_folder_data();
    void chooses_the_machine_folder();
    void refused_permission_falls_back_to_home();
    void failing_home_fallback_reaches_the_caller();
    void other_creation_failure_answers_working_directory();
    void resources_folder_follows_the_override();
};

void TestDataFolders::chooses_the_machine_folder_data() {
    QTest::addColumn<QString>("programdata");
    QTest::addColumn<QString>("localappdata");
    QTest::addColumn<QString>("expected_base");
    QTest::newRow("programdata wins") << "P"
                                      << "L"
                                      << "P";
    QTest::newRow("empty programdata") << ""
                                       << "L"
                                       << "L";
    QTest::newRow("only localappdata") << QString() << "L"
                                       << "L";
}

void TestDataFolders::chooses_the_machine_folder() {
    QFETCH(QString, programdata);
    QFETCH(QString, localappdata);
    QFETCH(QString, expected_base);
    QTemporaryDir root;
    // An empty name is passed through, since filePath("") would give a non-empty path and the
    // "empty programdata" row would no longer test an empty variable.
    auto under_root = [&](const QString& name) {
        return name.isEmpty() ? name : root.filePath(name);
    };
    ScopedEnvironment env({{"PROGRAMDATA", programdata.isNull() ? QString() : under_root(programdata)},
                           {"LOCALAPPDATA", under_root(localappdata)}});

    // For "P" and "L" the answer is P/Selvor_Revevariz under the root. The test creates neither P
    // nor L, so the parent has to be made too.
    const QString folder = platform::_get_data_directory_impl();
    QCOMPARE(folder, QDir(root.filePath(expected_base)).filePath(QStringLiteral("Selvor_Revevariz")));
    QVERIFY(QFileInfo(folder).isDir());
    // An existing folder is answered unchanged.
    QCOMPARE(platform::get_data_directory().path, folder);
    QCOMPARE(platform::get_data_directory().warning, QString());
}

void TestDataFolders::refused_permission_falls_back_to_home() {
    QTemporaryDir root;
    ScopedEnvironment env({{"PROGRAMDATA", root.filePath(QStringLiteral("machine"))}, {"HOME", root.path()}});
    const QString machine_folder = root.filePath(QStringLiteral("machine/Selvor_Revevariz"));
    // Refuses exactly one path and really creates any other, so the home fallback can succeed on
    // disk. The comparison is by text, so the chooser must ask for the folder in this spelling.
    auto refuse_machine_folder = [&](const QString& path) {
        return path == machine_folder ? std::make_error_code(std::errc::permission_denied)
                                      : platform::create_folder(path);
    };

    const platform::DataFolder chosen = platform::choose_data_folder(refuse_machine_folder);
    const QString folder = chosen.path;
    QCOMPARE(folder, root.filePath(QStringLiteral("Selvor_Revevariz_Data")));
    QCOMPARE(chosen.warning, QString());
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(!QFileInfo::exists(machine_folder));
}

void TestDataFolders::failing_home_fallback_reaches_the_caller() {
    QTemporaryDir root;
    ScopedEnvironment env({{"PROGRAMDATA", root.path()}, {"HOME", root.path()}});
    // Refuses the home folder as well, leaving no fallback to succeed.
    auto refuse_all = [](const QString&) {
        return std::make_error_code(std::errc::permission_denied);
    };
    QVERIFY_THROWS_EXCEPTION(std::exception, platform::_get_data_directory_impl(refuse_all));
}

void TestDataFolders::other_creation_failure_answers_working_directory() {
    QTemporaryDir root;
    // A plain file with the folder's own name makes creation fail for a reason other than refused
    // permission, which leads to the working directory instead of home.
    QFile in_the_way(root.filePath(QStringLiteral("Selvor_Revevariz")));
    QVERIFY(in_the_way.open(QIODevice::WriteOnly));
    in_the_way.close();
    ScopedEnvironment env({{"PROGRAMDATA", root.path()}});

    QCOMPARE(platform::_get_data_directory_impl(), QDir::currentPath());
    QVERIFY(QFileInfo(in_the_way.fileName()).isFile());
    // The user is told which folder failed, why, and which one is used instead.
    const QString warning = platform::choose_data_folder().warning;
    QVERIFY2(
        warning.startsWith(QStringLiteral("Veri klasörü oluşturulamadı: ") + in_the_way.fileName() + u'\n'),
        qPrintable(warning));
    QVERIFY(
        warning.contains(QStringLiteral("Program bu klasördeki verilerle açılıyor: ") + QDir::currentPath()));
}

void TestDataFolders::resources_folder_follows_the_override() {
    {
        ScopedEnvironment env({{platform::resources_env_variable, QStringLiteral("/opt/kaynaklar")}});
        QCOMPARE(platform::_bundled_resource_base_dir(), QStringLiteral("/opt/kaynaklar"));
    }
    // The null value clears the variable, so the answer becomes "resources" beside the test
    // program.
    ScopedEnvironment env({{platform::resources_env_variable, QString()}});
    QCOMPARE(platform::_bundled_resource_base_dir(),
             QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("resources")));
}

QTEST_GUILESS_MAIN(TestDataFolders)
#include "tst_data_folders.moc"
