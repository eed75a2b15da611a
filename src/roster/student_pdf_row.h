#pragma once

#include <QString>

namespace roster {

// One student as a class list names them, in the register's normal forms.
struct StudentPdfRow {
    QString source_file;
    QString okul_no;
    QString ad;
    QString soyad;
    QString sinif;
    QString okul_birimi;

    bool operator==(const StudentPdfRow&) const = default;
};

// A class-list file that gave no student row, whether it could not be read or held none.
struct PdfFileError {
    QString code;
    QString source_file;
    QString message;

    bool operator==(const PdfFileError&) const = default;
};

} // namespace roster
