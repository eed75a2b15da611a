/*
 * Drives the main window through the leaderboard, the season reset and the certificate printing,
 * then checks the table, the boxes shown, the stored values and the files left on disk. Students
 * go in through add_readers, and the answers to questions and input boxes are scripted on the
 * fixture's prompter before the call that asks for them. The archives and certificates are made
 * under the working folder, so a test that makes them moves into a temporary folder first. It
 * moves back before checking the results, because a failed check leaves the function at once.
 */
#include "app/shell/menu_rows.h"
#include "close_on_busy_dialog.h"
#include "pages/leaderboard_tab.h"
#include "recording_shell.h"
#include "support/circulation_rows.h"
#include "support/patience.h"
#include "support/raw_sql.h"
#include "support/scoped_variable.h"
#include "support/student_rows.h"
#include "window_fixture.h"
#include "xlsx_sheet_reader.h"

#include <QDir>
#include <QInputDialog>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>

namespace {

// One student for add_readers. The class and the counters are QVariant so that a test can tell an
// absent value from an empty text or a zero.
struct Reader {
    QString ad;
    QVariant sinif;
    QVariant okunan;
    QVariant xp;
    QVariant rozetler = QVariant();
    QString durum = QStringLiteral("Aktif");
};

// Inserts each student with the shared helper, then writes the counters in a second statement
// keyed by the id it returned. The name is also used as okul_no, so two readers of one name would
// share a school number. No surname is given here, which is why the tests expect the helper's
// "Kaya" after each name.
void add_readers(DatabaseManager& db, const QList<Reader>& readers) {
    for (const Reader& reader : readers) {
        const qint64 id = test::add_student(
            db, {.okul_no = reader.ad, .ad = reader.ad, .sinif = reader.sinif, .durum = reader.durum});
        test::raw_conn(db).execute(
            QStringLiteral(
                "UPDATE Ogrenciler SET okunan_kitap_sayisi = ?, xp = ?, rozetler = ? WHERE ogrenci_id = ?"),
            {reader.okunan, reader.xp, reader.rozetler, id});
    }
    // One commit covers the whole list; until then another connection to the same database would
    // not see the counters.
    test::raw_conn(db).commit();
}

QStringList column(QTableWidget& table, int index) {
    QStringList texts;
    for (int row = 0; row < table.rowCount(); ++row)
        texts << (table.item(row, index) ? table.item(row, index)->text() : QStringLiteral("<none>"));
    return texts;
}

// Finds the row by the page it leads to, so the tests keep working when the menu is reordered. The
// page is wrapped in the type of `target` to make the two sides comparable. Gives -1 when no row
// leads there.
int leaderboard_menu_row() {
    for (int i = 0; i < menu_rows().size(); ++i)
        if (menu_rows()[i].target == decltype(MenuRow::target){StackPage::leaderboard})
            return i;
    return -1;
}

// Answers the next input box with the text, or cancels it when the text is null.
void answer_inputs(test::ScriptedPrompter& prompter, QStringList texts) {
    // The handler keeps its own copy of the list and shortens it with each dialog, hence
    // `mutable`. Calling answer_inputs again replaces whatever was left of the earlier script.
    prompter.on_dialog = [texts](QDialog& dialog) mutable {
        auto* input = qobject_cast<QInputDialog*>(&dialog);
        // An exhausted list gives a null text, so a dialog nobody planned for is cancelled. The
        // text is taken before the type of the dialog is checked, so a dialog that is no input box
        // uses one up too.
        const QString text = texts.isEmpty() ? QString() : texts.takeFirst();
        if (!input || text.isNull())
            return int(QDialog::Rejected);
        input->setTextValue(text);
        return int(QDialog::Accepted);
    };
}

// The first column of the first row as a number. The query must give at least one row, as an
// aggregate does or a plain SELECT on a seeded table.
qint64 scalar(DatabaseManager& db, const QString& query) {
    return test::raw_conn(db).execute(query).fetchone()->at(0).toLongLong();
}

} // namespace

// Each test builds its own WindowFixture and shares no member with the others. What they do share
// belongs to the process: the working folder and the desktop shell, which a test that changes them
// has to put back.
class TestReadingGameDesk : public QObject {
    Q_OBJECT

private slots:
    // Rows, order and looks of the board, filled when its menu row is chosen and never doubled.
    void leaderboard_rows() {
        test::WindowFixture f;
        // Seven readers, five of them for the board. "Arşivli" (900 XP) and "Okumayan" (800 XP)
        // would lead it on points, but one is no longer active and the other has read nothing.
        // "Eşit" goes in before "Önde", so the order of insertion cannot explain the expected
        // ranks.
        add_readers(*f.db, {{"Az", "6-A", 1, 50},
                            {"Çok", "7-B", 5, 300, QStringLiteral("🥉 Bronz Okur")},
                            {"Eşit", QVariant(), 4, 200},
                            {"Önde", "8-C", 6, 200},
                            {"Puansız", "", 2, QVariant()},
                            {"Arşivli", "9-A", 9, 900, QVariant(), QStringLiteral("Mezun")},
                            {"Okumayan", "9-A", 0, 800}});
        AnaPencere& w = f.build();
        // Building the window leaves the board empty, so the rows checked below come from choosing
        // the menu row.
        QCOMPARE(w.liderlik_tablo->rowCount(), 0);
        // A second visit must replace the rows; if it appended them the table would hold ten and
        // the column checks would fail.
        for (int repeat = 0; repeat < 2; ++repeat)
            w.sayfa_degistir(leaderboard_menu_row());
        QCOMPARE(w.content_area->currentWidget(), w.page_liderlik);
        QTableWidget& table = *w.liderlik_tablo;
        QCOMPARE(table.accessibleName(), QStringLiteral("Liderlik Tablosu"));
        QCOMPARE(column(table, 0), (QStringList{"#1", "#2", "#3", "#4", "#5"}));
        // Points decide first, then books read: "Önde" and "Eşit" both have 200 XP, and 6 books go
        // before 4. Missing points rank last and are shown as 0 XP.
        QCOMPARE(column(table, 1),
                 (QStringList{"Çok Kaya", "Önde Kaya", "Eşit Kaya", "Az Kaya", "Puansız Kaya"}));
        // A class that is null and one that is empty both give a cell with empty text.
        QCOMPARE(column(table, 2), (QStringList{"7-B", "8-C", "", "6-A", ""}));
        QCOMPARE(column(table, 3), (QStringList{"5", "6", "4", "1", "2"}));
        QCOMPARE(column(table, 4), (QStringList{"300 XP", "200 XP", "200 XP", "50 XP", "0 XP"}));
        QCOMPARE(column(table, 5), (QStringList{"🥉 Bronz Okur", "", "", "", ""}));
        const QStringList podium{"#f1c40f", "#95a5a6", "#cd7f32"};
        for (int row = 0; row < table.rowCount(); ++row) {
            const QBrush rank = table.item(row, 0)->foreground();
            // From the fourth row on no colour may be set at all: an item whose foreground was
            // never touched returns a brush of style NoBrush.
            QCOMPARE(rank.style() != Qt::NoBrush, row < 3);
            if (row < 3)
                QCOMPARE(rank.color().name(), podium[row]);
            QCOMPARE(table.item(row, 4)->foreground().color().name(), QStringLiteral("#27ae60"));
            QCOMPARE(table.item(row, 2)->textAlignment(), int(Qt::AlignCenter));
        }
    }

    // All 53 readers have one book, so points alone rank them, from 1000 down to 948. Row 49 is
    // the reader numbered 49 with 951 XP, and numbers 50 to 52 fall off the end.
    void leaderboard_keeps_the_first_fifty() {
        test::WindowFixture f;
        QList<Reader> readers;
        for (int i = 0; i < 53; ++i)
            readers << Reader{QStringLiteral("Okur%1").arg(i, 2, 10, QChar(u'0')), "5-A", 1, 1000 - i};
        add_readers(*f.db, readers);
        AnaPencere& w = f.build();
        w.islem_liderlik_guncelle();
        QCOMPARE(w.liderlik_tablo->rowCount(), 50);
        QCOMPARE(w.liderlik_tablo->item(49, 0)->text(), QStringLiteral("#50"));
        QCOMPARE(w.liderlik_tablo->item(49, 1)->text(), QStringLiteral("Okur49 Kaya"));
    }

    // A return or a loan refreshes the board a moment later, whatever page is on screen.
    void circulation_change_refreshes_the_board() {
        test::WindowFixture f;
        add_readers(*f.db, {{"Ece", "6-A", 1, 10}});
        AnaPencere& w = f.build();
        // The window stays on another page, so only the refresh itself can fill the board.
        w.sayfa_degistir(0);
        w.refresh_after_circulation_change();
        // Still empty right after the call: the refresh waits for the event loop, which the next
        // line runs.
        QCOMPARE(w.liderlik_tablo->rowCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(w.liderlik_tablo->rowCount(), 1, test::patience_ms);
    }

    // The administrator password as the login takes it: surrounding blanks do not matter.
    void season_reset_password_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("wrong") << QStringLiteral("abce") << false;
        QTest::newRow("blank-padded") << QStringLiteral("  abcd ") << true;
        QTest::newRow("exact") << QStringLiteral("abcd") << true;
    }
    // Runs the whole reset with one typed password. A refused one must leave points and disk
    // untouched; an accepted one archives, zeroes the counters and moves the season on by one.
    void season_reset_password() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        test::WindowFixture f;
        // The points add up to 30 + 20 = 50 over an active and an archived student, so the sum
        // shows whether either of them was touched.
        add_readers(*f.db, {{"Ece", "6-A", 3, 30, QStringLiteral("🥉 Bronz Okur")},
                            {"Arşivli", "9-A", 2, 20, QStringLiteral("X"), QStringLiteral("Mezun")}});
        f.db->set_ayar(QStringLiteral("oyunlastirma_sezonu"), QStringLiteral("4"));
        AnaPencere& w = f.build();
        const QString cwd = QDir::currentPath();
        // The archive is written to "Arsivler" under the working folder, so the run is moved into
        // the fixture's own folder.
        QVERIFY(QDir::setCurrent(f.temp.folder()));
        // The question takes its Yes from `answers`, while the password box that follows is served
        // by the handler answer_inputs installs.
        f.prompter->answers = {QMessageBox::Yes};
        answer_inputs(*f.prompter, {typed});
        w.islem_sezonu_sifirla();
        QDir::setCurrent(cwd);

        const QStringList archives =
            QDir(f.temp.folder() + QStringLiteral("/Arsivler")).entryList(QDir::Files);
        const qint64 points = scalar(*f.db, QStringLiteral("SELECT SUM(xp) FROM Ogrenciler"));
        // After a refusal the error box is the last thing shown. Listing a folder that does not
        // exist gives an empty list, so the last check holds whether or not the folder was made.
        if (!accepted) {
            QCOMPARE(f.prompter->shown.last().title, QStringLiteral("Hatalı Şifre"));
            QCOMPARE(f.prompter->shown.last().text, QStringLiteral("Girdiğiniz yönetici şifresi yanlış."));
            QCOMPARE(points, 50);
            QVERIFY(archives.isEmpty());
            return;
        }
        QCOMPARE(f.prompter->titles(), (QStringList{"Sezonu Sıfırla", "Yönetici Onayı", "Arşivlendi"}));
        QCOMPARE(points, 0);
        // Both students are counted, the archived one too. A NULL never equals '', so a count of 2
        // also shows that the two text columns hold empty text.
        QCOMPARE(
            scalar(*f.db, QStringLiteral("SELECT COUNT(*) FROM Ogrenciler WHERE okunan_kitap_sayisi = 0 AND "
                                         "rozetler = '' AND basilan_sertifikalar = ''")),
            2);
        QCOMPARE(f.db->get_ayar(QStringLiteral("oyunlastirma_sezonu")).toString(), QStringLiteral("5"));
        QCOMPARE(w.statusBar()->currentMessage(),
                 QStringLiteral("Yeni Sezon Başarıyla Başlatıldı! Sayaçlar sıfırlandı."));
        QCOMPARE(archives.size(), 1);
        const test::Sheet sheet =
            test::read_first_sheet(f.temp.folder() + QStringLiteral("/Arsivler/") + archives[0]);
        // The first reader stands in row 2, under the headings.
        QCOMPARE(sheet.cells.value("A2").text, QStringLiteral("Ece Kaya"));
        QVERIFY(!sheet.cells.contains("A3")); // the archived student is reset, not archived
    }

    // Two resets in one year: the second archive goes beside the first, which stays as it was.
    void second_reset_keeps_the_first_archive() {
        // One window goes through both resets, as a second reset in the same session would, with a
        // new reader added before each.
        test::WindowFixture f;
        AnaPencere& w = f.build();
        const QString cwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(f.temp.folder()));
        QStringList paths;
        for (const QString& name : {QStringLiteral("Birinci"), QStringLiteral("İkinci")}) {
            add_readers(*f.db, {{name, "6-A", 1, 10}});
            f.prompter->answers = {QMessageBox::Yes};
            // The first reset uses up the password, so the script is set again in each round.
            answer_inputs(*f.prompter, {QStringLiteral("abcd")});
            w.islem_sezonu_sifirla();
            // The path is everything after the first line break of the closing message.
            paths << f.prompter->shown.last().text.section(u'\n', 1);
        }
        // From here on a relative path would no longer lead to the archives, so the paths told to
        // the user must be absolute for the reads below to work.
        QDir::setCurrent(cwd);
        QVERIFY(paths[0] != paths[1]);
        QCOMPARE(test::read_first_sheet(paths[0]).cells.value("A2").text, QStringLiteral("Birinci Kaya"));
        // The first reset left "Birinci" at zero, so the newcomer heads the second archive.
        QCOMPARE(test::read_first_sheet(paths[1]).cells.value("A2").text, QStringLiteral("İkinci Kaya"));
    }

    // No to the question, or a cancelled password, changes nothing and shows nothing more.
    void season_reset_cancelled() {
        test::WindowFixture f;
        add_readers(*f.db, {{"Ece", "6-A", 3, 30}});
        AnaPencere& w = f.build();
        w.islem_sezonu_sifirla(); // the question answered No
        f.prompter->answers = {QMessageBox::Yes};
        // A null text makes the handler reject the box; an empty one would be accepted as an
        // answer.
        answer_inputs(*f.prompter, {QString()});
        w.islem_sezonu_sifirla();
        // The first run stops at the question, the second at the password box, and neither adds a
        // box after that.
        QCOMPARE(f.prompter->titles(), (QStringList{"Sezonu Sıfırla", "Sezonu Sıfırla", "Yönetici Onayı"}));
        QCOMPARE(f.prompter->shown.first().default_button, QMessageBox::No);
        QCOMPARE(scalar(*f.db, QStringLiteral("SELECT xp FROM Ogrenciler")), 30);
    }

    // New badges become one file beside the other documents, handed to the browser, and are
    // certified; a second run finds nothing new; the message names the file, and says so when no
    // browser took it.
    void certificates_printed_data() {
        QTest::addColumn<bool>("opens");
        QTest::newRow("browser opens the file") << true;
        QTest::newRow("no browser") << false;
    }
    void certificates_printed() {
        QFETCH(bool, opens);
        test::WindowFixture f;
        // One folder stands for the system's temporary folder and the other for the documents, so
        // a file that lands in the wrong place shows up.
        QTemporaryDir temp_folder, documents;
        test::ScopedVariable tmpdir("TMPDIR", temp_folder.path());
        const QString previous_cwd = QDir::currentPath();
        QDir::setCurrent(documents.path()); // the documents folder of a run from the source tree
        // This shell notes the addresses it is asked to open and starts no browser; `opens` sets
        // what it answers.
        auto shell = std::make_shared<test::RecordingShell>();
        shell->opens = opens;
        const auto previous = platform::set_desktop_shell(shell);
        // Two badges and one badge, separated by commas, make three certificates for two students.
        add_readers(*f.db, {{"Ece", "6-A", 3, 30, QStringLiteral("🥉 Bronz Okur, 🥈 Gümüş Okur")},
                            {"Şule", "7-B", 1, 10, QStringLiteral("🥉 Bronz Okur")}});
        f.db->set_ayar(QStringLiteral("okul_adi"), QStringLiteral("  Gökçeada Lisesi "));
        AnaPencere& w = f.build();
        w.islem_sertifikalari_bas();
        // The first run finishes in the event loop. Its box must be seen before the second run
        // starts, or the badges might not be recorded yet.
        QTRY_COMPARE(f.prompter->shown.size(), 1);
        // The box of this run is checked below without waiting, so a run with nothing to print has
        // to answer within the call.
        w.islem_sertifikalari_bas();
        platform::set_desktop_shell(previous);
        QDir::setCurrent(previous_cwd);

        // No intermediate file may be left in the temporary folder.
        QVERIFY(QDir(temp_folder.path()).isEmpty());
        const QStringList files =
            QDir(documents.path()).entryList({"selvor_sertifikalar_*.html"}, QDir::Files);
        // Two runs, one file: the second run must not write an empty document.
        QCOMPARE(files.size(), 1);
        const QString path = QDir(documents.path()).filePath(files[0]);
        QCOMPARE(shell->opened, QList<QUrl>{QUrl::fromLocalFile(path)});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        // One section for each badge, not for each student: 2 + 1 = 3.
        QCOMPARE(QString::fromUtf8(bytes).count(QStringLiteral("<section class=\"selvor-certificate\"")), 3);
        QVERIFY(QString::fromUtf8(bytes).contains(QStringLiteral("Gökçeada Lisesi Yönetimi")));

        // The message counts students and certificates separately. Only its last line depends on
        // the browser, and both forms carry the full path.
        const QString ready =
            QStringLiteral("2 öğrenci için 3 yeni sertifika A4 yatay basıma hazırlandı. Yazdırırken ölçeği "
                           "'Sayfaya sığdır' olarak seçin.") +
            (opens ? QStringLiteral("\nDosya: ")
                   : QStringLiteral("\nBelge açılamadı; dosyayı kendiniz açın: ")) +
            QDir::toNativeSeparators(path);
        QCOMPARE(f.prompter->titles(), (QStringList{"Sertifikalar Hazır", "Bilgi"}));
        QCOMPARE(f.prompter->shown[0].text, ready);
        // This holds in the row without a browser too: the badges count as certified once the file
        // is written, opened or not.
        QCOMPARE(f.prompter->shown[1].text, QStringLiteral("Basılacak yeni sertifika bulunmuyor."));
        // The blanks are dropped for the document only; the stored setting stays as typed.
        QCOMPARE(f.db->get_ayar(QStringLiteral("okul_adi")).toString(), QStringLiteral("  Gökçeada Lisesi "));
    }

    // The window asked to close while the certificates are made closes after their badges are
    // recorded, and its exit backup holds them.
    void certificates_closing_window_waits_for_the_badges() {
        test::WindowFixture f;
        QTemporaryDir documents;
        const QString previous_cwd = QDir::currentPath();
        QDir::setCurrent(documents.path());
        const auto previous = platform::set_desktop_shell(std::make_shared<test::RecordingShell>());
        add_readers(*f.db, {{"Ece", "6-A", 3, 30, QStringLiteral("🥉 Bronz Okur, 🥈 Gümüş Okur")},
                            {"Şule", "7-B", 1, 10, QStringLiteral("🥉 Bronz Okur")}});
        f.db->set_ayar(QStringLiteral("okul_adi"), QStringLiteral("Lise"));
        AnaPencere& w = f.build();
        // This Yes is for the exit question, which comes up because the window is asked to close
        // in the middle of the run.
        f.prompter->answers = {QMessageBox::Yes};
        // Has to exist before the printing starts, so that it can act on the busy dialog.
        test::CloseOnBusyDialog closing(w);
        w.islem_sertifikalari_bas();
        // The exit question and the finished message are awaited one by one, so the test does not
        // depend on which is shown first.
        QTRY_VERIFY_WITH_TIMEOUT(f.prompter->titles().contains(QStringLiteral("Çıkış")), test::patience_ms);
        QTRY_VERIFY_WITH_TIMEOUT(f.prompter->titles().contains(QStringLiteral("Sertifikalar Hazır")),
                                 test::patience_ms);
        platform::set_desktop_shell(previous);
        QDir::setCurrent(previous_cwd);

        QVERIFY(closing.asked && !closing.closed_at_once);
        QCOMPARE(QDir(documents.path()).entryList({"selvor_sertifikalar_*.html"}, QDir::Files).size(), 1);
        // A fresh connection sees only what was committed, not what the window's own connection
        // might still hold.
        sql::Connection file = f.temp.open_raw();
        QCOMPARE(test::render(
                     file.execute(QStringLiteral("SELECT basilan_sertifikalar FROM Ogrenciler ORDER BY ad"))
                         .fetchall()),
                 (QStringList{"🥉 Bronz Okur, 🥈 Gümüş Okur", "🥉 Bronz Okur"}));
    }

    // A document that cannot be written on the worker is reported as before, and no badge counts
    // as certified.
    void certificates_unwritable_document_records_nothing() {
        test::WindowFixture f;
        const QString previous_cwd = QDir::currentPath();
        {
            // A working folder that is gone: no file can be made in it, whoever runs the test.
            QTemporaryDir gone;
            // The folder is removed at the end of this block while it is still the working folder.
            QDir::setCurrent(gone.path());
        }
        add_readers(*f.db, {{"Ece", "6-A", 3, 30, QStringLiteral("🥉 Bronz Okur")}});
        f.db->set_ayar(QStringLiteral("okul_adi"), QStringLiteral("Lise"));
        AnaPencere& w = f.build();
        w.islem_sertifikalari_bas();
        QDir::setCurrent(previous_cwd);
        // Checked without waiting, so the failure has to be reported before the call returns.
        QCOMPARE(f.prompter->titles(), QStringList{"Sertifika Hatası"});
        QCOMPARE(f.prompter->shown.last().text, QStringLiteral("Sertifika üretimi sırasında hata oluştu."));
        // COALESCE lets NULL and empty text count alike, as both mean that nothing was certified.
        QCOMPARE(test::render(
                     test::raw_conn(*f.db)
                         .execute(QStringLiteral("SELECT COALESCE(basilan_sertifikalar, '') FROM Ogrenciler"))
                         .fetchall()),
                 QStringList{""});
        // A busy dialog left open here would go on blocking the window.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Where the school name comes from when okul_adi is blank.
    void certificate_school_name_data() {
        QTest::addColumn<QString>("okul_adi");
        QTest::addColumn<QString>("cloud");
        QTest::addColumn<QString>("typed"); // null: the box cancelled
        QTest::addColumn<QStringList>("titles");
        // The setting expected afterwards; empty means that okul_adi keeps the value it started
        // with.
        QTest::addColumn<QString>("stored");
        // The cloud name serves for the document without a question and is not copied into
        // okul_adi.
        QTest::newRow("cloud name") << ""
                                    << " Bulut Okulu " << QString() << QStringList{"Sertifikalar Hazır"}
                                    << "";
        // Only an empty okul_adi falls back on the cloud name. One made of blanks asks, even
        // though a cloud name is there, and the answer is stored without its outer blanks.
        QTest::newRow("blank name asks")
            << "   "
            << "Bulut"
            << " Yazılan Okul " << QStringList{"Okul Adı", "Sertifikalar Hazır"} << "Yazılan Okul";
        // Accepting the box with nothing but blanks ends the run just as cancelling does.
        QTest::newRow("blank answer") << ""
                                      << ""
                                      << "   " << QStringList{"Okul Adı", "İşlem İptal Edildi"} << "";
        QTest::newRow("cancelled") << ""
                                   << "" << QString() << QStringList{"Okul Adı", "İşlem İptal Edildi"} << "";
    }
    void certificate_school_name() {
        QFETCH(QString, okul_adi);
        QFETCH(QString, cloud);
        QFETCH(QString, typed);
        QFETCH(QStringList, titles);
        QFETCH(QString, stored);
        test::WindowFixture f;
        QTemporaryDir documents;
        const QString previous_cwd = QDir::currentPath();
        QDir::setCurrent(documents.path());
        const auto previous = platform::set_desktop_shell(std::make_shared<test::RecordingShell>());
        add_readers(*f.db, {{"Ece", "6-A", 3, 30, QStringLiteral("🥉 Bronz Okur")}});
        f.db->set_ayar(QStringLiteral("okul_adi"), okul_adi);
        f.db->set_ayar(QStringLiteral("cloud_okul_adi"), cloud);
        // In the cloud row the script holds one null text that no box asks for; the expected
        // titles prove it.
        answer_inputs(*f.prompter, {typed});
        f.build().islem_sertifikalari_bas();
        QTRY_COMPARE(f.prompter->titles(), titles);
        platform::set_desktop_shell(previous);
        QDir::setCurrent(previous_cwd);
        // For example, "   " becomes "Yazılan Okul", while a cancelled run still finds the empty
        // text it began with.
        QCOMPARE(f.db->get_ayar(QStringLiteral("okul_adi")).toString(), stored.isEmpty() ? okul_adi : stored);
        const QString certified = test::raw_conn(*f.db)
                                      .execute(QStringLiteral("SELECT basilan_sertifikalar FROM Ogrenciler"))
                                      .fetchone()
                                      ->at(0)
                                      .toString();
        // The badge is recorded only in the rows that end with the finished message.
        QCOMPARE(certified,
                 titles.last() == u"Sertifikalar Hazır" ? QStringLiteral("🥉 Bronz Okur") : QString());
    }
};

QTEST_MAIN(TestReadingGameDesk)
#include "tst_reading_game_desk.moc"
