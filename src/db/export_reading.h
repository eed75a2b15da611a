#pragma once

#include "db/report_reads.h"
#include "db/sql.h"

#include <QString>

#include <functional>
#include <utility>

// The spreadsheet reports' rows, read away from the window's connection: made on the window's
// thread by DatabaseManager::export_reading(), which gives it the way to open a reader of the file
// (reader_opener()) and nothing else, then used on any one thread (the thread that writes the
// workbook). Each read opens a read connection of its own there and reads its rows in one read
// transaction, so a lending meanwhile is either wholly in the report or not at all.
class ExportReading {
public:
    // What a read hands on: first how many rows follow (counted in the same read; for the loans
    // a bound, see loans()), then each row in the list's order, one at a time; `row` answers
    // false to stop the reading there.
    struct Sink {
        std::function<void(qint64 total)> total;
        std::function<bool(const sql::Row& row)> row;
    };

    explicit ExportReading(report_reads::ConnectionOpener open) : open_(std::move(open)) {}

    // Every copy by title, copies of one title in the order they were stored in: kitap_id, isbn,
    // kitap_adi, yazar, yayinevi, baski_yili, kategori, cevirmen, sayfa_sayisi, dil, raf_no,
    // durum, kapak_url.
    void books(const Sink& sink) const;
    // The rows and order of DatabaseManager::get_all_students.
    void students(const Sink& sink) const;
    // The loans lent between the two "yyyy-MM-dd" days, both included (an empty bound leaves
    // that side open), newest lending first, loans of one day by id, newest first; loans missing
    // their copy or student left out: islem_id, kitap_id, kitap_adi, isbn, okul_no, ad, soyad,
    // sinif, alis_tarihi, son_teslim_tarihi, teslim_tarihi. The count includes the loans left
    // out.
    void loans(const QString& baslangic_tarihi, const QString& bitis_tarihi, const Sink& sink) const;
    // The rows and order of DatabaseManager::get_all_reservations.
    void reservations(const Sink& sink) const;
    // The rows and order of DatabaseManager::get_barcode_label_data.
    void barcode_list(const Sink& sink) const;

private:
    // The rows of `statement`, after the count that `count` reads.
    void read(const QString& statement, const QString& count, const Sink& sink) const;

    report_reads::ConnectionOpener open_;
};
