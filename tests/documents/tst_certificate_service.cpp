/*
 * Checks which certificates are built from the badge lists on student rows, which updated lists
 * come back for storing, and how the HTML looks once a browser has printed it. The service tests
 * fill a temporary database through add_badged_student and build with the fixed issue_day.
 * Building and storing are separate steps: whole_school hands printed_updates to mark_as_printed
 * and then builds again to see that nothing is left. The escaping test calls certificate_page
 * directly and needs no database. The browser test prints the HTML to PDF and reads the pages back
 * with poppler, where overlapping_words looks for text drawn over text.
 */
#include "documents/certificate_page.h"
#include "documents/certificate_service.h"
#include "support/patience.h"
#include "support/raw_sql.h"
#include "support/student_rows.h"
#include "support/temp_database.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <poppler-qt6.h>

#include <stdexcept>

namespace {

// A fixed day keeps the date text predictable; its one-digit day and month also show the zero
// padding, as whole_school expects 07.03.2025.
const QDate issue_day(2025, 3, 7);

// Adds a student, then writes the two badge columns with raw SQL, so a test can store any text in
// them, however untidy. The name doubles as the school number, so students of one test need
// different names to get different numbers. Leaving out basilan means nothing has been certified
// yet. The returned id is what printed_updates is compared with.
qint64 add_badged_student(DatabaseManager& db, const QString& ad, const QVariant& rozetler,
                          const QVariant& basilan = QVariant(), const QVariant& sinif = QStringLiteral("7-B"),
                          const QString& durum = QStringLiteral("Aktif")) {
    const qint64 id = test::add_student(db, {.okul_no = ad, .ad = ad, .sinif = sinif, .durum = durum});
    // The values are bound by position: badges, certified list, then the id for the WHERE clause.
    test::raw_conn(db).execute(
        QStringLiteral("UPDATE Ogrenciler SET rozetler = ?, basilan_sertifikalar = ? WHERE ogrenci_id = ?"),
        {rozetler, basilan, id});
    // Ends the raw transaction, so the update is not left pending when the service reads the row.
    test::raw_conn(db).commit();
    return id;
}

// The badge of every certificate in the document, in order.
QStringList badges_in(const QString& html) {
    QStringList badges;
    // The capture stops at the next tag and is not unescaped, so a badge with an ampersand would
    // come back as &amp;. The class attribute must match exactly; a change in the page's markup
    // would leave the list empty.
    static const QRegularExpression badge(QStringLiteral("<div class=\"certificate-badge\">([^<]*)</div>"));
    // Matches come in document order and repeats are kept, which the twice earned row relies on.
    for (const auto& match : badge.globalMatch(html))
        badges << match.captured(1);
    return badges;
}

// The first two words on the page whose boxes cover each other, as "a / b"; empty when none do.
// Neighbours on one line may touch, so a box is taken a little inside its edges.
QString overlapping_words(const Poppler::Page& page) {
    const std::vector<std::unique_ptr<Poppler::TextBox>> words = page.textList();
    // Each side moves in by half a point, so boxes must overlap by more than one point in both
    // directions to count. Two words meeting at x = 100 shrink to 99.5 and 100.5 and stay apart.
    const auto inner = [](const QRectF& box) {
        return box.adjusted(0.5, 0.5, -0.5, -0.5);
    };
    // Starting b after a looks at each pair once and keeps a word from being compared with itself.
    for (size_t a = 0; a < words.size(); ++a)
        for (size_t b = a + 1; b < words.size(); ++b)
            if (inner(words[a]->boundingBox()).intersects(inner(words[b]->boundingBox())))
                return words[a]->text() + QStringLiteral(" / ") + words[b]->text();
    return {};
}

} // namespace

// Qt Test runs new_badges_of_a_student once for each row of its _data slot. The tests that need a
// database open their own, so no student carries over from one row or test to the next.
class TestCertificateService : public QObject {
    Q_OBJECT

private slots:
    // Which badges of one student get a certificate, and the certified list stored afterwards.
    void new_badges_of_a_student_data() {
        // The two inputs are QVariant so that a row can leave a column without a value, which a
        // QString column could not tell from empty text.
        QTest::addColumn<QVariant>("rozetler");
        QTest::addColumn<QVariant>("basilan");
        QTest::addColumn<QStringList>("certificates");
        QTest::addColumn<QString>("stored");
        const QString bronze = QStringLiteral("🥉 Bronz Okur");
        const QString silver = QStringLiteral("🥈 Gümüş Okur");
        const QString both = bronze + QStringLiteral(", ") + silver;
        // Bronze is already certified, so silver alone gets a certificate and is appended to the
        // stored list.
        QTest::newRow("one certified") << QVariant(both) << QVariant(bronze) << QStringList{silver} << both;
        // Spaces around a badge are trimmed and empty parts between commas are dropped; the stored
        // list is joined again with a comma and one space.
        QTest::newRow("messy commas") << QVariant(QStringLiteral("  🥉 Bronz Okur ,, 🥈 Gümüş Okur,"))
                                      << QVariant() << QStringList{bronze, silver} << both;
        // A certified badge the student no longer holds stays in the list but gets no new
        // certificate.
        QTest::newRow("gone badge stays first")
            << QVariant(silver) << QVariant(QStringLiteral("Eski Rozet")) << QStringList{silver}
            << QStringLiteral("Eski Rozet, 🥈 Gümüş Okur");
        // Badges are compared with case, so the capitalised one counts as new and both spellings
        // end up stored.
        QTest::newRow("case differs")
            << QVariant(QStringLiteral("Kitap Kurdu")) << QVariant(QStringLiteral("kitap kurdu"))
            << QStringList{QStringLiteral("Kitap Kurdu")} << QStringLiteral("kitap kurdu, Kitap Kurdu");
        // Repeats among new badges are not merged: two entries give two certificates and are
        // stored twice.
        QTest::newRow("twice earned")
            << QVariant(QStringLiteral("Okur, Okur")) << QVariant()
            << QStringList{QStringLiteral("Okur"), QStringLiteral("Okur")} << QStringLiteral("Okur, Okur");
    }
    void new_badges_of_a_student() {
        QFETCH(QVariant, rozetler);
        QFETCH(QVariant, basilan);
        QFETCH(QStringList, certificates);
        QFETCH(QString, stored);
        test::TempDatabase temp;
        auto db = temp.open();
        const qint64 id = add_badged_student(*db, QStringLiteral("Ece"), rozetler, basilan);
        const CertificateBuildResult result =
            CertificateService(*db).build_new_certificates(QStringLiteral("Okul"), issue_day);
        QCOMPARE(badges_in(result.html_content), certificates);
        QCOMPARE(result.certificate_count, certificates.size());
        QCOMPARE(result.student_count, 1);
        // The extra parentheses keep the macro from splitting its argument at the commas inside
        // the type and the braces.
        QCOMPARE(result.printed_updates, (QList<std::pair<qint64, QString>>{{id, stored}}));
    }

    // Students with nothing new, archived students and students without badges give nothing;
    // counts, order and page breaks follow the students that do.
    void whole_school() {
        test::TempDatabase temp;
        auto db = temp.open();
        // The badge is both earned and certified, so there is nothing new.
        add_badged_student(*db, QStringLiteral("Tam"), QStringLiteral("A"), QStringLiteral("A"));
        // This student does have an uncertified badge; the status Mezun in place of Aktif is what
        // keeps it out.
        add_badged_student(*db, QStringLiteral("Arşivli"), QStringLiteral("A"), QVariant(),
                           QStringLiteral("8-A"), QStringLiteral("Mezun"));
        add_badged_student(*db, QStringLiteral("Boş"), QVariant());
        // Two badges here and one below make three certificates for two students, so the two
        // counts cannot be mixed up unnoticed.
        const qint64 first = add_badged_student(*db, QStringLiteral("Bir"), QStringLiteral("A, B"));
        const qint64 second = add_badged_student(*db, QStringLiteral("İki"), QStringLiteral("C"));
        CertificateService service(*db);
        const CertificateBuildResult result =
            service.build_new_certificates(QStringLiteral("  Okul  "), issue_day);
        QCOMPARE(badges_in(result.html_content), (QStringList{"A", "B", "C"}));
        QCOMPARE(result.student_count, 2);
        QCOMPARE(result.certificate_count, 3);
        // The search text leaves the tag open because further attributes follow the class.
        QCOMPARE(result.html_content.count(QStringLiteral("<section class=\"selvor-certificate\"")), 3);
        QVERIFY(result.html_content.startsWith(QStringLiteral("<!DOCTYPE html>\n<html lang=\"tr\">")));
        QVERIFY(result.html_content.endsWith(QStringLiteral("</section></body>\n</html>")));
        // Without this rule the page break after the last certificate could add a blank page. It
        // applies because the last section is also the last child of the body, as the check on the
        // ending shows.
        QVERIFY(result.html_content.contains(
            QStringLiteral(".selvor-certificate:last-child { page-break-after: auto; }")));
        QVERIFY(result.html_content.contains(QStringLiteral("<strong>07.03.2025</strong>Tarih")));
        // The school name was passed with spaces around it, so this also shows that it is trimmed.
        QVERIFY(result.html_content.contains(QStringLiteral("<strong>Okul Yönetimi</strong>İmza")));
        // Nothing is fetched when the file is opened: no address, no outside style or font.
        for (const char* outside : {"http:", "https:", "url(", "@import", "<link", "<script"})
            QVERIFY2(!result.html_content.contains(QLatin1String(outside)), outside);

        // Once these lists are stored, the second build finds every badge certified and returns
        // empty HTML, not a document without sections.
        service.mark_as_printed(result.printed_updates);
        for (const auto& [id, text] : QList<std::pair<qint64, QString>>{{first, "A, B"}, {second, "C"}}) {
            const auto row =
                test::raw_conn(*db)
                    .execute(
                        QStringLiteral("SELECT basilan_sertifikalar FROM Ogrenciler WHERE ogrenci_id = ?"),
                        {id})
                    .fetchone();
            QCOMPARE(row->at(0).toString(), text);
        }
        const CertificateBuildResult again =
            service.build_new_certificates(QStringLiteral("Okul"), issue_day);
        QVERIFY(again.html_content.isEmpty());
        QCOMPARE(again.student_count, 0);
        QVERIFY(again.printed_updates.isEmpty());
    }

    // Every text taken from the data is escaped wherever it stands, so a name cannot add markup.
    void texts_are_escaped() {
        const QString section =
            certificate_page::section(QStringLiteral("A&B <Lisesi>"), QStringLiteral("O'Brien <b>&\""),
                                      QStringLiteral("<9>"), QStringLiteral("\"Rozet\""), issue_day);
        // The name stands in an attribute here, where a bare double quote would end the value
        // early.
        QVERIFY(section.contains(QStringLiteral(
            "aria-label=\"O&#x27;Brien &lt;b&gt;&amp;&quot; için Selvor Diveverov başarı sertifikası\"")));
        QVERIFY(section.contains(
            QStringLiteral("<div class=\"certificate-student\">O&#x27;Brien &lt;b&gt;&amp;&quot;</div>")));
        QVERIFY(section.contains(
            QStringLiteral("<div class=\"certificate-class\">&lt;9&gt; sınıfı öğrencisi</div>")));
        QVERIFY(section.contains(QStringLiteral("<div class=\"certificate-badge\">&quot;Rozet&quot;</div>")));
        QVERIFY(section.contains(QStringLiteral("<strong>A&amp;B &lt;Lisesi&gt; Yönetimi</strong>")));
        QVERIFY(!section.contains(QStringLiteral("<b>")));
        // A placeholder-like name is taken as it is, never substituted.
        QVERIFY(certificate_page::section("%2", "%1 %3", "", "x", issue_day)
                    .contains("certificate-student\">%1 %3</div>"));
    }

    void blank_school_name_is_refused() {
        test::TempDatabase temp;
        auto db = temp.open();
        // With a new badge waiting, the refusal can only come from the school name and not from
        // having nothing to print.
        add_badged_student(*db, QStringLiteral("Ece"), QStringLiteral("A"));
        try {
            // Three spaces are not empty text, so the name has to be trimmed before it is checked.
            CertificateService(*db).build_new_certificates(QStringLiteral("   "), issue_day);
            QFAIL("a blank school name was accepted");
        } catch (const std::invalid_argument& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Sertifika için okul adı zorunludur."));
        }
    }

    // The document in a real browser: one A4 landscape page per certificate, the Turkish letters
    // and the emoji of the badge on the page, no request leaving the machine, and no text drawn
    // over another (the installed fonts are wider than the ones the page names, and a long name
    // takes two lines).
    void renders_one_certificate_a_page_in_a_browser() {
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (chromium.isEmpty())
            QSKIP("chromium is not installed (scripts/install-deps.sh installs it)");
        test::TempDatabase temp;
        auto db = temp.open();
        add_badged_student(*db, QStringLiteral("Çağrı Şükrü"),
                           QStringLiteral("🥉 Bronz Okur, 🥈 Gümüş Okur"));
        add_badged_student(*db, QStringLiteral("Ömer İğde"), QStringLiteral("🏅 Kitap Kurdu"));
        add_badged_student(*db, QStringLiteral("Abdurrahman Muhammed Emirhan Karamanoğlu"),
                           QStringLiteral("🥇 Altın Okur"), QVariant(), QStringLiteral("12-F"));
        const CertificateBuildResult result =
            CertificateService(*db).build_new_certificates(QStringLiteral("Gökçeada Lisesi"), issue_day);
        QDir folder(temp.folder());
        QFile html(folder.filePath(QStringLiteral("sertifika.html")));
        QVERIFY(html.open(QIODevice::WriteOnly));
        html.write(result.html_content.toUtf8());
        // Closing flushes the HTML to disk before the browser, a separate process, reads it.
        html.close();
        const QString pdf = folder.filePath(QStringLiteral("sertifika.pdf"));
        QProcess browser;
        // The separate profile keeps the run apart from the user's own browser data, and leaving
        // out the header and footer keeps the browser's own text off the pages that are searched
        // below.
        browser.start(chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--no-pdf-header-footer",
                                 "--user-data-dir=" + folder.filePath("profile"), "--print-to-pdf=" + pdf,
                                 QUrl::fromLocalFile(html.fileName()).toString()});
        QVERIFY(browser.waitForFinished(test::patience_ms));
        // Success is judged by the PDF being there; the browser's error output becomes the failure
        // message.
        QVERIFY2(QFileInfo::exists(pdf), browser.readAllStandardError().constData());

        const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(pdf);
        QVERIFY(document);
        QCOMPARE(document->numPages(), 4);
        // Each page's student and badge, whatever order the students come in.
        const QStringList expected{
            "Abdurrahman Muhammed Emirhan Karamanoğlu Kaya: 🥇 Altın Okur",
            "Çağrı Şükrü Kaya: 🥈 Gümüş Okur",
            "Çağrı Şükrü Kaya: 🥉 Bronz Okur",
            "Ömer İğde Kaya: 🏅 Kitap Kurdu",
        };
        QStringList found;
        for (int i = 0; i < 4; ++i) {
            const std::unique_ptr<Poppler::Page> page = document->page(i);
            const QSizeF size = page->pageSizeF(); // points
            // A4 on its side is 297 by 210 mm, which is 841.9 by 595.3 points at 72 to the inch.
            QVERIFY2(qAbs(size.width() - 841.9) < 2 && qAbs(size.height() - 595.3) < 2, "not A4 landscape");
            // An empty rectangle asks poppler for the whole page. Folding white space lets a name
            // broken over two lines still match.
            const QString text = page->text(QRectF()).simplified();
            for (const QString& certificate : expected) {
                const QStringList parts = certificate.split(QStringLiteral(": "));
                // Both parts must match, since one student has two pages and the name alone would
                // fit either.
                if (text.contains(parts[0]) && text.contains(parts[1]))
                    found << certificate;
            }
            QVERIFY2(text.contains(QStringLiteral("Gökçeada Lisesi Yönetimi")), qPrintable(text));
            const QString overlap = overlapping_words(*page);
            QVERIFY2(overlap.isEmpty(), qPrintable(QStringLiteral("page %1: %2").arg(i + 1).arg(overlap)));
        }
        // Sorting removes the page order, so expected must be in QString order too: the silver
        // medal's code point comes just before the bronze one's. A certificate missing or found
        // twice makes the lists differ.
        found.sort();
        QCOMPARE(found, expected);
    }
};

// No GUI application is needed, as poppler is used here for text and page sizes and not for
// drawing.
QTEST_GUILESS_MAIN(TestCertificateService)
#include "tst_certificate_service.moc"
