// The class-list import (worker, preview dialog, apply) and the graduations, through the window
// with the scripted prompter; the class list is the committed one an independent writer made.
#include "app/roster/pdf_import_thread.h"
#include "app/roster/student_sync_preview_dialog.h"
#include "pages/bulk_ops_tab.h"
#include "roster/student_pdf_parser.h"
#include "support/circulation_rows.h"
#include "support/patience.h"
#include "support/raw_sql.h"
#include "sync_fixtures.h"
#include "window_fixture.h"

#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <signal.h>

using namespace roster;
using namespace Qt::Literals::StringLiterals;
using test::WindowFixture;

namespace {

// Both paths come from macros the build defines. QStringLiteral needs a string literal, so each
// macro has to expand to a quoted string.
const QString class_lists = QStringLiteral(CLASS_LIST_FIXTURES);
const QString three_classes = class_lists + u"/eokul_three_classes.pdf"_s;
const QString reader_program = QStringLiteral(SELVOR_PDF_READER);

// A reader that notes its process id in `<folder>/reader.pid` and never ends.
QString endless_reader(const QString& folder) {
    const QString path = folder + u"/endless_reader"_s;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // `$$` is the shell's own process id, and `exec` turns that same process into `sleep`. Without
    // `exec` the sleep would be a child under another id, and the death of the noted process would
    // not show that the reader is gone.
    file.write("#!/bin/sh\necho $$ > \"" + folder.toUtf8() + "/reader.pid\"\nexec sleep 600\n");
    // The script has to be flushed and closed before it is run, because a file still open for
    // writing may be refused as an executable.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The process id the endless reader noted, 0 until it has.
int reader_pid(const QString& folder) {
    QFile file(folder + u"/reader.pid"_s);
    // The shell creates the file before `echo` writes to it, so it can be found empty for a
    // moment. An empty text converts to 0, the same answer as for a missing file, and callers
    // simply poll again.
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
}

bool process_gone(int pid) {
    // Signal 0 delivers nothing and only asks whether the process exists. A killed process that
    // its parent has not yet reaped still exists, so this turns true only after the reader was
    // both ended and waited for. Pass a positive id: 0 would address the test's own process group.
    return ::kill(pid, 0) == -1 && errno == ESRCH;
}

// Answers the filter box with `filter`, and the preview dialog with `preview_answer` after
// keeping what it showed.
struct ImportScript {
    explicit ImportScript(QString typed_filter, int answer = QDialog::Rejected)
        : filter(std::move(typed_filter)), preview_answer(answer) {}

    // Read when the filter box opens, not when the script is installed, so a test can change it
    // between two imports.
    QString filter;
    int preview_answer = QDialog::Rejected;
    // These three lists get one entry for each preview shown, so their sizes tell a waiting test
    // how many previews there were.
    QStringList summaries;
    QStringList details;
    QList<StudentSyncPreview> previews;

    void install(test::ScriptedPrompter& prompter) {
        // The handler keeps a pointer to this script, so the script must not be moved or destroyed
        // while the prompter can still open a dialog. The `int` casts give every return the same
        // type, which the lambda's deduced return type requires.
        prompter.on_dialog = [this](QDialog& dialog) {
            if (auto* input = qobject_cast<QInputDialog*>(&dialog)) {
                input->setTextValue(filter);
                return int(QDialog::Accepted);
            }
            auto* preview_dialog = qobject_cast<StudentSyncPreviewDialog*>(&dialog);
            // A dialog that is neither the filter box nor the preview is turned down and leaves
            // nothing in the lists.
            if (!preview_dialog)
                return int(QDialog::Rejected);
            summaries << preview_dialog->summary->text();
            details << preview_dialog->findChild<QPlainTextEdit*>()->toPlainText();
            previews << preview_dialog->preview;
            return preview_answer;
        };
    }
};

// Starts an import of the three-class list whose reader never ends, and waits until the reader
// has noted its process id in `pid`.
void start_endless_import(WindowFixture& f, AnaPencere& w, ImportScript& script, int& pid) {
    // The window must know its reader before the import starts, so this comes ahead of
    // `islem_pdf_yukle`.
    w.pdf_reader_program = endless_reader(f.temp.folder());
    script.install(*f.prompter);
    // The outer list holds one answer per file dialog and the inner one the files picked in it.
    // `{{a, b}}` is one import of two files, `{{a}, {b}}` two imports of one file each.
    f.prompter->files_answers = {{three_classes}};
    w.islem_pdf_yukle();
    // On a timeout this macro leaves only this helper, not the calling test. `pid` then keeps the
    // caller's 0, which is why callers check `pid > 0` afterwards.
    QTRY_VERIFY_WITH_TIMEOUT(reader_pid(f.temp.folder()) > 0, test::patience_ms);
    pid = reader_pid(f.temp.folder());
}

// Lists each class once, in the order of its first row, so a preview that mixes classes gives more
// than one entry.
QStringList classes_of(const StudentSyncPreview& preview) {
    QStringList classes;
    for (const StudentSyncRow& row : preview.rows)
        if (!classes.contains(row.sinif))
            classes << row.sinif;
    return classes;
}

QString stored_student(DatabaseManager& db, const QString& okul_no) {
    // The number is matched as a prefix because graduation rewrites it: pupil 1 becomes `1-MEZUN…`
    // and is still found by `1`. A short number would also match longer ones, `1` finding `10`
    // too, so tests should store numbers that are not prefixes of each other. Several matches are
    // joined in id order.
    return test::query(db,
                       u"SELECT okul_no || '|' || sinif || '|' || soyad || '|' || durum FROM Ogrenciler "
                       "WHERE okul_no LIKE ? ORDER BY ogrenci_id"_s,
                       sql::Params{QVariant(okul_no + u'%')})
        .join(u", "_s);
}

// The bulk page's buttons work in administrator mode only.
void as_administrator(AnaPencere& w) {
    w.yetki_seviyesi = role::ADMIN;
    // Setting the level alone changes no button; this call applies it. A click on a disabled
    // button does nothing, so tests that use `click()` need this first, while those calling the
    // slots directly do not.
    w.ui_kisitlamalarini_uygula();
}

QString garbage_pdf(const QString& folder) {
    const QString path = folder + u"/bozuk.pdf"_s;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // Plain text without a PDF header, so the reader finds no pupil row in it. The file is flushed
    // and closed when `file` goes out of scope on return.
    file.write("bu bir PDF degil");
    return path;
}

} // namespace

// Each private slot is a test that Qt Test runs by itself, and a slot ending in `_data` fills the
// table for its namesake. Window tests follow one order: fill the register, build the window,
// install the scripted answers, trigger the action, then compare messages and stored rows. Imports
// finish through the event loop and need the `QTRY` macros; graduations are checked straight after
// the call.
class TestRosterDesk : public QObject {
    Q_OBJECT
private slots:
    void class_list_import_previews_then_applies();
    void each_import_keeps_the_filter_it_was_started_with();
    void unreadable_file_or_cancel_writes_nothing();
    void filter_of_no_listed_class_says_so();
    void worker_reports_each_file_then_the_rows();
    void cancel_kills_the_reader();
    void closing_the_window_kills_the_reader();
    void preview_dialog_texts();
    void preview_dialog_keeps_twenty_samples_per_list();
    void preview_dialog_keys_data();
    void preview_dialog_keys();
    void class_graduation_keeps_loans_and_debts();
    void graduation_needs_both_confirmations_data();
    void graduation_needs_both_confirmations();
    void class_graduation_failure_keeps_the_field();
    void graduating_everybody_and_unknown_classes();
};

void TestRosterDesk::class_list_import_previews_then_applies() {
    WindowFixture f;
    // Four pupils are in the imported class: 1000 and 1002 match the list, 1002 despite its lower
    // case and stray space, 1003 has another surname there, and 1099 is not listed. 1100 belongs
    // to a class outside the filter.
    test::add_register(*f.db, {u"Lise|1000|AYŞE NUR|YILDIRIM|10/B"_s, u"Lise|1002|ılgın|ŞAHİN| 10/b"_s,
                               u"Lise|1003|ÇAĞLA|ÖZ|10/B"_s, u"Lise|1099|ESKİ|ÖĞRENCİ|10/B"_s,
                               u"Lise|1100|ILGIN|ÇELİK|11/E"_s});
    AnaPencere& w = f.build();
    w.pdf_reader_program = reader_program;
    ImportScript script(u"  10/b "_s, QDialog::Accepted);
    script.install(*f.prompter);
    f.prompter->files_answers = {{three_classes}};

    w.islem_pdf_yukle();
    // The call returns while the worker is still reading, so the wait cursor must be up and the
    // filter already trimmed and upper-cased.
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(w.pdf_secili_sinif, std::optional<QString>(u"10/B"_s));
    QTRY_VERIFY_WITH_TIMEOUT(f.prompter->titles().contains(u"Senkronizasyon Sonucu"_s), test::patience_ms);

    QVERIFY(!QApplication::overrideCursor());
    // The list has 17 pupils of 10/B. Three of them are stored already, which leaves 17 - 3 = 14
    // new ones; 1003 is the update and 1099 the archive candidate.
    QCOMPARE(script.summaries,
             QStringList{u"Durum: Uygulanabilir. Toplam öğrenci: 17. Yeni kayıt: 14. "
                         "Güncellenecek: 1. Arşiv adayı: 1. Korunan öğrenci: 0. Kritik hata: 0."_s});
    const QString result =
        u"Öğrenci senkronizasyonu tamamlandı. Yeni kayıt: 14. Güncellenen: 1. Arşivlenen: 1. "
        "Korunan: 0."_s;
    QCOMPARE(f.prompter->shown.last().text, result);
    QCOMPARE(w.statusBar()->currentMessage(), result);
    QCOMPARE(stored_student(*f.db, u"1003"_s), u"1003|10/B|İNCE|Aktif"_s);
    QVERIFY(stored_student(*f.db, u"1099"_s).endsWith(u"|Arsiv"_s));
    QCOMPARE(stored_student(*f.db, u"1100"_s), u"1100|11/E|ÇELİK|Aktif"_s); // another class stays as it is
    QCOMPARE(stored_student(*f.db, u"1016"_s), u"1016|10/B|ÇELİK|Aktif"_s);
    // The student list shows the register after the sync.
    QCOMPARE(w.ogrenci_listesi_tablo->rowCount(), 18);
}

void TestRosterDesk::each_import_keeps_the_filter_it_was_started_with() {
    WindowFixture f;
    AnaPencere& w = f.build();
    w.pdf_reader_program = reader_program;
    ImportScript script(u"10/B"_s);
    script.install(*f.prompter);
    f.prompter->files_answers = {{three_classes}, {three_classes}};

    w.islem_pdf_yukle();
    QPointer<PDFImportThread> first = w.pdf_thread;
    // `wait` blocks this thread without running its event loop, so the worker can end while its
    // result stays undelivered.
    QVERIFY(first->wait(test::patience_ms)); // its rows wait in the event queue
    script.filter = u"11/e"_s;
    w.islem_pdf_yukle(); // a second import, started before the first one's rows are handled
    QCOMPARE(w.pdf_secili_sinif, std::optional<QString>(u"11/E"_s));

    QTRY_COMPARE_WITH_TIMEOUT(script.previews.size(), 2, test::patience_ms);
    // The first rows are handled when the window's current filter is already 11/E. They must still
    // be previewed for 10/B, so the filter has to travel with the rows and not be read from the
    // window on arrival.
    QCOMPARE(classes_of(script.previews[0]), QStringList{u"10/B"_s});
    QCOMPARE(classes_of(script.previews[1]), QStringList{u"11/E"_s});
    QVERIFY(!QApplication::overrideCursor());
}

void TestRosterDesk::unreadable_file_or_cancel_writes_nothing() {
    WindowFixture f;
    test::add_register(*f.db, {u"Lise|1000|AYŞE NUR|YILDIRIM|10/B"_s});
    AnaPencere& w = f.build();
    w.pdf_reader_program = reader_program;
    ImportScript script(QString(), QDialog::Accepted);
    script.install(*f.prompter);
    const QStringList before = test::register_dump(*f.db);

    as_administrator(w);
    // No file answer has been queued yet, which the prompter treats as a cancelled file dialog.
    w.pdf_yukle_buton->click(); // the file dialog cancelled: no filter is asked
    QCOMPARE(f.prompter->titles(), QStringList{u"E-Okul Öğrenci PDF Dosyalarını Seç"_s});
    QVERIFY(!w.pdf_thread);

    script.filter = u"10/B"_s;
    f.prompter->files_answers = {{three_classes, garbage_pdf(f.temp.folder())}};
    w.islem_pdf_yukle();
    // The preview is answered inside the window's own handler, and this check sees the new size
    // only after control is back here. The refusal message that follows the preview can therefore
    // be compared without another wait.
    QTRY_COMPARE_WITH_TIMEOUT(script.details.size(), 1, test::patience_ms);
    // The good file's 17 pupils are still counted, yet one unreadable file among those picked
    // makes the whole import inapplicable.
    QVERIFY(script.summaries[0].startsWith(u"Durum: Uygulanamaz. Toplam öğrenci: 17."_s));
    QVERIFY2(
        script.details[0].contains(u"KRİTİK HATALAR\n- PDF dosyasından geçerli öğrenci satırı okunamadı."_s),
        qPrintable(script.details[0]));
    QCOMPARE(script.previews[0].hard_errors[0].details.value(u"source_file"_s).toString(), u"bozuk.pdf"_s);
    // Accepting a preview that cannot be applied writes nothing and shows only the refusal.
    QCOMPARE(f.prompter->shown.last().title, u"Senkronizasyon Uygulanamadı"_s);
    QCOMPARE(f.prompter->shown.last().text, u"Güvensiz önizleme uygulanmadı."_s);
    QCOMPARE(test::register_dump(*f.db), before);

    // The filter box cancelled: the filter of the last import stays.
    f.prompter->files_answers = {{three_classes}};
    // Replaces the script's handler, so from here on every dialog is rejected, the filter box
    // included.
    f.prompter->on_dialog = [](QDialog&) {
        return int(QDialog::Rejected);
    };
    w.islem_pdf_yukle();
    QCOMPARE(w.pdf_secili_sinif, std::optional<QString>(u"10/B"_s));
    QVERIFY(!w.pdf_thread);
    QVERIFY(!QApplication::overrideCursor());

    // A failed worker: the cursor it set goes, the failure is shown and nothing is built.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    w._pdf_analiz_hatasi(u"PDF analiz hatası: bellek yetersiz"_s);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(w.statusBar()->currentMessage(), u"PDF analizi tamamlanamadı."_s);
    QCOMPARE(f.prompter->shown.last().title, u"PDF Analiz Hatası"_s);
    QCOMPARE(f.prompter->shown.last().text, u"PDF analiz hatası: bellek yetersiz"_s);
    QCOMPARE(test::register_dump(*f.db), before);
}

void TestRosterDesk::filter_of_no_listed_class_says_so() {
    WindowFixture f;
    AnaPencere& w = f.build();
    w.pdf_reader_program = reader_program;
    // The typed `9-a` comes back as `9-A` in the message: the letter is upper-cased and the
    // separator stays as typed.
    ImportScript script(u"9-a"_s, QDialog::Accepted);
    script.install(*f.prompter);
    f.prompter->files_answers = {{three_classes}};

    w.islem_pdf_yukle();
    QTRY_COMPARE_WITH_TIMEOUT(script.details.size(), 1, test::patience_ms);

    // The file was read: the preview names the class, not an unreadable file.
    const QString no_pupil = u"Seçilen sınıfa ait öğrenci bulunamadı: 9-A"_s;
    QVERIFY(script.summaries[0].startsWith(u"Durum: Uygulanamaz. Toplam öğrenci: 0."_s));
    // The same sentence must stand first under the file summaries and again under the critical
    // errors. The closing line break proves that nothing follows the class name.
    QVERIFY2(script.details[0].startsWith(u"DOSYA ÖZETLERİ\n- "_s + no_pupil + u'\n'),
             qPrintable(script.details[0]));
    QVERIFY2(script.details[0].contains(u"KRİTİK HATALAR\n- "_s + no_pupil), qPrintable(script.details[0]));
    QVERIFY(!script.details[0].contains(u"Okunabilen dosya bulunamadı."_s));
    QVERIFY(!QApplication::overrideCursor());
}

void TestRosterDesk::worker_reports_each_file_then_the_rows() {
    QTemporaryDir dir;
    const QString empty = garbage_pdf(dir.path());
    ClassListReading reading;
    reading.reader_program = reader_program;
    // The worker runs here without a window. The good file is given twice around the bad one, to
    // show that a failure in the middle does not stop the files after it.
    PDFImportThread worker({three_classes, empty, three_classes}, u"9/A"_s, reading);
    QSignalSpy progress(&worker, &PDFImportThread::progressUpdated);
    QSignalSpy finished(&worker, &PDFImportThread::importFinished);
    worker.start();
    // The spies are read only after the thread has ended, so nothing is still adding to them.
    QVERIFY(worker.wait(test::patience_ms));
    QCOMPARE(finished.size(), 1);

    QStringList texts;
    for (const QList<QVariant>& signal : progress)
        texts << QString::number(signal[0].toInt()) + u' ' + signal[1].toString();
    // The percentage counts the files already done, rounded down: 0 of 3 is 0, 1 of 3 is 33, 2 of
    // 3 is 66. 100 comes only with the closing line.
    QCOMPARE(texts, (QStringList{u"0 1/3: eokul_three_classes.pdf analiz ediliyor..."_s,
                                 u"33 2/3: bozuk.pdf analiz ediliyor..."_s,
                                 u"66 3/3: eokul_three_classes.pdf analiz ediliyor..."_s,
                                 u"100 PDF önizlemesi hazır."_s}));
    const auto rows = finished[0][0].value<QList<StudentPdfRow>>();
    const auto errors = finished[0][1].value<QList<PdfFileError>>();
    // Two readings of the same file give 40 rows each, so the worker drops no duplicates. It does
    // not filter either: the list has no pupil in 9/A, and the filter is only handed on with the
    // result.
    QCOMPARE(rows.size(), 80);
    QCOMPARE(errors, QList<PdfFileError>{unreadable_file_error(u"bozuk.pdf"_s)});
    QCOMPARE(finished[0][2].value<std::optional<QString>>(), std::optional<QString>(u"9/A"_s));
}

void TestRosterDesk::cancel_kills_the_reader() {
    WindowFixture f;
    AnaPencere& w = f.build();
    ImportScript script(QString(), QDialog::Accepted);
    int pid = 0;
    start_endless_import(f, w, script, pid);
    QVERIFY(pid > 0);
    QVERIFY(!process_gone(pid));

    auto* progress = w.findChild<QProgressDialog*>();
    QVERIFY(progress && progress->isVisible());
    // A guarded pointer, because the window lets go of its worker after the cancel and the object
    // may be deleted.
    const QPointer<PDFImportThread> worker = w.pdf_thread;
    // The button found inside the progress dialog is its cancel button.
    progress->findChild<QPushButton*>()->click();
    // A progress line the worker sent before it saw the cancel arrives after it.
    QVERIFY(worker);
    emit worker->progressUpdated(0, u"1/1: eokul_three_classes.pdf analiz ediliyor..."_s);
    QTRY_VERIFY_WITH_TIMEOUT(process_gone(pid), test::patience_ms);
    QTRY_VERIFY_WITH_TIMEOUT(!w.pdf_thread, test::patience_ms);
    QVERIFY(!QApplication::overrideCursor());
    // The late progress line must neither replace this message nor bring back the progress dialog,
    // which is looked for below.
    QCOMPARE(w.statusBar()->currentMessage(), u"İşlem iptal edildi."_s);
    QVERIFY(script.previews.isEmpty());
    QVERIFY(!w.findChild<QProgressDialog*>());
    // The desk reads the next import as ever.
    w.pdf_reader_program = reader_program;
    f.prompter->files_answers = {{three_classes}};
    w.islem_pdf_yukle();
    QTRY_COMPARE_WITH_TIMEOUT(script.previews.size(), 1, test::patience_ms);
}

void TestRosterDesk::closing_the_window_kills_the_reader() {
    WindowFixture f;
    AnaPencere& w = f.build();
    ImportScript script(QString(), QDialog::Accepted);
    int pid = 0;
    start_endless_import(f, w, script, pid);
    QVERIFY(pid > 0);

    f.prompter->answers = {QMessageBox::Yes};
    // `close` returns true only if the window accepted the closing, which here depends on the Yes
    // given to the exit question.
    QVERIFY(w.close());
    // The close waited for the worker, which killed its reader.
    QVERIFY(process_gone(pid));
    QVERIFY(!w.pdf_thread || w.pdf_thread->isFinished());
    // Delivers whatever the worker had queued, so that a preview opening after the close would be
    // caught by the next checks.
    QCoreApplication::processEvents();
    QVERIFY(script.previews.isEmpty());
    // Nothing came after the exit question: no preview, no failure of a closed database.
    QCOMPARE(f.prompter->titles(), (QStringList{u"E-Okul Öğrenci PDF Dosyalarını Seç"_s,
                                                u"Sınıf Filtresi (Opsiyonel)"_s, u"Çıkış"_s}));
    QVERIFY(!QApplication::overrideCursor());
}

namespace {

StudentSyncRow sync_row(const QString& okul_no, const QString& ad, const QString& soyad,
                        const QString& sinif) {
    // The last member repeats unit and school number as the pupil's key. Building it from the same
    // arguments keeps the two in agreement.
    return {u"a.pdf"_s, 1, okul_no, u"Lise"_s, ad, soyad, sinif, {u"Lise"_s, okul_no}};
}

} // namespace

void TestRosterDesk::preview_dialog_texts() {
    // The preview is filled by hand, without a database or a file. The numbers need not agree with
    // each other, which shows the source of each part of the text: the pupil total is the one
    // entry in `rows`, not the sum of the unit counts, 7.
    StudentSyncPreview preview;
    preview.can_apply = true;
    preview.rows = {sync_row(u"1"_s, u"A"_s, u"B"_s, u"9/A"_s)};
    // The angle brackets and the ampersand must come out unchanged in the details, not be taken
    // for markup.
    preview.to_create = {sync_row(u"7"_s, u"<b>ECE"_s, u"SU & KAYA"_s, u"9/A"_s)};
    StudentSnapshot stored{3, u"8"_s, u"Lise"_s, u"CAN"_s, u"EREN"_s, u"9/A"_s, u"Aktif"_s};
    // The stored pupil is in 9/A and the listed one in 10/A; the sample line shows the class the
    // pupil will have, 10/A.
    preview.to_update = {{stored, sync_row(u"8"_s, u"CAN"_s, u"EREN"_s, u"10/A"_s)}};
    preview.to_archive = {{4, u"9"_s, u"Lise"_s, u"DEMİR"_s, u"AK"_s, u"12/A"_s, u"Aktif"_s}};
    // Skipped pupils raise the protected count in the summary but get no sample line.
    preview.archive_skipped = {{5, u"10"_s, u"Lise"_s, u"X"_s, u"Y"_s, u"12/A"_s, u"Aktif"_s}};
    preview.warnings = {{u"active_loan_archive_skipped"_s,
                         u"Üzerinde aktif kitap bulunan öğrenciler arşivlenmeyecek."_s,
                         {}}};
    // Given out of order on purpose: the text lists the units by name, Genel, Lise, Ortaokul.
    preview.unit_counts = {{u"Ortaokul"_s, 2}, {u"Genel"_s, 1}, {u"Lise"_s, 4}};
    preview.file_summaries = {{u"a.pdf"_s, 4, {u"Lise"_s, u"Ortaokul"_s}}, {u"b.pdf"_s, 3, {}}};
    StudentSyncPreviewDialog dialog(preview);

    QCOMPARE(dialog.summary->text(),
             u"Durum: Uygulanabilir. Toplam öğrenci: 1. Yeni kayıt: 1. Güncellenecek: 1. "
             "Arşiv adayı: 1. Korunan öğrenci: 1. Kritik hata: 0."_s);
    QCOMPARE(dialog._build_details(), u"DOSYA ÖZETLERİ\n"
                                      "- a.pdf: 4 öğrenci; Lise, Ortaokul\n"
                                      "- b.pdf: 3 öğrenci; Birim bulunamadı\n"
                                      "\nBİRİM DAĞILIMI\n"
                                      "- Genel: 1\n- Lise: 4\n- Ortaokul: 2\n"
                                      "\nUYARILAR\n"
                                      "- Üzerinde aktif kitap bulunan öğrenciler arşivlenmeyecek.\n"
                                      "\nÖRNEK DEĞİŞİKLİKLER\n"
                                      "- Yeni: 7 | <b>ECE SU & KAYA | 9/A\n"
                                      "- Güncelle: 8 | CAN EREN | 10/A\n"
                                      "- Arşiv: 9 | DEMİR AK | 12/A"_s);
    QVERIFY(dialog.apply_button->isEnabled()); // warnings never forbid applying

    // A default preview cannot be applied. Its details keep the headings for files, units and
    // samples, while the warnings heading is left out when there are none.
    const StudentSyncPreviewDialog empty(StudentSyncPreview{});
    QCOMPARE(empty.summary->text(),
             u"Durum: Uygulanamaz. Toplam öğrenci: 0. Yeni kayıt: 0. Güncellenecek: 0. "
             "Arşiv adayı: 0. Korunan öğrenci: 0. Kritik hata: 0."_s);
    QCOMPARE(empty._build_details(),
             u"DOSYA ÖZETLERİ\n- Okunabilen dosya bulunamadı.\n\nBİRİM DAĞILIMI\n\nÖRNEK DEĞİŞİKLİKLER"_s);
    QCOMPARE(empty.summary->accessibleName(), empty.summary->text());
    QVERIFY(!empty.apply_button->isEnabled());
}

void TestRosterDesk::preview_dialog_keeps_twenty_samples_per_list() {
    StudentSyncPreview preview;
    // 25 entries go into each list and the first 20 are shown, so the last sample lines carry 100
    // + 19 = 119 and 200 + 19 = 219. The summary still counts all 25.
    for (int i = 0; i < 25; ++i) {
        preview.to_create << sync_row(QString::number(100 + i), u"A"_s, u"B"_s, u"9/A"_s);
        preview.to_archive << StudentSnapshot{
            i, QString::number(200 + i), u"Lise"_s, u"C"_s, u"D"_s, u"12/A"_s, u"Aktif"_s};
    }
    const StudentSyncPreviewDialog dialog(preview);
    const QStringList lines = dialog._build_details().split(u'\n');
    QCOMPARE(lines.filter(u"- Yeni: "_s).size(), 20);
    QCOMPARE(lines.filter(u"- Yeni: "_s).last(), u"- Yeni: 119 | A B | 9/A"_s);
    QCOMPARE(lines.filter(u"- Arşiv: "_s).last(), u"- Arşiv: 219 | C D | 12/A"_s);
    QVERIFY(dialog.summary->text().contains(u"Yeni kayıt: 25."_s));
}

void TestRosterDesk::preview_dialog_keys_data() {
    QTest::addColumn<bool>("can_apply");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected_result");
    // Needed beside the result because an untouched dialog already reports `Rejected`. Only its
    // visibility tells "nothing happened" from "was rejected".
    QTest::addColumn<bool>("expected_closed");
    QTest::newRow("Enter applies") << true << int(Qt::Key_Return) << int(QDialog::Accepted) << true;
    QTest::newRow("Enter does nothing when it cannot apply")
        << false << int(Qt::Key_Return) << int(QDialog::Rejected) << false;
    QTest::newRow("Escape rejects") << true << int(Qt::Key_Escape) << int(QDialog::Rejected) << true;
}

void TestRosterDesk::preview_dialog_keys() {
    QFETCH(bool, can_apply);
    QFETCH(int, key);
    QFETCH(int, expected_result);
    QFETCH(bool, expected_closed);
    StudentSyncPreview preview;
    preview.can_apply = can_apply;
    StudentSyncPreviewDialog dialog(preview);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The summary must hold the focus when the dialog opens, and the key below is sent to it.
    // Focus arrives only once the window is active, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(dialog.summary),
                              test::patience_ms);

    QTest::keyClick(dialog.summary, Qt::Key(key));
    QCOMPARE(dialog.result(), expected_result);
    QCOMPARE(!dialog.isVisible(), expected_closed);
}

void TestRosterDesk::class_graduation_keeps_loans_and_debts() {
    WindowFixture f;
    // The register holds the class in two forms; the typed one is a third.
    const auto ids = test::add_register(*f.db, {u"Lise|1|ALİ|AK|12-A"_s, u"Lise|2|ECE|SU|12/A||loan"_s,
                                                u"Lise|3|CAN|EREN|12/A||debt"_s, u"Lise|4|X|Y|12/B"_s});
    AnaPencere& w = f.build();
    as_administrator(w);
    w.toplu_sil_sinif_giris->setText(u" 12/a "_s);
    f.prompter->answers = {QMessageBox::Yes};
    f.prompter->on_dialog = [](QDialog& dialog) {
        auto& input = dynamic_cast<QInputDialog&>(dialog);
        // Only the box asking for the confirmation word is answered. The word is typed in lower
        // case with spaces around it and must still count.
        if (input.labelText() != u"Onay için 'MEZUN' yazın:"_s)
            return int(QDialog::Rejected);
        input.setTextValue(u" mezun "_s);
        return int(QDialog::Accepted);
    };

    w.toplu_sil_sinif_buton->click();

    const auto& question = f.prompter->shown[0];
    QCOMPARE(question.kind, u"warning_question"_s);
    QCOMPARE(question.title, u"Sınıf Mezun Etme Onayı"_s);
    // The question quotes the class as typed, trimmed but not upper-cased, although the match
    // ignores case and the kind of separator.
    QCOMPARE(question.text, u"'12/a' sınıfı ile eşleşen TÜM öğrencileri mezun etmek (silmek) üzeresiniz.\n\n"
                            "Onaylıyor musunuz?"_s);
    QCOMPARE(question.default_button, QMessageBox::No);
    QCOMPARE(f.prompter->shown.last().title, u"Tamamlandı"_s);
    // The second count covers the pupil with the debt as well as the one with the loan: 2 and 3
    // make the 2 kept.
    QCOMPARE(f.prompter->shown.last().text, u"Silinen: 1. Korunan, kitabı olan: 2."_s);
    // A graduated pupil is not removed from the table. The row is archived and its number becomes
    // the old one, `-MEZUN` and the row id.
    QCOMPARE(stored_student(*f.db, u"1"_s),
             u"1-MEZUN"_s + QString::number(ids[u"1"_s]) + u"|12-A|AK|Arsiv"_s);
    QCOMPARE(stored_student(*f.db, u"2"_s), u"2|12/A|SU|Aktif"_s);
    QCOMPARE(stored_student(*f.db, u"3"_s), u"3|12/A|EREN|Aktif"_s);
    QCOMPARE(stored_student(*f.db, u"4"_s), u"4|12/B|Y|Aktif"_s);
    QVERIFY(w.toplu_sil_sinif_giris->text().isEmpty());
    QCOMPARE(w.statusBar()->currentMessage(), u"Silinen: 1. Korunan, kitabı olan: 2."_s);
    QVERIFY(!QApplication::overrideCursor());
}

void TestRosterDesk::graduation_needs_both_confirmations_data() {
    QTest::addColumn<bool>("yes_first");
    QTest::addColumn<QString>("typed"); // empty: the word box cancelled
    QTest::newRow("No (the default) to the warning") << false << u"MEZUN"_s;
    QTest::newRow("word box cancelled") << true << QString();
    // Case and outer spaces are forgiven, but one extra character, as here and in the next row, is
    // a refusal.
    QTest::newRow("word with a full stop") << true << u"MEZUN."_s;
    QTest::newRow("another word") << true << u"MEZUNN"_s;
}

void TestRosterDesk::graduation_needs_both_confirmations() {
    QFETCH(bool, yes_first);
    QFETCH(QString, typed);
    WindowFixture f;
    test::add_register(*f.db, {u"Lise|1|ALİ|AK|12/A"_s});
    AnaPencere& w = f.build();
    w.toplu_sil_sinif_giris->setText(u"12/A"_s);
    const QMessageBox::StandardButton first_answer = yes_first ? QMessageBox::Yes : QMessageBox::No;
    // Two graduations run below, by class and for everybody, and each takes one answer for its
    // warning.
    f.prompter->answers = {first_answer, first_answer};
    f.prompter->on_dialog = [typed](QDialog& dialog) {
        // An empty `typed` stands for the cancelled box. When the warning was answered with No,
        // this handler's answer must make no difference.
        dynamic_cast<QInputDialog&>(dialog).setTextValue(typed);
        return int(typed.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
    };
    const QStringList before = test::register_dump(*f.db);

    w.islem_toplu_ogrenci_sil_sinif();
    w.islem_toplu_ogrenci_sil_tumu();

    QCOMPARE(test::register_dump(*f.db), before);
    QVERIFY(!f.prompter->titles().contains(u"Tamamlandı"_s));
    QCOMPARE(w.toplu_sil_sinif_giris->text(), u"12/A"_s);
}

void TestRosterDesk::class_graduation_failure_keeps_the_field() {
    WindowFixture f;
    test::add_register(*f.db, {u"Lise|1|ALİ|AK|12/A"_s});
    // Created after the pupils are added, the trigger makes every update of the pupil table fail
    // with this text. Graduation archives by updating, so it is stopped. A temporary trigger
    // exists only on the connection that created it, so it must be the one the window writes
    // through.
    test::raw_conn(*f.db).execute(u"CREATE TEMP TRIGGER mezun_engeli BEFORE UPDATE ON Ogrenciler "
                                  "BEGIN SELECT RAISE(ABORT, 'disk dolu'); END"_s);
    AnaPencere& w = f.build();
    w.toplu_sil_sinif_giris->setText(u"12/A"_s);
    f.prompter->answers = {QMessageBox::Yes};
    f.prompter->on_dialog = [](QDialog& dialog) {
        dynamic_cast<QInputDialog&>(dialog).setTextValue(u"MEZUN"_s);
        return int(QDialog::Accepted);
    };

    w.islem_toplu_ogrenci_sil_sinif();

    QCOMPARE(f.prompter->shown.last().kind, u"critical"_s);
    QCOMPARE(f.prompter->shown.last().title, u"Hata"_s);
    QCOMPARE(f.prompter->shown.last().text, u"Toplu silme hatası: disk dolu"_s);
    // Success empties this field, as the graduation test above shows; after a failure the class
    // stays there for another attempt.
    QCOMPARE(w.toplu_sil_sinif_giris->text(), u"12/A"_s);
    QVERIFY(!QApplication::overrideCursor());
}

void TestRosterDesk::graduating_everybody_and_unknown_classes() {
    WindowFixture f;
    test::add_register(*f.db, {u"Lise|1|ALİ|AK|9/B (İHO)"_s, u"Lise|2|ECE|SU|12/A||loan"_s,
                               u"Lise|3|CAN|EREN|10/A||debt"_s});
    AnaPencere& w = f.build();

    // A field of spaces counts as empty: no question and no message appears.
    w.toplu_sil_sinif_giris->setText(u"   "_s);
    w.islem_toplu_ogrenci_sil_sinif();
    QVERIFY(f.prompter->shown.isEmpty());

    // A grade alone is not a class of that grade.
    w.toplu_sil_sinif_giris->setText(u"9"_s);
    w.islem_toplu_ogrenci_sil_sinif();
    QCOMPARE(f.prompter->titles(), QStringList{u"Sınıf Bulunamadı"_s});
    const QString not_found = u"'9' sınıfına ait öğrenci kaydı bulunamadı. İşlem iptal edildi."_s;
    QCOMPARE(f.prompter->shown[0].text, not_found);
    QCOMPARE(w.statusBar()->currentMessage(), not_found);

    // Starts the record afresh, so the titles compared below belong to the second graduation
    // alone.
    f.prompter->shown.clear();
    as_administrator(w);
    f.prompter->answers = {QMessageBox::Yes};
    f.prompter->on_dialog = [](QDialog& dialog) {
        dynamic_cast<QInputDialog&>(dialog).setTextValue(u"mezun"_s);
        return int(QDialog::Accepted);
    };
    w.toplu_sil_tumu_buton->click();
    // The warning and the word box carry the same title, which is why it appears twice before the
    // result.
    QCOMPARE(f.prompter->titles(),
             (QStringList{u"Tümünü Mezun Etme Onayı"_s, u"Tümünü Mezun Etme Onayı"_s, u"Tamamlandı"_s}));
    QCOMPARE(f.prompter->shown.last().text, u"Silinen: 1. Korunan, kitabı olan: 2."_s);
    QCOMPARE(stored_student(*f.db, u"2"_s), u"2|12/A|SU|Aktif"_s);
    QCOMPARE(stored_student(*f.db, u"3"_s), u"3|10/A|EREN|Aktif"_s);
    // Of three pupils one was archived, so the refreshed table shows the two who were kept.
    QCOMPARE(w.ogrenci_listesi_tablo->rowCount(), 2);
}

// Supplies `main` with a QApplication, which the widgets need. The generated file is included
// below because the class with `Q_OBJECT` is defined in this source file and not in a header.
QTEST_MAIN(TestRosterDesk)
#include "tst_roster_desk.moc"
