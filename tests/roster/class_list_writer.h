#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace test {

struct ClassListStudent {
    QString okul_no;
    QString ad;
    QString soyad;
};

struct ClassListClass {
    QString school;         // first title line, e.g. "Atatürk Ortaokulu"
    QString title;          // second title line, e.g. "7. Sınıf / D Şubesi"
    QString expected_class; // the class a reader must give the rows, e.g. "7/D (OO)"
    QList<ClassListStudent> students;
};

// Draws class lists with QPdfWriter as the school system lays them out: a two-line title and
// the header "S.No | Öğrenci No | Adı | Soyadı | Cinsiyeti" on every page, then one line per
// student; every third given name is drawn as two text runs that meet without a gap.
void write_class_list(const QString& path, const QList<ClassListClass>& classes, int rows_per_page);

// Classes of a high school (grades 9 to 12, branches A to F) of the given sizes, with Turkish
// names and school numbers from 1000 up in class order.
QList<ClassListClass> generated_school(const QList<int>& class_sizes);

} // namespace test
