/*
 * Turns discipline records into display lines and, from those same lines, into the single sheet of
 * a workbook. For each row ledger_line first settles from the record type whether it is a payment,
 * because that choice decides which money cell gets the amount or its unreadable text. The sheet
 * takes the numbers of the line, while the coloured cells serve display alone.
 */
#include "services/discipline_ledger.h"

#include "core/py_text.h"

namespace {

const QString dash = QStringLiteral("-");

// An absent column and a none value both give empty text; the column is checked before the value
// is read.
QString text_of(const sql::Row& row, QStringView column) {
    if (!row.has_column(column) || core::is_none(row[column]))
        return QString();
    return row[column].toString();
}

} // namespace

bool discipline::is_payment(const QString& islem_tipi) {
    return islem_tipi.contains(QStringLiteral("Ödeme")) || islem_tipi.contains(QStringLiteral("Tahsilat"));
}

discipline::LedgerLine discipline::ledger_line(const sql::Row& row) {
    LedgerLine line;
    line.islem_tarihi = text_of(row, u"islem_tarihi");
    line.okul_no = text_of(row, u"okul_no");
    // Trimming drops the joining space when one name is missing, and leaves empty text when both
    // are.
    line.ad_soyad = QString(text_of(row, u"ad") + u' ' + text_of(row, u"soyad")).trimmed();
    line.islem_tipi = text_of(row, u"islem_tipi");
    line.aciklama = text_of(row, u"aciklama");
    line.payment = is_payment(line.islem_tipi);

    // Stays false for a none value too, since toLongLong is then not called; the reset below
    // covers both cases.
    bool xp_read = false;
    const QVariant xp = row[u"xp_degeri"];
    line.xp = core::is_none(xp) ? 0 : xp.toLongLong(&xp_read);
    if (!xp_read)
        line.xp = 0;
    // A negative value shows the dash as well, though line.xp keeps it.
    line.xp_cell =
        line.xp > 0 ? Cell{u'-' + QString::number(line.xp) + QStringLiteral(" XP"), QStringLiteral("#c0392b")}
                    : Cell{dash, {}};

    line.charge_cell = line.payment_cell = Cell{dash, {}};
    const QVariant stored = row[u"tl_degeri"];
    try {
        line.amount = core::is_none(stored) ? 0.0 : core::py_float_or_raise(stored);
    } catch (const std::exception&) {
        (line.payment ? line.payment_cell : line.charge_cell) = Cell{stored.toString(), {}};
        // The throw came before the assignment, so amount is still 0.0 and the sheet gets 0 in
        // both money columns.
        return line;
    }
    // A payment of 25 fills only payment_cell; zero or a negative amount leaves both dashes.
    if (line.amount > 0 && line.payment)
        line.payment_cell =
            Cell{core::py_float_repr(line.amount) + QStringLiteral(" TL"), QStringLiteral("#27ae60")};
    else if (line.amount > 0)
        line.charge_cell =
            Cell{u'+' + core::py_float_repr(line.amount) + QStringLiteral(" TL"), QStringLiteral("#e67e22")};
    return line;
}

QList<platform::xlsx::Sheet> discipline::ledger_sheets(const sql::Rows& kayitlar) {
    platform::xlsx::Sheet sheet;
    sheet.name = QStringLiteral("Disiplin Kayıtları");
    sheet.headers = {QStringLiteral("İşlem Tarihi"),
                     QStringLiteral("Okul No"),
                     QStringLiteral("Öğrenci Ad Soyad"),
                     QStringLiteral("İşlem Türü"),
                     QStringLiteral("Açıklama"),
                     QStringLiteral("Silinen XP"),
                     QStringLiteral("Kesilen Ceza (Borç Yansıması)"),
                     QStringLiteral("Alınan Ödeme (Tahsilat / Kasaya Giren)")};
    for (const sql::Row& row : kayitlar) {
        const LedgerLine line = ledger_line(row);
        // The order must match the headers above.
        sheet.rows << QVariantList{line.islem_tarihi,
                                   line.okul_no,
                                   line.ad_soyad,
                                   line.islem_tipi,
                                   line.aciklama,
                                   line.xp,
                                   line.payment ? 0.0 : line.amount,
                                   line.payment ? line.amount : 0.0};
    }
    return {sheet};
}
