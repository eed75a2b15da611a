#pragma once

#include "core/clock.h"

#include <QDate>
#include <QString>

// Days are stored as "%Y-%m-%d" text and compared as text, which orders them by date.
namespace db {

inline QString day_text(const QDate& day) {
    return day.toString(Qt::ISODate);
}

// Today by the program's clock, in the stored form.
inline QString today_text() {
    return day_text(core::clock().today());
}

} // namespace db
