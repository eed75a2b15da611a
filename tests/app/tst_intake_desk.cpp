/*
 * Tests the two ways of taking in books, a batch of cover photos and a series of scanned ISBNs,
 * from the first dialog to the rows stored in the database. Both follow the same path: codes are
 * collected, a worker thread looks them up, the review dialog proposes ids and asks for shelves,
 * and the approved copies are inserted. A local HTTP server plays the lookup services, and a
 * scripted prompter answers dialogs in place of a user. Some tests drive a single dialog or
 * worker, others the whole window. Work on threads is awaited through signals or through the box
 * that closes the run.
 */
#include "app/intake/bulk_image_processor.h"
#include "app/intake/serial_lookup_thread.h"
#include "app/intake/serial_scan_dialog.h"
#include "app/intake/toplu_onay_dialog.h"
#include "app/shell/accessibility_events.h"
#include "core/output.h"
#include "recording_announcer.h"
#include "support/barcode_images.h"
#include "support/circulation_rows.h"
#include "support/local_http_server.h"
#include "support/patience.h"
#include "support/raw_sql.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using namespace test;
using intake::BulkReviewRow;

namespace {

// The first two have an entry in the canned answer below; the third has none and stands for a book
// no service finds.
const QString madonna_isbn = QStringLiteral("9789750719387");
const QString dune_isbn = QStringLiteral("9780441013593");
const QString unknown_isbn = QStringLiteral("9780134685991");

// The Open Library books endpoint knows two of the ISBNs.
const QByteArray open_library_books = R"({
  "ISBN:9789750719387": {"title": "Kürk Mantolu Madonna", "authors": [{"name": "Sabahattin Ali"}],
                         "publishers": [{"name": "YKY"}], "publish_date": "2019", "number_of_pages": 160},
  "ISBN:9780441013593": {"title": "Dune", "authors": [{"name": "Frank Herbert"}]}
})";

// The delay holds the answer back, which lets a test act while a lookup is still running.
LocalHttpServer::Answer json(const QByteArray& body, int delay_ms = 0) {
    return {200, "application/json", body, delay_ms};
}

// The accessible names the scan field announced, in order.
QStringList announced;
// Stands in for Qt's own accessibility updater; it reads the name at the moment of the event, so
// each entry is the text as it was then. init() empties the list, which outlives a single test.
void record_announcement(QAccessibleEvent* event) {
    if (event->type() == QAccessible::NameChanged)
        announced << qobject_cast<QWidget*>(event->object())->accessibleName();
}

// The scan field's whole accessible name after a scan: a fixed label followed by the last result.
QString announcement(const QString& text) {
    return QStringLiteral("Barkod Giriş Alanı. Son işlem: ") + text;
}

// Types like a hand scanner: the characters, then Return. The text is added to whatever the field
// holds, so scanning twice in a row works only because the dialog empties the field after each
// code.
void scan(SerialScanDialog& dialog, const QString& typed) {
    QTest::keyClicks(dialog.isbn_input, typed);
    QTest::keyClick(dialog.isbn_input, Qt::Key_Return);
}

QTableWidgetItem* tick_box(const TopluOnayDialog& dialog, int row) {
    return dialog.table->item(row, 7);
}
// A row counts as ticked only if the user could also untick it; a checked but locked cell gives
// false.
bool ticked(const TopluOnayDialog& dialog, int row) {
    const QTableWidgetItem* tick = tick_box(dialog, row);
    return tick->checkState() == Qt::Checked && tick->flags().testFlag(Qt::ItemIsUserCheckable) &&
           tick->flags().testFlag(Qt::ItemIsEnabled);
}

// Columns 0 to 6 of a review row, joined by "|".
QString review_row(const TopluOnayDialog& dialog, int row) {
    // Empty cells keep their separators, so seven columns give six bars: "c.jpg||||||..." has five
    // empty cells between the file name and the status.
    QStringList cells;
    for (int column = 0; column < 7; ++column)
        cells << dialog.table->item(row, column)->text();
    return cells.join(u'|');
}

// A row for a photo that was read and found; the book is the same in each call, just the source
// name and the proposed id differ.
BulkReviewRow found(const QString& source, const QString& id) {
    BulkReviewRow row =
        intake::found_photo_row(source, madonna_isbn, id,
                                intake::BookFields{.kitap_adi = QStringLiteral("Kürk Mantolu Madonna"),
                                                   .yazar = QStringLiteral("Sabahattin Ali")});
    return row;
}

using SerialCodes = SerialScanDialog::ScannedCodes;

// The allocator reads the ids under the prefix through LIKE, which from now on fails.
void make_id_read_fail(DatabaseManager& db) {
    // Fails for whatever arguments it gets; the -1 tells SQLite to read the message up to its
    // terminating zero.
    const auto failing = [](sqlite3_context* context, int, sqlite3_value**) {
        sqlite3_result_error(context, "okuma bozuk", -1);
    };
    // SQLite runs the LIKE operator through the function like(), so registering one with the same
    // name and two arguments replaces the built-in on this connection. Queries without LIKE go on
    // working. A failed QCOMPARE returns from this helper only, not from the test that called it.
    QCOMPARE(sqlite3_create_function(test::raw_conn(db).handle(), "like", 2, SQLITE_UTF8, nullptr, failing,
                                     nullptr, nullptr),
             SQLITE_OK);
}

} // namespace

// The photo batch, the serial ISBN mode, their scanning and review dialogs, against one local
// server that plays the lookup services and the real barcode helper.
class TestIntakeDesk : public QObject {
    Q_OBJECT

private:
    // Owns the window, the database and the prompter that the accessors below hand out.
    std::unique_ptr<WindowFixture> fixture_;
    std::unique_ptr<LocalHttpServer> server_;
    std::unique_ptr<QTemporaryDir> photos_;
    std::unique_ptr<ScopedAnnouncer> announcer_;

    // Valid from fixture_->build() on and until a test resets the window; it dereferences without
    // a check.
    AnaPencere& w() { return *fixture_->window; }
    DatabaseManager& db() { return *fixture_->db; }
    ScriptedPrompter& prompter() { return *fixture_->prompter; }
    // Everything the prompter was asked to show, as "kind|title|text" in order, with file pickers
    // and dialogs among the boxes.
    QStringList shown() const {
        QStringList out;
        for (const auto& s : fixture_->prompter->shown)
            out << s.kind + u'|' + s.title + u'|' + s.text;
        return out;
    }
    // Draws a cover with the ISBN as an EAN-13 barcode and saves it, so the real barcode helper
    // has something to read. Reusing a name overwrites the earlier picture.
    QString photo(const QString& name, const QString& isbn) {
        using namespace test::barcode_images;
        const QString path = photos_->filePath(name);
        cover({code(Kind::ean13, isbn)}).save(path);
        return path;
    }
    // A text file under a picture's name, for the case where no barcode can be read. The name may
    // hold folders, which are created first; for a bare name the path is "." and nothing new is
    // made.
    QString not_a_photo(const QString& name) {
        QDir(photos_->path()).mkpath(QFileInfo(name).path());
        QFile file(photos_->filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write("bir metin dosyası");
        return file.fileName();
    }
    // Points the master catalogue and all three service hosts at the local server, so a worker
    // built directly meets the same routes as one started by the window.
    IntakeLookupSources sources() {
        const QString host = server_->url(QString());
        return {QString(),
                std::make_shared<catalogue::MasterCatalogClient>(server_->url(QStringLiteral("/master/"))),
                catalogue::PublicBookServices({host, host, host})};
    }
    // Sorted by id, so the expected lists do not depend on the order of insertion.
    QStringList stored_copies() {
        QStringList out;
        for (const sql::Row& row :
             raw_conn(db())
                 .execute(
                     QStringLiteral("SELECT kitap_id, kitap_adi, raf_no FROM Kitaplar ORDER BY kitap_id"))
                 .fetchall())
            out << row.at(0).toString() + u'|' + row.at(1).toString() + u'|' + row.at(2).toString();
        return out;
    }
    // Answers the review with one shelf for every ticked row and confirms, noting what it showed.
    QStringList reviewed;
    // The cast to a reference throws if another kind of dialog turns up, so a wrong dialog cannot
    // pass for a review.
    int confirm_review(QDialog& dialog, const QString& shelf) {
        auto& review = dynamic_cast<TopluOnayDialog&>(dialog);
        // Read before the shelf is filled in: this is why the shelf column is empty in the lists
        // that tests compare with reviewed.
        for (int row = 0; row < review.table->rowCount(); ++row)
            reviewed << review_row(review, row);
        review.toplu_raf_giris->setText(shelf);
        review.toplu_raf_uygula();
        review.on_accept();
        return review.result();
    }
    // Starts the photo batch on two photos of one book, or the serial mode with its code scanned
    // twice: either way two copies of it to review.
    void start_intake(bool photos) {
        // The file picker is answered from files_answers, so the answer must be in place before
        // the batch starts. The serial mode takes its scans from the on_dialog handler, which the
        // test has to set beforehand.
        if (photos) {
            prompter().files_answers = {{photo("a.png", madonna_isbn), photo("b.png", madonna_isbn)}};
            w().islem_toplu_foto_yukle();
        } else {
            w().islem_seri_isbn_modu();
        }
    }
    // Scans the code twice into the serial mode's dialog; any other dialog is the review.
    std::function<int(QDialog&)> scan_twice_then(std::function<int(QDialog&)> review) {
        // Holds its own copy of the review handler, because the returned function is called long
        // after this one has ended.
        return [review](QDialog& dialog) {
            // The same handler sees both dialogs of the serial mode, one after the other, and
            // tells them apart by type. In the photo batch just the review arrives.
            if (auto* scanning = dynamic_cast<SerialScanDialog*>(&dialog)) {
                scan(*scanning, madonna_isbn);
                scan(*scanning, madonna_isbn);
                return int(QDialog::Accepted);
            }
            return review(dialog);
        };
    }

private slots:
    void init();
    void cleanup();

    void the_review_shows_each_row_and_only_found_rows_can_be_ticked();
    void confirming_asks_for_each_missing_shelf_from_the_top();
    void scans_are_counted_chimed_and_announced();
    void undo_steps_back_one_scan_at_a_time();
    void a_failing_chime_loses_no_scan();
    void enter_never_presses_a_button();
    void serial_mode_numbers_every_copy_under_the_stored_prefix();
    void serial_mode_without_scans_data();
    void serial_mode_without_scans();
    void serial_lookups_report_their_progress();
    void photo_batch_reviews_every_photo_and_adds_the_approved();
    void photo_worker_reports_its_progress();
    void a_reader_that_crashes_costs_one_photo();
    void cancelling_the_photo_batch_drops_every_row();
    void an_unreadable_next_id_refuses_before_the_review_data();
    void an_unreadable_next_id_refuses_before_the_review();
    void a_copy_the_database_refuses_is_named_data();
    void a_copy_the_database_refuses_is_named();
    void closing_the_window_stops_a_running_intake_data();
    void closing_the_window_stops_a_running_intake();
};

// Order matters here: the server must exist before its address can be stored, and the settings and
// the first copy are in the database before build() creates the window.
void TestIntakeDesk::init() {
    fixture_ = std::make_unique<WindowFixture>();
    announcer_ = std::make_unique<ScopedAnnouncer>();
    server_ = std::make_unique<LocalHttpServer>();
    photos_ = std::make_unique<QTemporaryDir>();
    // The master catalogue knows nothing by default, so lookups go on to the public services,
    // where the books route alone has entries.
    server_->route(QStringLiteral("/master/"), json(R"({"status":"not_found"})"));
    server_->route(QStringLiteral("/api/books"), json(open_library_books));
    server_->route(QStringLiteral("/search.json"), json(R"({"docs":[]})"));
    server_->route(QStringLiteral("/books/v1/volumes"), json(R"({"totalItems":0})"));
    const QString host = server_->url(QString());
    // The window builds its own lookup sources, so it is steered to the local server through the
    // stored settings.
    db().set_ayar(QStringLiteral("master_kunye_api_url"), server_->url(QStringLiteral("/master/")));
    db().set_ayar(QStringLiteral("open_library_host"), host);
    db().set_ayar(QStringLiteral("open_library_covers_host"), host);
    db().set_ayar(QStringLiteral("google_books_host"), host);
    // With SLV0041 taken, the next free id is SLV0042, the number the tests expect for the first
    // new copy.
    insert(db(), CopyRow{.kitap_id = QStringLiteral("SLV0041"),
                         .isbn = QStringLiteral("1"),
                         .kitap_adi = QStringLiteral("Önceki")});
    fixture_->build();
    // A property of the window, so it can be set only once build() has made one.
    w().barcode_reader_program = QStringLiteral(SELVOR_BARCODE_READER);
    announced.clear();
    reviewed.clear();
}

void TestIntakeDesk::cleanup() {
    // Comes first, so that events raised while the window is torn down no longer land in the
    // test's list.
    set_accessibility_updater(&QAccessible::updateAccessibility);
    announcer_.reset();
    // The window goes before the server, so a worker still running at the end of a test does not
    // lose its server first.
    fixture_.reset();
    server_.reset();
    photos_.reset();
    // Override cursors form a stack that belongs to the whole application; a test that stops
    // halfway may leave some on it, and they would upset the cursor checks of the next one.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TestIntakeDesk::the_review_shows_each_row_and_only_found_rows_can_be_ticked() {
    // A serial row is a found row without a photo name; the review shows "Seri Giriş" in its
    // place.
    BulkReviewRow serial = found(QString(), QStringLiteral("SLV0043"));
    serial.foto_adi.reset();
    // Covers the four kinds of row: photo found, barcode read but book unknown, barcode
    // unreadable, and serial entry.
    QList<BulkReviewRow> rows{found(QStringLiteral("a.jpg"), QStringLiteral("SLV0042")),
                              intake::unknown_isbn_photo_row(QStringLiteral("b.jpg"), unknown_isbn),
                              intake::unread_photo_row(QStringLiteral("c.jpg")), serial};
    TopluOnayDialog review(rows, &w());
    QCOMPARE(review_row(review, 0),
             "a.jpg|" + madonna_isbn + "|Kürk Mantolu Madonna|Sabahattin Ali|SLV0042||Onay bekleniyor");
    QCOMPARE(review_row(review, 1),
             "b.jpg|" + unknown_isbn + "|||||Barkod okundu ama kitap internette bulunamadı");
    QCOMPARE(review_row(review, 2), QStringLiteral("c.jpg||||||Barkod okunamadı (Netlik/Işık Kontrol Edin)"));
    QCOMPARE(review_row(review, 3).section(u'|', 0, 0), QStringLiteral("Seri Giriş"));
    QCOMPARE(review.table->item(0, 6)->foreground().color(), QColor(Qt::darkGreen));
    QCOMPARE(review.table->item(2, 6)->foreground().color(), QColor(Qt::red));
    // Collects the state of all four rows, so that one comparison also shows rows that changed
    // when they should not.
    const auto ticks = [&] {
        QList<bool> out;
        for (int row = 0; row < 4; ++row)
            out << ticked(review, row);
        return out;
    };
    // Found rows start ticked. The two without a book start unticked, and "select all" below
    // leaves them so.
    QCOMPARE(ticks(), (QList<bool>{true, false, false, true}));
    review.deselect_all_button->click();
    QCOMPARE(ticks(), (QList<bool>{false, false, false, false}));
    review.select_all_button->click();
    QCOMPARE(ticks(), (QList<bool>{true, false, false, true}));

    // Each tick is a cell of its row, which screen readers name after the row's book, and Space
    // on the cell ticks it; no tick is a widget of its own that Tab would stop on.
    QVERIFY(review.table->cellWidget(0, 7) == nullptr);
    QAccessibleInterface* table_interface = QAccessible::queryAccessibleInterface(review.table);
    QAccessibleTableInterface* cells = table_interface->tableInterface();
    QAccessibleInterface* first_tick = cells->cellAt(0, 7);
    QCOMPARE(first_tick->text(QAccessible::Name),
             QStringLiteral("Kürk Mantolu Madonna kitabını ekle, işaretli"));
    QVERIFY(first_tick->state().checkable);
    QVERIFY(first_tick->state().checked);
    // A row without a title is named by its position counted from one, so row index 1 becomes "2.
    // satır".
    QCOMPARE(cells->cellAt(1, 7)->text(QAccessible::Name),
             QStringLiteral("2. satır kitabını ekle, işaretli değil"));
    QVERIFY(!cells->cellAt(1, 7)->state().checkable);
    QVERIFY(!tick_box(review, 1)->flags().testFlag(Qt::ItemIsEnabled));
    review.show();
    // Key presses and focus need an active window, so this wait comes before setFocus().
    QVERIFY(QTest::qWaitForWindowActive(&review));
    review.table->setFocus();
    review.table->setCurrentCell(0, 7);
    QTest::keyClick(review.table, Qt::Key_Space);
    QVERIFY(!ticked(review, 0));
    QTest::keyClick(review.table, Qt::Key_Space);
    QVERIFY(ticked(review, 0));

    // The bulk shelf overwrites the ticked rows only.
    tick_box(review, 3)->setCheckState(Qt::Unchecked);
    // Both found rows get a shelf of their own, but row 3 has just been unticked: row 0 must be
    // overwritten and row 3 must keep "eski".
    review.table->item(3, 5)->setText(QStringLiteral("eski"));
    review.table->item(0, 5)->setText(QStringLiteral("yazılmış"));
    // Blanks alone count as no shelf, which gives the first of the three boxes; " B-3 " is then
    // trimmed and applied to one row.
    review.toplu_raf_giris->setText(QStringLiteral("   "));
    review.toplu_raf_uygula_buton->click();
    review.toplu_raf_giris->setText(QStringLiteral(" B-3 "));
    review.toplu_raf_uygula_buton->click();
    QCOMPARE(review.table->item(0, 5)->text(), QStringLiteral("B-3"));
    QCOMPARE(review.table->item(3, 5)->text(), QStringLiteral("eski"));
    // The shelf field is still filled at this point, so the third box can only be about the
    // missing selection.
    review.deselect_all_button->click();
    review.toplu_raf_uygula_buton->click();
    QCOMPARE(
        shown(),
        (QStringList{"information|Raf Bilgisi Gerekli|Toplu raf uygulamak için önce bir raf numarası girin.",
                     "information|Toplu Raf Uygulandı|1 satıra raf numarası uygulandı.",
                     "information|Seçim Yok|Toplu raf yalnız seçili ve uygun satırlara uygulanır."}));

    // With nothing ticked, confirming approves nothing; an empty review confirms at once.
    review.on_accept();
    QCOMPARE(review.result(), int(QDialog::Accepted));
    QVERIFY(review.get_onaylanan_veriler().isEmpty());
    // A named list, since the dialog works on the caller's rows and writes the shelves back into
    // them.
    QList<BulkReviewRow> none;
    TopluOnayDialog empty(none, &w());
    empty.on_accept();
    QCOMPARE(empty.result(), int(QDialog::Accepted));
}

void TestIntakeDesk::confirming_asks_for_each_missing_shelf_from_the_top() {
    QList<BulkReviewRow> rows{found(QStringLiteral("a.jpg"), QStringLiteral("SLV0042")),
                              found(QStringLiteral("b.jpg"), QStringLiteral("SLV0043")),
                              found(QStringLiteral("c.jpg"), QStringLiteral("SLV0044"))};
    TopluOnayDialog review(rows, &w());
    // The unticked row has no shelf either, yet it must not hold up the confirmation.
    tick_box(review, 1)->setCheckState(Qt::Unchecked);
    // Rows 0 and 2 both lack a shelf, but the check stops at the first: one box, naming row 1.
    review.on_accept();
    review.table->item(0, 5)->setText(QStringLiteral("  a-12 "));
    // A single blank is still a missing shelf, so the second attempt moves on to row 3, while "
    // a-12 " is accepted and trimmed.
    review.table->item(2, 5)->setText(QStringLiteral(" "));
    review.on_accept();
    // Two refused attempts leave the result at its initial value.
    QCOMPARE(review.result(), int(QDialog::Rejected));
    review.table->item(2, 5)->setText(QStringLiteral("Z 1"));
    // The third attempt goes through the OK button, which shows that the button leads to the same
    // check as on_accept().
    review.buttonBox->button(QDialogButtonBox::Ok)->click();

    // %1 is the row's position counted from one, and %2 is the proposed id.
    const QString missing = QStringLiteral("warning|Eksik Bilgi|Lütfen %1. satırdaki (ID: %2) kitap için "
                                           "'Raf No' girin veya onay kutusunu kaldırın.");
    QCOMPARE(shown(), (QStringList{missing.arg(1).arg("SLV0042"), missing.arg(3).arg("SLV0044")}));
    QCOMPARE(review.result(), int(QDialog::Accepted));
    QStringList approved;
    for (const BulkReviewRow& row : review.get_onaylanan_veriler())
        approved << *row.kitap_id + u'|' + *row.raf_no + u'|' + row.book->kitap_adi;
    QCOMPARE(approved,
             (QStringList{"SLV0042|a-12|Kürk Mantolu Madonna", "SLV0044|Z 1|Kürk Mantolu Madonna"}));
    // The caller's own rows carry the shelves; the unticked one keeps its empty shelf.
    QCOMPARE(rows.at(0).raf_no, QStringLiteral("a-12"));
    QCOMPARE(rows.at(1).raf_no, QString());
}

// Four scans give three results: the two spellings of one ISBN are merged into a single row with
// count 2, and "abc", which holds no digit, is dropped without a row, a tone or a word.
void TestIntakeDesk::scans_are_counted_chimed_and_announced() {
    set_accessibility_updater(&record_announcement);
    SerialScanDialog dialog(&w());
    // The hyphens are stripped before comparing, so this is the same code as the next line's.
    scan(dialog, QStringLiteral("978-0-13-468599-1"));
    scan(dialog, QStringLiteral("9780134685991"));
    scan(dialog, QStringLiteral("  abc "));
    scan(dialog, QStringLiteral("0-306-40615-X"));

    // Codes are kept in the order of their first scan, each with its count.
    QCOMPARE(dialog.get_data(), (SerialCodes{{unknown_isbn, 2}, {QStringLiteral("030640615"), 1}}));
    QCOMPARE(dialog.table->rowCount(), 2);
    QCOMPARE(qobject_cast<QLabel*>(dialog.table->cellWidget(0, 0))->text(), unknown_isbn);
    QCOMPARE(dialog.table->item(0, 1)->text(), QStringLiteral("2"));
    QCOMPARE(dialog.isbn_input->text(), QString());
    // One chime is two tones, played for a repeated code as for a new one; three accepted scans
    // make six tones.
    const QList<QPair<int, int>> chime{{1500, 50}, {2500, 100}};
    QCOMPARE(fixture_->tones.recorder->played, chime + chime + chime);
    const QStringList results{unknown_isbn + " Eklendi.", unknown_isbn + " Tekrarlandı. Toplam sayı 2.",
                              "030640615 Eklendi."};
    // The recorder is fed by name changes of the field, so one entry per accepted scan also shows
    // that the name is not set twice.
    QCOMPARE(announced,
             (QStringList{announcement(results[0]), announcement(results[1]), announcement(results[2])}));
    QCOMPARE(dialog.isbn_input->accessibleName(), announcement(results[2]));
    // Each result also goes out through the dialog's own notice, which the readers speak.
    QCOMPARE(announcer_->recorder->texts(), results);
    // The notice has to come from inside this dialog and not from the window behind it.
    for (const auto& [source, text] : announcer_->recorder->announced)
        QCOMPARE(source->window(), &dialog);
}

// The scans leave Madonna at 2 and Dune at 1. Undo walks back through the scans, not the rows:
// first Madonna falls to 1, then Dune's row goes, then Madonna's.
void TestIntakeDesk::undo_steps_back_one_scan_at_a_time() {
    SerialScanDialog dialog(&w());
    scan(dialog, madonna_isbn);
    scan(dialog, dune_isbn);
    scan(dialog, madonna_isbn);
    // Drops the chimes of the three scans, so that just the tones of undo are compared below.
    fixture_->tones.recorder->played.clear();
    // Installed after the scans for the same reason: the list then holds undo results alone.
    set_accessibility_updater(&record_announcement);

    dialog.btn_undo->click();
    QCOMPARE(dialog.get_data(), (SerialCodes{{madonna_isbn, 1}, {dune_isbn, 1}}));
    QCOMPARE(dialog.table->item(0, 1)->text(), QStringLiteral("1"));
    dialog.btn_undo->click();
    QCOMPARE(dialog.get_data(), (SerialCodes{{madonna_isbn, 1}}));
    QCOMPARE(dialog.table->rowCount(), 1);
    dialog.btn_undo->click();
    QVERIFY(dialog.get_data().isEmpty());
    QCOMPARE(dialog.table->rowCount(), 0);
    // Nothing left to undo: no tone, no announcement.
    dialog.btn_undo->click();

    // Four clicks but three tones, because the last click found nothing to undo.
    QCOMPARE(fixture_->tones.recorder->played, (QList<QPair<int, int>>(3, {600, 150})));
    const QStringList results{"Geri alındı: Adet düşürüldü. Yeni sayı: 1", "Geri alındı: Kayıt silindi.",
                              "Geri alındı: Kayıt silindi."};
    QCOMPARE(announced,
             (QStringList{announcement(results[0]), announcement(results[1]), announcement(results[2])}));
    // The announcer has been recording since init(), so its first three texts belong to the scans
    // and are skipped.
    QCOMPARE(announcer_->recorder->texts().mid(3), results);
    // A code undone to nothing comes back at the end.
    scan(dialog, dune_isbn);
    scan(dialog, madonna_isbn);
    dialog.btn_undo->click();
    scan(dialog, madonna_isbn);
    QCOMPARE(dialog.get_data(), (SerialCodes{{dune_isbn, 1}, {madonna_isbn, 1}}));
}

void TestIntakeDesk::a_failing_chime_loses_no_scan() {
    // Has to be in place before the scan, because the failed tone is logged while the scan is
    // handled.
    core::OutputCapture output;
    set_accessibility_updater(&record_announcement);
    // The tone player now fails on each call. The scan must be counted and announced all the same,
    // with the error going to the log and not to the user.
    fixture_->tones.recorder->fail = true;
    SerialScanDialog dialog(&w());
    scan(dialog, madonna_isbn);
    QCOMPARE(dialog.get_data(), (SerialCodes{{madonna_isbn, 1}}));
    QCOMPARE(announced, QStringList{announcement(madonna_isbn + " Eklendi.")});
    QCOMPARE(output.logged(), QStringList{QStringLiteral("Sessiz hata yoksayildi: ses aygıtı yok")});
}

// A scanner ends each code with Enter, so a code read while a button has the focus would otherwise
// finish, undo or cancel the series. The visible dialog rules out finish and cancel, and the count
// still at 1 rules out undo.
void TestIntakeDesk::enter_never_presses_a_button() {
    SerialScanDialog dialog(&w());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    scan(dialog, madonna_isbn);
    for (QPushButton* button : {dialog.btn_finish, dialog.btn_undo, dialog.btn_cancel}) {
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        QTest::keyClick(button, Qt::Key_Enter);
    }
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.get_data(), (SerialCodes{{madonna_isbn, 1}}));
    // Escape stays available as the keyboard's way out and counts as cancelling.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestIntakeDesk::serial_mode_numbers_every_copy_under_the_stored_prefix() {
    // The window from init() was built under the old prefix; it is dropped and built again after
    // the new one has been stored.
    fixture_->window.reset();
    db().set_ayar(QStringLiteral("demirbas_on_eki"), QStringLiteral("KÜT"));
    // Gives the new prefix a history of its own: numbering goes on from KÜT0041, and SLV0041 has
    // no say in it.
    insert(db(), CopyRow{.kitap_id = QStringLiteral("KÜT0041"),
                         .isbn = QStringLiteral("1"),
                         .kitap_adi = QStringLiteral("Önceki")});
    fixture_->build();
    // Called twice in one run, first for the scanning dialog and then for the review.
    prompter().on_dialog = [this](QDialog& dialog) {
        if (auto* scanning = dynamic_cast<SerialScanDialog*>(&dialog)) {
            scan(*scanning, madonna_isbn);
            scan(*scanning, madonna_isbn);
            scan(*scanning, unknown_isbn);
            return int(QDialog::Accepted);
        }
        return confirm_review(dialog, QStringLiteral("A-1"));
    };
    w().seri_ekle_buton->click();
    // The lookups run on a thread, so the closing box is the sign that everything before it is
    // done.
    QTRY_VERIFY_WITH_TIMEOUT(shown().contains("information|Tamamlandı|3 kitap başarıyla kaydedildi."),
                             test::patience_ms);

    const QString madonna = "Seri Giriş|" + madonna_isbn + "|Kürk Mantolu Madonna|Sabahattin Ali|";
    // A code scanned twice becomes two rows with an id each. Unlike in the photo batch, an unknown
    // ISBN is accepted here: it gets the title "Bilinmeyen Kitap" and an id, and is stored.
    QCOMPARE(reviewed,
             (QStringList{madonna + "KÜT0042||Onay Bekleniyor", madonna + "KÜT0043||Onay Bekleniyor",
                          "Seri Giriş|" + unknown_isbn + "|Bilinmeyen Kitap||KÜT0044||Onay Bekleniyor"}));
    QCOMPARE(stored_copies(), (QStringList{"KÜT0041|Önceki|", "KÜT0042|Kürk Mantolu Madonna|A-1",
                                           "KÜT0043|Kürk Mantolu Madonna|A-1", "KÜT0044|Bilinmeyen Kitap|A-1",
                                           "SLV0041|Önceki|"}));
    QVERIFY(!w().progress_serial->isVisible());
}

void TestIntakeDesk::serial_mode_without_scans_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("expected");
    const QString dialog = QStringLiteral("dialog|Seri ISBN Okuma Modu (Hızlı Giriş)|");
    // Finishing without a scan earns a notice; cancelling is a decision and gets none.
    QTest::newRow("finished") << int(QDialog::Accepted)
                              << QStringList{dialog, "information|Bilgi|Herhangi bir barkod okutulmadı."};
    QTest::newRow("cancelled") << int(QDialog::Rejected) << QStringList{dialog};
}

void TestIntakeDesk::serial_mode_without_scans() {
    QFETCH(int, answer);
    QFETCH(QStringList, expected);
    prompter().on_dialog = [answer](QDialog&) {
        return answer;
    };
    w().islem_seri_isbn_modu();
    QCOMPARE(shown(), expected);
    // With no codes there is nothing to look up, so neither a thread nor a progress window may
    // have been created.
    QVERIFY(w().serial_thread.isNull());
    QVERIFY(w().progress_serial.isNull());
}

void TestIntakeDesk::serial_lookups_report_their_progress() {
    // Four different codes and eight copies: the progress below moves by code, 25 percent each,
    // and the number of copies appears just in the text.
    SerialLookupThread worker(SerialCodes{{madonna_isbn, 2}, {dune_isbn, 1}, {unknown_isbn, 1}, {"123", 4}},
                              sources());
    // Both spies are attached before start(), so that no early signal is missed.
    QSignalSpy progress(&worker, &SerialLookupThread::progressUpdated);
    QSignalSpy finished(&worker, &SerialLookupThread::lookupFinished);
    worker.start();
    QVERIFY(finished.wait(test::patience_ms));
    QStringList reports;
    for (const QList<QVariant>& report : progress)
        reports << report.at(0).toString() + u' ' + report.at(1).toString();
    QCOMPARE(reports, (QStringList{"25 Bilgi alınıyor: " + madonna_isbn + " (Adet: 2)",
                                   "50 Bilgi alınıyor: " + dune_isbn + " (Adet: 1)",
                                   "75 Bilgi alınıyor: " + unknown_isbn + " (Adet: 1)",
                                   "100 Bilgi alınıyor: 123 (Adet: 4)"}));
    const auto results = finished.at(0).at(0).value<QList<intake::SerialLookupRow>>();
    QStringList found;
    for (const intake::SerialLookupRow& row : results)
        found << row.isbn + u'|' + QString::number(row.count) + u'|' + (row.meta ? row.meta->kitap_adi : "-");
    // Results keep the order and counts of the scans; a code without a book still has its row,
    // with no meta.
    QCOMPARE(found, (QStringList{madonna_isbn + "|2|Kürk Mantolu Madonna", dune_isbn + "|1|Dune",
                                 unknown_isbn + "|1|-", "123|4|-"}));
    // The signal comes from a thread that may still be running, and a QThread must not be
    // destroyed before it has ended.
    worker.wait();
}

void TestIntakeDesk::photo_batch_reviews_every_photo_and_adds_the_approved() {
    // One photo for each outcome: two found, one unreadable, one read but unknown. The unreadable
    // one lies in subfolders, yet the review names it "b.jpg".
    prompter().files_answers = {{photo("a.png", madonna_isbn), not_a_photo("alt/klasor/b.jpg"),
                                 photo("c.png", dune_isbn), photo("d.png", unknown_isbn)}};
    prompter().on_dialog = [this](QDialog& dialog) {
        return confirm_review(dialog, QStringLiteral("R-5"));
    };
    // A disabled button ignores click(), so the role is set and the restrictions are applied anew
    // before the button is used.
    w().yetki_seviyesi = role::ADMIN;
    w().ui_kisitlamalarini_uygula();
    w().toplu_foto_buton->click();
    // Checked right after the click, before the event loop runs again: the wait cursor and
    // progress window are up from the start.
    QVERIFY(QApplication::overrideCursor());
    QVERIFY(w().progress->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(shown().contains("information|Tamamlandı|2 kitap eklendi."), test::patience_ms);

    // The unreadable photo comes first although it was chosen second: such rows are settled while
    // scanning, the others after the lookup. Ids go to found books alone, so the unknown one uses
    // up no number.
    QCOMPARE(reviewed,
             (QStringList{"b.jpg||||||Barkod okunamadı (Netlik/Işık Kontrol Edin)",
                          "a.png|" + madonna_isbn +
                              "|Kürk Mantolu Madonna|Sabahattin Ali|SLV0042||Onay bekleniyor",
                          "c.png|" + dune_isbn + "|Dune|Frank Herbert|SLV0043||Onay bekleniyor",
                          "d.png|" + unknown_isbn + "|||||Barkod okundu ama kitap internette bulunamadı"}));
    QCOMPARE(stored_copies(),
             (QStringList{"SLV0041|Önceki|", "SLV0042|Kürk Mantolu Madonna|R-5", "SLV0043|Dune|R-5"}));
    // The first thing shown is the file picker, together with its filter.
    QCOMPARE(shown().first(), QStringLiteral("files|Seç|Resim (*.png *.jpg *.jpeg *.bmp)"));
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!w().progress->isVisible());
    QVERIFY(w().bulk_process_thread.isNull());
}

void TestIntakeDesk::photo_worker_reports_its_progress() {
    // Starting at 9999 tests the step past four digits: the second found book becomes SLV10000, so
    // the padding is a minimum width and not a limit.
    BulkImageProcessor worker(QStringLiteral(SELVOR_BARCODE_READER),
                              {photo("a.png", madonna_isbn), not_a_photo("b.jpg"), photo("c.png", dune_isbn)},
                              sources(), InventoryNumbers::starting_at(QStringLiteral("SLV"), 9999));
    QSignalSpy progress(&worker, &BulkImageProcessor::progressUpdated);
    QSignalSpy finished(&worker, &BulkImageProcessor::processingFinished);
    worker.start();
    QVERIFY(finished.wait(test::patience_ms));
    QStringList reports;
    for (const QList<QVariant>& report : progress)
        reports << report.at(0).toString() + u' ' + report.at(1).toString();
    // Scanning fills the first half: photo 1 of 3 gives 50 / 3 = 16, then 33 and 50. The lookup
    // fills the second half: two books at 25 each give 75 and 100. The unread photo does not count
    // in stage two.
    QCOMPARE(reports, (QStringList{"0 Aşama 1/2: 3 fotoğraf taranıyor...", "16 Taranıyor... a.png",
                                   "33 Taranıyor... b.jpg", "50 Taranıyor... c.png",
                                   "50 Aşama 2/2: 2 kitap için künye alınıyor...",
                                   "75 Künye alınıyor... " + madonna_isbn,
                                   "100 Künye alınıyor... " + dune_isbn, "100 Tamamlandı!"}));
    QStringList ids;
    for (const BulkReviewRow& row : finished.at(0).at(0).value<QList<BulkReviewRow>>())
        ids << row.kitap_id.value_or("-");
    QCOMPARE(ids, (QStringList{"-", "SLV9999", "SLV10000"}));
    worker.wait();
}

void TestIntakeDesk::a_reader_that_crashes_costs_one_photo() {
    // A decoder that aborts on a strange photo takes down its helper process only.
    QFile crashing(photos_->filePath(QStringLiteral("crashing_reader.sh")));
    QVERIFY(crashing.open(QIODevice::WriteOnly));
    // The script aborts itself when the photo's path contains "garip"; for others, exec turns it
    // into the real reader, whose output and exit status pass through unchanged.
    crashing.write("#!/bin/sh\ncase \"$1\" in *garip*) kill -ABRT $$;; esac\nexec " SELVOR_BARCODE_READER
                   " \"$1\"\n");
    crashing.close();
    // Without the execute permission the script could not be started, and both photos would fail.
    crashing.setPermissions(crashing.permissions() | QFileDevice::ExeOwner);
    // The first photo holds a valid barcode, so its failure can only come from the crash.
    BulkImageProcessor worker(crashing.fileName(),
                              {photo("garip.png", dune_isbn), photo("a.png", madonna_isbn)}, sources(),
                              InventoryNumbers::starting_at(QStringLiteral("SLV"), 1));
    QSignalSpy finished(&worker, &BulkImageProcessor::processingFinished);
    worker.start();
    QVERIFY(finished.wait(test::patience_ms));
    QStringList rows;
    for (const BulkReviewRow& row : finished.at(0).at(0).value<QList<BulkReviewRow>>())
        rows << *row.foto_adi + u'|' + row.kitap_id.value_or("-") + u'|' + row.durum_mesaji;
    // The crash looks like any unreadable photo and takes no id: the second photo still gets
    // SLV0001.
    QCOMPARE(rows, (QStringList{"garip.png|-|Barkod okunamadı (Netlik/Işık Kontrol Edin)",
                                "a.png|SLV0001|Onay bekleniyor"}));
    worker.wait();
}

void TestIntakeDesk::cancelling_the_photo_batch_drops_every_row() {
    // The answer takes 1.5 seconds, which keeps the lookup open long enough for the click on
    // cancel.
    server_->route(QStringLiteral("/api/books"), json(open_library_books, 1500));
    // Two answers for the file picker, one per batch started in this test.
    prompter().files_answers = {{photo("a.png", madonna_isbn), photo("c.png", dune_isbn)},
                                {photo("a.png", madonna_isbn)}};
    w().islem_toplu_foto_yukle();
    // The first request goes to the master catalogue, so the second means that the delayed books
    // route has been reached.
    QTRY_VERIFY_WITH_TIMEOUT(server_->requests().size() >= 2, test::patience_ms); // the first lookup runs
    w().progress->findChild<QPushButton*>()->click();                             // "İptal"
    // The pointer becomes null when the worker is gone, and a new batch needs that.
    QTRY_VERIFY_WITH_TIMEOUT(w().bulk_process_thread.isNull(), test::patience_ms);

    // The first entry is the file picker. After it comes just the cancel message, with no review.
    QCOMPARE(shown().mid(1), QStringList{"critical|Hata|Hata: İşlem iptal edildi."});
    QCOMPARE(stored_copies(), QStringList{"SLV0041|Önceki|"});
    QVERIFY(!QApplication::overrideCursor());
    // A new batch starts at once.
    w().islem_toplu_foto_yukle();
    // This batch is left running on purpose of the check alone; cleanup() takes the window down
    // with it.
    QVERIFY(!w().bulk_process_thread.isNull());
}

void TestIntakeDesk::an_unreadable_next_id_refuses_before_the_review_data() {
    QTest::addColumn<bool>("photos");
    QTest::addColumn<QString>("started_by");
    // What the user has seen before the refusal differs: the photo batch has asked for files, the
    // serial mode has already shown its scanning dialog.
    QTest::newRow("photo batch") << true << QStringLiteral("files|Seç|Resim (*.png *.jpg *.jpeg *.bmp)");
    QTest::newRow("serial mode") << false << QStringLiteral("dialog|Seri ISBN Okuma Modu (Hızlı Giriş)|");
}

// Numbering from 1 again would propose ids the catalogue already holds: no review opens.
void TestIntakeDesk::an_unreadable_next_id_refuses_before_the_review() {
    QFETCH(bool, photos);
    QFETCH(QString, started_by);
    // The review part of the handler should not be reached; if it were, it would leave its rows in
    // reviewed, which is checked below.
    prompter().on_dialog =
        scan_twice_then([this](QDialog& dialog) { return confirm_review(dialog, QStringLiteral("A-1")); });
    // Done after init(), so the window is built and the first copy stored while LIKE still works.
    make_id_read_fail(db());
    start_intake(photos);
    const QString refusal = QStringLiteral(
        "critical|Hata|Sıradaki demirbaş numarası okunamadı: okuma bozuk\nHiçbir kitap eklenmedi.");
    QTRY_VERIFY_WITH_TIMEOUT(shown().contains(refusal), test::patience_ms);

    // The whole list is compared, so a second box or an opened review would show up.
    QCOMPARE(shown(), (QStringList{started_by, refusal}));
    QVERIFY(reviewed.isEmpty());
    // This query has no LIKE in it and can still be run on the same connection.
    QCOMPARE(stored_copies(), QStringList{"SLV0041|Önceki|"});
    QVERIFY(!QApplication::overrideCursor());
    // The photo batch refuses before any photo is read or looked up.
    if (photos) {
        // No worker, no progress window and no request: the id is read before any of them is
        // needed.
        QVERIFY(w().bulk_process_thread.isNull());
        QVERIFY(w().progress.isNull());
        QVERIFY(server_->requests().isEmpty());
    }
}

void TestIntakeDesk::a_copy_the_database_refuses_is_named_data() {
    QTest::addColumn<bool>("photos");
    QTest::addColumn<QString>("count_line");
    // The two modes word the count differently, so the expected line is part of the data.
    QTest::newRow("photo batch") << true << QStringLiteral("1 kitap eklendi.");
    QTest::newRow("serial mode") << false << QStringLiteral("1 kitap başarıyla kaydedildi.");
}

// The second proposed id is taken while the librarian reviews: the first copy is still added
// and the closing box names the other with the database's answer.
void TestIntakeDesk::a_copy_the_database_refuses_is_named() {
    QFETCH(bool, photos);
    QFETCH(QString, count_line);
    prompter().on_dialog = scan_twice_then([this](QDialog& dialog) {
        // The review has already proposed SLV0042 and SLV0043 at this point, so taking the second
        // id now makes its insert fail later.
        insert(db(), CopyRow{.kitap_id = QStringLiteral("SLV0043"),
                             .isbn = QStringLiteral("2"),
                             .kitap_adi = QStringLiteral("Araya Giren")});
        return confirm_review(dialog, QStringLiteral("A-1"));
    });
    start_intake(photos);
    // Waits for the closing title and not for its text, so a wrong message fails in the comparison
    // below and not as a timeout.
    QTRY_VERIFY_WITH_TIMEOUT(!shown().filter(QStringLiteral("|Tamamlandı|")).isEmpty(), test::patience_ms);

    // The box turns from information into a warning once a copy was refused, but still gives the
    // number of those added.
    QCOMPARE(shown().last(), "warning|Tamamlandı|" + count_line +
                                 "\n\nEklenemeyen kitaplar:\n"
                                 "SLV0043 (Kürk Mantolu Madonna): HATA: Bu Kitap ID zaten kayıtlı.");
    // SLV0043 belongs to the copy that came first and keeps its title and its empty shelf.
    QCOMPARE(stored_copies(),
             (QStringList{"SLV0041|Önceki|", "SLV0042|Kürk Mantolu Madonna|A-1", "SLV0043|Araya Giren|"}));
    QVERIFY(!QApplication::overrideCursor());
}

void TestIntakeDesk::closing_the_window_stops_a_running_intake_data() {
    QTest::addColumn<bool>("photos");
    QTest::newRow("photo batch") << true;
    QTest::newRow("serial lookups") << false;
}

void TestIntakeDesk::closing_the_window_stops_a_running_intake() {
    QFETCH(bool, photos);
    // The first lookup gets no answer, which keeps the worker busy until the window is closed.
    server_->route(QStringLiteral("/master/"), LocalHttpServer::silence());
    prompter().files_answers = {{photo("a.png", madonna_isbn), photo("c.png", dune_isbn)}};
    // Used by the serial mode alone; the photo batch is stopped before it reaches a review.
    prompter().on_dialog = [](QDialog& dialog) {
        scan(dynamic_cast<SerialScanDialog&>(dialog), madonna_isbn);
        return int(QDialog::Accepted);
    };
    if (photos)
        w().islem_toplu_foto_yukle();
    else
        w().islem_seri_isbn_modu();
    // The two workers have different types, so both are cast to QThread for the conditional. The
    // QPointer turns null by itself when the thread object is deleted, which makes the checks
    // below possible.
    const QPointer<QThread> worker =
        photos ? static_cast<QThread*>(w().bulk_process_thread) : static_cast<QThread*>(w().serial_thread);
    // One request means that the worker is waiting in its first lookup, the state the test wants
    // to close in.
    QTRY_VERIFY_WITH_TIMEOUT(server_->requests().size() == 1, test::patience_ms);
    QVERIFY(worker->isRunning());
    // The scripted Yes answers the question asked while closing; it must be there before close().
    prompter().answers = {QMessageBox::Yes};
    QVERIFY(w().close());
    // Once close() has returned, the thread has ended, whether or not its object still exists.
    QVERIFY(worker.isNull() || worker->isFinished());
    fixture_->window.reset();
    // With the window destroyed, the thread object must be gone as well and not leak.
    QVERIFY(worker.isNull());
}

QTEST_MAIN(TestIntakeDesk)
#include "tst_intake_desk.moc"
