#pragma once

#include "db/sql.h"
#include "services/service_result.h"

#include <optional>

class DatabaseManager;

// Exactly one of the two is present: the one active student meant, or the refusal to show.
struct StudentResolution {
    std::optional<sql::Row> student;
    std::optional<ServiceResult> refusal;
};

// Turns a typed school number, or the id of a student the user chose among several sharing that
// number, into exactly one active student. Database errors reach the caller.
StudentResolution resolve_student(DatabaseManager& db, const QString& okul_no,
                                  std::optional<qint64> ogrenci_id = std::nullopt);
