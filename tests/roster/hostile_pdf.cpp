#include "hostile_pdf.h"

#include <QFile>
#include <QRandomGenerator>

#include <stdexcept>

namespace test {

namespace {

// A one-page PDF around `content` (already compressed when `filter` says so), with an exact
// cross-reference table.
QByteArray one_page_pdf(const QByteArray& content, const QByteArray& filter, double width, double height) {
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(width) + ' ' +
            QByteArray::number(height) + "] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Length " + QByteArray::number(content.size()) + filter + " >>\nstream\n" + content +
            "\nendstream",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

void write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// Text drawn with its baseline `top` + 8 points from the page's top, in 8-point Helvetica.
QByteArray shown_at(double x, double top, double page_height, const QByteArray& latin1_text) {
    return "BT /F1 8 Tf " + QByteArray::number(x, 'f', 2) + ' ' +
           QByteArray::number(page_height - top - 8, 'f', 2) + " Td (" + latin1_text + ") Tj ET\n";
}

} // namespace

void write_text_bomb(const QString& path, qint64 expanded_bytes) {
    // Runs of four-point letters, line under line within the page, sweeping the page again and
    // again: every letter is a character the reader lays out and keeps (it drops what lies
    // outside the page, and letters under three points once there are many).
    const QByteArray line = "(" + QByteArray(140, 'W') + ") Tj 0 -4 Td\n";
    // Above it, a class list of one student, so a reader that got through would give a row.
    QByteArray content = shown_at(40, 26, 842, "9. Sinif / A") +
                         shown_at(40, 130, 842, "1 1234 ALI KAYA Erkek") + "BT /F1 4 Tf 40 600 Td\n";
    content.reserve(expanded_bytes + line.size());
    for (int lines = 1; content.size() < expanded_bytes; ++lines) {
        content += line;
        if (lines % 140 == 0)
            content += "0 560 Td\n";
    }
    content += "ET\n";
    // Qt's zlib stream after its four bytes of length: what a FlateDecode stream holds.
    const QByteArray compressed = qCompress(content, 9).mid(4);
    write_file(path, one_page_pdf(compressed, " /Filter /FlateDecode", 595, 842));
}

void write_scattered_words(const QString& path, int words, quint32 seed) {
    constexpr double width = 595;
    // Tall enough that the words lie on many lines, not on a few crowded ones.
    const double height = 200 + words / 4.0;
    // Plain letters: the standard font's encoding has no Turkish ones.
    QByteArray content = shown_at(40, 26, height, "9. Sinif / A Subesi");
    const QList<std::pair<double, QByteArray>> header = {{40, "OkulNo"}, {170, "Adi"}, {320, "Soyadi"}};
    for (const auto& [x, label] : header)
        content += shown_at(x, 110, height, label);
    QRandomGenerator random(seed);
    for (int i = 0; i < words; ++i) {
        const double x = 40 + random.bounded(500.0);
        const double top = 130 + random.bounded(height - 150);
        // Every other word reads as a class title on a line of its own; the rest as numbers
        // and names.
        const QByteArray word = i % 2 == 0   ? QByteArray("7.Sinif/D")
                                : i % 4 == 1 ? QByteArray::number(1000 + i)
                                             : "AD" + QByteArray::number(i);
        content += shown_at(x, top, height, word);
    }
    write_file(path, one_page_pdf(content, {}, width, height));
}

} // namespace test
