#pragma once

#include "db/export_reading.h"

#include <functional>

namespace test {

// Every row an export read hands on, gathered, with the count it announced first.
struct ExportRows {
    qint64 announced = -1;
    sql::Rows rows;
};

inline ExportRows export_rows(const std::function<void(const ExportReading::Sink&)>& read) {
    ExportRows out;
    read({[&](qint64 total) { out.announced = total; },
          [&](const sql::Row& row) {
              out.rows << row;
              return true;
          }});
    return out;
}

} // namespace test
