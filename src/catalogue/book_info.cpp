/*
 * Keeps the record as a list of pairs searched from the front; `set` appends only after finding no
 * match, so a key occurs at most once.
 */
#include "catalogue/book_info.h"

namespace catalogue {

void BookInfo::set(const QString& key, const QString& value) {
    for (auto& entry : entries_)
        if (entry.first == key) {
            // The entry keeps its place, so setting a key again leaves the order unchanged.
            entry.second = value;
            return;
        }
    entries_.append({key, value});
}

QString BookInfo::value(const QString& key) const {
    for (const auto& entry : entries_)
        if (entry.first == key)
            return entry.second;
    return QString();
}

QStringList BookInfo::keys() const {
    QStringList names;
    for (const auto& entry : entries_)
        names << entry.first;
    return names;
}

} // namespace catalogue
