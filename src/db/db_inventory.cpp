// Inventory ids: the proposal for a new copy's barcode, the prefix followed by one above the
// highest number in use under it. Only a proposal: nothing is reserved, and the primary key of
// Kitaplar refuses an id taken in the meantime.
#include "db/database_manager.h"

#include "core/text_rules.h"

#include <algorithm>

namespace {

// Running numbers are kept as decimal digit texts without leading zeros ("0" for zero), so a
// number of any length counts with its full value.

// The ASCII digits of a suffix made only of decimal digits (of any script), or nothing.
std::optional<QString> running_number(const QList<uint>& suffix) {
    if (suffix.isEmpty())
        return std::nullopt;
    QString digits;
    digits.reserve(suffix.size());
    for (uint cp : suffix) {
        if (!core::is_py_decimal(cp))
            return std::nullopt;
        const int value = QChar::digitValue(char32_t(cp));
        if (value < 0)
            return std::nullopt;
        if (digits.isEmpty() && value == 0)
            continue;
        digits += QChar(u'0' + value);
    }
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

// The ids under a prefix, longest in bytes first and, within one length, in descending order with
// ASCII case ignored: the index on the same two keys gives them without reading the table.
const QString ids_longest_first =
    QStringLiteral("SELECT kitap_id, length(CAST(kitap_id AS BLOB)) FROM Kitaplar WHERE kitap_id LIKE ? "
                   "ORDER BY length(CAST(kitap_id AS BLOB)) DESC, kitap_id COLLATE NOCASE DESC");

// A prefix of ASCII characters that are no wildcards: every id it matches starts with its bytes,
// ASCII case aside.
bool literal_ascii(const QString& prefix) {
    return std::all_of(prefix.cbegin(), prefix.cend(),
                       [](QChar c) { return c.unicode() < 0x80 && c != u'%' && c != u'_'; });
}

bool greater(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return a.size() > b.size();
    return a > b;
}

QString plus_one(QString number) {
    qsizetype i = number.size() - 1;
    while (i >= 0 && number[i] == u'9') {
        number[i] = u'0';
        --i;
    }
    if (i < 0)
        return QChar(u'1') + number;
    number[i] = QChar(number[i].unicode() + 1);
    return number;
}

} // namespace

QString DatabaseManager::get_next_available_kitap_id(const QString& prefix) {
    try {
        sql::Cursor ids = conn.execute(ids_longest_first, {QString(prefix + u'%')});
        // The suffix is cut at the prefix's length in characters: the engine's LIKE matched the
        // prefix ignoring ASCII case and treating "%" and "_" as wildcards.
        const qsizetype prefix_length = core::code_point_length(prefix);
        const bool ordered_by_suffix = literal_ascii(prefix);
        QString max_sayi = QStringLiteral("0");
        while (const std::optional<sql::Row> row = ids.fetchone()) {
            // Each character takes at least one byte, so no id from here on holds more digits.
            const qint64 most_digits = row->at(1).toLongLong() - prefix_length;
            if (most_digits < max_sayi.size())
                break;
            const QList<uint> id = row->at(0).toString().toUcs4();
            const std::optional<QString> sayi = running_number(id.mid(std::min(prefix_length, id.size())));
            if (sayi && greater(*sayi, max_sayi))
                max_sayi = *sayi;
            // A number of one ASCII digit per remaining byte is the largest of its length: under a
            // literal prefix the ids of one length come in the descending order of their suffixes.
            if (ordered_by_suffix && sayi && sayi->size() == most_digits)
                break;
        }
        return prefix + plus_one(max_sayi).rightJustified(4, u'0');
    } catch (const std::exception&) {
        return prefix + QStringLiteral("ERR");
    }
}
