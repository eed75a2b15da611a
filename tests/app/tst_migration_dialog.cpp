// The cloud-migration dialog and the settings dialog's buttons that lead to it and to a manual
// update check.
#include "app/migration/bulut_goc_hazirlik_dialog.h"
#include "app/settings/ayar_dialog.h"
#include "app/update/guncelleme_ajan.h"
#include "core/py_text.h"
#include "support/raw_sql.h"
#include "window_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// The order counts: cloud_settings returns the values in it, and the tests compare whole lists of
// school, code, contact and e-mail.
const QStringList cloud_keys{QStringLiteral("cloud_okul_adi"), QStringLiteral("cloud_kurum_kodu"),
                             QStringLiteral("cloud_yetkili_ad"), QStringLiteral("cloud_yetkili_eposta")};

// Gives texts only, so an empty string does not show whether the setting was stored. The
// first-opening test therefore asks read_ayar as well.
QStringList cloud_settings(DatabaseManager& db) {
    QStringList values;
    for (const QString& key : cloud_keys)
        values << core::py_str(db.get_ayar(key));
    return values;
}

// Both boxes are ticked by default, so a test of a complete form names only the three texts. The
// e-mail and the note carry blanks around them; the e-mail is expected to be saved without them.
void fill(BulutGocHazirlikDialog& dialog, const QString& okul, const QString& kod, const QString& yetkili,
          bool onay = true, bool teslim = true) {
    dialog.txt_okul_adi->setText(okul);
    dialog.txt_kurum_kodu->setText(kod);
    dialog.txt_yetkili->setText(yetkili);
    dialog.txt_eposta->setText(QStringLiteral(" okul@example.org "));
    dialog.txt_not->setPlainText(QStringLiteral("  geçiş notu "));
    dialog.chk_onay->setChecked(onay);
    dialog.chk_teslim->setChecked(teslim);
}

} // namespace

// Each test makes its own WindowFixture and so starts with its own database and prompter. The
// prompter stands in for the message boxes and the save dialog; clicking a dialog's button runs
// the whole action before click() returns, so results can be checked on the next line.
class TstMigrationDialog : public QObject {
    Q_OBJECT

private slots:
    // On Unix, Qt takes its temporary folder from TMPDIR. Setting it before a test makes any
    // fixture keeps such files in a folder that is removed with this object.
    void init() { qputenv("TMPDIR", system_temp_.path().toUtf8()); }

    void firstOpeningStoresEmptyDefaultsAndShowsTheSummary() {
        test::WindowFixture f;
        BulutGocHazirlikDialog dialog(*f.db, nullptr);
        QCOMPARE(cloud_settings(*f.db), QStringList(4, QString()));
        // Shows that the opening really stored the default and that the empty text above is not
        // just a missing setting.
        QVERIFY(f.db->read_ayar(QStringLiteral("cloud_yetkili_eposta")).has_value());
        QCOMPARE(dialog.lbl_ozet->text(),
                 QStringLiteral("Paket özeti: 0 kitap, 0 öğrenci, 0 aktif ödünç, 0 geciken kitap."));
        QVERIFY(!dialog.chk_onay->isChecked() && !dialog.chk_teslim->isChecked());
    }

    void incompleteFormIsRefused_data() {
        QTest::addColumn<QString>("okul");
        QTest::addColumn<QString>("kod");
        QTest::addColumn<QString>("yetkili");
        QTest::addColumn<bool>("onay");
        QTest::addColumn<bool>("teslim");
        QTest::addColumn<QString>("text");
        const QString school = QStringLiteral("Okul adı ve kurum kodu zorunludur.");
        // This row breaks every rule at once yet expects only the school message, which fixes the
        // order of the checks: school and code, then contact, then the two boxes.
        QTest::newRow("everything empty") << ""
                                          << ""
                                          << "" << false << false << school;
        // Blanks count as an empty field; the contact row below checks the same for a name.
        QTest::newRow("school of blanks") << "   "
                                          << "123"
                                          << "Ali" << true << true << school;
        QTest::newRow("no code") << "Lise"
                                 << ""
                                 << "Ali" << true << true << school;
        QTest::newRow("no contact") << "Lise"
                                    << "123"
                                    << " " << true << true
                                    << QStringLiteral("Yetkili ad soyad alanı zorunludur.");
        QTest::newRow("one box ticked")
            << "Lise"
            << "123"
            << "Ali" << true << false
            << QStringLiteral("Paket hazırlamadan önce iki onay kutusunu da işaretlemelisiniz.");
    }
    void incompleteFormIsRefused() {
        QFETCH(QString, okul);
        QFETCH(QString, kod);
        QFETCH(QString, yetkili);
        QFETCH(bool, onay);
        QFETCH(bool, teslim);
        QFETCH(QString, text);
        test::WindowFixture f;
        BulutGocHazirlikDialog dialog(*f.db, nullptr);
        fill(dialog, okul, kod, yetkili, onay, teslim);
        dialog.btn_hazirla->click();
        // Exactly one entry: the warning appears and the save dialog is never reached.
        QCOMPARE(f.prompter->shown.size(), 1);
        QCOMPARE(f.prompter->shown.first().kind, QStringLiteral("warning"));
        QCOMPARE(f.prompter->shown.first().text, text);
        // A refused form is not remembered, not even the fields that were filled in properly.
        QCOMPARE(cloud_settings(*f.db), QStringList(4, QString()));
    }

    void packageIsWrittenAndTheFormRemembered() {
        test::WindowFixture f;
        // One book gives the summary a count other than zero: "1 kitap" with no students and no
        // loans.
        test::raw_conn(*f.db).execute(QStringLiteral(
            "INSERT INTO Kitaplar (kitap_id, kitap_adi, durum) VALUES ('SLV-1', 'Çalıkuşu', 'Rafta')"));
        test::raw_conn(*f.db).commit();
        BulutGocHazirlikDialog dialog(*f.db, nullptr);
        // The code "AB/12 " has to serve twice: as "ab_12" in the proposed file name, lower case
        // and with the slash replaced, and as "AB/12" in the settings, with only the blank
        // removed.
        fill(dialog, QStringLiteral(" Işık Lisesi "), QStringLiteral("AB/12 "), QStringLiteral("Ayşe Kaya"));
        // The path must not exist yet, since an existing target is refused, as the failed-build
        // test shows.
        const QString zip = QDir(f.temp.folder()).filePath(QStringLiteral("paket.zip"));
        // The prompter's answer to the save dialog; the proposed file name is recorded as the text
        // of that entry.
        f.prompter->save_path = zip;
        dialog.btn_hazirla->click();

        QCOMPARE(f.prompter->titles(),
                 (QStringList{QStringLiteral("Bulut Göç Paketini Kaydet"), QStringLiteral("Paket Hazır")}));
        // The typed code gives no folder part to the proposed name.
        QVERIFY2(f.prompter->shown.first().text.startsWith(QStringLiteral("selvor_cloud_goc_ab_12_")),
                 qPrintable(f.prompter->shown.first().text));
        QCOMPARE(
            f.prompter->shown.last().text,
            QStringLiteral("Bulut göç hazırlık paketi oluşturuldu.\n\nDosya: ") + zip +
                QStringLiteral("\nÖzet: 1 kitap, 0 öğrenci, 0 aktif ödünç.\n\nBu paketi doğrudan yüklemeyin; "
                               "Selvor süper adminine iletin."));
        QVERIFY(QFileInfo::exists(zip));
        QCOMPARE(cloud_settings(*f.db),
                 (QStringList{QStringLiteral("Işık Lisesi"), QStringLiteral("AB/12"),
                              QStringLiteral("Ayşe Kaya"), QStringLiteral("okul@example.org")}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // No override cursor may be left over, as it would cover the whole application and not
        // just this dialog.
        QCOMPARE(QApplication::overrideCursor(), nullptr);

        // A second dialog can know the school only from the settings. The note belongs to one
        // package and starts empty again.
        BulutGocHazirlikDialog reopened(*f.db, nullptr);
        QCOMPARE(reopened.txt_okul_adi->text(), QStringLiteral("Işık Lisesi"));
        QVERIFY(reopened.txt_not->toPlainText().isEmpty());
    }

    void failedBuildIsReportedAndChangesNothing() {
        test::WindowFixture f;
        BulutGocHazirlikDialog dialog(*f.db, nullptr);
        fill(dialog, QStringLiteral("Lise"), QStringLiteral("123"), QStringLiteral("Ali"));
        const QString existing = QDir(f.temp.folder()).filePath(QStringLiteral("var.zip"));
        // An empty file at the chosen path is enough to make the build fail after the form has
        // passed its checks.
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        f.prompter->save_path = existing;
        dialog.btn_hazirla->click();
        QCOMPARE(f.prompter->shown.last().title, QStringLiteral("Paket Hazırlanamadı"));
        QCOMPARE(f.prompter->shown.last().text, QStringLiteral("Bulut göç paketi hazırlanırken hata oluştu:\n"
                                                               "Hedef dosya zaten mevcut: ") +
                                                    existing);
        // The form is remembered only with a finished package, so after a failure the settings are
        // still the empty defaults.
        QCOMPARE(cloud_settings(*f.db), QStringList(4, QString()));
        // The cursor has to be restored on the error path too.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // Rejected is also the result of a dialog that was never closed, so this shows that the
        // failure did not accept it.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // From the settings dialog: the migration button opens this dialog, the update button runs
    // a manual check of the window.
    void settingsButtonsLeadHere() {
        test::WindowFixture f;
        AnaPencere& w = f.build();
        // The window is given the administrator role before the settings are opened, and the test
        // expects both buttons to be enabled for it.
        w.yetki_seviyesi = role::ADMIN;
        QStringList opened;
        bool manual_check = false;
        bool buttons_enabled = false;
        // Points the update check at this machine, so the test does not depend on a server
        // outside.
        f.db->set_ayar(QStringLiteral("guncelleme_sunucusu"), QStringLiteral("http://127.0.0.1:1"));
        // Runs nested: the click on the migration button opens a second dialog, which comes back
        // through this same handler before the first call has ended. The outcomes are kept in
        // outer variables and checked later, because QVERIFY uses a plain return, which a lambda
        // returning int does not allow.
        f.prompter->on_dialog = [&](QDialog& dialog) {
            opened << dialog.windowTitle();
            // The cast gives null for the migration dialog, so for that one only the title is
            // noted and no button is clicked.
            if (auto* settings = qobject_cast<AyarDialog*>(&dialog)) {
                buttons_enabled =
                    settings->btn_bulut_goc->isEnabled() && settings->btn_guncelleme_denetle->isEnabled();
                settings->btn_bulut_goc->click();
                settings->btn_guncelleme_denetle->click();
                // Read right after the click, while the settings dialog is still open; the pointer
                // is tested first, so a check that never started gives false instead of a crash.
                manual_check = w.guncelleme_ajan && w.guncelleme_ajan->is_manual;
            }
            return int(QDialog::Rejected);
        };
        // Returns only after the handler has dealt with both dialogs, so the titles are complete
        // and in order of opening.
        w.ac_ayarlar();
        QCOMPARE(opened,
                 (QStringList{QStringLiteral("Program Ayarları"), QStringLiteral("Buluta Göç Hazırla")}));
        QVERIFY(buttons_enabled);
        QVERIFY(manual_check);
    }

private:
    // Shared by all tests and removed with the test object, so it outlives every fixture made
    // inside a test.
    QTemporaryDir system_temp_;
};

QTEST_MAIN(TstMigrationDialog)
#include "tst_migration_dialog.moc"
