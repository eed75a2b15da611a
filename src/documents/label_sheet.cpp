/*
 * Draws barcode labels onto A4 pages and saves them as a PDF under a name that is not yet taken.
 * pdf_olustur wraps its list as a single step for write_in_steps, which fixes the output name and
 * calls write_sheet; that loop asks for labels, places each in the grid and has SheetPainter draw
 * it. Cell positions are in millimetres from the page's lower-left corner and become points from
 * the top-left only inside SheetPainter. A failure or a stop travels as an exception past the
 * commit, so the output name is never filled with half a sheet.
 */
#include "documents/label_sheet.h"

#include "core/app_error.h"
#include "core/app_log_channel.h"
#include "core/clock.h"
#include "documents/code128.h"
#include "documents/label_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

constexpr double points_per_mm = 72.0 / 25.4;

// Draws the labels on the pages of one PDF document in points, with Qt's origin at the page's
// top-left corner; positions come in millimetres from the lower-left corner.
class SheetPainter {
public:
    explicit SheetPainter(QPdfWriter& writer) : writer_(writer) {
        // One device unit per point, so lengths need no rounding of their own.
        writer_.setResolution(72);
        writer_.setPageSize(QPageSize(QPageSize::A4));
        writer_.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        // Every y position is measured from this height, so it is read only after the page size
        // and margins are set.
        page_height_ = writer_.pageLayout().fullRectPoints().height();
        if (!painter_.begin(&writer_))
            throw core::AppError(QStringLiteral("PDF belgesi başlatılamadı."));
        font_ = QFont(QStringLiteral("Helvetica"));
        font_.setBold(true);
        font_.setPointSizeF(EtiketSihirbazi::text_points);
        painter_.setFont(font_);
    }

    void new_page() {
        if (!writer_.newPage())
            throw core::AppError(QStringLiteral("PDF sayfası eklenemedi."));
    }

    // The label of `record` in the cell whose lower-left corner is (x, y).
    void draw_label(const LabelRecord& record, double x, double y) {
        using S = EtiketSihirbazi;
        QPen frame_pen(QColor::fromRgbF(0.9f, 0.9f, 0.9f));
        frame_pen.setWidthF(0.1);
        painter_.setPen(frame_pen);
        painter_.setBrush(Qt::NoBrush);
        // A QRectF starts at its top edge, so the frame's upper side, y + 26 mm, is the one
        // converted.
        painter_.drawRect(QRectF(pt(x), top(y + S::frame_height), pt(S::frame_width), pt(S::frame_height)));

        const double centre = pt(x + S::col_width / 2);
        if (const std::optional<QList<int>> widths = code128::widths(record.kitap_id))
            draw_barcode(*widths, centre, y);
        else
            core::app_log_error(QStringLiteral("Etiket barkodsuz basıldı: ") + record.kitap_id,
                                core::ValueError(QStringLiteral("Code 128 ile yazılamayan karakter")));

        painter_.setPen(Qt::black);
        // Measured against the writer, so the width comes in the same points as the centre it is
        // subtracted from. The y given to drawText is the text's baseline.
        const double advance = QFontMetricsF(font_, &writer_).horizontalAdvance(record.kitap_id);
        painter_.drawText(QPointF(centre - advance / 2, top(y + S::text_baseline)), record.kitap_id);
    }

    // Ending the painter completes the PDF. It is done by hand because the destructor could not
    // report a failure.
    void finish() {
        if (!painter_.end())
            throw core::AppError(QStringLiteral("PDF belgesi tamamlanamadı."));
    }

private:
    static double pt(double mm) { return mm * points_per_mm; }
    // Qt's y of a height `y` mm above the page's bottom edge.
    double top(double y) const { return page_height_ - pt(y); }

    // The bars of one symbol, one rectangle each, centred on `centre` with its quiet zones.
    void draw_barcode(const QList<int>& widths, double centre, double y) {
        using S = EtiketSihirbazi;
        // The symbol for "12" has 46 modules, 66 with both quiet zones. At 1 point a module the
        // first bar starts at centre - 33 + 10, which is 23 points left of the centre.
        int modules = 2 * code128::quiet_zone_modules;
        for (const int w : widths)
            modules += w;
        double left =
            centre - modules * S::bar_module_points / 2 + code128::quiet_zone_modules * S::bar_module_points;
        const double bar_top = top(y + S::barcode_bottom + S::barcode_height);
        QList<QRectF> bars;
        for (qsizetype i = 0; i < widths.size(); ++i) {
            const double w = widths[i] * S::bar_module_points;
            if (i % 2 == 0)
                bars << QRectF(left, bar_top, w, pt(S::barcode_height));
            // Spaces move the position on as well; they are just not drawn.
            left += w;
        }
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(Qt::black);
        painter_.drawRects(bars.constData(), int(bars.size()));
    }

    QPdfWriter& writer_;
    QPainter painter_;
    QFont font_;
    double page_height_ = 0;
};

[[noreturn]] void refuse_to_save(const QString& path, const QSaveFile& file) {
    throw core::AppError(QStringLiteral("Etiket dosyası kaydedilemedi: ") + path + QStringLiteral(" (") +
                         file.errorString() + u')');
}

// Without a progress function the drawing is never stopped.
void stop_if_asked(const LabelProgress& progress, qsizetype drawn) {
    if (progress && !progress(drawn))
        throw core::AppError(QStringLiteral("Etiket basımı durduruldu."));
}

// The pages go out to the file as they are finished, so the sheet is never held whole; the file
// is a temporary one until its last page, dropped by QSaveFile when the drawing fails or stops.
void write_sheet(const QString& path, const LabelSteps& next_step, const LabelProgress& progress) {
    using S = EtiketSihirbazi;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        refuse_to_save(path, file);
    {
        // The inner block destroys the painter and the writer before commit closes the file they
        // write to.
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Selvor Revevariz"));
        SheetPainter sheet(writer);
        constexpr qsizetype per_page = S::cols * S::rows;
        qsizetype drawn = 0;
        for (QList<LabelRecord> step = next_step(); !step.isEmpty(); step = next_step()) {
            for (const LabelRecord& record : std::as_const(step)) {
                // The first page is open from the start, and a further one is added only when a
                // label needs it: 40 labels fill one page and the 41st opens the second. That way
                // a full last page is not followed by a blank one.
                const qsizetype place = drawn % per_page;
                if (place == 0 && drawn > 0) {
                    stop_if_asked(progress, drawn);
                    sheet.new_page();
                }
                const int column = int(place % S::cols);
                const int row = int(place / S::cols);
                const double x = S::margin_x + column * S::col_width;
                // Row 0 is the top row, with its lower edge at 297 - 10 - 28 = 259 mm; row 9 ends
                // at 259 - 252 = 7 mm. The fifth label (place 4) goes to column 0, row 1, at x = 5
                // and y = 231.
                const double y = (S::height - S::margin_y - S::row_height) - row * S::row_height;
                sheet.draw_label(record, x, y);
                ++drawn;
            }
        }
        sheet.finish();
        // This last report covers the final page, which the loop does not announce. It comes
        // before the commit, so a stop here still leaves no file.
        stop_if_asked(progress, drawn);
    }
    if (!file.commit())
        refuse_to_save(path, file);
}

} // namespace

// fileName() drops everything up to the last slash, so it equals the name only when there is no
// folder part.
EtiketSihirbazi::EtiketSihirbazi(const QString& name)
    : dosya_adi(QFileInfo(name).fileName() == name ? QDir(label_folder::current()).filePath(name) : name) {}

QString EtiketSihirbazi::output_name(const QString& wanted) {
    if (!QFileInfo::exists(wanted))
        return wanted;
    const QFileInfo info(wanted);
    const QString suffix = info.suffix();
    // The extra 1 removes the dot: "Etiketler.pdf" splits into "Etiketler" and ".pdf". Only the
    // last dot counts, so the stem of "a.b.pdf" is "a.b".
    const QString stem = suffix.isEmpty() ? wanted : wanted.chopped(suffix.size() + 1);
    const QString dot_suffix = suffix.isEmpty() ? QString() : u'.' + suffix;
    const QString stamped = stem + u'_' + core::clock().now().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString candidate = stamped + dot_suffix;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = stamped + u'_' + QString::number(n) + dot_suffix;
    return candidate;
}

QString EtiketSihirbazi::pdf_olustur(const QList<LabelRecord>& kitap_listesi, const LabelProgress& progress) {
    // The flag makes the second call answer an empty list, which ends the sheet; without it the
    // same labels would be drawn again and again.
    bool given = false;
    return write_in_steps(
        [&] {
            if (given)
                return QList<LabelRecord>();
            given = true;
            return kitap_listesi;
        },
        progress);
}

QString EtiketSihirbazi::write_in_steps(const LabelSteps& next_step, const LabelProgress& progress) {
    const QString path = output_name(dosya_adi);
    // Set before the drawing, so it also names the attempted path when the sheet fails.
    last_output = path;
    write_sheet(path, next_step, progress);
    return path;
}
