/*
 * Drives the book page of the main window as a user would, by typing, clicking and pressing keys,
 * and compares the widgets, the message boxes and the database rows that result. One seeded
 * catalogue and a fixed clock serve all tests; init() puts a new window over the reset database
 * before each data row and cleanup() destroys it. Boxes don't wait for a person: the scripted
 * prompter records them and gives the answers a test has queued, so answers must be set before the
 * click that asks. Covers come from a local HTTP server, and results that arrive through the event
 * loop are awaited with the QTRY macros.
 */
#include "app/books/image_downloader.h"
#include "core/app_log_channel.h"
#include "core/clock.h"
#include "pages/books_tab.h"
#include "pages/loans_tab.h"
#include "pages/result_table.h"
#include "recording_announcer.h"
#include "services/book_service.h"
#include "support/circulation_rows.h"
#include "support/local_http_server.h"
#include "support/patience.h"
#include "support/reseeded_database.h"
#include "window_fixture.h"

#include <QApplication>
#include <QBuffer>
#include <QInputDialog>
#include <QScopeGuard>
#include <QStatusBar>
#include <QtTest>

using namespace test;

namespace {

// The open loan of SLV0005 is due on 2025-03-15, eight days after this date, so no test here meets
// an overdue book.
const QDateTime friday(QDate(2025, 3, 7), QTime(10, 0));
// Stands for "no box", "no copy loaded" or "nothing logged" in the data rows. An empty string
// wouldn't do, since it is a real expected value in some columns, such as the id left after an
// empty search.
const QString none = QStringLiteral("<none>");
const QString pm = QStringLiteral("Küçük Prens");

// Filled by position in the list below, so the order of the fields matters: a copy that needs its
// own shelf has to spell out the category as well. The null cover is what makes the form report
// that there is no picture.
struct Copy {
    QString id;
    QString isbn;
    QString title;
    QString author;
    QString category = QStringLiteral("Roman");
    QString shelf = QStringLiteral("R-1");
    QVariant cover = QVariant();
};

// Four copies of one ISBN (stored in three spellings, two of them differing from SLV0001 in a
// shared field), a lent copy, a copy without a usable ISBN and a copy with a closed loan.
const QList<Copy> catalogue_copies = {
    {QStringLiteral("SLV0001"), QStringLiteral("9789750719387"), pm,
     QStringLiteral("Antoine de Saint-Exupéry")},
    {QStringLiteral("SLV0002"), QStringLiteral("978-975-07-1938-7"), pm, QStringLiteral("Exupery"),
     QStringLiteral("Roman"), QStringLiteral("R-2")},
    {QStringLiteral("SLV0003"), QStringLiteral("9789750719387"), pm,
     QStringLiteral("Antoine de Saint-Exupéry"), QStringLiteral("Roman"), QStringLiteral("R-3")},
    {QStringLiteral("SLV0004"), QStringLiteral("978 9750719387"), pm,
     QStringLiteral("Antoine de Saint-Exupéry"), QStringLiteral("Çocuk")},
    {QStringLiteral("SLV0005"), QStringLiteral("9786053606116"), QStringLiteral("Nutuk"),
     QStringLiteral("Mustafa Kemal Atatürk"), QStringLiteral("Tarih")},
    {QStringLiteral("SLV0006"), QStringLiteral("yok"), QStringLiteral("Defter"), QString()},
    {QStringLiteral("SLV0007"), QStringLiteral("9780000000001"), QStringLiteral("Eski Kitap"),
     QStringLiteral("Anonim")},
};

// One solid colour, stored without loss, so a test can recognise the picture by a single pixel
// after it has been downloaded and scaled. The default size of 40 by 60 is assumed again where
// cover_download() works out the scaled size.
QByteArray png(const QColor& colour, int width = 40, int height = 60) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

} // namespace

// Tests of the book desk, with the helpers they share. Members are destroyed in reverse order of
// declaration, so a window still alive goes before the database and the clock it was built on. The
// helpers stand outside the slots section: Qt Test runs the private slots, which is how find() the
// test and find(id) the helper can share a name.
class TestBookDesk : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<core::ScopedClock> clock_;
    std::unique_ptr<ReseededDatabase> catalogue_;
    std::unique_ptr<WindowFixture> fixture_;
    // Database id of the one student, set while the catalogue is seeded; the debt query and the
    // loan rows need it.
    qint64 ayse_ = 0;

    // Valid between init() and cleanup(). After a test resets the window itself, as the last one
    // does, this must not be called again.
    AnaPencere& w() { return *fixture_->window; }
    DatabaseManager& db() { return *fixture_->db; }
    ScriptedPrompter& prompter() { return *fixture_->prompter; }

    // Setting the role is not enough: the second call applies it to the buttons. Tests that don't
    // call this helper run in the duty mode the window starts in.
    void set_role(const QString& role) {
        w().yetki_seviyesi = role;
        w().ui_kisitlamalarini_uygula();
    }
    // Needed by tests that look at the focus or send keys, since focusWidget() reports nothing
    // useful until the window is active. Tests that just call click() or setText() work on the
    // hidden window. Menu row 1 belongs to page index 1 of the content area.
    void show_book_page() {
        w().menu_list->setCurrentRow(1);
        w().show();
        QVERIFY(QTest::qWaitForWindowActive(&w()));
    }
    // Goes through the button, so the search runs exactly as after a mouse click and is finished,
    // boxes included, when this returns.
    void find(const QString& id) {
        w().kitap_id_giris->setText(id);
        w().kitap_bul_buton->click();
    }
    // Each box becomes one string, "kind|title|text", for example "warning|Hata|Arama hatası.", so
    // that a whole sequence of boxes can be compared in one step and an unexpected extra box fails
    // the test.
    QStringList shown() const {
        QStringList out;
        for (const auto& s : fixture_->prompter->shown)
            out << s.kind + u'|' + s.title + u'|' + s.text;
        return out;
    }
    // Returns the marker when no box was shown, so a comparison fails with a readable value
    // instead of reading past an empty list.
    QString last_text() { return prompter().shown.isEmpty() ? none : prompter().shown.last().text; }
    // One string with the columns joined by '|', such as "SLV0003|Exupery|Roman|R-3|Rafta", or an
    // empty list when the copy doesn't exist. The status is field 4 counted from 0, which the test
    // of lost copies cuts out with section().
    QStringList copy(const QString& id) {
        return query(db(),
                     QStringLiteral(
                         "SELECT kitap_id, yazar, kategori, raf_no, durum FROM Kitaplar WHERE kitap_id = ?"),
                     {id});
    }
    // The inventory ids the book list shows, in its order.
    QStringList listed_ids() {
        QStringList ids;
        // Column 1 holds the inventory id. Each row must have an item there, since the pointer is
        // used unchecked.
        for (int r = 0; r < w().kitap_listesi_tablo->rowCount(); ++r)
            ids << w().kitap_listesi_tablo->item(r, 1)->text();
        return ids;
    }
    // The first entry is the student's debt, followed by one entry for each disciplinary record. A
    // result of just "0" therefore proves two things: nothing is owed and nothing was booked.
    QStringList debt_and_records() {
        return query(db(), QStringLiteral("SELECT ceza_borcu FROM Ogrenciler WHERE ogrenci_id = ?"),
                     {ayse_}) +
               query(db(), QStringLiteral("SELECT islem_tipi, aciklama, tl_degeri FROM DisiplinKayitlari"));
    }
    // A loan is open as long as it has no return date. The result holds loan ids, so SLV0005 gives
    // "1" before its loan is closed and an empty list afterwards.
    QStringList open_loans(const QString& id) {
        return query(db(),
                     QStringLiteral("SELECT islem_id FROM Odunc_Islemleri WHERE kitap_id = ? AND "
                                    "teslim_tarihi IS NULL"),
                     {id});
    }
    // The colour at the middle of the picture the cover label shows, or its text.
    QString cover_shown() {
        const QPixmap pixmap = w().kapak_resmi_etiketi->pixmap();
        // The label shows either a picture or a text. Returning whichever is there lets one QTRY
        // comparison wait for "#0000ff" as well as for an error message.
        if (pixmap.isNull())
            return w().kapak_resmi_etiketi->text();
        const QImage image = pixmap.toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2).name();
    }
    // Answers the charge dialog with `typed`, or cancels it for a null text.
    void answer_charge(const QString& typed) {
        // The text is captured by value because the dialog opens later, after this helper has
        // returned. The handler stays in place for further dialogs of the same test; the next
        // init() brings a new prompter.
        prompter().on_dialog = [typed](QDialog& dialog) {
            // Null and empty differ here: a null text cancels, while an empty one is typed in and
            // accepted.
            if (typed.isNull())
                return int(QDialog::Rejected);
            // The cast is unchecked and relies on the charge dialog being the one dialog that
            // reaches this handler.
            static_cast<QInputDialog&>(dialog).setTextValue(typed);
            return int(QDialog::Accepted);
        };
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void page_is_built_empty_and_connected();
    void list_keys_and_page_shortcuts();
    void find_data();
    void find();
    void find_fills_every_field_and_the_cover_state();
    void a_found_copy_is_announced();
    void clearing_data();
    void clearing();
    void isbn_prefill_data();
    void isbn_prefill();
    void save_data();
    void save();
    void save_with_sync_updates_the_differing_copies();
    void deleting_data();
    void deleting();
    void a_new_id_over_a_shown_copy_finds_that_copy();
    void return_in_the_id_field_of_a_new_copy_keeps_the_form();
    void lost_shelf_copy_from_the_book_page();
    void lost_lent_copy_charges_data();
    void lost_lent_copy_charges();
    void lost_refusals_data();
    void lost_refusals();
    void lost_from_the_loan_page();
    void live_search_data();
    void live_search();
    void failed_list_warns_and_shows_no_stale_rows_data();
    void failed_list_warns_and_shows_no_stale_rows();
    void book_list_follows_lending_and_returns();
    void search_typed_while_the_whole_list_is_read_wins_data();
    void search_typed_while_the_whole_list_is_read_wins();
    void cover_download_data();
    void cover_download();
    void only_the_last_cover_is_shown_data();
    void only_the_last_cover_is_shown();
    void closing_stops_a_running_download();
};

// Runs once for the whole class. The clock is fixed first, so seeding and tests see the same date.
// The catalogue keeps the seeding function, which captures this object to store the student's id.
void TestBookDesk::initTestCase() {
    clock_ = std::make_unique<core::ScopedClock>(std::make_shared<core::FixedClock>(friday));
    catalogue_ = std::make_unique<ReseededDatabase>([this](DatabaseManager& db) {
        WindowFixture::set_admin_password(db);
        ayse_ = add_student(db, {.okul_no = "100", .ad = "Ayşe", .soyad = "Yılmaz"});
        // add_book() reports its result as text, so success is recognised by the "BASARILI" at the
        // start. A failed QVERIFY leaves the lambda, and the rest of the catalogue would be
        // missing.
        for (const Copy& c : catalogue_copies)
            QVERIFY(db.add_book(c.id, c.isbn, c.title, c.author, QStringLiteral("Can"),
                                QStringLiteral("2015"), c.category, QString(), QStringLiteral("96"),
                                QStringLiteral("Türkçe"), c.shelf, c.cover)
                        .startsWith(QStringLiteral("BASARILI")));
        // The status is written directly because add_book() was given none. It has to agree with
        // loan 1 below, which is open: a copy marked as lent without an open loan would give the
        // tests a state that lending doesn't produce.
        raw_conn(db).execute(
            QStringLiteral("UPDATE Kitaplar SET durum = 'OduncVerildi' WHERE kitap_id = 'SLV0005'"));
        raw_conn(db).commit();
        insert(db, LoanRow{1, QStringLiteral("SLV0005"), ayse_, QStringLiteral("2025-03-01"),
                           QStringLiteral("2025-03-15")});
        // The last date is the return, which closes this loan. It is there so that SLV0007 has a
        // history although nobody holds it.
        insert(db, LoanRow{2, QStringLiteral("SLV0007"), ayse_, QStringLiteral("2025-01-01"),
                           QStringLiteral("2025-01-15"), QStringLiteral("2025-01-10")});
    });
}

// Runs before each data row, so rows can't influence each other through the database or the form.
// The list of boxes is emptied after build(), which lets tests count from zero.
void TestBookDesk::init() {
    fixture_ = std::make_unique<WindowFixture>(catalogue_->reset());
    fixture_->build();
    prompter().shown.clear();
}

// The window must go before the next init(): there catalogue_->reset() is evaluated first, and an
// old window would still be using the database while it is reset.
void TestBookDesk::cleanup() {
    fixture_.reset();
}

void TestBookDesk::page_is_built_empty_and_connected() {
    AnaPencere& win = w();
    QCOMPARE(win.content_area->indexOf(win.page_kitaplar), 1);
    QCOMPARE(win.page_kitaplar->focusProxy(), win.isbn_giris.data());
    QCOMPARE(win.isbn_etiket->buddy(), win.isbn_giris.data());
    QCOMPARE(win.kitap_id_etiket->buddy(), win.kitap_id_giris.data());
    QCOMPARE(win.kitap_id_giris->placeholderText(), QString("Otomatik için boş bırakın"));
    QCOMPARE(win.ol_getir_buton->text(), QString("Web'den Getir"));
    QCOMPARE(win.kitap_bul_buton->shortcut(), QKeySequence(QStringLiteral("Alt+B")));
    QCOMPARE(win.kapak_resmi_etiketi->text(), QString("Kapak Görseli"));
    QCOMPARE(win.kapak_resmi_etiketi->alignment(), Qt::AlignCenter);
    QCOMPARE(win.isbn_kopyalarini_guncelle->text(), QString("Aynı ISBN'li kopyaların künyesini de güncelle"));
    QVERIFY(!win.isbn_kopyalarini_guncelle->isChecked());
    QVERIFY(!win.isbn_kopyalarini_guncelle->isEnabled());
    // Duty mode: none of the record buttons.
    QVERIFY(!win.kitap_kaydet_buton->isEnabled());
    QVERIFY(!win.kitap_sil_buton->isEnabled());
    QVERIFY(!win.kitap_kayip_buton->isEnabled());
    // As administrator the save button is enabled at once, because a new copy can be saved from an
    // empty form. Deleting stays disabled until a copy is loaded.
    set_role(role::ADMIN);
    QVERIFY(win.kitap_kaydet_buton->isEnabled());
    QVERIFY(!win.kitap_sil_buton->isEnabled());

    QTableWidget* list = win.kitap_listesi_tablo;
    // Other tests address these columns by number: 1 for the id and 6 for the status. Moving a
    // column means changing listed_ids() and the status checks too.
    QCOMPARE(list->columnCount(), 8);
    QCOMPARE(list->horizontalHeaderItem(1)->text(), QString("Kitap ID"));
    QCOMPARE(list->horizontalHeaderItem(7)->text(), QString("Kapak URL"));
    QCOMPARE(list->accessibleName(), QString("Kitap Arama Sonuçları Tablosu"));
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    // With cell navigation on, Tab would walk through the cells and keep a keyboard user inside
    // the table.
    QVERIFY(!list->tabKeyNavigation());
    // Nothing is listed before a search or a change asks for it.
    QCOMPARE(list->rowCount(), 0);
    QVERIFY(prompter().shown.isEmpty());
}

// Checks which keys load a row from the list and where the page's shortcuts apply. The form is
// emptied between the steps, so each key has to load the copy by itself.
void TestBookDesk::list_keys_and_page_shortcuts() {
    set_role(role::ADMIN);
    show_book_page();
    QTableWidget* list = w().kitap_listesi_tablo;
    list->setFocus();
    // No current row: Return and Space change nothing.
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(w().secili_kitap_id, std::nullopt);
    QVERIFY(prompter().shown.isEmpty());

    // Typing in the search field lists at once, without a button, so the table can be read on the
    // next line.
    w().kitap_arama_ad_giris->setText(QStringLiteral("Nutuk"));
    QCOMPARE(listed_ids(), QStringList{"SLV0005"});
    list->setFocus();
    list->setCurrentCell(0, 1);
    // The keypad's Enter is not bound; the main Return key loads the row, Space as well.
    QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(w().secili_kitap_id, std::nullopt);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(w().secili_kitap_id, std::optional<QString>("SLV0005"));
    QCOMPARE(w().kitap_adi_giris->text(), QString("Nutuk"));
    w().islem_temizle_kitap_formu(false, false);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(w().secili_kitap_id, std::optional<QString>("SLV0005"));

    // Alt+K acts only while the focus is inside the page.
    w().islem_temizle_kitap_formu(false, false);
    // Title and ISBN are filled in so that a save would succeed and show a box. No box after the
    // first Alt+K thus proves that the shortcut didn't act, not that the save had nothing to do.
    w().kitap_adi_giris->setText(QStringLiteral("Yeni Kitap"));
    w().isbn_giris->setText(QStringLiteral("111"));
    w().btn_admin_login->setFocus();
    QTest::keyClick(w().btn_admin_login, Qt::Key_K, Qt::AltModifier);
    QVERIFY(prompter().shown.isEmpty());
    w().kitap_adi_giris->setFocus();
    QTest::keyClick(w().kitap_adi_giris, Qt::Key_K, Qt::AltModifier);
    // The catalogue ends at SLV0007, so the automatic id is SLV0008.
    QCOMPARE(shown(),
             QStringList{"information|Başarılı|BASARILI: Kitap eklendi. Otomatik verilen Kitap ID: SLV0008"});
    // Alt+S with no copy loaded: the delete button is disabled and nothing happens.
    QTest::keyClick(w().isbn_giris, Qt::Key_S, Qt::AltModifier);
    QCOMPARE(prompter().shown.size(), 1);
}

// The expected state after a search by id, for both roles and for searches that fail. In the first
// row SLV0002, SLV0003 and SLV0004 are the three other copies: their ISBNs agree with that of
// SLV0001 once hyphens and blanks are ignored. The blanks typed around the id are gone afterwards.
void TestBookDesk::find_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("sync_text");
    QTest::addColumn<bool>("sync_checked");
    QTest::addColumn<bool>("sync_enabled");
    QTest::addColumn<bool>("buttons_enabled");
    QTest::addColumn<QString>("id_after");

    const QString plain = QStringLiteral("Aynı ISBN'li kopyaların künyesini de güncelle");
    const QString three = QStringLiteral("Aynı ISBN'li 3 kopyanın künyesini de güncelle");
    QTest::newRow("administrator, three copies share the ISBN in other spellings")
        << "ADMIN"
        << " SLV0001 " << none << "SLV0001" << three << true << true << true << "SLV0001";
    QTest::newRow("duty mode: filled, nothing may be changed, the box still ticked")
        << "NOBETCI"
        << "SLV0001" << none << "SLV0001" << three << true << false << false << "SLV0001";
    QTest::newRow("an ISBN with no digit: no other copy")
        << "ADMIN"
        << "SLV0006" << none << "SLV0006" << plain << false << false << true << "SLV0006";
    QTest::newRow("empty id") << "ADMIN"
                              << ""
                              << "warning|Bulunamadı|Kitap ID giriniz." << none << plain << false << false
                              << false << "";
    QTest::newRow("unknown id keeps the typed id")
        << "ADMIN"
        << "YOK-1"
        << "warning|Bulunamadı|Kitap bulunamadı." << none << plain << false << false << false << "YOK-1";
}

// A successful search fills the form, a failed one empties it apart from the typed id. The sync
// box follows the number of other copies with the ISBN, and the buttons follow the role together
// with a loaded copy.
void TestBookDesk::find() {
    QFETCH(QString, role);
    QFETCH(QString, typed);
    QFETCH(QString, warning);
    QFETCH(QString, loaded);
    QFETCH(QString, sync_text);
    QFETCH(bool, sync_checked);
    QFETCH(bool, sync_enabled);
    QFETCH(bool, buttons_enabled);
    QFETCH(QString, id_after);
    set_role(role);
    show_book_page();
    // Typed fields first: a failed find must empty them.
    w().isbn_giris->setText(QStringLiteral("978"));
    w().kitap_adi_giris->setText(QStringLiteral("Taslak"));
    find(typed);
    QCOMPARE(shown(), warning == none ? QStringList() : QStringList{warning});
    QCOMPARE(w().secili_kitap_id.value_or(none), loaded);
    QCOMPARE(w().isbn_kopyalarini_guncelle->text(), sync_text);
    QCOMPARE(w().isbn_kopyalarini_guncelle->isChecked(), sync_checked);
    QCOMPARE(w().isbn_kopyalarini_guncelle->isEnabled(), sync_enabled);
    QCOMPARE(w().kitap_sil_buton->isEnabled(), buttons_enabled);
    QCOMPARE(w().kitap_kayip_buton->isEnabled(), buttons_enabled);
    // Saving is compared for loaded copies only. After a failed search an administrator may still
    // save a new copy, so there the save button doesn't follow the delete and lost buttons.
    if (loaded != none)
        QCOMPARE(w().kitap_kaydet_buton->isEnabled(), buttons_enabled);
    // A shown copy's id can be typed over: that finds another copy (see the scan test below).
    QVERIFY(!w().kitap_id_giris->isReadOnly());
    QCOMPARE(w().kitap_id_giris->text(), id_after);
    if (loaded == none) {
        // The form is emptied, the typed id kept and the title field focused for a new copy.
        QVERIFY(w().kitap_adi_giris->text().isEmpty());
        QVERIFY(w().isbn_giris->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), w().kitap_adi_giris.data());
    }
}

// SLV0004 is used because its ISBN spelling and its category differ from those of the other
// copies: the form has to show the stored "978 9750719387", blank included. The translator was
// seeded as null and appears as an empty field.
void TestBookDesk::find_fills_every_field_and_the_cover_state() {
    find(QStringLiteral("SLV0004"));
    const QStringList fields = {
        w().isbn_giris->text(),     w().kitap_id_giris->text(), w().kitap_adi_giris->text(),
        w().yazar_giris->text(),    w().yayinevi_giris->text(), w().baski_yili_giris->text(),
        w().kategori_giris->text(), w().cevirmen_giris->text(), w().sayfa_sayisi_giris->text(),
        w().dil_giris->text(),      w().raf_no_giris->text()};
    QCOMPARE(fields, QStringList({"978 9750719387", "SLV0004", pm, "Antoine de Saint-Exupéry", "Can", "2015",
                                  "Çocuk", "", "96", "Türkçe", "R-1"}));
    QVERIFY(w().kitap_id_giris->placeholderText().isEmpty());
    QCOMPARE(w().kapak_url, std::nullopt);
    QCOMPARE(w().kapak_resmi_etiketi->text(), QString("Kapak fotoğrafı bulunamadı."));
    // Without a cover address no worker may be started; the text alone tells the user.
    QVERIFY(w().image_thread.isNull());
}

// The focus stays in the id field while the form fills: its title and state are spoken.
void TestBookDesk::a_found_copy_is_announced() {
    // Must exist before the first search, since it records what is announced while it is alive.
    const ScopedAnnouncer announcer;
    find(QStringLiteral("SLV0004"));
    find(QStringLiteral("SLV0005"));
    // The spoken status is worded for people: SLV0005 is stored as "OduncVerildi" but announced as
    // "Ödünçte".
    const QStringList spoken{"'Küçük Prens' bulundu. Durum: Rafta.", "'Nutuk' bulundu. Durum: Ödünçte."};
    QTRY_COMPARE_WITH_TIMEOUT(announcer.recorder->texts(), spoken, patience_ms);
    QCOMPARE(w().statusBar()->accessibleName(), spoken[1]);
    find(QStringLiteral("YOK-1"));
    // Gives a queued announcement the chance to arrive before the list is compared. A failed
    // search adds nothing, because its warning box already tells the user.
    QCoreApplication::processEvents();
    QCOMPARE(announcer.recorder->texts(), spoken);
}

// Where the focus lands depends on what is kept: the ISBN field for an empty form, the title when
// only the id stays, and the id field whenever the ISBN stays, even if the id is kept as well.
void TestBookDesk::clearing_data() {
    QTest::addColumn<bool>("keep_id");
    QTest::addColumn<bool>("keep_isbn");
    QTest::addColumn<QString>("isbn_after");
    QTest::addColumn<QString>("id_after");
    QTest::addColumn<QString>("focused");
    QTest::newRow("whole form") << false << false << ""
                                << ""
                                << "isbn_giris";
    QTest::newRow("keep the id") << true << false << ""
                                 << "SLV0001"
                                 << "kitap_adi_giris";
    QTest::newRow("keep the ISBN") << false << true << "9789750719387"
                                   << ""
                                   << "kitap_id_giris";
    QTest::newRow("keep both") << true << true << "9789750719387"
                               << "SLV0001"
                               << "kitap_id_giris";
}

// Loads a copy first, so that there are field values, a ticked box and enabled buttons to reset.
void TestBookDesk::clearing() {
    QFETCH(bool, keep_id);
    QFETCH(bool, keep_isbn);
    QFETCH(QString, isbn_after);
    QFETCH(QString, id_after);
    QFETCH(QString, focused);
    set_role(role::ADMIN);
    show_book_page();
    find(QStringLiteral("SLV0001"));
    // The seeded copies have no cover, so the address is set by hand; otherwise the check for a
    // cleared address below would pass without any clearing. Setting the member starts no
    // download.
    w().kapak_url = QStringLiteral("http://127.0.0.1:1/kapak.png");
    // The focus starts on a widget that no row expects, so the final check proves that clearing
    // moved it.
    w().kitap_form_temizle_buton->setFocus();
    w().islem_temizle_kitap_formu(keep_id, keep_isbn);
    QCOMPARE(w().isbn_giris->text(), isbn_after);
    QCOMPARE(w().kitap_id_giris->text(), id_after);
    QCOMPARE(w().kitap_id_giris->placeholderText(),
             keep_id ? QString() : QStringLiteral("[Otomatik ID için boş bırakın]"));
    for (QLineEdit* field : {w().kitap_adi_giris.data(), w().yazar_giris.data(), w().raf_no_giris.data(),
                             w().cevirmen_giris.data(), w().dil_giris.data()})
        QVERIFY(field->text().isEmpty());
    QCOMPARE(w().secili_kitap_id, std::nullopt);
    QCOMPARE(w().kapak_url, std::nullopt);
    QCOMPARE(w().kapak_resmi_etiketi->text(), QString("Kapak fotoğrafı burada görünecek..."));
    QVERIFY(!w().isbn_kopyalarini_guncelle->isChecked());
    QVERIFY(!w().isbn_kopyalarini_guncelle->isEnabled());
    QCOMPARE(w().isbn_kopyalarini_guncelle->text(), QString("Aynı ISBN'li kopyaların künyesini de güncelle"));
    QVERIFY(!w().kitap_sil_buton->isEnabled());
    QVERIFY(!w().kitap_kayip_buton->isEnabled());
    QVERIFY(w().kitap_kaydet_buton->isEnabled());
    // Translates the name in the data row into a widget. The rows can't hold the widgets
    // themselves: Qt Test builds the rows before init() creates the window.
    const QHash<QString, QWidget*> fields{{"isbn_giris", w().isbn_giris},
                                          {"kitap_id_giris", w().kitap_id_giris},
                                          {"kitap_adi_giris", w().kitap_adi_giris}};
    QCOMPARE(QApplication::focusWidget(), fields.value(focused));
}

// The lookup ignores blanks around the ISBN but otherwise needs the stored spelling.
// "978-605-360-611-6" has the digits of SLV0005 and still finds nothing, unlike the count of
// copies for the sync box, which ignores hyphens. A loaded copy turns the prefill off, so that its
// fields aren't overwritten.
void TestBookDesk::isbn_prefill_data() {
    QTest::addColumn<QString>("loaded_first");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("prefilled");
    QTest::newRow("catalogued ISBN in an empty form") << ""
                                                      << " 9786053606116 " << true;
    QTest::newRow("hyphenated spelling of a stored ISBN") << ""
                                                          << "978-605-360-611-6" << false;
    QTest::newRow("unknown ISBN") << ""
                                  << "9780000000999" << false;
    QTest::newRow("a copy is loaded") << "SLV0001"
                                      << "9786053606116" << false;
}

// The prefill is for adding another copy of a known title: the shared details are taken over while
// the id stays empty and no copy counts as loaded. Saving then creates a record instead of
// changing the one the details came from.
void TestBookDesk::isbn_prefill() {
    QFETCH(QString, loaded_first);
    QFETCH(QString, typed);
    QFETCH(bool, prefilled);
    set_role(role::ADMIN);
    show_book_page();
    if (!loaded_first.isEmpty())
        find(loaded_first);
    const bool sync_enabled_before = w().isbn_kopyalarini_guncelle->isEnabled();
    w().isbn_giris->setFocus();
    w().isbn_giris->setText(typed);
    // setText() doesn't finish the editing of a field; Return does, and that is what starts the
    // lookup.
    QTest::keyClick(w().isbn_giris, Qt::Key_Return);
    if (!prefilled) {
        QVERIFY(prompter().shown.isEmpty());
        // Nothing may have been filled in: the title is still empty, or still that of the copy
        // loaded before.
        QCOMPARE(w().kitap_adi_giris->text(), loaded_first.isEmpty() ? QString() : pm);
        return;
    }
    QCOMPARE(shown(),
             QStringList{"information|Kopya Ekleme|Bu ISBN kayıtlı. Bilgiler dolduruldu.\nYeni 'Kitap "
                         "ID' girin."});
    QCOMPARE(w().kitap_adi_giris->text(), QString("Nutuk"));
    QCOMPARE(w().yazar_giris->text(), QString("Mustafa Kemal Atatürk"));
    QCOMPARE(w().raf_no_giris->text(), QString("R-1"));
    QVERIFY(w().kitap_id_giris->text().isEmpty());
    QVERIFY(w().kitap_id_giris->placeholderText().isEmpty());
    QCOMPARE(w().secili_kitap_id, std::nullopt);
    QCOMPARE(w().isbn_kopyalarini_guncelle->isEnabled(), sync_enabled_before);
    QCOMPARE(QApplication::focusWidget(), w().kitap_id_giris.data());
    // Moving the focus out of the ISBN field finished its editing once more without a second box.
    QCoreApplication::processEvents();
    QCOMPARE(prompter().shown.size(), 1);
    // Saving the prefilled form adds a numbered copy of the same title.
    w().kitap_kaydet_buton->click();
    // The new copy takes author, category and shelf from SLV0005 but not its status: SLV0005 is on
    // loan, and the new copy starts on the shelf.
    QCOMPARE(copy(QStringLiteral("SLV0008")), QStringList{"SLV0008|Mustafa Kemal Atatürk|Tarih|R-1|Rafta"});
}

// Each row gives the typed values and the one box that must follow. The last column is the id of
// the created copy, or the marker when the save is refused. The id may be left empty because it is
// then numbered, while a title of blanks counts as missing. The year has to consist of digits
// alone; "March 5, 1862" is refused although it contains a year.
void TestBookDesk::save_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("new_copy");
    QTest::newRow("empty id: numbered with the prefix") << ""
                                                        << "Sefiller"
                                                        << "1862"
                                                        << "information|Başarılı|BASARILI: Kitap eklendi. "
                                                           "Otomatik verilen Kitap ID: SLV0008"
                                                        << "SLV0008";
    QTest::newRow("own id") << "  ÖZEL-1 "
                            << "Sefiller"
                            << ""
                            << "information|Başarılı|BASARILI: Kitap eklendi."
                            << "ÖZEL-1";
    QTest::newRow("empty title") << ""
                                 << "  "
                                 << ""
                                 << "warning|Hata|Kitap ID, ISBN ve Kitap Adı zorunludur." << none;
    QTest::newRow("id taken") << "SLV0002"
                              << "Sefiller"
                              << ""
                              << "warning|Hata|HATA: Bu Kitap ID zaten kayıtlı." << none;
    QTest::newRow("year not all digits") << ""
                                         << "Sefiller"
                                         << "March 5, 1862"
                                         << "warning|Hata|Baskı yılı sadece sayı olabilir." << none;
}

// Success and refusal leave the form in opposite states: a stored copy empties it for the next
// one, and a refusal keeps what was typed and lists nothing.
void TestBookDesk::save() {
    QFETCH(QString, id);
    QFETCH(QString, title);
    QFETCH(QString, year);
    QFETCH(QString, box);
    QFETCH(QString, new_copy);
    set_role(role::ADMIN);
    show_book_page();
    w().isbn_giris->setText(QStringLiteral("9789750739118"));
    w().kitap_id_giris->setText(id);
    w().kitap_adi_giris->setText(title);
    w().baski_yili_giris->setText(year);
    w().raf_no_giris->setText(QStringLiteral("R-9"));
    w().kitap_kaydet_buton->click();
    QCOMPARE(shown(), QStringList{box});
    // Takes everything from the third field on, so "warning|Hata|Arama hatası." would give "Arama
    // hatası.". The status bar has to repeat the text of the box.
    const QString message = box.section(u'|', 2);
    QCOMPARE(w().statusBar()->currentMessage(), message);
    if (new_copy == none) {
        // The form keeps what was typed, to be corrected and saved again.
        QCOMPARE(w().kitap_adi_giris->text(), title);
        QCOMPARE(w().raf_no_giris->text(), QString("R-9"));
        QCOMPARE(w().kitap_listesi_tablo->rowCount(), 0);
        QCOMPARE(query(db(), QStringLiteral("SELECT COUNT(*) FROM Kitaplar")), QStringList{"7"});
        return;
    }
    // The id is looked up as it was meant, not as it was typed: "  ÖZEL-1 " must have been stored
    // without its blanks. A year left empty gives "Sefiller||R-9".
    QCOMPARE(query(db(),
                   QStringLiteral("SELECT kitap_adi, baski_yili, raf_no FROM Kitaplar WHERE kitap_id = ?"),
                   {new_copy}),
             QStringList{"Sefiller|" + year + "|R-9"});
    // Emptied with the focus in the ISBN field; the list shows every copy, the new one too.
    QVERIFY(w().kitap_adi_giris->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), w().isbn_giris.data());
    QCOMPARE(w().kitap_listesi_tablo->rowCount(), 8);
    QVERIFY(listed_ids().contains(new_copy));
}

// With the box ticked, the shared details go to the other copies of the ISBN, and the message
// counts just those that really change. Three copies share the ISBN, but SLV0002 already matches,
// so the count is 2: SLV0003 gets the author, SLV0004 the author and the category.
void TestBookDesk::save_with_sync_updates_the_differing_copies() {
    set_role(role::ADMIN);
    find(QStringLiteral("SLV0001"));
    // SLV0002 already carries this author and then agrees in every shared field.
    w().yazar_giris->setText(QStringLiteral("Exupery"));
    w().raf_no_giris->setText(QStringLiteral("R-7"));
    w().kitap_kaydet_buton->click();
    QCOMPARE(shown(), QStringList{"information|Başarılı|BASARILI: Kitap güncellendi. Aynı ISBN'e sahip 2 "
                                  "kopyanın künye bilgileri de güncellendi."});
    // Authors and categories follow; each copy keeps its own shelf.
    QCOMPARE(copy(QStringLiteral("SLV0001")), QStringList{"SLV0001|Exupery|Roman|R-7|Rafta"});
    QCOMPARE(copy(QStringLiteral("SLV0003")), QStringList{"SLV0003|Exupery|Roman|R-3|Rafta"});
    QCOMPARE(copy(QStringLiteral("SLV0004")), QStringList{"SLV0004|Exupery|Roman|R-1|Rafta"});

    // With the box unticked only the loaded copy changes.
    prompter().shown.clear();
    // Loading the copy again ticks the box again, so the test has to untick it after this search
    // and before saving.
    find(QStringLiteral("SLV0001"));
    w().isbn_kopyalarini_guncelle->setChecked(false);
    w().kategori_giris->setText(QStringLiteral("Klasik"));
    w().kitap_kaydet_buton->click();
    QCOMPARE(last_text(), QString("BASARILI: Kitap güncellendi."));
    // Asks for all copies in the new category, so a change that reached one of the other three
    // would show up here.
    QCOMPARE(query(db(), QStringLiteral("SELECT kitap_id FROM Kitaplar WHERE kategori = 'Klasik'")),
             QStringList{"SLV0001"});
}

// Deleting needs a Yes and a copy without any loan. A closed loan blocks it too: SLV0007 is back
// on the shelf, but its history refers to it.
void TestBookDesk::deleting_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("copy on the shelf")
        << "SLV0003" << QMessageBox::Yes << "information|Başarılı|BASARILI: Kitap silindi." << true;
    QTest::newRow("No keeps the copy") << "SLV0003" << QMessageBox::No << none << false;
    QTest::newRow("Escape keeps the copy") << "SLV0003" << QMessageBox::Escape << none << false;
    QTest::newRow("copy on loan") << "SLV0005" << QMessageBox::Yes
                                  << "warning|Hata|HATA: Kitap şu anda bir öğrencide, silemezsiniz." << false;
    QTest::newRow("copy with a loan history")
        << "SLV0007" << QMessageBox::Yes << "warning|Hata|HATA: Kitabın ödünç geçmişi var, silemezsiniz."
        << false;
}

// Follows the question, the answer and the state afterwards. A copy that was not deleted, whether
// declined or refused, stays loaded in the form.
void TestBookDesk::deleting() {
    QFETCH(QString, id);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, box);
    QFETCH(bool, deleted);
    set_role(role::ADMIN);
    find(id);
    const QString title = w().kitap_adi_giris->text();
    prompter().answers = {answer};
    w().kitap_sil_buton->click();
    // The question names the copy, and Enter alone answers No.
    QVERIFY(!prompter().shown.isEmpty());
    // Taken out of the list, so that shown() afterwards holds only the box that reports the
    // result, if there is one.
    const auto question = prompter().shown.takeFirst();
    QCOMPARE(question.title, QStringLiteral("Silme Onayı"));
    QCOMPARE(question.text, u'\'' + title + QStringLiteral("' (ID: ") + id +
                                QStringLiteral(") kitabını silmek istediğinize emin misiniz?\nBu işlem geri "
                                               "alınamaz."));
    QCOMPARE(question.default_button, QMessageBox::No);
    QCOMPARE(shown(), box == none ? QStringList() : QStringList{box});
    QCOMPARE(copy(id).isEmpty(), deleted);
    QCOMPARE(w().secili_kitap_id.has_value(), !deleted);
    if (deleted) {
        QVERIFY(w().kitap_id_giris->text().isEmpty());
        // The list is refreshed after a deletion: seven seeded copies less one. It was empty
        // before, as no search had been typed.
        QCOMPARE(w().kitap_listesi_tablo->rowCount(), 6);
        QVERIFY(!listed_ids().contains(id));
    }
}

// Covers the id field while a copy is shown, for a scanner and for typing by hand. The first
// change to the id drops the loaded copy and empties the form; otherwise the buttons would act on
// one copy while the field names another.
void TestBookDesk::a_new_id_over_a_shown_copy_finds_that_copy() {
    set_role(role::ADMIN);
    show_book_page();
    find(QStringLiteral("SLV0001"));
    QLineEdit* field = w().kitap_id_giris;
    // A line edit selects its whole text when it gets the focus by Tab, so the first key replaces
    // the shown id. A plain setFocus() would not select, and the new id would be joined to the old
    // one.
    field->setFocus(Qt::TabFocusReason);
    // A scanner types the barcode and Return: the shown id gives way to it.
    QTest::keyClicks(field, QStringLiteral("SLV0005"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(w().secili_kitap_id, std::optional<QString>("SLV0005"));
    QCOMPARE(w().kitap_adi_giris->text(), QString("Nutuk"));
    QCOMPARE(QApplication::focusWidget(), field);
    // The next scan replaces the id just found instead of joining it.
    QTest::keyClicks(field, QStringLiteral("SLV0006"));
    QTest::keyClick(field, Qt::Key_Enter);
    QCOMPARE(w().secili_kitap_id, std::optional<QString>("SLV0006"));
    QCOMPARE(w().kitap_adi_giris->text(), QString("Defter"));

    // Typed by hand: from the first key no button acts on the copy shown before ...
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("SLV0003"));
    QCOMPARE(w().secili_kitap_id, std::nullopt);
    QVERIFY(w().kitap_adi_giris->text().isEmpty());
    QVERIFY(!w().kitap_sil_buton->isEnabled());
    QVERIFY(!w().kitap_kayip_buton->isEnabled());
    // ... and Alt+B finds the typed copy, not the old one (the button's shortcut animates a click).
    QTest::keyClick(field, Qt::Key_B, Qt::AltModifier);
    QTRY_COMPARE(w().secili_kitap_id, std::optional<QString>("SLV0003"));
    QCOMPARE(w().raf_no_giris->text(), QString("R-3"));
    // The question is answered with No, since only its text matters: it has to name SLV0003, the
    // copy found last.
    prompter().answers = {QMessageBox::No};
    w().kitap_kayip_buton->click();
    QCOMPARE(prompter().shown.size(), 1);
    QVERIFY(prompter().shown[0].text.contains(QStringLiteral("(ID: SLV0003)")));
}

// Return searches only when the id replaces that of a shown copy. If it searched here, YENI-1
// would be unknown, and the failed search would warn and empty the title already typed, as find()
// shows.
void TestBookDesk::return_in_the_id_field_of_a_new_copy_keeps_the_form() {
    set_role(role::ADMIN);
    show_book_page();
    w().kitap_adi_giris->setText(QStringLiteral("Sefiller"));
    QLineEdit* field = w().kitap_id_giris;
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("YENI-1"));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(prompter().shown.isEmpty());
    QCOMPARE(w().kitap_adi_giris->text(), QString("Sefiller"));
    QCOMPARE(field->text(), QString("YENI-1"));
}

// Nobody owes anything for a copy lost from the shelf, so the question is the single box and no
// charge dialog follows.
void TestBookDesk::lost_shelf_copy_from_the_book_page() {
    set_role(role::ADMIN);
    find(QStringLiteral("SLV0003"));
    prompter().answers = {QMessageBox::Yes};
    w().kitap_kayip_buton->click();
    QCOMPARE(prompter().shown.size(), 1);
    QCOMPARE(prompter().shown[0].title, QString("Kayıp İşaretleme Onayı"));
    QCOMPARE(prompter().shown[0].text,
             QString("'Küçük Prens' (ID: SLV0003) kitabını 'KAYIP' olarak işaretlemek istiyor musunuz?"));
    QCOMPARE(prompter().shown[0].default_button, QMessageBox::No);
    QCOMPARE(copy(QStringLiteral("SLV0003")),
             QStringList{"SLV0003|Antoine de Saint-Exupéry|Roman|R-3|Kayıp"});
    // Only the end is compared, because the message has more text in front of this sentence.
    QVERIFY(w().statusBar()->currentMessage().endsWith(
        QStringLiteral("Kitap durumu 'Kayıp' olarak güncellendi.")));
    // The list shows the copy as lost, in the lost colour; the form shows it again.
    const int row = int(listed_ids().indexOf(QStringLiteral("SLV0003")));
    QCOMPARE(w().kitap_listesi_tablo->item(row, 6)->text(), QString("Kayıp"));
    QCOMPARE(w().kitap_listesi_tablo->item(row, 6)->background().color(), QColor(QStringLiteral("#f8d7da")));
    QCOMPARE(w().secili_kitap_id, std::optional<QString>("SLV0003"));
    QCOMPARE(w().kitap_id_giris->text(), QString("SLV0003"));
}

// A row is refused when the text isn't a usable number, and then a warning follows. Zero, a
// negative amount, blanks and a cancelled dialog book nothing either, but without a warning.
void TestBookDesk::lost_lent_copy_charges_data() {
    QTest::addColumn<QString>("typed"); // null: the dialog is cancelled
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QStringList>("booked");
    const QStringList nothing{"0"};
    // Builds what debt_and_records() returns after a charge. charged("7", "7") gives the debt "7"
    // and one record that ends in "|7", so the debt and the record are checked against each other.
    const auto charged = [](const QString& debt, const QString& tl) {
        return QStringList{debt,
                           QStringLiteral("Kayıp Kitap Bedeli|'Nutuk' adlı kitabın kaybedilmesi.|") + tl};
    };
    QTest::newRow("decimal comma") << "12,5" << false << charged("12.5", "12.5");
    QTest::newRow("blanks around") << " 7 " << false << charged("7", "7");
    QTest::newRow("letters") << "abc" << true << nothing;
    QTest::newRow("thousands point") << "1.234,5" << true << nothing;
    // Qt's own number parsing accepts "inf" and "nan", so a successful conversion alone is not
    // enough to take the amount.
    QTest::newRow("infinity") << "inf" << true << nothing;
    QTest::newRow("not a number") << "nan" << true << nothing;
    QTest::newRow("zero") << "0" << false << nothing;
    QTest::newRow("negative") << "-3" << false << nothing;
    QTest::newRow("empty") << "  " << false << nothing;
    QTest::newRow("cancelled") << QString() << false << nothing;
}

// The charge is optional, so the answer in the dialog can't stop the marking: once the question
// has been answered with Yes, the copy is lost and its loan is closed whatever was typed.
void TestBookDesk::lost_lent_copy_charges() {
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(QStringList, booked);
    set_role(role::ADMIN);
    find(QStringLiteral("SLV0005"));
    // Both answers are prepared before the click: the question takes the Yes, and the dialog that
    // follows is filled in by the handler.
    prompter().answers = {QMessageBox::Yes};
    answer_charge(typed);
    w().kitap_kayip_buton->click();
    QStringList expected{
        "question|Kayıp İşaretleme Onayı|'Nutuk' (ID: SLV0005) kitabını 'KAYIP' olarak işaretlemek istiyor "
        "musunuz?\n(DİKKAT: Bu kitap şu an bir öğrencide görünüyor. İşlem yaparsanız ödünç kaydı "
        "kapatılacak.)",
        "dialog|Kayıp Bedeli / Ceza (Opsiyonel)|"};
    if (refused)
        expected << "warning|Hata|Geçersiz tutar girdiniz. Ceza '0' olarak kabul edilecek.";
    QCOMPARE(shown(), expected);
    // Marked lost and its loan closed in every case; only a positive amount is charged.
    QCOMPARE(copy(QStringLiteral("SLV0005")).value(0).section(u'|', 4), QString("Kayıp"));
    QVERIFY(open_loans(QStringLiteral("SLV0005")).isEmpty());
    QCOMPARE(debt_and_records(), booked);
    // The home page's recent list shows the closed loan as lost, the older return as a return.
    QTableWidget* recent = w().table_son_hareketler;
    // Rows 0 and 2 are read: the loan closed a moment ago comes first, the seeded return of
    // SLV0007 further down.
    QCOMPARE(recent->item(0, 0)->text() + u'|' + recent->item(0, 4)->text(), QString("Nutuk|Kayıp"));
    QCOMPARE(recent->item(2, 0)->text() + u'|' + recent->item(2, 4)->text(),
             QString("Eski Kitap|İade Alındı"));
}

// Cases in which nothing may change, each with a single box. For the question just the beginning
// is given, since its full text is compared in lost_lent_copy_charges().
void TestBookDesk::lost_refusals_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("box");
    QTest::newRow("already lost") << "SLV0006"
                                  << "-"
                                  << "warning|İşlem Yapılamadı|Bu kitap zaten 'Kayıp' statüsünde.";
    QTest::newRow("no copy with the id") << "YOK-1"
                                         << "-"
                                         << "warning|İşlem Yapılamadı|Bu ID ile kayıtlı kitap bulunamadı.";
    QTest::newRow("no id") << ""
                           << "-"
                           << "warning|Uyarı|Lütfen önce listeden bir kitap seçin.";
    QTest::newRow("No at the question") << "SLV0005"
                                        << "No"
                                        << "question|Kayıp İşaretleme Onayı|";
}

void TestBookDesk::lost_refusals() {
    QFETCH(QString, id);
    QFETCH(QString, answer);
    QFETCH(QString, box);
    // No seeded copy is lost, so SLV0006 is made so here. The change is committed before the
    // snapshot, which then holds the state that has to survive.
    raw_conn(db()).execute(QStringLiteral("UPDATE Kitaplar SET durum = 'Kayıp' WHERE kitap_id = 'SLV0006'"));
    raw_conn(db()).commit();
    const QStringList before = query(db(), QStringLiteral("SELECT kitap_id, durum FROM Kitaplar"));
    w().kitap_id_giris->setText(id);
    prompter().answers = {QMessageBox::No};
    // Called directly, because the button is disabled without a loaded copy and a click on it
    // would do nothing. An id in the field is enough for the method.
    w().islem_durum_kayip_yap();
    QCOMPARE(prompter().shown.size(), 1);
    QVERIFY(shown().first().startsWith(box));
    QCOMPARE(query(db(), QStringLiteral("SELECT kitap_id, durum FROM Kitaplar")), before);
    // The status comparison doesn't cover loans, so loan 1 is checked separately: a refusal must
    // not close it.
    QCOMPARE(open_loans(QStringLiteral("SLV0005")), QStringList{"1"});
}

// The same marking, started from the loan page. Its own id field comes first, with blanks around
// the id ignored, and the id of the book form is used only when that field is empty.
void TestBookDesk::lost_from_the_loan_page() {
    // The loan page's copy is asked about; the book form keeps what it had.
    w().odunc_kitap_id_giris->setText(QStringLiteral("  SLV0005 "));
    prompter().answers = {QMessageBox::Yes};
    answer_charge(QStringLiteral("5"));
    w().kayip_bildir_buton->click();
    QVERIFY(shown().value(0).contains(QStringLiteral("'Nutuk' (ID: SLV0005) kitabını")));
    QCOMPARE(debt_and_records().value(0), QString("5"));
    QCOMPARE(w().secili_kitap_id, std::nullopt);
    QVERIFY(w().kitap_adi_giris->text().isEmpty());

    // An empty field there falls back to the id of the book form.
    prompter().shown.clear();
    w().odunc_kitap_id_giris->clear();
    // Only the id is set, without a search, so the fallback reads the field and doesn't need a
    // loaded copy.
    w().kitap_id_giris->setText(QStringLiteral("SLV0004"));
    prompter().answers = {QMessageBox::No};
    w().kayip_bildir_buton->click();
    QVERIFY(shown().value(0).contains(QStringLiteral("(ID: SLV0004)")));
}

// Each row has two expectations: the ids for title and author together, and the number of rows
// once the title is cleared. "n" finds the four copies of Küçük Prens and also Nutuk, so case
// doesn't matter. Accents do: "exupery" finds SLV0002 but not the copies written "Exupéry".
void TestBookDesk::live_search_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("by_author_alone");
    const QStringList all{"SLV0006", "SLV0007", "SLV0001", "SLV0002", "SLV0003", "SLV0004", "SLV0005"};
    QTest::newRow("one letter lists at once")
        << "n"
        << "" << QStringList{"SLV0001", "SLV0002", "SLV0003", "SLV0004", "SLV0005"} << 7;
    QTest::newRow("blanks alone list everything") << "   "
                                                  << " " << all << 7;
    QTest::newRow("author alone") << ""
                                  << "exupery" << QStringList{"SLV0002"} << 1;
    QTest::newRow("title and author together")
        << "Prens"
        << "Antoine" << QStringList{"SLV0001", "SLV0003", "SLV0004"} << 3;
    QTest::newRow("no match") << "Sefiller"
                              << "" << QStringList() << 7;
}

// The author is typed first and the title second, and each change searches at once with both
// fields. The table read afterwards is the result of the last change.
void TestBookDesk::live_search() {
    QFETCH(QString, title);
    QFETCH(QString, author);
    QFETCH(QStringList, ids);
    QFETCH(int, by_author_alone);
    w().kitap_arama_yazar_giris->setText(author);
    w().kitap_arama_ad_giris->setText(title);
    QStringList listed = listed_ids();
    // Both sides are sorted, so which copies are listed is checked but not their order.
    listed.sort();
    ids.sort();
    QCOMPARE(listed, ids);
    QVERIFY(prompter().shown.isEmpty());
    // Clearing one field leaves the search on the other alone.
    w().kitap_arama_ad_giris->clear();
    QCOMPARE(listed_ids().size(), by_author_alone);
}

void TestBookDesk::search_typed_while_the_whole_list_is_read_wins_data() {
    QTest::addColumn<int>("turn");
    // The first turn comes before the list's first step is read, the second after it.
    QTest::newRow("before the first step") << 1;
    QTest::newRow("between steps") << 2;
}

// A search typed while the whole list is still being read must win. The search runs to its end
// inside the event handling of the outer read, and that read must then stop instead of adding its
// remaining rows to the result.
void TestBookDesk::search_typed_while_the_whole_list_is_read_wins() {
    QFETCH(int, turn);
    // More copies than one step of the list's read, so the window handles events inside it.
    sql::Cursor cursor = raw_conn(db()).cursor();
    for (int i = 0; i < 2100; ++i)
        cursor.execute(QStringLiteral("INSERT INTO Kitaplar (kitap_id, kitap_adi) VALUES (?, ?)"),
                       {QStringLiteral("EK%1").arg(i), QStringLiteral("Zeytin %1").arg(i)});
    raw_conn(db()).commit();
    bool typed = false;
    int pumps = 0;
    // The pump outlives this function, while the one set below refers to local variables. The
    // guard removes it on every way out, including the early return of a failed check, and runs
    // before those variables are gone.
    const auto restore_pump = qScopeGuard([] { result_table::set_event_pump({}); });
    result_table::set_event_pump([&] {
        // The count goes up on every call and exchange() is reached only when it equals the wanted
        // turn, so the text is typed once. Pump calls made by the nested search raise the count
        // further and can't type again.
        if (++pumps == turn && !std::exchange(typed, true))
            w().kitap_arama_ad_giris->setText(QStringLiteral("Nutuk"));
    });
    w().islem_kitap_listele();
    // Fails if the read handled events fewer than the wanted number of times; without this the
    // final comparison could pass with no overlap at all.
    QVERIFY(typed);
    QCOMPARE(listed_ids(), QStringList{QStringLiteral("SLV0005")});
}

void TestBookDesk::failed_list_warns_and_shows_no_stale_rows_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("warning");
    QTest::newRow("search") << "Nutuk"
                            << "warning|Hata|Arama hatası.";
    QTest::newRow("whole list") << ""
                                << "warning|Hata|Liste hatası.";
}

void TestBookDesk::failed_list_warns_and_shows_no_stale_rows() {
    QFETCH(QString, title);
    QFETCH(QString, warning);
    // Fills the table with the four copies of Küçük Prens first, so there are old rows that a
    // failed read could wrongly leave behind.
    w().kitap_arama_ad_giris->setText(QStringLiteral("Prens"));
    QCOMPARE(listed_ids().size(), 4);
    // With the table renamed, every later query on Kitaplar fails with a real database error, in
    // the search as well as in the whole list.
    raw_conn(db()).execute(QStringLiteral("ALTER TABLE Kitaplar RENAME TO Kitaplar_tasindi"));
    // Takes up what the failing queries log while the test runs.
    core::AppLogCapture log;
    // Clearing the field asks for the whole list and a new title for a search, so each row reaches
    // its own error message.
    if (title.isEmpty())
        w().kitap_arama_ad_giris->clear();
    else
        w().kitap_arama_ad_giris->setText(title);
    QCOMPARE(shown(), QStringList{warning});
    QCOMPARE(w().kitap_listesi_tablo->rowCount(), 0);
}

// Lending and returning happen on another page, and the book list has to catch up: soon afterwards
// if it is on screen, otherwise when its page is next shown. The copy goes through return, loan
// and return again.
void TestBookDesk::book_list_follows_lending_and_returns() {
    // A return: the desk answers first, the book list on screen follows 50 ms later.
    w().content_area->setCurrentWidget(w().page_kitaplar);
    w().odunc_kitap_id_giris->setText(QStringLiteral("SLV0005"));
    w().islem_iade_al();
    // Right after the return the list is still empty, which shows that the desk didn't wait for
    // the refresh.
    QCOMPARE(w().kitap_listesi_tablo->rowCount(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(w().kitap_listesi_tablo->rowCount(), 7, test::patience_ms);
    const int row = int(listed_ids().indexOf(QStringLiteral("SLV0005")));
    QCOMPARE(w().kitap_listesi_tablo->item(row, 6)->text(), QString("Rafta"));

    // A loan shows the copy lent.
    w().odunc_ogrenci_no_giris->setText(QStringLiteral("100"));
    w().odunc_kitap_id_giris->setText(QStringLiteral("SLV0005"));
    w().islem_odunc_ver();
    // The row found above is used again, so the refreshed list has to keep the copy in the same
    // place. The macro reads the cell anew on each try.
    QTRY_COMPARE_WITH_TIMEOUT(w().kitap_listesi_tablo->item(row, 6)->text(), QString("OduncVerildi"),
                              test::patience_ms);

    // With the page hidden, the list waits until the page is shown again.
    w().content_area->setCurrentWidget(w().page_odunc);
    w().odunc_kitap_id_giris->setText(QStringLiteral("SLV0005"));
    // Checked before the return, so that the flag seen below can come only from this return and
    // not from an earlier step.
    QVERIFY(!w()._book_list_outdated);
    w().islem_iade_al();
    QTRY_VERIFY_WITH_TIMEOUT(w()._book_list_outdated,
                             test::patience_ms); // the delayed refresh came and found the page hidden
    // The table still shows the old status although the copy is back; this is the delay the flag
    // stands for.
    QCOMPARE(w().kitap_listesi_tablo->item(row, 6)->text(), QString("OduncVerildi"));
    w().content_area->setCurrentWidget(w().page_kitaplar);
    QTRY_COMPARE_WITH_TIMEOUT(w().kitap_listesi_tablo->item(row, 6)->text(), QString("Rafta"),
                              test::patience_ms);
}

void TestBookDesk::cover_download_data() {
    QTest::addColumn<QString>("path"); // on the local server; a full address when it has a scheme
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("logged");
    QTest::newRow("picture") << "/kapak.png"
                             << "#0000ff" << none;
    QTest::newRow("not found") << "/yok.png"
                               << "Kapak indirilemedi."
                               << "ImageDownloader hatası: HTTP hata durumu: 404";
    QTest::newRow("an HTML page with success") << "/sayfa.html"
                                               << "Kapak indirilemedi." << none;
    QTest::newRow("capital scheme") << "HTTP://127.0.0.1/kapak.png"
                                    << "Kapak indirilemedi."
                                    << "ImageDownloader hatası: Geçersiz URL";
    QTest::newRow("file address") << "file:///etc/passwd"
                                  << "Kapak indirilemedi."
                                  << "ImageDownloader hatası: Geçersiz URL";
    // A picture followed by more than a cover may hold: its reader would still find the picture.
    const QString too_large =
        QStringLiteral("ImageDownloader hatası: Yanıt boyut sınırını aştı (en çok %1 bayt).")
            .arg(platform::http::limits::cover_image.max_bytes);
    QTest::newRow("beyond the size limit") << "/buyuk.png"
                                           << "Kapak indirilemedi." << too_large;
    QTest::newRow("beyond the size limit, chunked") << "/parcali.png"
                                                    << "Kapak indirilemedi." << too_large;
    QTest::newRow("announced as 3 GiB") << "/yalanci.png"
                                        << "Kapak indirilemedi." << too_large;
}

// The address is stored with SLV0001, so the download starts the way it does for a user, by
// finding the copy.
void TestBookDesk::cover_download() {
    QFETCH(QString, path);
    QFETCH(QString, shown);
    QFETCH(QString, logged);
    LocalHttpServer server;
    server.route(QStringLiteral("/kapak.png"), {200, "image/png", png(Qt::blue)});
    server.route(QStringLiteral("/sayfa.html"), {200, "text/html", "<html><body>Kapak</body></html>"});
    const QByteArray padded =
        png(Qt::blue) +
        QByteArray(platform::http::limits::cover_image.max_bytes + 1 - png(Qt::blue).size(), '\0');
    server.route(QStringLiteral("/buyuk.png"), {200, "image/png", padded});
    LocalHttpServer::Answer chunked{200, "image/png", padded};
    chunked.chunked = true;
    server.route(QStringLiteral("/parcali.png"), chunked);
    LocalHttpServer::Answer lying{200, "image/png", png(Qt::blue)};
    // 3221225472 bytes, which doesn't fit a signed 32-bit number; LL keeps the shift itself from
    // overflowing. The body is a small, valid picture, so only the announced length can cause the
    // refusal.
    lying.announced = 3LL << 30;
    server.route(QStringLiteral("/yalanci.png"), lying);
    // Paths on the local server have no colon, while full addresses have one after the scheme and
    // are used as they stand.
    const QString url = path.contains(u':') ? path : server.url(path);
    raw_conn(db()).execute(QStringLiteral("UPDATE Kitaplar SET kapak_url = ? WHERE kitap_id = 'SLV0001'"),
                           {url});
    raw_conn(db()).commit();
    // Must be in place before the search, which starts the worker; a message logged earlier would
    // be missed.
    core::AppLogCapture log;
    show_book_page();
    find(QStringLiteral("SLV0001"));
    QCOMPARE(w().kapak_url, std::optional<QString>(url));
    // The result comes in through the event loop, which hasn't run since the search, so the label
    // still shows the loading text, even for an address that is refused.
    QCOMPARE(w().kapak_resmi_etiketi->text(), QString("Kapak yükleniyor..."));
    QTRY_COMPARE_WITH_TIMEOUT(cover_shown(), shown, test::patience_ms);
    // Once the worker is gone nothing more can be logged by it, so the messages are compared after
    // this wait.
    QTRY_VERIFY_WITH_TIMEOUT(w().image_thread.isNull(), test::patience_ms);
    QCOMPARE(log.messages(), logged == none ? QStringList() : QStringList{logged});
    if (shown.startsWith(u'#')) {
        // Scaled to the label with its shape kept; a small picture is enlarged.
        const QSize label = w().kapak_resmi_etiketi->size();
        // The picture keeps its ratio of 2 to 3: in a label of 200 by 200 it would become 133 by
        // 200. The check below makes sure that the label is larger than the picture, so this
        // really tests enlarging.
        QCOMPARE(w().kapak_resmi_etiketi->pixmap().size(), QSize(40, 60).scaled(label, Qt::KeepAspectRatio));
        QVERIFY(label.width() > 40 && label.height() > 60);
    }
}

// Both orders of arrival matter: a late first answer must not replace the second picture, and an
// early one must not stay.
void TestBookDesk::only_the_last_cover_is_shown_data() {
    QTest::addColumn<int>("first_delay_ms");
    QTest::addColumn<int>("second_delay_ms");
    QTest::newRow("the first answers last") << 300 << 0;
    QTest::newRow("the first answers first") << 0 << 300;
}

void TestBookDesk::only_the_last_cover_is_shown() {
    QFETCH(int, first_delay_ms);
    QFETCH(int, second_delay_ms);
    LocalHttpServer server;
    server.route(QStringLiteral("/ilk.png"), {200, "image/png", png(Qt::red), first_delay_ms});
    server.route(QStringLiteral("/ikinci.png"), {200, "image/png", png(Qt::blue), second_delay_ms});
    w().islem_kapak_yukle(server.url(QStringLiteral("/ilk.png")));
    // Asking for the second cover replaces image_thread, so the first worker is remembered here. A
    // QPointer becomes null when its object is destroyed, which is how the end of that worker is
    // seen.
    const QPointer<ImageDownloader> first = w().image_thread;
    w().islem_kapak_yukle(server.url(QStringLiteral("/ikinci.png")));
    QCOMPARE(w().kapak_resmi_etiketi->text(), QString("Kapak yükleniyor..."));
    // Both workers gone: whatever either delivered has been handled.
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull() && w().image_thread.isNull(), test::patience_ms);
    // Red would mean that the first cover was shown last. The colour is read only after both
    // workers are gone, so no late answer can still change it.
    QCOMPARE(cover_shown(), QString("#0000ff"));
}

// The server takes the request and never answers, so the worker is certain to be busy when the
// window closes.
void TestBookDesk::closing_stops_a_running_download() {
    LocalHttpServer server;
    server.route(QStringLiteral("/sessiz.png"), LocalHttpServer::silence());
    w().islem_kapak_yukle(server.url(QStringLiteral("/sessiz.png")));
    const QPointer<ImageDownloader> worker = w().image_thread;
    // Waits until the request has arrived; otherwise the window might close before the worker had
    // begun to wait for an answer.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, test::patience_ms);
    QVERIFY(worker->isRunning());
    // Closing with Yes waits for the worker; destroying a running thread would end the process.
    prompter().answers = {QMessageBox::Yes};
    QVERIFY(w().close());
    // Either is fine right after closing: the worker may be destroyed already, or finished and
    // waiting to be deleted. It must not be running.
    QVERIFY(worker.isNull() || worker->isFinished());
    // From here on w() has no window to return, so the last check uses the remembered pointer
    // alone.
    fixture_->window.reset();
    QVERIFY(worker.isNull());
}

// Creates a QApplication, which widgets need, where the log tests manage with a main that has no
// GUI.
QTEST_MAIN(TestBookDesk)
#include "tst_book_desk.moc"
