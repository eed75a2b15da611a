/*
 * Runs the main window's Excel roster import from file choice to final message and checks what it
 * shows and what it leaves in the register. A test seeds students, gives the prompter its file and
 * answers, then starts the import; these must be in place first, because the call returns after
 * the boxes have been answered. Afterwards the test reads the recorded boxes and compares the
 * register with the expected rows or with a snapshot taken before. The class filter set in init()
 * is shared state too: some outcomes clear it and others must leave it at 9/B.
 */
#include "platform/xlsx_writer.h"
#include "support/circulation_rows.h"
#include "window_fixture.h"

#include <QProgressDialog>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// XLSX_FIXTURES has to be a string literal, since it is joined to "/" at compile time.
QString workbook(const char* name) {
    return QStringLiteral(XLSX_FIXTURES "/") + QString::fromLatin1(name);
}

// Returns the new student's id. A phone left out is stored as NULL, which register_rows() shows as
// "<null>".
qint64 put(DatabaseManager& db, const QString& no, const QString& ad, const QString& soyad,
           const QString& sinif, const QString& durum = QStringLiteral("Aktif"),
           const QVariant& phone = QVariant()) {
    return test::add_student(db, {.okul_no = no,
                                  .okul_birimi = QStringLiteral("Lise"),
                                  .ad = ad,
                                  .soyad = soyad,
                                  .sinif = sinif,
                                  .durum = durum,
                                  .veli_telefon = phone});
}

// okul_no|ad|soyad|sinif|durum|veli_telefon of every student, by id.
QStringList register_rows(DatabaseManager& db) {
    return test::query(
        db, QStringLiteral(
                "SELECT okul_no, ad, soyad, sinif, durum, veli_telefon FROM Ogrenciler ORDER BY ogrenci_id"));
}

// Looks in column 0. A cell that was never filled has no item, so the pointer is tested before its
// text is read.
bool table_shows(QTableWidget* table, const QString& okul_no) {
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 0) && table->item(r, 0)->text() == okul_no)
            return true;
    return false;
}

} // namespace

class TestRosterSheetDesk : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before every test and before every data row, so each starts with a new
    // window and register.
    void init() {
        fixture = std::make_unique<test::WindowFixture>();
        fixture->build();
        // What a class-list import may have left behind; a spreadsheet covers the whole school.
        window().pdf_secili_sinif = QStringLiteral("9/B");
    }
    void cleanup() { fixture.reset(); }

    // The sheet moves Ali from 9/A to 10/A, brings Deniz back from the archive under number 77 and
    // adds 0042 with its leading zeros. Phones already stored stay as they were.
    void the_button_brings_the_sheets_students_into_the_register() {
        DatabaseManager& db = *fixture->db;
        put(db, "1234", "Ali", "Yılmaz", "9/A", "Aktif", "0532");
        // The archived number ends in the student's own id, which is known only after the insert,
        // so "tmp" holds the place until the update below. With id 2 it becomes "77-MEZUN2".
        const qint64 graduate = put(db, "tmp", "Deniz", "Göl", "12/C", "Arsiv", "0544");
        test::raw_conn(db).execute(
            QStringLiteral("UPDATE Ogrenciler SET okul_no = '77-MEZUN' || ogrenci_id WHERE ogrenci_id = ?"),
            {graduate});
        test::raw_conn(db).commit();
        put(db, "1235", "Ilkay", "Su", "9/B");
        put(db, "500", "Veda", "Son", "12/A");
        // Like Veda, this student is missing from the sheet, but the loan below has no return
        // date. That open loan is what keeps the record active while Veda's is archived.
        const qint64 borrower = put(db, "501", "Kitap", "Sende", "12/A");
        test::insert(db, test::CopyRow{QStringLiteral("K1"), QVariant(), QStringLiteral("Kitap")});
        test::insert(db, test::LoanRow{1, QStringLiteral("K1"), borrower, QStringLiteral("2025-01-01"),
                                       QStringLiteral("2025-01-15")});

        fixture->prompter->file_answers = {workbook("ogrenci_listesi.xlsx")};
        fixture->prompter->answers = {QMessageBox::Yes};
        // click() does nothing on a disabled button, so the role is set and the restrictions
        // applied before it. The other tests call the import directly and skip this step.
        window().yetki_seviyesi = role::ADMIN;
        window().ui_kisitlamalarini_uygula();
        window().toplu_ogrenci_buton->click();

        const auto& shown = fixture->prompter->shown;
        // File choice, question and result, in that order. A failed QCOMPARE leaves the test, so
        // the indexes below stay within the list.
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0].title, QStringLiteral("Aç"));
        // For a file choice the prompter records the name filter as the text.
        QCOMPARE(shown[0].text, QStringLiteral("Excel (*.xlsx *.xls)"));
        QCOMPARE(shown[1].kind, QStringLiteral("question"));
        QCOMPARE(shown[1].title, QStringLiteral("Öğrenci Listesi Uygulansın mı?"));
        QCOMPARE(shown[1].default_button, QMessageBox::No);
        QVERIFY2(shown[1].text.startsWith(QStringLiteral("Excel listesi (5 satır) öğrenci kayıtlarına şöyle "
                                                         "uygulanacak:\n\n✨ Yeni eklenecek: 1\n")),
                 qPrintable(shown[1].text));
        QVERIFY(shown[1].text.contains(QStringLiteral("Arşivlenecek öğrenciler: Veda Son (500, 12/A).")));
        QCOMPARE(shown[2].kind, QStringLiteral("information"));
        QCOMPARE(shown[2].title, QStringLiteral("Senkronizasyon Sonucu"));
        // The counts add up to the sheet: 1 skipped + 1 new + 3 updated = 5 rows. The archived and
        // the protected student come on top, as they are in the register but not among those rows.
        QCOMPARE(shown[2].text,
                 QStringLiteral("V1.4 Dönem Senkronizasyonu Tamamlandı!\n(Tüm Okul Güncellendi)\n\n"
                                "📥 Toplam Okunan Satır (Excel): 5\n⏭️ Filtre Dışı (Atlanan): 1\n\n"
                                "✨ Yeni Eklenen: 1\n🔄 Bilgileri Güncellenen: 3\n"
                                "🎓 Mezun/Ayrılan (Arşivlenen): 1\n⚠️ Hatalı İşlem: 0\n"
                                "🔒 Korunan (Kitabı veya Borcu Olan): 1"));
        // "Ilkay" stored with a plain I is the sheet's "İlkay": she keeps her number and record.
        QCOMPARE(register_rows(db),
                 (QStringList{"1234|Ali|Yılmaz|10/A|Aktif|0532", "77|Deniz|Göl|11/C|Aktif|0544",
                              "1235|Ilkay|Su|9/B|Aktif|<null>", "500|Veda|Son|12/A|Arsiv|<null>",
                              "501|Kitap|Sende|12/A|Aktif|<null>", "0042|AYŞE|KAYA|10/B|Aktif|<null>"}));
        // init() had set 9/B; the import drops it, in line with the result's "Tüm Okul
        // Güncellendi".
        QVERIFY(!window().pdf_secili_sinif);
        QCOMPARE(window().statusBar()->currentMessage(), QStringLiteral("Excel Tarama Bitti"));
        QVERIFY(table_shows(window().ogrenci_listesi_tablo, QStringLiteral("0042")));
    }

    // One class's sheet over a whole school: the question says first that most of the register
    // would be archived, No is the default, and No writes nothing.
    void no_to_the_question_writes_nothing() {
        DatabaseManager& db = *fixture->db;
        // Numbers 600 to 611, none of them on the sheet, so 12 of 12 would be archived. Being over
        // half, this turns the plain question of the first test into a warning.
        for (int i = 0; i < 12; ++i)
            put(db, QString::number(600 + i), QStringLiteral("Öğrenci"), QString::number(i), "11/C");
        const QStringList before = register_rows(db);
        fixture->prompter->file_answers = {workbook("ogrenci_listesi.xlsx")};
        window().islem_toplu_ogrenci_yukle();
        // No answer is scripted, and the question is the last box shown: no result box follows a
        // refusal.
        const auto& question = fixture->prompter->shown.last();
        QCOMPARE(question.kind, QStringLiteral("warning_question"));
        QCOMPARE(question.default_button, QMessageBox::No);
        QVERIFY2(question.text.startsWith(QStringLiteral(
                     "DİKKAT: Aktif öğrencilerin yarısından fazlası (12 öğrenciden 12) arşivlenecek!")),
                 qPrintable(question.text));
        QCOMPARE(register_rows(db), before);
        QCOMPARE(window().statusBar()->currentMessage(),
                 QStringLiteral("Öğrenci listesi uygulanmadı; hiçbir kayıt değişmedi."));
    }

    void the_progress_dialog_shows_while_the_rows_are_written() {
        QString seen;
        // The import blocks this function until it ends, so the dialog can be seen only from a
        // timer that fires while the import lets events through. Interval 0 means once per turn of
        // the event loop.
        QTimer look;
        look.setInterval(0);
        connect(&look, &QTimer::timeout, &window(), [&] {
            const auto* progress = progress_dialog(QStringLiteral("Öğrenciler Kaydediliyor..."));
            // Keeps the first sighting only; later turns do not overwrite it.
            if (progress && seen.isEmpty())
                seen = QStringLiteral("%1 0..%2 %3")
                           .arg(progress->labelText())
                           .arg(progress->maximum())
                           .arg(progress->windowModality() == Qt::WindowModal);
        });
        look.start();
        fixture->prompter->file_answers = {workbook("ogrenci_listesi.xlsx")};
        fixture->prompter->answers = {QMessageBox::Yes};
        window().islem_toplu_ogrenci_yukle();
        // The final 1 is the window-modal test printed as a number, and 6 is the dialog's maximum.
        // The "0.." is fixed text in the format, not the dialog's minimum.
        QCOMPARE(seen, QStringLiteral("Öğrenciler Kaydediliyor... 0..6 1"));
        // findChild() also finds hidden children, so the dialog must be gone from the window and
        // not merely closed.
        QVERIFY(!window().findChild<QProgressDialog*>());
    }

    // A large workbook is read on a thread of its own: the window goes on handling its events
    // while the reading's dialog is up (and keeps other clicks away), and the rows come back to
    // the window for the question.
    void a_large_workbook_is_read_while_the_window_handles_events() {
        // The folder is deleted with this object, so it has to outlive the import that reads from
        // it.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("buyuk_liste.xlsx"));
        QList<QVariantList> rows;
        // Numbers run from 100000 to 159999, so no two rows share one. The row count makes the
        // reading last long enough for the timer to fire during it.
        for (int i = 0; i < 60000; ++i)
            rows << QVariantList{QString::number(100000 + i), QStringLiteral("Ada"), QStringLiteral("Su"),
                                 QStringLiteral("9/A")};
        platform::xlsx::write_workbook(path, {{QStringLiteral("Liste"),
                                               {QStringLiteral("Okul No"), QStringLiteral("Adı"),
                                                QStringLiteral("Soyadı"), QStringLiteral("Sınıf")},
                                               rows}});
        // Declared before the timer whose handler refers to them, so they are destroyed after it.
        int turns_while_reading = 0;
        bool modal = false;
        QTimer turns;
        turns.setInterval(0);
        connect(&turns, &QTimer::timeout, &window(), [&] {
            if (const auto* reading = progress_dialog(QStringLiteral("Excel dosyası okunuyor..."))) {
                ++turns_while_reading;
                // Overwritten at each turn, so the check below judges the last sighting of the
                // dialog.
                modal = reading->isVisible() && reading->windowModality() == Qt::WindowModal;
            }
        });
        turns.start();
        fixture->prompter->file_answers = {path};
        // No ends the run at the question, so the 60000 rows are read but not written.
        fixture->prompter->answers = {QMessageBox::No};
        window().islem_toplu_ogrenci_yukle();
        turns.stop();
        QVERIFY(turns_while_reading > 0);
        QVERIFY(modal);
        const auto& question = fixture->prompter->shown.last();
        QVERIFY2(question.text.startsWith(QStringLiteral("Excel listesi (60000 satır)")),
                 qPrintable(question.text));
        QVERIFY(!window().findChild<QProgressDialog*>());
    }

    void a_sheet_that_cannot_be_used_changes_nothing_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // Tells how far the import got: a missing column or an unreadable file leaves the class
        // filter at 9/B, while a readable sheet without students has already cleared it.
        QTest::addColumn<bool>("filter_cleared");
        QTest::newRow("no class column") << workbook("ogrenci_sinifsiz.xlsx") << "warning"
                                         << "Hata"
                                         << "'sinif' sütunu bulunamadı." << false;
        QTest::newRow("no students") << workbook("ogrenci_bos.xlsx") << "warning"
                                     << "Uyarı"
                                     << "Dosyadan okunabilen öğrenci bulunamadı." << true;
        // An existing file that is no workbook, so the reading fails rather than the lookup of the
        // path. The text is compared as a prefix, which leaves room for the reader's own details.
        QTest::newRow("not a workbook") << workbook("make_student_fixtures.py") << "critical"
                                        << "Hata"
                                        << "Excel dosyası okunamadı" << false;
    }
    void a_sheet_that_cannot_be_used_changes_nothing() {
        QFETCH(QString, path);
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, filter_cleared);
        // One active student who is on none of these sheets: an empty list must not be taken as a
        // reason to archive her.
        put(*fixture->db, "1", "Ada", "Su", "9/A");
        fixture->prompter->file_answers = {path};
        window().islem_toplu_ogrenci_yukle();
        const auto& last = fixture->prompter->shown.last();
        QCOMPARE(last.kind, kind);
        QCOMPARE(last.title, title);
        QVERIFY2(last.text.startsWith(text), qPrintable(last.text));
        QCOMPARE(register_rows(*fixture->db), QStringList{QStringLiteral("1|Ada|Su|9/A|Aktif|<null>")});
        // Both branches give a std::optional, so the comparison covers a cleared filter as well as
        // its value.
        QCOMPARE(window().pdf_secili_sinif,
                 filter_cleared ? std::nullopt : std::optional(QStringLiteral("9/B")));
    }

    // A write that fails undoes the whole roster: the box says nothing was written, and the
    // progress dialog is gone.
    void a_failed_write_changes_nothing_and_says_so() {
        DatabaseManager& db = *fixture->db;
        const qint64 leaver = put(db, "500", "Veda", "Son", "12/A");
        // The trigger aborts a change of durum for this one student, which is the step that
        // archives her. Other writes go through, so the test shows that they are undone as well.
        // The id is put into the text because SQLite allows no bound parameters inside a trigger.
        test::raw_conn(db).execute(
            QStringLiteral("CREATE TRIGGER kilit BEFORE UPDATE OF durum ON Ogrenciler "
                           "WHEN OLD.ogrenci_id = %1 BEGIN SELECT RAISE(ABORT, 'kilitli'); END")
                .arg(leaver));
        const QStringList before = register_rows(db);
        fixture->prompter->file_answers = {workbook("ogrenci_listesi.xlsx")};
        fixture->prompter->answers = {QMessageBox::Yes};
        window().islem_toplu_ogrenci_yukle();
        const auto& last = fixture->prompter->shown.last();
        QCOMPARE(last.kind, QStringLiteral("warning"));
        QCOMPARE(last.title, QStringLiteral("Senkronizasyon Uygulanamadı"));
        QVERIFY2(last.text.startsWith(
                     QStringLiteral("Öğrenci listesi uygulanamadı; hiçbir değişiklik yapılmadı: ")),
                 qPrintable(last.text));
        QVERIFY(!window().findChild<QProgressDialog*>());
        // The snapshot holds the leaver alone, so a sheet student left behind by a partial write
        // would show here.
        QCOMPARE(register_rows(db), before);
    }

    // With no file scripted the choice counts as cancelled. The filter is still 9/B, so it is not
    // cleared before a file has been chosen.
    void a_cancelled_file_choice_does_nothing() {
        window().islem_toplu_ogrenci_yukle();
        QCOMPARE(fixture->prompter->titles(), QStringList{QStringLiteral("Aç")});
        QCOMPARE(window().pdf_secili_sinif, std::optional(QStringLiteral("9/B")));
    }

private:
    AnaPencere& window() { return *fixture->window; }
    // Matches by label because reading and saving each have a progress dialog of their own.
    // Returns null when none is up, which is the usual case for the timers that poll it.
    QProgressDialog* progress_dialog(const QString& label) {
        for (QProgressDialog* progress : window().findChildren<QProgressDialog*>())
            if (progress->labelText() == label)
                return progress;
        return nullptr;
    }
    // Owns the window and the database; references taken from either are valid only until
    // cleanup().
    std::unique_ptr<test::WindowFixture> fixture;
};

QTEST_MAIN(TestRosterSheetDesk)
#include "tst_roster_sheet_desk.moc"
