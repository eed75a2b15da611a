/*
 * Turns a spreadsheet table into a list of books and writes such a list to the catalogue group by
 * group. books_from_sheet locates the headers, maps columns to fields and yields either the rows
 * or the name of a missing required field. BookSheetImport works through a list in order: start()
 * has to succeed first, because it obtains the numbering that add_next() draws its ids from.
 * add_next() is then called until finished() holds, and summary() words the totals. The position
 * and the totals kept in the object change only once a group's unit has finished.
 */
#include "services/bulk_book_import.h"

#include "core/domain_words.h"
#include "db/database_manager.h"
#include "services/spreadsheet_headers.h"

#include <algorithm>

namespace services::bulk_book_import {

namespace {

namespace headers = services::spreadsheet_headers;

// The cell of a row in a column, or the empty text when the field found no column.
QString cell(const QStringList& row, const QHash<QString, int>& columns, const QString& field) {
    const auto column = columns.constFind(field);
    // value() gives an empty text when the row is shorter than the header row, so short rows need
    // no check here.
    return column == columns.cend() ? QString() : row.value(*column);
}

bool all_missing(const QList<bool>& present) {
    // none_of is true for an empty list, so a row without any presence flags counts as missing
    // too.
    return std::none_of(present.cbegin(), present.cend(), [](bool value) { return value; });
}

// The shelf column comes as a plain index, apart from the alias map, and is negative when no
// header matched; the shelf then stays empty.
ImportedBook book_of(const QStringList& row, const QHash<QString, int>& columns, qsizetype shelf_column) {
    ImportedBook book{cell(row, columns, QStringLiteral("kitap_adi")),
                      cell(row, columns, QStringLiteral("yazar")), cell(row, columns, QStringLiteral("isbn")),
                      shelf_column < 0 ? QString() : row.value(shelf_column)};
    const QString barcode = cell(row, columns, QStringLiteral("barkod"));
    if (book.isbn.isEmpty() && !barcode.isEmpty())
        book.isbn = barcode;
    return book;
}

} // namespace

SheetBooks books_from_sheet(const platform::xlsx::SheetTable& sheet) {
    const QList<headers::FieldAliases>& fields = headers::book_aliases();
    const qsizetype header_row = headers::find_header_row(sheet.rows, fields);
    // value() rather than [] because the index may lie outside the sheet: the header list is then
    // simply empty.
    const QStringList normalized = headers::normalize_headers(sheet.rows.value(header_row));
    const QHash<QString, int> columns = headers::match_columns(normalized, fields);
    SheetBooks result;
    result.missing_field = headers::first_missing_field(columns, fields);
    // Returning before any row is read keeps the rule that `books` is empty whenever
    // `missing_field` is set.
    if (!result.missing_field.isEmpty())
        return result;
    const qsizetype shelf_column = normalized.indexOf(QStringLiteral("raf"));
    for (qsizetype r = header_row + 1; r < sheet.rows.size(); ++r)
        if (!all_missing(sheet.present.value(r)))
            result.books << book_of(sheet.rows[r], columns, shelf_column);
    return result;
}

} // namespace services::bulk_book_import

BookSheetImport::BookSheetImport(DatabaseManager& db, QString prefix,
                                 QList<services::bulk_book_import::ImportedBook> books)
    : db_(db), prefix_(std::move(prefix)), books_(std::move(books)) {}

ServiceResult BookSheetImport::start() {
    numbers_ = InventoryNumbers::from_proposal(prefix_, db_.get_next_available_kitap_id(prefix_));
    if (!numbers_)
        return ServiceResult(false, QStringLiteral("Otomatik ID üretilemedi."),
                             result_code::ID_GENERATION_ERROR);
    return ServiceResult(true, QString());
}

void BookSheetImport::add_next(qsizetype most) {
    // The last group may be shorter: 250 rows in groups of 100 end at 100, 200 and 250.
    const qsizetype end = std::min(books_.size(), next_ + most);
    // Works on a copy, so an exception before the end leaves numbers_ as it was and the same ids
    // can be given again. The dereference needs the value set by start().
    InventoryNumbers numbers = *numbers_;
    qint64 added = 0;
    qint64 untitled = 0;
    sql::DurableUnit unit = db_.begin_durable_unit();
    for (qsizetype i = next_; i < end; ++i) {
        const services::bulk_book_import::ImportedBook& book = books_[i];
        // Trimming serves the test only; the title is stored as it was read.
        if (book.kitap_adi.trimmed().isEmpty()) {
            ++untitled;
            continue;
        }
        const QString empty;
        const QString answer = db_.add_book(numbers.current(), book.isbn, book.kitap_adi, book.yazar, empty,
                                            empty, empty, empty, empty, empty, book.raf_no, empty);
        if (answer.contains(QStringLiteral("BASARILI"))) {
            numbers.advance();
            ++added;
        }
    }
    unit.finish();
    // Only a group that reached the disk counts and moves the numbering on.
    numbers_ = numbers;
    added_ += added;
    skipped_untitled_ += untitled;
    // Moves past refused and untitled rows as well, so handled() reaches total() even when added()
    // stays lower.
    next_ = end;
}

QString BookSheetImport::summary() const {
    QString text = QString::number(added_) + QStringLiteral(" kitap eklendi.");
    if (skipped_untitled_ > 0)
        text += u' ' + QString::number(skipped_untitled_) +
                QStringLiteral(" satır başlıksız olduğu için atlandı.");
    return text;
}
