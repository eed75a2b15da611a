#pragma once

#include <QByteArray>
#include <QString>

namespace test {

// PDF files made byte by byte to strain a reader, each one page in the standard Helvetica font.

// A page naming one student ("1 1234 ALI KAYA Erkek" under the title "9. Sinif / A") whose
// content stream, compressed, also holds `expanded_bytes` of letters to show: a small file that
// a reader which keeps every character it lays out needs many times that memory for.
void write_text_bomb(const QString& path, qint64 expanded_bytes);

// A class-list page (a title naming the class and the header "OkulNo | Adi | Soyadi") whose
// body holds `words` words at scattered places, the way a damaged or hostile export lays them
// out: every other one a class title ("7.Sinif/D"), the rest numbers and names; `seed` fixes
// the places.
void write_scattered_words(const QString& path, int words, quint32 seed = 1);

} // namespace test
