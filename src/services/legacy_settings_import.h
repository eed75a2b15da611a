#pragma once

#include <QString>

class DatabaseManager;

// Imports the settings file of earlier versions (`ayarlar.ini`) into the settings table, once:
// the whole file is read first and nothing is stored unless all of it reads; then the file is
// put aside under a free name (`ayarlar_eski.bak`, else `ayarlar_eski_2.bak`, …, readable by its
// owner only) without its `admin_sifre` entry, and only then are its values stored. A file that
// cannot be put aside is left alone and nothing of it is stored, so it never brings its values
// back over later ones; when a value cannot be stored, the file is written back in its place.
// Reports on standard output; never throws.
void import_legacy_settings(DatabaseManager& db, const QString& config_path);
