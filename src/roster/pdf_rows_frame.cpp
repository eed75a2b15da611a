/*
 * Packs rows into a byte frame and unpacks them again. Both functions must agree on the mark, the
 * stream version and the order of the six fields; a change to one needs the same change in the
 * other.
 */
#include "roster/pdf_rows_frame.h"

#include <QDataStream>
#include <QIODevice>

namespace roster {

namespace {

constexpr quint32 kMark = 0x53504452; // "SPDR"
constexpr QDataStream::Version kVersion = QDataStream::Qt_6_0;

} // namespace

// An empty list still gives a frame with mark and count, which reads back as an empty list rather
// than as nothing.
QByteArray framed_rows(const QList<StudentPdfRow>& rows) {
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out.setVersion(kVersion);
    out << kMark << quint32(rows.size());
    for (const StudentPdfRow& row : rows)
        out << row.source_file << row.okul_no << row.ad << row.soyad << row.sinif << row.okul_birimi;
    return frame;
}

std::optional<QList<StudentPdfRow>> rows_from_frame(const QByteArray& frame) {
    QDataStream in(frame);
    in.setVersion(kVersion);
    quint32 mark = 0;
    quint32 count = 0;
    in >> mark >> count;
    if (in.status() != QDataStream::Ok || mark != kMark)
        return std::nullopt;
    QList<StudentPdfRow> rows;
    // Each row takes at least six length fields, so a count the bytes cannot hold is refused
    // before anything is reserved for it.
    if (count > quint32(frame.size() / 24))
        return std::nullopt;
    // Six lengths of four bytes make 24, so a frame of 100 bytes gets here with a count of 4 at
    // most.
    rows.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        StudentPdfRow row;
        in >> row.source_file >> row.okul_no >> row.ad >> row.soyad >> row.sinif >> row.okul_birimi;
        // Checked for each row, so a row cut short is never appended with blank fields.
        if (in.status() != QDataStream::Ok)
            return std::nullopt;
        rows.append(std::move(row));
    }
    if (!in.atEnd())
        return std::nullopt;
    return rows;
}

} // namespace roster
