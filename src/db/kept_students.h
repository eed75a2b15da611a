#pragma once

#include <QSet>

// The students no bulk archiving may take (graduation, both roster synchronisations): those who
// hold a copy on loan and those who owe a fixed fine (ceza_borcu above 0). They keep their
// record, number and state.
struct KeptStudents {
    QSet<qint64> holding_books;
    QSet<qint64> owing;

    bool contains(qint64 ogrenci_id) const {
        return holding_books.contains(ogrenci_id) || owing.contains(ogrenci_id);
    }
};
