/*
 * Drives the photo scan of the book form from the button click to its result: a scripted file
 * dialog hands over an image, a helper program reads it, and the tests check the button, cursor,
 * ISBN field and boxes. Each test function and data row gets a new window over a database with one
 * catalogued copy, while the temporary folder for images and scripts is shared by them all. A test
 * changes the helper by assigning barcode_reader_program before it scans. A scan finishes after
 * the click has returned, so its outcome is checked only after a timed wait.
 */
#include "app/books/barcode_scan.h"
#include "platform/key_source.h"
#include "support/barcode_images.h"
#include "support/circulation_rows.h"
#include "support/patience.h"
#include "support/scoped_variable.h"
#include "window_fixture.h"

#include <QApplication>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace test;
using namespace test::barcode_images;

namespace {

const QString isbn = QStringLiteral("9789750719387");
// The whole box of a failed scan in the kind|title|text form that shown() builds. A photo without
// an ISBN and a reader that crashes are both expected to end in it.
const QString not_found = QStringLiteral(
    "warning|Bulunamadı|Barkod okunamadı.\n\nDenenenler:\n- 4 farklı yön (Dikey/Yatay)\n- Yüksek Kontrast\n- "
    "Siyah-Beyaz Modu\n\nLütfen fotoğrafın net olduğundan emin olun.");
// The prompter records the file dialog along with the message boxes, so each expected list starts
// with this entry.
const QString file_dialog =
    QStringLiteral("file|Barkod Fotoğrafını Seç|Resim Dosyaları (*.png *.jpg *.jpeg *.bmp)");

} // namespace

// The scan button of the book form, with the real helper process.
class TestIsbnScan : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> fixture_;
    // Lives as long as the test object, so files of earlier tests stay in it; saving again under a
    // name such as arka.png replaces the older image.
    QTemporaryDir folder_;

    AnaPencere& w() { return *fixture_->window; }
    // Flattens the prompter's record to strings, so that one comparison checks the number, order
    // and content of everything shown.
    QStringList shown() const {
        QStringList out;
        for (const auto& s : fixture_->prompter->shown)
            out << s.kind + u'|' + s.title + u'|' + s.text;
        return out;
    }
    // The suffix of the name decides the image format, as no format is passed to save().
    QString saved(const QImage& image, const QString& name) {
        const QString path = folder_.filePath(name);
        image.save(path);
        return path;
    }
    // The answer must be set before the click, which asks for the file. Returns while the helper
    // may still be reading.
    void scan(const QString& path) {
        fixture_->prompter->file_answers = {path};
        w().isbn_tara_buton->click();
    }
    // The label after a scan differs from the "📷 Tara" of a new window, so on a first scan this
    // wait cannot end before the scan has run.
    void wait_for_the_scan() {
        QTRY_COMPARE_WITH_TIMEOUT(w().isbn_tara_buton->text(), QStringLiteral("📷 Foto Tara"),
                                  test::patience_ms);
    }

private slots:
    void init();
    void cleanup();

    void cancelling_the_dialog_changes_nothing();
    void a_read_isbn_is_checked_then_announced();
    void a_photo_without_an_isbn_is_a_warning_data();
    void a_photo_without_an_isbn_is_a_warning();
    void a_crashing_reader_costs_one_photo();
    void the_reader_never_sees_the_key();
};

void TestIsbnScan::init() {
    fixture_ = std::make_unique<WindowFixture>();
    // The catalogued copy carries the ISBN that the scans read, which lets a test see the ISBN
    // check find it and fill in the title.
    insert(*fixture_->db, CopyRow{.kitap_id = QStringLiteral("SLV0001"),
                                  .isbn = isbn,
                                  .kitap_adi = QStringLiteral("Küçük Prens"),
                                  .yazar = {},
                                  .kategori = {}});
    fixture_->build();
    w().barcode_reader_program = QStringLiteral(SELVOR_BARCODE_READER);
    w().menu_list->setCurrentRow(1);
    w().show();
    // A failure here makes Qt Test skip the test function, so no test runs against a window that
    // never became active.
    QVERIFY(QTest::qWaitForWindowActive(&w()));
}

void TestIsbnScan::cleanup() {
    fixture_.reset();
    // Override cursors form a stack owned by the application, not the window. A test that fails in
    // mid-scan would leave its busy cursor to the next one, so the stack is emptied.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TestIsbnScan::cancelling_the_dialog_changes_nothing() {
    w().isbn_giris->setText(QStringLiteral("yazılan"));
    // No file answer was scripted, which stands for a cancelled dialog. The label must still be
    // the initial one, not the one a finished scan leaves.
    w().isbn_tara_buton->click();
    QCOMPARE(shown(), QStringList{file_dialog});
    QCOMPARE(w().isbn_tara_buton->text(), QStringLiteral("📷 Tara"));
    QVERIFY(w().isbn_tara_buton->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(w().isbn_giris->text(), QStringLiteral("yazılan"));
}

void TestIsbnScan::a_read_isbn_is_checked_then_announced() {
    // The cover is turned by 90 degrees and its barcode has a price add-on; the field must still
    // end up with the 13 ISBN digits alone.
    scan(saved(turned(cover({ean13_with_price(isbn, QStringLiteral("51500"))}), 90),
               QStringLiteral("arka.png")));
    // The window is not held while the helper reads.
    QCOMPARE(w().isbn_tara_buton->text(), QStringLiteral("Analiz Ediliyor..."));
    QVERIFY(!w().isbn_tara_buton->isEnabled());
    QVERIFY(QApplication::overrideCursor());
    wait_for_the_scan();
    QVERIFY(w().isbn_tara_buton->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(w().isbn_giris->text(), isbn);
    // The ISBN check ran: the catalogued copy's title prefills the new copy.
    QCOMPARE(w().kitap_adi_giris->text(), QStringLiteral("Küçük Prens"));
    QVERIFY(w().statusBar()->currentMessage().endsWith(QStringLiteral("Barkod okundu: ") + isbn));
}

void TestIsbnScan::a_photo_without_an_isbn_is_a_warning_data() {
    QTest::addColumn<QImage>("photo");
    QTest::addColumn<QByteArray>("bytes"); // written instead of the photo when not empty
    QTest::newRow("EAN-8 only") << cover({code(Kind::ean8, QStringLiteral("96385074"))}) << QByteArray();
    // The same digits as the valid ISBN, so only the kind of barcode can be the reason for
    // refusing it.
    QTest::newRow("Code 128 only") << cover({code(Kind::code128, isbn)}) << QByteArray();
    QTest::newRow("a text file named .jpg") << QImage() << QByteArray("metin, fotoğraf değil");
}

void TestIsbnScan::a_photo_without_an_isbn_is_a_warning() {
    QFETCH(QImage, photo);
    QFETCH(QByteArray, bytes);
    QString path = folder_.filePath(QStringLiteral("kapak.jpg"));
    if (bytes.isEmpty()) {
        path = saved(photo, QStringLiteral("kapak.png"));
    } else {
        // The file object goes out of scope with this block, which closes the file and flushes the
        // bytes before the scan opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    w().isbn_giris->setText(QStringLiteral("önceki"));
    scan(path);
    wait_for_the_scan();
    QCOMPARE(shown(), (QStringList{file_dialog, not_found}));
    QCOMPARE(w().isbn_giris->text(), QStringLiteral("önceki"));
    QVERIFY(!QApplication::overrideCursor());
}

void TestIsbnScan::a_crashing_reader_costs_one_photo() {
    // A reader that aborts as the decoder's failed assertions do.
    const QString reader = folder_.filePath(QStringLiteral("aborting_reader"));
    QFile script(reader);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // $$ is the shell's own process id, so the helper dies by a signal instead of returning an
    // exit code.
    script.write("#!/bin/sh\nkill -ABRT $$\n");
    // Closed before it is run: the text must be on disk, and Linux refuses to execute a file that
    // is still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    w().barcode_reader_program = reader;
    scan(saved(cover({code(Kind::ean13, isbn)}), QStringLiteral("arka.png")));
    wait_for_the_scan();
    QCOMPARE(shown(), (QStringList{file_dialog, not_found}));
    // The desk goes on: the next photo is read by a working reader.
    w().barcode_reader_program = QStringLiteral(SELVOR_BARCODE_READER);
    scan(saved(cover({code(Kind::ean13, isbn)}), QStringLiteral("arka2.png")));
    QTRY_COMPARE_WITH_TIMEOUT(w().isbn_giris->text(), isbn, test::patience_ms);
}

void TestIsbnScan::the_reader_never_sees_the_key() {
    // A reader that answers the key when it was handed one, else the ISBN.
    const QString reader = folder_.filePath(QStringLiteral("key_reader"));
    QFile script(reader);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The shell prints the variable when it is set and not empty, else the ISBN. The planted key
    // is itself a well-formed ISBN, so a leak would show up as 9781234567897 in place of
    // 9789750719387 and not as an unreadable photo.
    script.write("#!/bin/sh\nprintf '%s' \"${SELVOR_DB_KEY:-" + isbn.toLatin1() + "}\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // As if the key were still in this process's environment.
    const ScopedVariable key(platform::InstalledKeySource::env_variable, QStringLiteral("9781234567897"));
    const QString photo = saved(cover({code(Kind::ean13, isbn)}), QStringLiteral("arka.png"));
    // The blocking read and the window's own scan are checked one after the other with the same
    // script and photo.
    QCOMPARE(BarcodeScan::read_blocking(reader, photo, [] { return false; }), isbn);
    w().barcode_reader_program = reader;
    scan(photo);
    QTRY_COMPARE_WITH_TIMEOUT(w().isbn_giris->text(), isbn, test::patience_ms);
}

QTEST_MAIN(TestIsbnScan)
#include "tst_isbn_scan.moc"
