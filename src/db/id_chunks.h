#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

// Id lists that go into "IN (?, ?, ...)" conditions. The engine takes at most 999 bound values
// in one statement, so long lists are cut into chunks and run as several statements.
namespace db_detail {

// Ids per statement where one statement would otherwise carry the whole list.
inline constexpr qsizetype ids_per_statement = 500;

// "?,?,...,?" with one placeholder per id.
inline QString placeholders(qsizetype count) {
    QString text;
    text.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            text += u',';
        text += u'?';
    }
    return text;
}

// Consecutive pieces of at most `size` entries; the last may be shorter.
template <typename T> QList<QList<T>> chunks(const QList<T>& items, qsizetype size) {
    QList<QList<T>> pieces;
    for (qsizetype start = 0; start < items.size(); start += size)
        pieces.append(items.mid(start, std::min(size, items.size() - start)));
    return pieces;
}

} // namespace db_detail
