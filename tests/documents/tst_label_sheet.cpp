// The label sheet read back by poppler (text positions, pages) and by zxing-cpp (each label's
// barcode rendered and decoded), the Code 128 symbols decoded on their own, the output names,
// the atomic save and the label folder.
#include "core/app_error.h"
#include "core/app_log_channel.h"
#include "core/clock.h"
#include "documents/code128.h"
#include "documents/label_folder.h"
#include "documents/label_sheet.h"
#include "label_sheet_reader.h"
#include "platform/zxing_options.h"
#include "support/scoped_variable.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace test::label_sheet;

namespace {

// Used both for rendering and for turning millimetres into pixels, so the two agree. A pixel is
// about 0.085 mm, which makes the half-millimetre tolerance roughly six pixels.
constexpr double dpi = 300;
constexpr double tolerance_mm = 0.5;

// Returns the text of the barcode in the picture, or nothing when no valid one is read.
std::optional<QString> decode_code128(const QImage& picture) {
    // One byte a pixel is the layout that ImageFormat::Lum describes.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    const auto hints = platform::zxing::reader_options(ZXing::BarcodeFormat::Code128);
    // The reader looks straight at the pixels of grey, which therefore has to live until the call
    // returns. The line length is passed because QImage pads its rows to four bytes, so a row can
    // be longer than the width.
    const ZXing::Result result = ZXing::ReadBarcode(
        {grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine())},
        hints);
    if (!result.isValid())
        return std::nullopt;
    return QString::fromStdString(result.text());
}

// Dark pixels' extent in millimetres from the page's lower-left corner.
struct Ink {
    double left = 0, right = 0, low = 0, high = 0;
    double centre() const { return (left + right) / 2; }
};

// A rendered page and the way from millimetres above its lower-left corner to its pixels.
struct RenderedPage {
    // Pixel rows count down from the top while the sheet's heights count up from the foot;
    // height_mm is what py needs to turn one into the other.
    QImage image;
    double height_mm = 0;
    // Cuts off the fraction: 53 mm is 625.98 pixels and gives 625. The error stays under one
    // pixel.
    int px(double mm) const { return int(mm * dpi / 25.4); }
    // On a page 297 mm high, a height of 259 mm lies 38 mm below the top edge and gives row 448.
    int py(double mm) const { return px(height_mm - mm); }

    // The cell whose lower-left corner is (x, y) mm.
    QImage cell(double x, double y) const {
        // The upper edge of the cell is its foot plus the row height, and becomes the smaller
        // pixel row. Both corners belong to the rectangle.
        return image.copy(
            QRect(QPoint(px(x), py(y + EtiketSihirbazi::row_height)), QPoint(px(x + 48), py(y))));
    }
    // The box of the dark pixels between heights `low` and `high` mm of the cell at (x, y).
    std::optional<Ink> ink(double x, double y, double low, double high) const {
        // The limits start the wrong way round so that the first dark pixel sets all four; max_x
        // still at -1 means none was found.
        int min_x = INT_MAX, max_x = -1, min_y = INT_MAX, max_y = -1;
        // The loop starts at `high`, the smaller pixel row. The area has to lie within the image,
        // since pixel() needs valid coordinates.
        for (int row = py(y + high); row <= py(y + low); ++row)
            for (int col = px(x); col <= px(x + EtiketSihirbazi::col_width); ++col)
                if (qGray(image.pixel(col, row)) < 128) {
                    min_x = std::min(min_x, col), max_x = std::max(max_x, col);
                    min_y = std::min(min_y, row), max_y = std::max(max_y, row);
                }
        if (max_x < 0)
            return std::nullopt;
        const double mm = 25.4 / dpi;
        // One is added to the largest column and row because a pixel reaches to its far edge: a
        // single dark column is one pixel wide, not zero. The result is measured from the page's
        // corner, not the cell's.
        return Ink{min_x * mm, (max_x + 1) * mm, height_mm - (max_y + 1) * mm, height_mm - min_y * mm};
    }
};

// Both axes get the same resolution, so px can serve widths and heights. A document that cannot be
// opened gives an empty list.
QList<RenderedPage> render(const QString& path) {
    QList<RenderedPage> pages;
    const std::unique_ptr<Poppler::Document> document = open(path);
    for (int i = 0; document && i < document->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        pages << RenderedPage{page->renderToImage(dpi, dpi), page->pageSizeF().height() * mm_per_point};
    }
    return pages;
}

// The lower-left corner of the cell of the label at `index` on its page.
QPointF cell_corner(qsizetype index) {
    // Forty labels fill a page, four across and ten down from the top. Index 39 is column 3 of row
    // 9, at 5 + 144 = 149 and 259 - 252 = 7 mm; index 40 starts again at (5, 259) on the next
    // page.
    const qsizetype place = index % 40;
    return {5.0 + double(place % 4) * 48, 259.0 - double(place / 4) * 28};
}

// Numbers start at 1 and are padded to five digits, so index 0 holds SLV00001.
QList<LabelRecord> records(int count) {
    QList<LabelRecord> list;
    for (int i = 1; i <= count; ++i)
        list << LabelRecord{QStringLiteral("SLV%1").arg(i, 5, 10, QLatin1Char('0')),
                            QStringLiteral("Kitap %1").arg(i)};
    return list;
}

// The bars of a symbol as an image: `module_px` pixels a module, quiet zones, white around.
QImage draw_symbol(const QList<int>& widths, int module_px = 3) {
    // The image is as wide as all bars and spaces plus a quiet zone at either end, which a reader
    // needs to find the symbol.
    int modules = 2 * code128::quiet_zone_modules;
    for (const int w : widths)
        modules += w;
    QImage image(modules * module_px, 80, QImage::Format_Grayscale8);
    image.fill(255);
    int x = code128::quiet_zone_modules * module_px;
    // Widths alternate between bar and space, beginning with a bar, so the even entries are drawn.
    // A space only moves x on.
    for (qsizetype i = 0; i < widths.size(); ++i) {
        for (int c = 0; c < widths[i] * module_px; ++c)
            for (int r = 10; r < 70; ++r)
                if (i % 2 == 0)
                    image.setPixel(x + c, r, qRgb(0, 0, 0));
        x += widths[i] * module_px;
    }
    return image;
}

// Takes the place of folder creation in label_folder::choose. A path that begins with one of the
// given prefixes is refused with an error, so listing a root refuses the folders below it too.
class RecordingCreator {
public:
    explicit RecordingCreator(QStringList failing) : failing_(std::move(failing)) {}
    std::error_code operator()(const QString& path) {
        for (const QString& part : failing_)
            if (path.startsWith(part))
                return std::make_error_code(std::errc::read_only_file_system);
        // Other paths are really created, which the check for an existing folder at the end of
        // label_folder_choice relies on.
        return platform::create_folder(path);
    }

private:
    QStringList failing_;
};

} // namespace

// The tests share one temporary folder for the whole run. The writer does not overwrite an
// existing sheet but picks another name, so each test uses its own file names and reads the path
// that the writer returns. Tests that check for leftover files make a folder of their own.
class TestLabelSheet : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString in_dir(const QString& name) const { return dir.filePath(name); }

private slots:
    void code128_symbols_decode_to_their_text_data() {
        QTest::addColumn<QString>("text");
        QString printable;
        // The 95 printable ASCII characters go out in pieces of 16, the last one holding 15.
        for (char16_t c = 32; c < 127; ++c)
            printable += QChar(c);
        for (int chunk = 0; chunk < printable.size(); chunk += 16)
            QTest::addRow("printable from %d", chunk) << printable.mid(chunk, 16);
        // Code 128 can pack two digits into one symbol, so every pair from 00 to 99 is tried.
        // Pieces of 40 digits are even and keep the pairs whole.
        QString pairs;
        for (int n = 0; n < 100; ++n)
            pairs += QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        for (int chunk = 0; chunk < pairs.size(); chunk += 40)
            QTest::addRow("digit pairs from %d", chunk) << pairs.mid(chunk, 40);
        QTest::newRow("two digits") << QStringLiteral("42");
        // An odd number of digits leaves one that cannot be packed as part of a pair.
        QTest::newRow("three digits") << QStringLiteral("123");
        QTest::newRow("odd run inside letters") << QStringLiteral("SLV12345");
        QTest::newRow("even run then letters") << QStringLiteral("1234ab");
        QTest::newRow("lower case and spaces") << QStringLiteral("kitap 7 a");
        // Control characters and lower-case letters belong to different code sets, so this text
        // forces a change of set. The hex escape ends before z, which is not a hex digit.
        QTest::newRow("control characters") << QStringLiteral("AB\tC\x01z");
        QTest::newRow("empty") << QString();
    }
    void code128_symbols_decode_to_their_text() {
        QFETCH(QString, text);
        const std::optional<QList<int>> widths = code128::widths(text);
        QVERIFY(widths);
        if (text.isEmpty())
            return; // a symbol without data is valid Code 128 but no reader reports it
        QCOMPARE(decode_code128(draw_symbol(*widths)), std::optional<QString>(text));
    }

    void code128_refuses_characters_beyond_ascii_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("Turkish capital") << QStringLiteral("KİTAP1");
        // This letter is U+00E7, which fits in one byte but lies above 127: the limit is ASCII,
        // not Latin-1.
        QTest::newRow("Latin-1 letter") << QStringLiteral("abç");
        QTest::newRow("emoji") << QStringLiteral("A📚");
    }
    void code128_refuses_characters_beyond_ascii() {
        QFETCH(QString, text);
        // Refusal is an empty optional, unlike empty text, which does give widths.
        QVERIFY(!code128::widths(text));
    }

    // Frame corner, barcode and text of the label at `index` of a sheet of `count` labels, on
    // the page it belongs to, within half a millimetre.
    void labels_sit_on_the_grid_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("pages");
        // The index is the last label of its sheet in each row, so the label under test is on the
        // last page, and the test can look there.
        QTest::newRow("one label, top-left") << 1 << 0 << 1;
        QTest::newRow("fourth, top-right") << 4 << 3 << 1;
        QTest::newRow("fifth starts the second row") << 5 << 4 << 1;
        QTest::newRow("fortieth, bottom-right") << 40 << 39 << 1;
        QTest::newRow("forty-first alone on page two") << 41 << 40 << 2;
        QTest::newRow("eighty fill two pages") << 80 << 79 << 2;
    }
    void labels_sit_on_the_grid() {
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(int, pages);
        const QList<LabelRecord> list = records(count);
        EtiketSihirbazi writer(in_dir(QStringLiteral("grid_%1.pdf").arg(count)));
        const QString path = writer.pdf_olustur(list);

        const QList<QList<Word>> words_by_page = words(path);
        // Checked before last() is called, which needs a list that is not empty.
        QCOMPARE(words_by_page.size(), pages);
        const QList<Word>& last_page = words_by_page.last();
        // One word a label: a sheet of 41 has a single word on page two. A printed book name would
        // raise the count.
        QCOMPARE(last_page.size(), index % 40 + 1);
        const auto found = std::find_if(last_page.cbegin(), last_page.cend(),
                                        [&](const Word& w) { return w.text == list[index].kitap_id; });
        QVERIFY(found != last_page.cend());
        const Word& word = *found;

        const QPointF corner = cell_corner(index);
        const double x = corner.x(), y = corner.y();
        // Half the cell width of 48 mm is 24, so the fourth label, with its corner at 149, is
        // centred on 173 mm.
        QVERIFY2(qAbs(word.centre() - (x + 24)) < tolerance_mm, qPrintable(QString::number(word.centre())));
        QVERIFY(word.bottom < y + 4 && word.top > y + 4); // the baseline lies inside the word's box

        // The cell is searched in two bands that meet at 9 mm, above the id and below the bars'
        // foot at 10, so neither picks up the other's ink.
        const RenderedPage page = render(path).last();
        // The text's ink sits on its baseline (the ids have no descenders) and is centred.
        const std::optional<Ink> text = page.ink(x, y, 0.5, 9);
        QVERIFY(text);
        QVERIFY2(qAbs(text->low - (y + 4)) < tolerance_mm, qPrintable(QString::number(text->low)));
        QVERIFY(qAbs(text->centre() - (x + 24)) < tolerance_mm);
        // The bars reach from 10 to 24 mm above the cell's foot, centred on the cell.
        const std::optional<Ink> bars = page.ink(x, y, 9, 27);
        QVERIFY(bars);
        QVERIFY2(qAbs(bars->low - (y + 10)) < tolerance_mm, qPrintable(QString::number(bars->low)));
        QVERIFY(qAbs(bars->high - (y + 24)) < tolerance_mm);
        QVERIFY(qAbs(bars->centre() - (x + 24)) < tolerance_mm);
    }

    void every_label_decodes_to_its_id() {
        QList<LabelRecord> list = records(39);
        // These make 41 labels, so the last one is decoded from a second page. They also add lower
        // case, a space and a single digit to the ids tried.
        list << LabelRecord{QStringLiteral("ab c"), QString()} << LabelRecord{QStringLiteral("7"), QString()};
        EtiketSihirbazi writer(in_dir(QStringLiteral("decode.pdf")));
        const QList<RenderedPage> pages = render(writer.pdf_olustur(list));
        QCOMPARE(pages.size(), 2);
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QPointF corner = cell_corner(i);
            // Cutting out one cell leaves the reader a single barcode to find, so an id cannot be
            // read from a neighbour.
            const QImage cell = pages[i / 40].cell(corner.x(), corner.y());
            QCOMPARE(decode_code128(cell), std::optional<QString>(list[i].kitap_id));
        }
    }

    void an_id_code128_cannot_carry_is_printed_without_a_barcode_and_logged() {
        // Has to exist before the sheet is written in order to catch the message.
        const core::AppLogCapture log;
        const QList<LabelRecord> list{{QStringLiteral("KİTAP-1"), QString()},
                                      {QStringLiteral("SLV2"), QString()}};
        EtiketSihirbazi writer(in_dir(QStringLiteral("uncodable.pdf")));
        const QString path = writer.pdf_olustur(list);

        QCOMPARE(printed_ids(path), QStringList({QStringLiteral("KİTAP-1"), QStringLiteral("SLV2")}));
        const RenderedPage page = render(path).first();
        // The first cell has no ink where the bars would be but does have its text below.
        QVERIFY(!page.ink(5, 259, 9, 27));
        QVERIFY(page.ink(5, 259, 0.5, 9));
        // The second label, 48 mm to the right at x = 53, keeps its barcode: one id that cannot be
        // coded does not affect the next.
        QCOMPARE(decode_code128(page.cell(53, 259)), std::optional<QString>(QStringLiteral("SLV2")));
        QCOMPARE(log.messages(), QStringList(QStringLiteral("Etiket barkodsuz basıldı: KİTAP-1")));
    }

    void an_existing_sheet_is_kept_and_the_new_one_stamped() {
        // The clock stands still for all three writes, so they get the same stamp and need the
        // endings _2 and _3 to differ.
        const core::ScopedClock clock(
            std::make_shared<core::FixedClock>(QDateTime(QDate(2024, 3, 12), QTime(10, 15, 0))));
        const QString wanted = in_dir(QStringLiteral("Etiketler.pdf"));
        QFile old(wanted);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("eski");
        old.close();

        EtiketSihirbazi writer(wanted);
        QStringList written;
        // The same writer is used again and again; each name is built from the wanted one, not
        // from the file written before, so the stamps do not pile up.
        for (int i = 0; i < 3; ++i)
            written << writer.pdf_olustur(records(1));
        QCOMPARE(written, QStringList({in_dir(QStringLiteral("Etiketler_20240312_101500.pdf")),
                                       in_dir(QStringLiteral("Etiketler_20240312_101500_2.pdf")),
                                       in_dir(QStringLiteral("Etiketler_20240312_101500_3.pdf"))}));
        QCOMPARE(writer.last_output, std::optional<QString>(written.last()));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("eski"));
        for (const QString& path : written)
            QCOMPARE(printed_ids(path), QStringList(QStringLiteral("SLV00001")));
    }

    void a_failed_sheet_leaves_no_file() {
        const QString missing_folder = in_dir(QStringLiteral("yok/Etiketler.pdf"));
        EtiketSihirbazi unwritable(missing_folder);
        QVERIFY_THROWS_EXCEPTION(core::AppError, unwritable.pdf_olustur(records(3)));
        // The path that was tried is kept even though the writing failed.
        QCOMPARE(unwritable.last_output, std::optional<QString>(missing_folder));
        QVERIFY(!QFileInfo::exists(missing_folder));

        QTemporaryDir own;
        EtiketSihirbazi stopped(own.filePath(QStringLiteral("Etiketler.pdf")));
        QList<qsizetype> told;
        // Returning false stops the writing: 40 is below 80 and goes on, 80 is not and ends it
        // with 20 of the 100 labels undrawn.
        const auto stop_after_two_pages = [&told](qsizetype drawn) {
            told << drawn;
            return drawn < 80;
        };
        QVERIFY_THROWS_EXCEPTION(core::AppError, stopped.pdf_olustur(records(100), stop_after_two_pages));
        QCOMPARE(told, QList<qsizetype>({40, 80}));
        // Hidden files are listed too, so a temporary file whose name starts with a dot would also
        // be noticed.
        QCOMPARE(QDir(own.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Steps of any size, across page breaks, give the pages of the whole list written at once.
    void a_sheet_in_steps_has_the_pages_of_the_whole_list() {
        const QList<LabelRecord> list = records(121);
        // The sizes add up to 121 and the steps end at 17, 57, 58, 81 and 121, none of them on a
        // page break at 40, 80 or 120.
        const QList<qsizetype> step_sizes{17, 40, 1, 23, 40};
        qsizetype taken = 0;
        qsizetype step = 0;
        QList<qsizetype> told;
        EtiketSihirbazi stepped(in_dir(QStringLiteral("stepped.pdf")));
        const QString path = stepped.write_in_steps(
            [&] {
                // When the sizes are used up the step returns an empty list, which tells the
                // writer that there are no more labels.
                const qsizetype size = step < step_sizes.size() ? step_sizes[step++] : 0;
                const QList<LabelRecord> next = list.mid(taken, size);
                taken += next.size();
                return next;
            },
            [&told](qsizetype drawn) {
                told << drawn;
                return true;
            });
        QCOMPARE(taken, list.size());
        // Progress is told by page and not by step, with a last call for the page that holds a
        // single label.
        QCOMPARE(told, QList<qsizetype>({40, 80, 120, 121}));

        const QList<QList<Word>> in_steps = words(path);
        const QList<QList<Word>> at_once =
            words(EtiketSihirbazi(in_dir(QStringLiteral("once.pdf"))).pdf_olustur(list));
        QCOMPARE(in_steps.size(), 4);
        QCOMPARE(in_steps.size(), at_once.size());
        for (qsizetype page = 0; page < at_once.size(); ++page) {
            QCOMPARE(in_steps[page].size(), at_once[page].size());
            for (qsizetype i = 0; i < at_once[page].size(); ++i) {
                QCOMPARE(in_steps[page][i].text, at_once[page][i].text);
                // Both sheets should be laid out alike, so the positions are held to a hundredth
                // of a millimetre, much closer than the grid test.
                QVERIFY(qAbs(in_steps[page][i].left - at_once[page][i].left) < 0.01);
                QVERIFY(qAbs(in_steps[page][i].bottom - at_once[page][i].bottom) < 0.01);
            }
        }
        QCOMPARE(printed_ids(path).size(), list.size());
        QCOMPARE(printed_ids(path).last(), list.last().kitap_id);
    }

    // A step that cannot be had after pages were already written leaves no file, not even the
    // temporary one the pages went into.
    void a_step_that_fails_leaves_no_file() {
        QTemporaryDir own;
        EtiketSihirbazi writer(own.filePath(QStringLiteral("Etiketler.pdf")));
        int steps = 0;
        // Three steps of 40 labels fill three pages before the fourth throws. The count afterwards
        // shows that no further step is asked for.
        QVERIFY_THROWS_EXCEPTION(core::AppError, writer.write_in_steps([&] {
            if (++steps > 3)
                throw core::AppError(QStringLiteral("okunamadı"));
            return records(40);
        }));
        QCOMPARE(steps, 4);
        QCOMPARE(QDir(own.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void a_bare_name_goes_into_the_label_folder() {
        // The default name has no folder part and is put into the label folder; a name that has
        // one, such as alt/E.pdf, is kept as given.
        QCOMPARE(EtiketSihirbazi().dosya_adi,
                 QDir(label_folder::current()).filePath(QStringLiteral("Etiketler.pdf")));
        QCOMPARE(EtiketSihirbazi(QStringLiteral("alt/E.pdf")).dosya_adi, QStringLiteral("alt/E.pdf"));
    }

    void label_folder_choice_data() {
        QTest::addColumn<bool>("packaged");
        QTest::addColumn<QString>("programdata");
        QTest::addColumn<QString>("localappdata");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QString>("expected");
        const QString pd = dir.filePath(QStringLiteral("pd")), lad = dir.filePath(QStringLiteral("lad"));
        const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        const QString cwd = QDir::currentPath();
        // When not packaged, the working directory is chosen even though both variables are set.
        QTest::newRow("run from the source tree") << false << pd << lad << QStringList() << cwd;
        QTest::newRow("program data") << true << pd << lad << QStringList() << pd + "/Selvor_Revevariz";
        // Refusing the first folder moves the choice on to the one under LOCALAPPDATA.
        QTest::newRow("program data refused")
            << true << pd << lad << QStringList{pd} << lad + "/Selvor_Revevariz";
        QTest::newRow("program data unset")
            << true << QString() << lad << QStringList() << lad + "/Selvor_Revevariz";
        // The generic data location has to be refused as well before the working directory is left
        // as the last resort.
        QTest::newRow("every folder refused") << true << pd << lad << QStringList{pd, lad, generic} << cwd;
    }
    void label_folder_choice() {
        QFETCH(bool, packaged);
        QFETCH(QString, programdata);
        QFETCH(QString, localappdata);
        QFETCH(QStringList, failing);
        QFETCH(QString, expected);
        // Both variables must be set before choose runs, and the objects stay in scope until the
        // checks are done.
        const test::ScopedVariable pd("PROGRAMDATA", programdata);
        const test::ScopedVariable lad("LOCALAPPDATA", localappdata);
        QCOMPARE(label_folder::choose(packaged, RecordingCreator(failing)), expected);
        // The working directory exists anyway, so the check is for the folders that choose had to
        // create.
        if (expected != QDir::currentPath())
            QVERIFY(QFileInfo(expected).isDir());
    }
};

// Unlike the certificate test this one draws text, which needs a GUI application for its fonts.
QTEST_MAIN(TestLabelSheet)
#include "tst_label_sheet.moc"
