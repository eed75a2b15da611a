#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Finding the columns of a spreadsheet import by their headers, however a school wrote them
// ("Öğrenci No", "OKUL_NO", "Sınıfı/Şubesi", "Last Name").
namespace services::spreadsheet_headers {

// The comparison key of a header cell: compatibility-decomposed, accents dropped, lower case,
// Turkish letters folded ("ı" to "i"), every run of other characters one space; only "a" to
// "z", digits and single spaces remain ("Kitap Adı" and "KİTAP_ADI" both give "kitap adi").
QString normalize_header(const QString& header);
QStringList normalize_headers(const QStringList& headers);

// One field of an import: its key, its aliases in comparison form (compared as written, never
// normalised), and whether the import cannot go on without it.
struct FieldAliases {
    QString field;
    QStringList aliases;
    bool required = true;
};

// Column index per field (absent when nothing fits), given the normalised header row. Fit
// decides before position: for each field, in table order, a header equal to an alias, then a
// header equal to one with spaces ignored, then a header containing one (spaces ignored on both
// sides), where an alias beginning a word beats one found only inside a word ("Ad" beats the
// "adi" of "Soyadı") and then the longest alias found wins ("Öğrenci Numarası" beats "Sıra No"
// for the school number); the leftmost among equals. A column an earlier field took goes to a
// later field only when nothing else fits it ("Adı Soyadı" alone serves first name and
// surname). An empty header never matches, nor the label a spreadsheet program makes up for an
// empty header cell ("Unnamed: 3").
QHash<QString, int> match_columns(const QStringList& normalized_headers, const QList<FieldAliases>& fields);

// The first required field, in table order, without a column; empty when every one has one.
// It is the field the import's missing-column warning names.
QString first_missing_field(const QHash<QString, int>& columns, const QList<FieldAliases>& fields);

// The row holding the headers, among the sheet's top rows: the first in which the required
// fields find columns of their own, so a title row above the headers is passed over even when
// it names them all in one cell ("Kütüphane Kitap ve Yazar Listesi"). When no row gives them
// columns of their own, the first in which every required field finds a column (a single
// "Adı Soyadı" header); when none does (or the sheet has no rows), row 0, so the import's
// missing-column warning speaks of the first row. The data rows are the rows below it.
qsizetype find_header_row(const QList<QStringList>& rows, const QList<FieldAliases>& fields);

// The two alias tables, fields in their order: books (title and author required, ISBN and
// barcode optional) and students (school number, first name, surname, class; all required).
const QList<FieldAliases>& book_aliases();
const QList<FieldAliases>& student_aliases();

} // namespace services::spreadsheet_headers
