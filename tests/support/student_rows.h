#pragma once

// The student rows tests start from, written straight into the table.
#include "db/database_manager.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace test {

// The columns of one student; a column left out keeps the schema's default. Name them in this
// order: test::add_student(db, {.okul_no = "15", .okul_birimi = "Lise", .ad = "Ece"}).
struct StudentFields {
    std::optional<qint64> ogrenci_id = std::nullopt; // the engine's next id when left out
    QString okul_no = QString();                     // empty: "100" plus the given ogrenci_id
    std::optional<QString> okul_birimi = std::nullopt;
    QString ad = QStringLiteral("Ada");
    QString soyad = QStringLiteral("Kaya");
    QVariant sinif = QStringLiteral("9-A");
    std::optional<QString> durum = std::nullopt;
    std::optional<QVariant> veli_telefon = std::nullopt;
    std::optional<QVariant> xp = std::nullopt;
    std::optional<QVariant> ceza_borcu = std::nullopt;
    std::optional<QVariant> mahrumiyet_bitis = std::nullopt;
};

// Inserts the student and commits; answers his id.
qint64 add_student(DatabaseManager& db, const StudentFields& student);

} // namespace test
