#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One label: the copy's inventory id, printed as a Code 128 barcode and as text, and its title,
// which travels with it but is not printed.
struct LabelRecord {
    QString kitap_id;
    QString kitap_adi;
};

// Told the number of labels drawn so far after each page; answering false stops the sheet, which
// then writes nothing.
using LabelProgress = std::function<bool(qsizetype drawn)>;

// Answers the next labels of a sheet in print order, a step at a time; an empty answer ends it.
using LabelSteps = std::function<QList<LabelRecord>()>;

// Writes barcode label sheets: A4 portrait pages of 4 columns by 10 rows, each label a light grey
// frame with the id's barcode and the id in bold below it. Lengths are in millimetres from the
// page's lower-left corner. Uses no widget, so a worker thread may draw a sheet.
class EtiketSihirbazi {
public:
    // A bare name goes into the label folder (label_folder::current()); a name with a folder part
    // is used as it is.
    explicit EtiketSihirbazi(const QString& dosya_adi = QStringLiteral("Etiketler.pdf"));

    // Draws one label per record in list order and saves the sheet under the output name, which
    // is set in `last_output` first: `dosya_adi`, or when a file of that name exists, its stem
    // with "_" and the local time "%Y%m%d_%H%M%S" before the extension, then "_2", "_3", ...
    // after the stamp while that name is taken too. An existing file is never touched.
    // An id with a character Code 128 cannot carry is printed as text without a barcode (a
    // different barcode would scan as another copy) and logged. Answers the path written. Any
    // failure, or a stop asked by `progress`, throws core::AppError and leaves no file.
    QString pdf_olustur(const QList<LabelRecord>& kitap_listesi, const LabelProgress& progress = {});

    // The same sheet with its labels taken from `next_step` until it answers none, each step
    // drawn and its pages written out before the next is asked for: a sheet of any length holds
    // one step's labels at a time. The pages go into a temporary file beside the output name,
    // which takes its place only when the sheet is complete.
    QString write_in_steps(const LabelSteps& next_step, const LabelProgress& progress = {});

    // The output name `pdf_olustur` would use for `wanted` now.
    static QString output_name(const QString& wanted);

    QString dosya_adi;
    std::optional<QString> last_output;

    static constexpr double width = 210, height = 297;
    static constexpr double margin_x = 5, margin_y = 10;
    static constexpr int cols = 4, rows = 10;
    static constexpr double col_width = 48, row_height = 28;
    // Inside a cell, from its lower-left corner: the frame leaves 2 mm to the right and above.
    static constexpr double frame_width = col_width - 2, frame_height = row_height - 2;
    static constexpr double barcode_bottom = 10, barcode_height = 14, text_baseline = 4;
    // The narrowest bar, in points, and the text's size in points.
    static constexpr double bar_module_points = 1.0, text_points = 14;
};
