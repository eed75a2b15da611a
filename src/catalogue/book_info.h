#pragma once

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>

namespace catalogue {

// The book-information record a lookup answers: texts under fixed keys, kept in the order they
// were set, because readers (and the bulk intake's columns) rely on that order.
class BookInfo {
public:
    // Replaces the value of a key that is there, else appends the key.
    void set(const QString& key, const QString& value);
    // The empty text for a key the record lacks (`dil` and `kaynak` of a merged record).
    QString value(const QString& key) const;
    QStringList keys() const;
    bool operator==(const BookInfo& other) const = default;

private:
    QList<QPair<QString, QString>> entries_;
};

// What one public service knows of an ISBN, mapped to the fields the merge reads. A service
// that has nothing, or fails, answers a record with `found` false and nothing else.
struct SourceBookInfo {
    bool found = false;
    QString title;
    QString authors;
    QString publisher;
    QString publish_date;
    QString pages;
    QStringList categories;
    QString cover_url;
};

} // namespace catalogue

Q_DECLARE_METATYPE(catalogue::BookInfo)
