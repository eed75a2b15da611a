// The bulk-operations page and its desk: the buttons and what they start, the role rule.
#include "app/bulk/bulk_shelf_update_dialog.h"
#include "app/shell/menu_rows.h"
#include "pages/bulk_ops_tab.h"
#include "platform/xlsx_writer.h"
#include "support/circulation_rows.h"
#include "support/patience.h"
#include "window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

using test::WindowFixture;

namespace {

// Copies the station finds: two with a shelf, one with none, one whose title and shelf look like
// text templates.
void add_copies(DatabaseManager& db) {
    // The arguments are positional: id, ISBN and title come first, and the shelf is the eleventh.
    db.add_book(QStringLiteral("SLV0001"), QStringLiteral("111"), QStringLiteral("Çalıkuşu"), {}, {}, {}, {},
                {}, {}, {}, QStringLiteral("A-1"), {});
    db.add_book(QStringLiteral("SLVI2"), QStringLiteral("222"), QStringLiteral("Kuyucaklı Yusuf"), {}, {}, {},
                {}, {}, {}, {}, QStringLiteral("A-2"), {});
    // A null QVariant stores NULL as the shelf, which the station shows as "Belirtilmedi".
    db.add_book(QStringLiteral("SLV0003"), QStringLiteral("333"), QStringLiteral("İnce Memed"), {}, {}, {},
                {}, {}, {}, {}, QVariant(), {});
    db.add_book(QStringLiteral("SLV0004"), QStringLiteral("444"), QStringLiteral("Yüzde %1 Başarı"), {}, {},
                {}, {}, {}, {}, {}, QStringLiteral("%2"), {});
}

// Reads the visible rows from top to bottom, to be compared next to the barcodes member, since the
// queue is held in both places.
QStringList list_rows(const BulkShelfUpdateDialog& station) {
    QStringList rows;
    for (int r = 0; r < station.barcode_list->count(); ++r)
        rows << station.barcode_list->item(r)->text();
    return rows;
}

// What the scanner does: the text, then Enter.
void scan(BulkShelfUpdateDialog& station, const QString& text) {
    // The key events go straight to the input widget, so a test that does not check focus can scan
    // without showing the dialog.
    QTest::keyClicks(station.barcode_input, text);
    QTest::keyClick(station.barcode_input, Qt::Key_Return);
}

// A copy without a shelf reads as "<null>", which keeps it apart from an empty shelf text. An id
// that is not stored yields an empty string through value(0).
QString shelf_of(DatabaseManager& db, const QString& kitap_id) {
    return test::query(db,
                       QStringLiteral("SELECT coalesce(raf_no, '<null>') FROM Kitaplar WHERE kitap_id = ?"),
                       {kitap_id})
        .value(0);
}

// Every copy as stored, in the order added.
QStringList stored_copies(DatabaseManager& db) {
    // In SQLite, joining text with NULL makes the whole result NULL, so each column the tests
    // leave unset is wrapped in coalesce. An empty string still shows as nothing between two bars.
    return test::query(
        db, QStringLiteral("SELECT kitap_id || '|' || coalesce(isbn, '<null>') || '|' || kitap_adi || "
                           "'|' || coalesce(yazar, '<null>') || '|' || coalesce(raf_no, '<null>') || "
                           "'|' || durum FROM Kitaplar ORDER BY rowid"));
}

// Each row gets a title and an author whatever the headers say, so a test can take a required
// header away and leave the data intact. Titles are numbered from 1.
QString write_book_sheet(const QTemporaryDir& dir, const QStringList& headers, qsizetype rows) {
    const QString path = dir.filePath(QStringLiteral("liste.xlsx"));
    platform::xlsx::Sheet sheet{QStringLiteral("Sayfa1"), headers, {}};
    for (qsizetype r = 0; r < rows; ++r)
        sheet.rows << QVariantList{QStringLiteral("Sefiller, cilt %1").arg(r + 1),
                                   QStringLiteral("Victor Hugo")};
    platform::xlsx::write_workbook(path, {sheet});
    return path;
}

// The allocator reads the ids under the prefix through LIKE, which now fails on every copy.
void make_allocator_fail(DatabaseManager& db) {
    // One stored copy is needed, because SQLite calls the function once per row examined and an
    // empty table would never reach the failure.
    db.add_book(QStringLiteral("SLV0001"), {}, QStringLiteral("Eski"), {}, {}, {}, {}, {}, {}, {}, {}, {});
    // The lambda captures nothing, so it converts to the plain function pointer SQLite expects.
    // The length -1 means that the message ends at its null character.
    const auto failing = [](sqlite3_context* context, int, sqlite3_value**) {
        sqlite3_result_error(context, "okuma bozuk", -1);
    };
    // Registering a two-argument "like" replaces the built-in operator on this connection alone,
    // so other fixtures keep the normal one.
    sqlite3_create_function(test::raw_conn(db).handle(), "like", 2, SQLITE_UTF8, nullptr, failing, nullptr,
                            nullptr);
}

} // namespace

// Each test builds its own fixture, so no database, window or scripted answer is shared between
// them. A slot ending in _data fills the table for the slot of the same name, which then runs once
// per row.
class TestBulkDesk : public QObject {
    Q_OBJECT
private slots:
    void page_gives_its_focus_to_the_class_list_import();
    void maintenance_button_starts_the_maintenance();
    void page_actions_follow_the_administrator_role();
    void station_queues_scans_data();
    void station_queues_scans();
    void station_moves_the_queue_after_yes_and_refreshes_the_list();
    void station_refusals_keep_the_queue_data();
    void station_refusals_keep_the_queue();
    void station_remove_and_clear();
    void station_enter_presses_no_button_and_escape_closes();
    void book_import_adds_the_rows_of_an_independent_workbook();
    void book_import_refusals_write_nothing_data();
    void book_import_refusals_write_nothing();
    void book_import_cancel_keeps_the_rows_added();
    void book_import_passes_over_rows_without_a_title();
};

void TestBulkDesk::page_gives_its_focus_to_the_class_list_import() {
    WindowFixture f;
    AnaPencere& w = f.build();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The role is just a field, and the call after it carries the role over to the widgets, so the
    // two lines belong together. Here they must precede setFocus(), because Qt gives no focus to a
    // disabled button.
    w.yetki_seviyesi = role::ADMIN;
    w.ui_kisitlamalarini_uygula();
    w.content_area->setCurrentWidget(w.page_toplu);
    w.page_toplu->setFocus();
    QCOMPARE(QApplication::focusWidget(), w.pdf_yukle_buton.data());
}

void TestBulkDesk::maintenance_button_starts_the_maintenance() {
    WindowFixture f;
    AnaPencere& w = f.build();
    w.yetki_seviyesi = role::ADMIN;
    w.ui_kisitlamalarini_uygula();
    // Answers are scripted before the click, since the handler asks its question while the click
    // is still being processed. With No, the question stays the single box shown.
    f.prompter->answers = {QMessageBox::No};
    QTest::mouseClick(w.db_bakim_buton, Qt::LeftButton);
    QCOMPARE(f.prompter->titles(), QStringList{QStringLiteral("Veritabanı Bakımı")});
}

void TestBulkDesk::page_actions_follow_the_administrator_role() {
    WindowFixture f;
    AnaPencere& w = f.build();
    const int bulk_row = 5;
    // Ties the row number to the page it should open, so a reordered menu fails here and not in a
    // confusing later check.
    QCOMPARE(std::get<StackPage>(menu_rows()[bulk_row].target), StackPage::bulk_ops);
    // A new window starts with the action disabled, before any role has been set.
    QVERIFY(!w.db_bakim_buton->isEnabled());

    w.yetki_seviyesi = role::ADMIN;
    w.ui_kisitlamalarini_uygula();
    w.menu_list->setCurrentRow(bulk_row);
    QCOMPARE(w.content_area->currentWidget(), w.page_toplu);
    QVERIFY(w.db_bakim_buton->isEnabled() && w.toplu_sil_tumu_buton->isEnabled());

    // Back in duty mode the page stays on screen, its row hidden and every action disabled:
    // a click reaches no handler.
    w.yetki_seviyesi = role::NOBETCI;
    // Applying the role hides the menu row but does not move the current page, which is why the
    // buttons have to be disabled as well.
    w.ui_kisitlamalarini_uygula();
    QVERIFY(w.menu_list->item(bulk_row)->isHidden());
    QCOMPARE(w.content_area->currentWidget(), w.page_toplu);
    QVERIFY(!w.db_bakim_buton->isEnabled() && !w.toplu_sil_tumu_buton->isEnabled());
    QVERIFY(!w.toplu_sil_sinif_giris->isEnabled());
    QTest::mouseClick(w.db_bakim_buton, Qt::LeftButton);
    QVERIFY(f.prompter->shown.isEmpty());
}

// Each row lists the scans, the barcodes expected in the queue, the text of the list rows, and the
// status line. Every scan overwrites the status, so the last column describes the final scan
// alone.
void TestBulkDesk::station_queues_scans_data() {
    QTest::addColumn<QStringList>("scans");
    QTest::addColumn<QStringList>("queue");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("status");
    QTest::newRow("trimmed and in capitals, dotted i to I")
        << QStringList{" slv0001 ", "slvi2"} << QStringList{"SLV0001", "SLVI2"}
        << QStringList{"SLV0001 - Çalıkuşu - Mevcut raf: A-1", "SLVI2 - Kuyucaklı Yusuf - Mevcut raf: A-2"}
        << "Kuyucaklı Yusuf listeye eklendi. Toplam 2 barkod.";
    // The second scan becomes "SLV0001" before it is compared, so it counts as a repeat: the queue
    // stays at one entry and the status reports a total of 1.
    QTest::newRow("repeat in another case")
        << QStringList{"SLV0001", "slv0001"} << QStringList{"SLV0001"}
        << QStringList{"SLV0001 - Çalıkuşu - Mevcut raf: A-1"}
        << "SLV0001 barkodu listede zaten var. Toplam 1 barkod bulunuyor.";
    QTest::newRow("blanks only") << QStringList{"   "} << QStringList{} << QStringList{}
                                 << "Barkod alanı boş. Lütfen bir kitap barkodu okutun.";
    QTest::newRow("no shelf yet") << QStringList{"SLV0003"} << QStringList{"SLV0003"}
                                  << QStringList{"SLV0003 - İnce Memed - Mevcut raf: Belirtilmedi"}
                                  << "İnce Memed listeye eklendi. Toplam 1 barkod.";
    // An unknown barcode is queued and counted all the same. It is reported as not found later,
    // when the shelves are updated.
    QTest::newRow("not registered") << QStringList{"x9"} << QStringList{"X9"}
                                    << QStringList{"X9 - Kayıtlı kitap bulunamadı"}
                                    << "X9 listeye eklendi ancak kayıtlı kitap bulunamadı. Toplam 1 barkod.";
    // Guards against filling a message by chained arg() calls. With the title inserted first, the
    // count 2 would land in the title's own %1 and give "Yüzde 2 Başarı listeye eklendi. Toplam %2
    // barkod."
    QTest::newRow("title and shelf holding %1, %2")
        << QStringList{"SLV0001", "SLV0004"} << QStringList{"SLV0001", "SLV0004"}
        << QStringList{"SLV0001 - Çalıkuşu - Mevcut raf: A-1", "SLV0004 - Yüzde %1 Başarı - Mevcut raf: %2"}
        << "Yüzde %1 Başarı listeye eklendi. Toplam 2 barkod.";
    QTest::newRow("unregistered barcode holding %1")
        << QStringList{"x%1"} << QStringList{"X%1"} << QStringList{"X%1 - Kayıtlı kitap bulunamadı"}
        << "X%1 listeye eklendi ancak kayıtlı kitap bulunamadı. Toplam 1 barkod.";
}

void TestBulkDesk::station_queues_scans() {
    QFETCH(QStringList, scans);
    QFETCH(QStringList, queue);
    QFETCH(QStringList, rows);
    QFETCH(QString, status);
    WindowFixture f;
    add_copies(*f.db);
    BulkShelfUpdateDialog station(*f.db);
    station.show();
    QVERIFY(QTest::qWaitForWindowActive(&station));
    for (const QString& text : scans)
        scan(station, text);
    QCOMPARE(station.barcodes, queue);
    QCOMPARE(list_rows(station), rows);
    QCOMPARE(station.status_label->text(), status);
    // After each scan the field must be empty and still focused, or the next barcode would be
    // appended to the last one or typed elsewhere.
    QVERIFY(station.barcode_input->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), station.barcode_input);
}

void TestBulkDesk::station_moves_the_queue_after_yes_and_refreshes_the_list() {
    WindowFixture f;
    add_copies(*f.db);
    AnaPencere& w = f.build();
    QStringList announced;
    f.prompter->answers = {QMessageBox::Yes};
    // The fixture's prompter hands the dialog to this callback, which plays the librarian and
    // returns the dialog's result code. The whole exchange takes place inside the mouse click
    // further down.
    f.prompter->on_dialog = [&](QDialog& dialog) {
        auto& station = dynamic_cast<BulkShelfUpdateDialog&>(dialog);
        station.show();
        // The Alt+G shortcut below works only in an active window. If activation fails, the
        // station counts as rejected and the title comparison after the click fails.
        if (!QTest::qWaitForWindowActive(&station))
            return int(QDialog::Rejected);
        // Two registered copies and one unknown barcode: the question therefore speaks of 3
        // barcodes, while the result reports 2 moved and 1 not found.
        for (const char* text : {"SLV0001", "SLV0003", "YOK1"})
            scan(station, text);
        // The typed shelf is trimmed and put in capitals, so " b-2 " is stored as "B-2".
        station.shelf_input->setText(QStringLiteral(" b-2 "));
        QTest::keyClick(&station, Qt::Key_G, Qt::AltModifier);
        // The status is copied here because the station is reachable only through the callback's
        // argument.
        announced << station.status_label->text();
        return station.result();
    };
    w.yetki_seviyesi = role::ADMIN;
    w.ui_kisitlamalarini_uygula();
    QTest::mouseClick(w.toplu_raf_degistir_buton, Qt::LeftButton);

    // The station itself is recorded as the first entry, so the question is at index 1 and the
    // closing message at index 2.
    QCOMPARE(f.prompter->titles(),
             (QStringList{"Barkodla Toplu Raf Değiştir", "Raf Değişikliğini Onayla", "Raflar Güncellendi"}));
    const QString moved =
        QStringLiteral("2 kitabın raf numarası B-2 olarak güncellendi. 1 barkod bulunamadı: YOK1.");
    const auto question = f.prompter->shown.at(1);
    QCOMPARE(question.title, QStringLiteral("Raf Değişikliğini Onayla"));
    QCOMPARE(question.text, QStringLiteral("3 barkod için yeni raf numarası B-2 olacak. Devam edilsin mi?"));
    // No is the default button, so an Enter pressed without reading does not move any shelf.
    QCOMPARE(question.default_button, QMessageBox::No);
    QCOMPARE(f.prompter->shown.at(2).title, QStringLiteral("Raflar Güncellendi"));
    QCOMPARE(f.prompter->shown.at(2).text, moved);
    QCOMPARE(announced, QStringList{moved});
    // The station's parent, the window, speaks the same text to screen readers.
    QTRY_COMPARE_WITH_TIMEOUT(w._erisebilir_anons_label->text(), moved, test::patience_ms);
    QCOMPARE(shelf_of(*f.db, "SLV0001"), QStringLiteral("B-2"));
    QCOMPARE(shelf_of(*f.db, "SLV0003"), QStringLiteral("B-2"));
    // This copy was not scanned, so its old shelf shows that the update touched the queued
    // barcodes alone.
    QCOMPARE(shelf_of(*f.db, "SLVI2"), QStringLiteral("A-2"));
    // The accepted station refreshed the book list, which now shows the new shelf.
    QStringList shown_shelves;
    // Every cell is searched, so the check does not depend on which column shows the shelf.
    // Exactly two hits are expected, one for each moved copy.
    for (int r = 0; r < w.kitap_listesi_tablo->rowCount(); ++r)
        for (int c = 0; c < w.kitap_listesi_tablo->columnCount(); ++c)
            if (QTableWidgetItem* item = w.kitap_listesi_tablo->item(r, c); item && item->text() == "B-2")
                shown_shelves << item->text();
    QCOMPARE(shown_shelves.size(), 2);
}

void TestBulkDesk::station_refusals_keep_the_queue_data() {
    QTest::addColumn<QStringList>("scans");
    QTest::addColumn<QString>("shelf");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("warning");
    // Both the queue and the shelf are missing here, and the message about the queue shows which
    // check runs first.
    QTest::newRow("empty queue comes before the shelf")
        << QStringList{} << "" << QMessageBox::Yes << "Rafı değişecek en az bir kitap barkodu okutun."
        << "";
    QTest::newRow("no shelf") << QStringList{"SLV0001"} << "  " << QMessageBox::Yes
                              << "Yeni raf numarasını girin."
                              << "";
    QTest::newRow("answered No") << QStringList{"SLV0001"} << "C-3" << QMessageBox::No
                                 << "Raf değiştirme işlemi iptal edildi."
                                 << "";
    // The librarian has already agreed, but neither barcode is registered. Of these cases, this is
    // the one that also raises a warning box besides the status line.
    QTest::newRow("no registered copy")
        << QStringList{"YOK1", "YOK2"} << "C-3" << QMessageBox::Yes
        << "Okutulan barkodlar içinde kayıtlı kitap bulunamadı."
        << "İşlem Tamamlanamadı: Okutulan barkodlar içinde kayıtlı kitap bulunamadı.";
}

void TestBulkDesk::station_refusals_keep_the_queue() {
    QFETCH(QStringList, scans);
    QFETCH(QString, shelf);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, status);
    QFETCH(QString, warning);
    WindowFixture f;
    add_copies(*f.db);
    // When the queue or the shelf is missing, the refusal comes before the question, so this
    // answer stays unused.
    f.prompter->answers = {answer};
    BulkShelfUpdateDialog station(*f.db);
    station.show();
    QVERIFY(QTest::qWaitForWindowActive(&station));
    for (const QString& text : scans)
        scan(station, text);
    station.shelf_input->setText(shelf);
    QTest::mouseClick(station.update_button, Qt::LeftButton);

    QCOMPARE(station.status_label->text(), status);
    QCOMPARE(station.barcodes.size(), scans.size());
    // The shelf stays exactly as typed, blanks included, so the librarian can correct it without
    // starting again.
    QCOMPARE(station.shelf_input->text(), shelf);
    QVERIFY(station.isVisible());
    // A dialog that has not finished already reports 0, the same value as Rejected, so the
    // visibility check above is what proves the station is still open.
    QCOMPARE(station.result(), int(QDialog::Rejected));
    QCOMPARE(shelf_of(*f.db, "SLV0001"), QStringLiteral("A-1"));
    // The question box is recorded too, so the list is narrowed to warnings before comparing. An
    // empty expected text stands for no warning at all.
    QStringList warnings;
    for (const auto& shown : f.prompter->shown)
        if (shown.kind == "warning")
            warnings << shown.title + ": " + shown.text;
    QCOMPARE(warnings, warning.isEmpty() ? QStringList{} : QStringList{warning});
}

void TestBulkDesk::station_remove_and_clear() {
    WindowFixture f;
    add_copies(*f.db);
    BulkShelfUpdateDialog station(*f.db);
    for (const char* text : {"SLV0001", "SLVI2", "SLV0003"})
        scan(station, text);
    // Clears any current row, so that removal has nothing to work on and must answer with a
    // message while the three barcodes stay.
    station.barcode_list->setCurrentRow(-1);
    station.remove_selected();
    QCOMPARE(station.status_label->text(), QStringLiteral("Listeden çıkarılacak barkodu seçin."));
    QCOMPARE(station.barcodes.size(), 3);

    // Rows count from zero, so row 1 is "SLVI2". The barcode has to leave both the queue and the
    // visible list, or later removals would hit the wrong entry.
    station.barcode_list->setCurrentRow(1);
    QTest::mouseClick(station.remove_button, Qt::LeftButton);
    QCOMPARE(station.barcodes, (QStringList{"SLV0001", "SLV0003"}));
    QCOMPARE(list_rows(station), (QStringList{"SLV0001 - Çalıkuşu - Mevcut raf: A-1",
                                              "SLV0003 - İnce Memed - Mevcut raf: Belirtilmedi"}));
    QCOMPARE(station.status_label->text(),
             QStringLiteral("SLVI2 listeden çıkarıldı. Toplam 2 barkod kaldı."));

    // Clearing empties the queue and the list but keeps the shelf text, so another batch for the
    // same shelf can follow.
    station.shelf_input->setText(QStringLiteral("D-4"));
    QTest::mouseClick(station.clear_button, Qt::LeftButton);
    QVERIFY(station.barcodes.isEmpty() && station.barcode_list->count() == 0);
    QCOMPARE(station.status_label->text(), QStringLiteral("Barkod listesi temizlendi."));
    QCOMPARE(station.shelf_input->text(), QStringLiteral("D-4"));
    // A removed barcode may be scanned again.
    scan(station, QStringLiteral("SLVI2"));
    QCOMPARE(station.barcodes, QStringList{"SLVI2"});
}

void TestBulkDesk::station_enter_presses_no_button_and_escape_closes() {
    WindowFixture f;
    add_copies(*f.db);
    // Yes is scripted so that a stray press of the update button would really move the copy to E-5
    // and show in the checks below.
    f.prompter->answers = {QMessageBox::Yes};
    BulkShelfUpdateDialog station(*f.db);
    station.show();
    QVERIFY(QTest::qWaitForWindowActive(&station));
    scan(station, QStringLiteral("SLV0001"));
    station.shelf_input->setText(QStringLiteral("E-5"));
    station.shelf_input->setFocus();
    // In a QDialog, Enter normally presses a default button. Both Enter keys are tried, one in
    // each field, and neither may start the update or, with the barcode field empty, add to the
    // queue.
    QTest::keyClick(station.shelf_input, Qt::Key_Return);
    QTest::keyClick(station.barcode_input, Qt::Key_Enter);
    QVERIFY(f.prompter->shown.isEmpty());
    QVERIFY(station.isVisible());
    QCOMPARE(station.barcodes, QStringList{"SLV0001"});

    // Escape rejects the dialog: the queued barcode is dropped and the copy keeps its shelf.
    QTest::keyClick(&station, Qt::Key_Escape);
    QVERIFY(!station.isVisible());
    QCOMPARE(station.result(), int(QDialog::Rejected));
    QCOMPARE(shelf_of(*f.db, "SLV0001"), QStringLiteral("A-1"));
}

// The workbook was written by openpyxl (tests/fixtures/book_import/make_book_list.py): a title
// row, a running number and an old number left of the title, an ISBN typed as a number, a
// barcode standing in for a missing ISBN, an empty row.
void TestBulkDesk::book_import_adds_the_rows_of_an_independent_workbook() {
    WindowFixture f;
    f.db->add_book(QStringLiteral("KÜT-0041"), QStringLiteral("1"), QStringLiteral("Eski"), {}, {}, {}, {},
                   {}, {}, {}, {}, {});
    AnaPencere& w = f.build();
    // With this prefix and the stored "KÜT-0041", numbering continues at 0042, and the three
    // imported rows take 0042 to 0044.
    w.demirbas_on_eki = QStringLiteral("KÜT-");
    w.yetki_seviyesi = role::ADMIN;
    w.ui_kisitlamalarini_uygula();
    f.prompter->file_answers = {QStringLiteral(BOOK_IMPORT_FIXTURES "/book_list.xlsx")};
    QTest::mouseClick(w.toplu_kitap_buton, Qt::LeftButton);

    // The file picker is recorded like a box, with its filter as the text, so it comes first and
    // the result message last.
    QCOMPARE(f.prompter->shown.first().title, QStringLiteral("Aç"));
    QCOMPARE(f.prompter->shown.first().text, QStringLiteral("Excel (*.xlsx *.xls)"));
    QCOMPARE(f.prompter->shown.last().kind, QStringLiteral("information"));
    QCOMPARE(f.prompter->shown.last().title, QStringLiteral("Tamam"));
    QCOMPARE(f.prompter->shown.last().text, QStringLiteral("3 kitap eklendi."));
    // The ISBN typed as a number must come back as plain digits, without exponent or decimals. A
    // row without a shelf stores an empty string, unlike the copy added by hand, whose shelf is
    // NULL.
    QCOMPARE(stored_copies(*f.db),
             (QStringList{"KÜT-0041|1|Eski|<null>|<null>|Rafta",
                          "KÜT-0042|9789750718533|Çalıkuşu|Reşat Nuri Güntekin|A-1|Rafta",
                          "KÜT-0043|8690000000011|İnce Memed|Yaşar Kemal|B-2|Rafta",
                          "KÜT-0044|975-07-0001-X|Kuyucaklı Yusuf|Sabahattin Ali||Rafta"}));
    QCOMPARE(w.kitap_listesi_tablo->rowCount(), 4);
}

void TestBulkDesk::book_import_refusals_write_nothing_data() {
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<bool>("allocator_fails");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no author column") << QStringList{"Kitap Adı", "ISBN"} << false << false
                                      << "warning|Sütun Hatası|Excel dosyasında 'yazar' bilgisini içeren bir "
                                         "sütun bulunamadı.\nLütfen sütun "
                                         "adlarını kontrol edin (örn: Kitap Adı, ISBN, Yazar).";
    QTest::newRow("damaged file") << QStringList{"Kitap Adı", "Yazar"} << true << false
                                  << "critical|Hata|Excel işleme hatası: Excel dosyası okunamadı";
    QTest::newRow("allocator failure") << QStringList{"Kitap Adı", "Yazar"} << false << true
                                       << "critical|Hata|Excel işleme hatası: Otomatik ID üretilemedi.";
}

void TestBulkDesk::book_import_refusals_write_nothing() {
    QFETCH(QStringList, headers);
    QFETCH(bool, damaged);
    QFETCH(bool, allocator_fails);
    QFETCH(QString, shown);
    WindowFixture f;
    // The failing operator is installed after its copy has been added, and that copy explains why
    // one row is expected at the end instead of none.
    if (allocator_fails)
        make_allocator_fail(*f.db);
    AnaPencere& w = f.build();
    QTemporaryDir dir;
    // All three rows are complete, so an import that wrote before refusing would leave copies
    // behind for the final count to catch.
    const QString path = write_book_sheet(dir, headers, 3);
    // An xlsx file is a zip archive with its directory at the end, so cutting off the second half
    // makes it unreadable.
    if (damaged)
        QFile::resize(path, QFileInfo(path).size() / 2);
    f.prompter->file_answers = {path};
    w.islem_toplu_kitap_yukle();

    // Two entries, the file picker and the refusal, so no success message follows an error.
    QCOMPARE(f.prompter->shown.size(), 2);
    const auto& box = f.prompter->shown.last();
    // Only the beginning is compared, which leaves room for further detail after the expected
    // text.
    QVERIFY2(QString(box.kind + u'|' + box.title + u'|' + box.text).startsWith(shown), qPrintable(box.text));
    QCOMPARE(stored_copies(*f.db).size(), allocator_fails ? 1 : 0);
}

void TestBulkDesk::book_import_cancel_keeps_the_rows_added() {
    WindowFixture f;
    AnaPencere& w = f.build();
    QTemporaryDir dir;
    // With 600 rows there is enough work left for the cancel to arrive between the first row and
    // the last.
    f.prompter->file_answers = {write_book_sheet(dir, {"Kitap Adı", "Yazar"}, 600)};
    // The librarian presses "İptal" once the progress shows some rows done.
    QTimer canceller;
    // The import call blocks this test, so the cancel has to come from inside it: a zero-interval
    // timer fires whenever the import lets events through. Waiting for a value above 0 ensures
    // that some rows are already done.
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        if (auto* progress = w.findChild<QProgressDialog*>(); progress && progress->value() > 0)
            progress->cancel();
    });
    canceller.start(0);
    w.islem_toplu_kitap_yukle();

    const qsizetype added = stored_copies(*f.db).size();
    // Both bounds matter: 0 would mean that nothing was kept, and 600 that the cancel had no
    // effect.
    QVERIFY(added > 0 && added < 600);
    QCOMPARE(f.prompter->shown.last().title, QStringLiteral("Tamam"));
    QCOMPARE(f.prompter->shown.last().text, QString::number(added) + QStringLiteral(" kitap eklendi."));
    // The book list must be refreshed after a cancelled import too, so its row count equals the
    // number of stored copies.
    QCOMPARE(w.kitap_listesi_tablo->rowCount(), added);
    QVERIFY(!w.findChild<QProgressDialog*>());
}

// The librarian's list: a title row naming both required words, a book number left of the
// title, a row whose title cell is empty.
void TestBulkDesk::book_import_passes_over_rows_without_a_title() {
    WindowFixture f;
    AnaPencere& w = f.build();
    w.demirbas_on_eki = QStringLiteral("SLV");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("liste.xlsx"));
    // The title row stands where the headers are expected, with both words in one cell, so the
    // real headers in the next row must be found instead. "Kitap No" also contains the word for
    // book, yet must not be taken as the title column.
    platform::xlsx::write_workbook(path, {{QStringLiteral("Sayfa1"),
                                           {QStringLiteral("Kütüphane Kitap ve Yazar Listesi")},
                                           {{"Sıra", "Kitap No", "Kitabın Adı", "Yazarı"},
                                            {1, "D-1", "Çalıkuşu", "Reşat Nuri Güntekin"},
                                            {2, "D-2", QVariant(), "Yaşar Kemal"},
                                            {3, "D-3", "Kuyucaklı Yusuf", "Sabahattin Ali"}}}});
    f.prompter->file_answers = {path};
    w.islem_toplu_kitap_yukle();

    QCOMPARE(f.prompter->shown.last().title, QStringLiteral("Tamam"));
    QCOMPARE(f.prompter->shown.last().text,
             QStringLiteral("2 kitap eklendi. 1 satır başlıksız olduğu için atlandı."));
    // The skipped row uses up no number, so the third data row becomes "SLV0002". The sheet has no
    // ISBN or shelf column, and both are stored as empty strings.
    QCOMPARE(stored_copies(*f.db), (QStringList{"SLV0001||Çalıkuşu|Reşat Nuri Güntekin||Rafta",
                                                "SLV0002||Kuyucaklı Yusuf|Sabahattin Ali||Rafta"}));
}

QTEST_MAIN(TestBulkDesk)
#include "tst_bulk_desk.moc"
