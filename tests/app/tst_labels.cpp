// The label commands of the window: the ticked rows of the book list, the day dialog and the
// whole catalogue, each sheet read back by poppler.
#include "app/log/app_log.h"
#include "app/reports/label_day_dialog.h"
#include "app/shell/read_worker.h"
#include "core/output.h"
#include "fake_opener.h"
#include "label_sheet_reader.h"
#include "recording_shell.h"
#include "support/patience.h"
#include "support/raw_sql.h"
#include "window_fixture.h"

#include <QDir>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace test;

namespace {

// Copies with their registration days: two on the 10th, five on the 12th, one on a day that is
// no date, one from before days were recorded.
const QList<std::pair<QString, QVariant>> dated_copies = {
    {QStringLiteral("SLV0001"), QStringLiteral("2024-03-10")},
    {QStringLiteral("SLV0002"), QStringLiteral("2024-03-10")},
    {QStringLiteral("SLV0003"), QStringLiteral("2024-03-12")},
    {QStringLiteral("SLV0004"), QStringLiteral("2024-03-12")},
    {QStringLiteral("SLV0005"), QStringLiteral("2024-03-12")},
    {QStringLiteral("SLV0006"), QStringLiteral("2024-03-12")},
    {QStringLiteral("SLV0007"), QStringLiteral("2024-03-12")},
    {QStringLiteral("SLV0008"), QStringLiteral("2023-02-30")},
    {QStringLiteral("ESKI01"), QVariant()},
};

} // namespace

// Runs the label commands on a newly built window and judges them by the box shown, the ids read
// back from the PDF and the files handed to the desktop shell. Sheets go to the working directory,
// so init() points that at an empty temporary folder; a test can then tell from the folder whether
// anything was written. Commands may still be working when they return, so tests wait with
// last_box() or ask_day_labels() before they look at the results.
class TestLabels : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> fixture;
    // Made anew for each test, since written_sheet() relies on finding no PDF of an earlier one.
    std::unique_ptr<QTemporaryDir> folder;
    // Stands in for the desktop: it records the URLs it is asked to open, and setting its opens
    // flag to false makes opening fail.
    std::shared_ptr<test::RecordingShell> shell;
    // The desktop shell is shared by the whole process, so the one found by init() is kept here
    // for cleanup() to put back.
    std::shared_ptr<platform::DesktopShell> previous_shell;
    QString previous_cwd;

    AnaPencere& w() { return *fixture->window; }

    // A null day is stored as NULL and makes a copy without a registration day. Leaving the
    // argument out gives every copy the same valid day.
    void add_copy(const QString& id, const QVariant& day = QStringLiteral("2024-03-12")) {
        raw_conn(*fixture->db)
            .execute(QStringLiteral("INSERT INTO Kitaplar (kitap_id, isbn, kitap_adi, durum, kayit_tarihi) "
                                    "VALUES (?, '9789750719387', ?, 'Rafta', ?)"),
                     sql::Params{id, QString(QStringLiteral("Kitap ") + id), day});
        // Until the commit the row is visible to this connection only, not to a read made through
        // another one.
        raw_conn(*fixture->db).commit();
    }

    // `count` copies SLV00001, SLV00002, ... in one transaction.
    void add_copies(int count) {
        QList<sql::Params> rows;
        // Padded to five digits, so 42 becomes SLV00042 and text order equals number order. The
        // four-digit ids of dated_copies, such as SLV0001, therefore never collide with these. No
        // day is given, so these copies count as undated.
        for (int i = 1; i <= count; ++i)
            rows << sql::Params{QStringLiteral("SLV%1").arg(i, 5, 10, QLatin1Char('0'))};
        raw_conn(*fixture->db)
            .cursor()
            .executemany(
                QStringLiteral(
                    "INSERT INTO Kitaplar (kitap_id, kitap_adi, durum) VALUES (?, 'Kitap', 'Rafta')"),
                rows);
        raw_conn(*fixture->db).commit();
    }

    // The one sheet written into the label folder (the working directory of a run from the
    // source tree).
    QString written_sheet() const {
        // Gives an empty path both for no PDF and for more than one, so a test that reads the
        // sheet back also fails when a second file turns up.
        const QStringList files = QDir(folder->path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        return files.size() == 1 ? folder->filePath(files.first()) : QString();
    }

    // Asks for the day labels and waits until the days read on the window's worker have been
    // handed to the dialog (and what it leads to has run, as far as it does at once).
    void ask_day_labels() {
        w().islem_tarih_bazli_etiket_dialog();
        // Runs the event loop while it polls. The null check comes first because dialog_reads may
        // not exist yet when the polling starts.
        QTRY_VERIFY_WITH_TIMEOUT(w().dialog_reads && !w().dialog_reads->waiting(), test::patience_ms);
    }

    // Waits for the box that ends a label command; an empty one when none came.
    ScriptedPrompter::Shown last_box() {
        // A reference to the live list, so the condition below sees boxes that are added while the
        // wait runs.
        const QList<ScriptedPrompter::Shown>& shown = fixture->prompter->shown;
        const auto ended = [&shown] {
            // The day dialog is recorded too, with the kind "dialog", and it comes before the
            // result. Skipping that kind keeps the wait from ending on the dialog itself.
            return !shown.isEmpty() && shown.last().kind != QStringLiteral("dialog");
        };
        // On a timeout the caller gets an empty record, so its comparison fails cleanly instead of
        // reading last() from an empty list.
        return QTest::qWaitFor(ended, test::patience_ms) ? shown.last() : ScriptedPrompter::Shown{};
    }

private slots:
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        // Must be read before the next line changes it, or cleanup() would have no directory to
        // return to.
        previous_cwd = QDir::currentPath();
        QDir::setCurrent(folder->path());
        shell = std::make_shared<test::RecordingShell>();
        // The call installs the new shell and hands back the former one. It comes before the
        // window is built, so the window never meets the real desktop.
        previous_shell = platform::set_desktop_shell(shell);
        fixture = std::make_unique<WindowFixture>();
        fixture->build();
    }
    void cleanup() {
        // The window goes first, while its shell and working directory are still in place. The
        // directory is left before the folder is removed, as some platforms refuse to delete a
        // process's current directory.
        fixture.reset();
        platform::set_desktop_shell(previous_shell);
        QDir::setCurrent(previous_cwd);
        folder.reset();
    }

    void ticked_rows_are_printed_in_table_order() {
        for (const char* id : {"A1", "A2", "A3", "A4", "A5"})
            add_copy(QString::fromLatin1(id));
        w().islem_kitap_listele();
        QTableWidget* table = w().kitap_listesi_tablo;
        // Ticked out of order on purpose: rows 4, 1 and 3 must come out as A2, A4, A5, the order
        // of the table and not of the ticking.
        for (const int row : {4, 1, 3})
            table->item(row, 0)->setCheckState(Qt::Checked);
        table->selectRow(0); // highlighted, not ticked

        w().btn_secili_etiket->click();
        const auto box = last_box();
        QCOMPARE(box.title, QStringLiteral("Başarılı"));
        QCOMPARE(box.text, QStringLiteral("3 kitap için etiket PDF'i oluşturuldu."));
        QVERIFY(w().statusBar()->currentMessage().endsWith(QStringLiteral("3 adet etiket oluşturuldu.")));
        const QString sheet = written_sheet();
        QCOMPARE(label_sheet::printed_ids(sheet), QStringList({"A2", "A4", "A5"}));
        QCOMPARE(shell->opened, QList<QUrl>{QUrl::fromLocalFile(sheet)});
        // Printing must leave the ticks as they were, so the same choice can be printed again.
        for (const int row : {4, 1, 3})
            QCOMPARE(table->item(row, 0)->checkState(), Qt::Checked);
    }

    void nothing_ticked_writes_nothing() {
        add_copy(QStringLiteral("A1"));
        w().islem_kitap_listele();
        // A selected row alone does not count as ticked, so the command has to stop at its
        // warning.
        w().kitap_listesi_tablo->selectRow(0);
        w().islem_etiket_secilenler_pdf();
        // Checked without a wait: the warning must be there when the command returns.
        QCOMPARE(fixture->prompter->shown.size(), 1);
        QCOMPARE(fixture->prompter->shown.first().text,
                 QStringLiteral("Lütfen listeden en az bir kitap işaretleyin."));
        QVERIFY(written_sheet().isEmpty());
        QVERIFY(shell->opened.isEmpty());
    }

    void a_sheet_that_cannot_be_written_shows_the_error() {
        add_copy(QStringLiteral("A1"));
        w().islem_kitap_listele();
        w().kitap_listesi_tablo->item(0, 0)->setCheckState(Qt::Checked);
        // rmdir removes only an empty directory, which this still is because no sheet has been
        // written. Saving the sheet then has nowhere to go.
        QVERIFY(QDir().rmdir(folder->path())); // the label folder (the working directory) is gone
        w().islem_etiket_secilenler_pdf();
        const auto box = last_box();
        QCOMPARE(box.kind, QStringLiteral("critical"));
        QCOMPARE(box.title, QStringLiteral("Hata"));
        // Only the start is compared, as the text after the colon gives the cause and is not fixed
        // here.
        QVERIFY2(box.text.startsWith(QStringLiteral("PDF oluşturulamadı: Etiket dosyası kaydedilemedi: ")),
                 qPrintable(box.text));
        QVERIFY(shell->opened.isEmpty());
    }

    void a_viewer_that_fails_is_named_in_the_message() {
        add_copy(QStringLiteral("A1"));
        shell->opens = false;
        // Capturing has to start before the command, since the log line is written while the
        // command runs.
        const core::OutputCapture output;
        w().islem_barkod_etiket_pdf();
        const auto box = last_box();
        const QString sheet = written_sheet();
        QCOMPARE(box.text, QStringLiteral("Etiketler PDF olarak oluşturuldu; dosya açılamadı:\n") + sheet);
        // The comparison takes the whole log, so exactly one line is allowed, and it must name the
        // same sheet as the box.
        QCOMPARE(output.logged(),
                 QStringList(QStringLiteral("Sessiz hata yoksayildi: Etiket dosyası açılamadı: ") + sheet));
    }

    // The desktop's own opener failing (xdg-open finding no viewer): the box says the sheet was
    // made but not opened, and names it.
    void a_failing_opener_is_not_reported_as_opened() {
        add_copy(QStringLiteral("A1"));
        const FakeOpener opener(3);
        // Replaces the recording shell from init() for this test; cleanup() later restores the
        // shell from before both.
        platform::set_desktop_shell(opener.shell);
        const core::OutputCapture output;
        w().islem_barkod_etiket_pdf();
        const auto box = last_box();
        QCOMPARE(box.text,
                 QStringLiteral("Etiketler PDF olarak oluşturuldu; dosya açılamadı:\n") + written_sheet());
        // Waits until no opener process is left, so none is still running when the opener goes out
        // of scope.
        QTRY_COMPARE(opener.shell->running_openers(), 0);
    }

    void the_day_dialog_lists_every_day_newest_first() {
        for (const auto& [id, day] : dated_copies)
            add_copy(id, day);
        const core::OutputCapture output;
        QStringList texts, names;
        QList<bool> ticked;
        // The callback plays the user while the dialog is open. The texts are copied out here
        // because the dialog need not outlive the call.
        fixture->prompter->on_dialog = [&](QDialog& dialog) {
            for (const QCheckBox* box : static_cast<LabelDayDialog&>(dialog).checkboxlar) {
                texts << box->text();
                names << box->accessibleName();
                ticked << box->isChecked();
            }
            return int(QDialog::Rejected);
        };
        // The reports page's button; the days are read on the window's worker.
        w().btn_etiket_tarih->click();
        // The lists are filled only by the callback, so texts that are no longer empty mean the
        // dialog has been shown.
        QTRY_VERIFY_WITH_TIMEOUT(!texts.isEmpty(), test::patience_ms);
        // Valid days are shown as day.month.year. A stored day that cannot be parsed keeps its raw
        // text, and copies without a day come last.
        QCOMPARE(texts, QStringList({"12.03.2024 - (5 Kitap)", "10.03.2024 - (2 Kitap)",
                                     "2023-02-30 - (1 Kitap)", "Tarihsiz - (1 Kitap)"}));
        QCOMPARE(names.first(), QStringLiteral("12.03.2024 tarihinde eklenen 5 kitabı seç"));
        QCOMPARE(names.last(), QStringLiteral("Kayıt tarihi olmayan 1 kitabı seç"));
        // Only the newest day is ticked when the dialog opens; accepting it untouched prints that
        // day alone.
        QCOMPARE(ticked, QList<bool>({true, false, false, false}));
        // February 2023 has no 30th, so parsing that day fails. The failure is logged once and the
        // day is still offered.
        QCOMPARE(output.logged(),
                 QStringList(QStringLiteral(
                     "Sessiz hata yoksayildi: time data '2023-02-30' does not match format '%Y-%m-%d'")));
        // Cancelled: nothing more is shown and nothing written.
        QCOMPARE(fixture->prompter->titles(), QStringList(QStringLiteral("Tarih Seçimi (Etiket Basımı)")));
        QVERIFY(written_sheet().isEmpty());
    }

    void the_ticked_days_give_their_copies_data() {
        // Positions in the dialog's list for dated_copies: 0 is 12.03.2024, 1 is 10.03.2024, 2 is
        // the invalid day and 3 the copies without one.
        QTest::addColumn<QList<int>>("boxes");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("the newest day as offered")
            << QList<int>{0} << QStringList{"SLV0003", "SLV0004", "SLV0005", "SLV0006", "SLV0007"};
        // The newer day prints first although its ids are higher, so SLV0003 to SLV0007 come
        // before SLV0001 and SLV0002.
        QTest::newRow("two days") << QList<int>{0, 1}
                                  << QStringList{"SLV0003", "SLV0004", "SLV0005", "SLV0006",
                                                 "SLV0007", "SLV0001", "SLV0002"};
        QTest::newRow("a day that is no date") << QList<int>{2} << QStringList{"SLV0008"};
        QTest::newRow("the copies without a day") << QList<int>{3} << QStringList{"ESKI01"};
    }
    void the_ticked_days_give_their_copies() {
        QFETCH(QList<int>, boxes);
        QFETCH(QStringList, printed);
        for (const auto& [id, day] : dated_copies)
            add_copy(id, day);
        fixture->prompter->on_dialog = [&](QDialog& dialog) {
            const QList<QCheckBox*> list = static_cast<LabelDayDialog&>(dialog).checkboxlar;
            // Every box is set, not just the wanted ones. For {2} this also clears box 0, which
            // the dialog ticks by itself and which would otherwise add five labels.
            for (qsizetype i = 0; i < list.size(); ++i)
                list[i]->setChecked(boxes.contains(int(i)));
            return int(QDialog::Accepted);
        };
        ask_day_labels();
        const auto box = last_box();
        QCOMPARE(box.text,
                 QString::number(printed.size()) + QStringLiteral(" kitap için etiket PDF'i oluşturuldu."));
        QCOMPARE(label_sheet::printed_ids(written_sheet()), printed);
    }

    void no_day_ticked_warns_and_writes_nothing() {
        add_copy(QStringLiteral("A1"));
        fixture->prompter->on_dialog = [](QDialog& dialog) {
            // The only day is ticked when the dialog opens, so it has to be cleared to get an
            // empty choice.
            static_cast<LabelDayDialog&>(dialog).checkboxlar.first()->setChecked(false);
            return int(QDialog::Accepted);
        };
        ask_day_labels();
        QCOMPARE(fixture->prompter->shown.last().text, QStringLiteral("Lütfen en az bir gün seçin."));
        QVERIFY(written_sheet().isEmpty());
    }

    void an_empty_catalogue_offers_nothing_to_print() {
        // Both commands run against the empty catalogue. Their boxes share the title "Bilgi", so
        // the two texts checked below tell them apart, in the order of the calls.
        ask_day_labels();
        w().islem_barkod_etiket_pdf();
        QCOMPARE(fixture->prompter->titles(), QStringList({"Bilgi", "Bilgi"}));
        QCOMPARE(fixture->prompter->shown[0].text,
                 QStringLiteral("Veritabanında kayıtlı kitap/tarih bilgisi bulunamadı."));
        QCOMPARE(fixture->prompter->shown[1].text, QStringLiteral("Etiket basılacak kitap bulunamadı."));
        QVERIFY(written_sheet().isEmpty());
    }

    void a_database_failure_is_reported() {
        // Dropped after the window was built, so building it succeeds and only the command meets
        // the missing table.
        raw_conn(*fixture->db).execute(QStringLiteral("DROP TABLE Kitaplar"));
        w().islem_barkod_etiket_pdf();
        const QList<ScriptedPrompter::Shown>& shown = fixture->prompter->shown;
        // There is no wait here: the first read must fail, and be reported, before the command
        // returns.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, QStringLiteral("Hata"));
        QVERIFY(shown[0].text.startsWith(QStringLiteral("PDF oluşturulurken hata:\n")));
        QVERIFY(shown[0].text.contains(QStringLiteral("Kitaplar")));
    }

    // The day labels' failure box says only its fixed sentence; the cause goes to the log.
    void a_day_label_failure_keeps_its_cause_in_the_log_data() {
        QTest::addColumn<bool>("database_fails");
        QTest::addColumn<QString>("cause");
        // The cause is looked for by the table's name, which the database error must mention.
        QTest::newRow("the database") << true << "Kitaplar";
        QTest::newRow("the sheet cannot be written") << false << "Etiket dosyası kaydedilemedi: ";
    }
    void a_day_label_failure_keeps_its_cause_in_the_log() {
        QFETCH(bool, database_fails);
        QFETCH(QString, cause);
        // The log has a folder of its own. In the label folder it would make the rmdir below fail,
        // as that needs an empty directory.
        QTemporaryDir log_dir;
        const QString log = log_dir.filePath(QStringLiteral("orvane_app.log"));
        app_log::setup(log);
        add_copy(QStringLiteral("A1"));
        if (database_fails)
            raw_conn(*fixture->db).execute(QStringLiteral("DROP TABLE Kitaplar"));
        else
            QVERIFY(QDir().rmdir(folder->path())); // the label folder (the working directory) is gone
        // Accepts the dialog untouched, which leaves the newest day ticked, so the command goes on
        // to write a sheet.
        fixture->prompter->on_dialog = [](QDialog&) {
            return int(QDialog::Accepted);
        };
        ask_day_labels();
        const auto box = last_box();
        // Logging is ended before the file is read back and before log_dir is deleted at the end
        // of the test.
        app_log::shutdown();

        const QString failure = QStringLiteral("Tarih bazlı etiket işlemi sırasında hata oluştu.");
        QCOMPARE(box.kind, QStringLiteral("critical"));
        QCOMPARE(box.title, QStringLiteral("Hata"));
        // Compared in full, unlike the other failure boxes, so a cause added to the sentence would
        // fail the test.
        QCOMPARE(box.text, failure);
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains(QStringLiteral("[ERROR] orvane_app: ") + failure + u'\n'), qPrintable(text));
        QVERIFY2(text.contains(cause), qPrintable(text));
    }

    // Days of more copies than one step reads: every copy of the ticked days once, newest day
    // first and by id within a day, as one read of them all would give them.
    void days_of_several_steps_are_printed_whole() {
        for (const auto& [id, day] : dated_copies)
            add_copy(id, day);
        // These undated copies join ESKI01, so a single entry of the dialog stands for 4101
        // copies, and the total with the other eight is 4109.
        add_copies(4100);
        fixture->prompter->on_dialog = [](QDialog& dialog) {
            for (QCheckBox* box : static_cast<LabelDayDialog&>(dialog).checkboxlar)
                box->setChecked(true);
            return int(QDialog::Accepted);
        };
        ask_day_labels();
        // The expected order comes from one plain query. Descending order puts the rows without a
        // day last, which matches the dialog's order.
        QStringList expected;
        for (const sql::Row& row :
             raw_conn(*fixture->db)
                 .execute(
                     QStringLiteral("SELECT kitap_id FROM Kitaplar ORDER BY kayit_tarihi DESC, kitap_id"))
                 .fetchall())
            expected << row[0].toString();
        QCOMPARE(expected.size(), 4109);
        QCOMPARE(last_box().text, QStringLiteral("4109 kitap için etiket PDF'i oluşturuldu."));
        QCOMPARE(label_sheet::printed_ids(written_sheet()), expected);
    }

    // More copies than one step reads: every copy once, by id, across the steps.
    void a_catalogue_of_several_steps_is_printed_whole() {
        add_copies(4100);
        w().islem_barkod_etiket_pdf();
        QCOMPARE(last_box().text, QStringLiteral("Etiketler PDF olarak oluşturuldu ve açıldı."));
        QStringList printed = label_sheet::printed_ids(written_sheet());
        QCOMPARE(printed.size(), 4100);
        // The 2000th and 2001st labels must be neighbouring ids; a copy skipped or repeated by
        // then would shift them.
        QCOMPARE(printed.value(1999), QStringLiteral("SLV02000"));
        QCOMPARE(printed.value(2000), QStringLiteral("SLV02001"));
        QCOMPARE(printed.last(), QStringLiteral("SLV04100"));
        // removeDuplicates() changes the list and returns how many entries it took out, so this
        // check has to come after those that use positions.
        QCOMPARE(printed.removeDuplicates(), 0);
    }

    // The catalogue failing after the first step (read before the sheet starts) is the command's
    // error, and the pages already drawn are not left behind.
    void a_step_the_database_refuses_fails_the_sheet() {
        add_copies(3);
        w().islem_barkod_etiket_pdf();
        // The command has returned but its sheet is not finished, so the table disappears under a
        // read that is still to come. The error then arrives later, and last_box() waits for it.
        raw_conn(*fixture->db).execute(QStringLiteral("DROP TABLE Kitaplar"));
        const auto box = last_box();
        QCOMPARE(box.title, QStringLiteral("Hata"));
        QVERIFY2(box.text.startsWith(QStringLiteral("PDF oluşturulurken hata:\n")), qPrintable(box.text));
        QVERIFY(box.text.contains(QStringLiteral("Kitaplar")));
        // Hidden files are listed as well, so a partly written temporary file would be noticed,
        // not only a finished PDF.
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(shell->opened.isEmpty());
    }

    // The window closing while the sheet is drawn stops it: no sheet, no part of one.
    void closing_the_window_mid_sheet_leaves_no_file() {
        add_copies(4100);
        w().islem_barkod_etiket_pdf();
        // Destroys the window with the sheet still in progress. The folder is checked straight
        // afterwards without a wait, so the work must have stopped and tidied up by the time this
        // returns.
        fixture->window.reset();
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(shell->opened.isEmpty());
    }

    void the_whole_catalogue_is_printed_by_id() {
        // Added from 41 down to 1, with the odd ones undated, so neither the order of insertion
        // nor the days would give the order by id that is expected.
        for (int i = 41; i >= 1; --i)
            add_copy(QStringLiteral("SLV%1").arg(i, 4, 10, QLatin1Char('0')),
                     i % 2 ? QVariant() : QVariant("2024-01-01"));
        w().catalogue_labels_button->click(); // the reports page's button
        const auto box = last_box();
        QCOMPARE(box.text, QStringLiteral("Etiketler PDF olarak oluşturuldu ve açıldı."));
        const QList<QList<label_sheet::Word>> pages = label_sheet::words(written_sheet());
        QCOMPARE(pages.size(), 2);
        // With 41 copies on two pages and one on the second, the first page holds 40 labels.
        QCOMPARE(pages[1].size(), 1);
        QCOMPARE(pages[1].first().text, QStringLiteral("SLV0041"));
        QCOMPARE(pages[0].first().text, QStringLiteral("SLV0001"));
    }
};

QTEST_MAIN(TestLabels)
#include "tst_labels.moc"
