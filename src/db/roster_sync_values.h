#pragma once

#include <QList>
#include <QString>

#include <utility>

// The values a class-list synchronisation writes for one student: his identity (unit and number)
// and the names and class the class list gives.
struct RosterStudentValues {
    QString okul_no;
    QString okul_birimi;
    QString ad;
    QString soyad;
    QString sinif;
};

// Everything one accepted synchronisation preview writes, in the order it is written: the new
// students, the changed ones (by id) and the archived ones (by id, with their retired number).
struct RosterSyncWrites {
    QList<RosterStudentValues> creates;
    QList<std::pair<qint64, RosterStudentValues>> updates;
    QList<std::pair<qint64, QString>> archives;
};
