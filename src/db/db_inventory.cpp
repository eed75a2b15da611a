// Inventory ids: the proposal for a new copy's barcode, the prefix followed by one above the
// highest number in use under it. Only a proposal: nothing is reserved, and the primary key of
// Kitaplar refuses an id taken in the meantime.
#include "db/database_manager.h"

#include "core/text_rules.h"

#include <algorithm>
#include <limits>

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

// The ids under a prefix shorter than a number of bytes, longest first and, within one length,
// in descending order with ASCII case ignored: the index on the same two keys gives them without
// reading the table.
const QString ids_longest_first =
    QStringLiteral("SELECT kitap_id, length(CAST(kitap_id AS BLOB)) FROM Kitaplar WHERE kitap_id LIKE ? "
                   "AND length(CAST(kitap_id AS BLOB)) < ? "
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

// The largest running number among the ids it is shown, longest first, and where the walk
// over them can leave out the rest.
class LargestNumberSearch {
public:
    enum class Next { read_on, skip_this_length, stop };

    explicit LargestNumberSearch(const QString& prefix)
        : prefix_length_(core::code_point_length(prefix)), ordered_by_suffix_(literal_ascii(prefix)) {}

    Next take(const QVariant& kitap_id, qint64 bytes) {
        // Each character takes at least one byte, so no id from here on holds more digits.
        const qint64 most_digits = bytes - prefix_length_;
        if (most_digits < largest_.size())
            return Next::stop;
        // The suffix is cut at the prefix's length in characters: the engine's LIKE matched the
        // prefix ignoring ASCII case and treating "%" and "_" as wildcards.
        const QList<uint> id = kitap_id.toString().toUcs4();
        const QList<uint> suffix = id.mid(std::min(prefix_length_, id.size()));
        const std::optional<QString> number = running_number(suffix);
        if (number && greater(*number, largest_))
            largest_ = *number;
        // Under a literal prefix the ids of one length come in the descending order of their
        // suffixes, and a suffix of one ASCII digit per byte holds a larger number than any
        // suffix of the same length after it.
        if (ordered_by_suffix_ && number && suffix.size() == most_digits)
            return Next::skip_this_length;
        return Next::read_on;
    }

    const QString& largest() const { return largest_; }

private:
    qsizetype prefix_length_;
    bool ordered_by_suffix_;
    QString largest_ = QStringLiteral("0");
};

} // namespace

QString DatabaseManager::read_next_free_kitap_id(const QString& prefix) {
    LargestNumberSearch search(prefix);
    // Each read starts below the length whose remaining ids can hold no larger number.
    std::optional<qint64> shorter_than = std::numeric_limits<qint64>::max();
    while (shorter_than) {
        sql::Cursor ids = conn.execute(ids_longest_first, {QString(prefix + u'%'), *shorter_than});
        shorter_than.reset();
        while (const std::optional<sql::Row> row = ids.fetchone()) {
            const qint64 bytes = row->at(1).toLongLong();
            const LargestNumberSearch::Next next = search.take(row->at(0), bytes);
            if (next == LargestNumberSearch::Next::skip_this_length)
                shorter_than = bytes;
            if (next != LargestNumberSearch::Next::read_on)
                break;
        }
    }
    return prefix + core::decimal_plus_one(search.largest()).rightJustified(4, u'0');
}

QString DatabaseManager::get_next_available_kitap_id(const QString& prefix) {
    try {
        return read_next_free_kitap_id(prefix);
    } catch (const std::exception&) {
        return prefix + QStringLiteral("ERR");
    }
}
