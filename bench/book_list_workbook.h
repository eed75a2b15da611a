#pragma once

#include <QString>

namespace bench {

// A book list as a school keeps it: a title row, then the headers ("Sıra No", "Kitap No",
// "Kitap Adı", "Yazarı", "ISBN", "Raf"), then one copy per row with its ISBN typed as a number.
void write_book_list(const QString& path, int rows);

} // namespace bench
