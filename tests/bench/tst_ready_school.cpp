/*
 * Runs the real startup on a school prepared by bench::make_ready and checks that it comes up
 * without extra questions. A first connection writes loans and wipes the scores, then closes.
 * Environment variables lead run_startup to the same folder and key, and a third phase reopens the
 * database to check the scores and the login.
 */
#include "ready_school.h"

#include "app/admin/admin_login_dialog.h"
#include "app/startup/startup.h"
#include "core/output.h"
#include "db/database_manager.h"
#include "platform/data_folders.h"
#include "platform/key_source.h"
#include "scripted_prompter.h"
#include "support/circulation_rows.h"
#include "support/scoped_variable.h"
#include "support/temp_database.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// A seeded school made ready opens in the program as a school in use: no password to set, no
// history to score, and the documented password lets the administrator in.
class TestReadySchool : public QObject {
    Q_OBJECT

private slots:
    void program_opens_a_ready_school_without_a_question();
};

void TestReadySchool::program_opens_a_ready_school_without_a_question() {
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("programdata/Selvor_Revevariz"));
    QVERIFY(QDir().mkpath(folder));
    // Each call opens the same file with the same key, so the second call sees what the first
    // connection and the startup left behind.
    const auto open = [&] {
        return std::make_unique<DatabaseManager>(QDir(folder).filePath(QStringLiteral("selvor.db")), folder,
                                                 std::make_shared<platform::FixedKeySource>(test::test_key));
    };
    {
        // The enclosing block destroys this connection before run_startup begins.
        auto db = open();
        const qint64 reader = test::add_student(*db, {.ogrenci_id = 1});
        // Each copy is returned before the next is lent, so the history holds three finished
        // loans.
        for (int c = 1; c <= 3; ++c) {
            const QString copy = QStringLiteral("K%1").arg(c);
            test::insert(*db,
                         test::CopyRow{copy, QStringLiteral("9789750719387"), QStringLiteral("Sefiller")});
            QVERIFY(db->checkout_book(copy, reader, QStringLiteral("2024-04-01")).is_true);
            QVERIFY(db->return_book(copy).is_true);
        }
        // Zeroed totals beside finished loans are the state that needs scoring; the 150|3 expected
        // below can't be left over from the returns.
        test::raw_conn(*db).execute(QStringLiteral("UPDATE Ogrenciler SET xp = 0, okunan_kitap_sayisi = 0"));
        test::raw_conn(*db).commit();
        bench::make_ready(*db);
    }

    test::ScopedVariable programdata{"PROGRAMDATA", root.filePath(QStringLiteral("programdata"))};
    test::ScopedVariable resources{platform::resources_env_variable,
                                   root.filePath(QStringLiteral("resources"))};
    // This must be the key that open() uses, as the startup reads the same database.
    test::ScopedVariable key{platform::InstalledKeySource::env_variable, test::test_key};
    auto prompter = std::make_shared<test::ScriptedPrompter>();
    ScopedPrompter scoped{prompter};
    prompter->answers = {QMessageBox::Yes};
    core::OutputCapture output;
    // The timer fires once an event loop runs. Calling quit() directly here would have no effect,
    // because no loop has started yet.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCOMPARE(run_startup(*qApp, {}), 0);
    // The whole list is compared, so a password question or another prompt would fail the test,
    // not just a missing exit question.
    QCOMPARE(prompter->titles(), QStringList{"Çıkış"});
    QVERIFY(output.printed().filter(QStringLiteral("Geçmiş veri")).isEmpty());

    auto db = open();
    QCOMPARE(test::query(*db, QStringLiteral("SELECT xp, okunan_kitap_sayisi FROM Ogrenciler")),
             QStringList{"150|3"});
    AdminLoginDialog login(*db);
    login.txt_sifre->setText(QString::fromUtf8(bench::ready_admin_password));
    // The check is called directly, so the dialog is never shown and its result can be read at
    // once.
    login.kontrol_et();
    QCOMPARE(login.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestReadySchool)
#include "tst_ready_school.moc"
