// The workbook reader: any file is read or refused with core::AppError, never otherwise; what it
// reads is a rectangle whose cells are present exactly when they hold a text, with a value in
// its last row and in its last column.
//
// An input starting with "Z" is the rest as the whole file. Any other input is split at its zero
// bytes into the sheet's XML, the shared strings and the styles of a package built around them,
// so the mutations reach the XML rather than the zip's checksums.
#include "fuzz_support.h"

#include "core/app_error.h"
#include "platform/xlsx_reader.h"

#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

namespace {

const QByteArray workbook = "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                            "relationships\"><sheets><sheet r:id=\"rId1\"/></sheets></workbook>";
const QByteArray relationships =
    "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"x/styles\" Target=\"styles.xml\"/></Relationships>";

// An empty part is left out: the package then lacks it, as many workbooks lack shared strings.
// libzip reads `bytes` only when the archive is closed: they must live until then.
void add_entry(zip_t* archive, const char* name, const QByteArray& bytes) {
    if (bytes.isEmpty())
        return;
    zip_source_t* source = zip_source_buffer(archive, bytes.constData(), bytes.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_OVERWRITE);
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
}

void write_package(const QString& path, const QList<QByteArray>& parts) {
    int error = 0;
    zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    add_entry(archive, "xl/workbook.xml", workbook);
    add_entry(archive, "xl/_rels/workbook.xml.rels", relationships);
    add_entry(archive, "xl/worksheets/sheet1.xml", parts.value(0));
    add_entry(archive, "xl/sharedStrings.xml", parts.value(1));
    add_entry(archive, "xl/styles.xml", parts.value(2));
    fuzz::require(zip_close(archive) == 0, "the package could not be written");
}

void write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    fuzz::require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the file could not be written");
    file.write(bytes);
}

void check_shape(const platform::xlsx::SheetTable& table) {
    fuzz::require(table.present.size() == table.rows.size(), "present and rows differ in height");
    bool value_in_last_column = table.rows.isEmpty();
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        const qsizetype width = table.rows[0].size();
        fuzz::require(table.rows[r].size() == width && table.present[r].size() == width,
                      "rows of unequal width");
        for (qsizetype c = 0; c < width; ++c)
            fuzz::require(table.present[r][c] != table.rows[r][c].isEmpty(),
                          "present does not match the text");
        value_in_last_column = value_in_last_column || (width > 0 && table.present[r][width - 1]);
    }
    fuzz::require(table.rows.isEmpty() || table.present.last().contains(true), "an empty last row");
    fuzz::require(value_in_last_column, "an empty last column");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.xlsx"));
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    if (input.startsWith('Z'))
        write_file(path, input.mid(1));
    else
        write_package(path, input.split('\0'));
    try {
        check_shape(platform::xlsx::read_first_sheet(path));
    } catch (const core::AppError&) {
    }
    return 0;
}
