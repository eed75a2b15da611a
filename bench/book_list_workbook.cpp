/*
 * Builds the sample workbook in memory as one sheet and writes it to the given path in a single
 * call, so its content depends only on the row count.
 */
#include "book_list_workbook.h"

#include "platform/xlsx_writer.h"

#include <QVariantList>

namespace bench {

void write_book_list(const QString& path, int rows) {
    platform::xlsx::Sheet sheet;
    sheet.name = QStringLiteral("Kitaplar");
    // The sheet's own header slot carries just the title, so the real column names go in as the
    // first data row.
    sheet.headers = {QStringLiteral("Okul Kütüphanesi Kitap Listesi")};
    sheet.rows.append(QVariantList{"Sıra No", "Kitap No", "Kitap Adı", "Yazarı", "ISBN", "Raf"});
    for (int n = 0; n < rows; ++n)
        sheet.rows.append(QVariantList{n + 1, QStringLiteral("D-%1").arg(n),
                                       QStringLiteral("Yeni Kitap %1").arg(n),
                                       QStringLiteral("Yazar %1").arg(n % 500), 9789750000000.0 + n,
                                       QStringLiteral("R-%1").arg(n % 40)});
    platform::xlsx::write_workbook(path, {sheet});
}

} // namespace bench
