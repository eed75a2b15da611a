#pragma once

#include "platform/xlsx_reader.h"
#include "services/inventory_numbers.h"
#include "services/service_result.h"

#include <QList>
#include <QString>

class DatabaseManager;

namespace services::bulk_book_import {

// One data row of a book list as the import adds it; the other catalogue fields stay empty.
struct ImportedBook {
    QString kitap_adi;
    QString yazar;
    QString isbn; // the ISBN cell, else the barcode cell when the ISBN cell is empty
    QString raf_no;
};

// The rows of a sheet to add, in sheet order, or the first required field without a column
// (the rows are then empty and nothing may be written).
struct SheetBooks {
    QList<ImportedBook> books;
    QString missing_field;
};

// Finds the header row (title rows above it are passed over) and the columns by their aliases;
// the shelf is the first column headed exactly "raf". Every row after the headers whose cells
// are all missing is dropped; cell texts are taken as read, spaces and letter case kept.
SheetBooks books_from_sheet(const platform::xlsx::SheetTable& sheet);

} // namespace services::bulk_book_import

// Adds the rows of a book list as copies on the shelf, numbered from one allocator answer, a
// group of rows per durable commit: a school's whole catalogue goes in within seconds while the
// desk shows its progress between groups. A row the database refuses ("HATA: ...") is passed
// over, not counted, and its id goes to the next row, as when each row asked the allocator. A
// row without a title (an empty cell, a formula saved without its value, only spaces) would be
// a copy nobody can find: it is passed over too, and counted for the closing message.
class BookSheetImport {
public:
    BookSheetImport(DatabaseManager& db, QString prefix,
                    QList<services::bulk_book_import::ImportedBook> books);

    // Asks the allocator once. Refuses (code id_generation_error) when it failed; nothing is
    // written then.
    ServiceResult start();
    // Adds the next rows, at most `most`, in one durable commit; only after start() succeeded.
    // Throws when that commit fails: the rows of this group are then not kept, those of earlier
    // groups stay.
    void add_next(qsizetype most);

    bool finished() const { return next_ >= books_.size(); }
    qsizetype handled() const { return next_; }
    qsizetype total() const { return books_.size(); }
    qint64 added() const { return added_; }
    qint64 skipped_untitled() const { return skipped_untitled_; }
    // The closing message: "N kitap eklendi.", and when rows without a title were passed over
    // "N kitap eklendi. M satır başlıksız olduğu için atlandı."
    QString summary() const;

private:
    DatabaseManager& db_;
    QString prefix_;
    QList<services::bulk_book_import::ImportedBook> books_;
    std::optional<InventoryNumbers> numbers_;
    qsizetype next_ = 0;
    qint64 added_ = 0;
    qint64 skipped_untitled_ = 0;
};
