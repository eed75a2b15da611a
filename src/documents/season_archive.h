#pragma once

#include "db/sql.h"

#include <QDate>
#include <QString>

// The workbook that keeps a season's leaderboard before the season is reset.
namespace season_archive {

// The season a reset on that day closes, "Y-(Y+1)" by the calendar year, whatever the month.
QString season_label(const QDate& day);

// Creates the archive folder with its parents unless something of that name exists. Throws
// std::runtime_error when it cannot.
void make_folder(const QString& folder);

// Writes the rows (ad, soyad, sinif, okunan_kitap_sayisi, xp, rozetler) into
// "<folder>/<label>_Sezon_Liderlik_Tablosu.xlsx"; an archive never replaces
// an earlier one: a taken name gets "_2", "_3", ... before ".xlsx". Answers the file's path.
// Throws std::runtime_error when the file cannot be written.
QString write(const QString& folder, const QString& label, const sql::Rows& rows);

} // namespace season_archive
