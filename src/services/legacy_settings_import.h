#pragma once

#include <QString>

class DatabaseManager;

// Imports the settings file of earlier versions (`ayarlar.ini`) into the settings table, once:
// the whole file is read first and nothing is stored unless all of it reads; then every value is
// stored, and only when every store succeeded is the file put aside under a free name
// (`ayarlar_eski.bak`, else `ayarlar_eski_2.bak`, …) without its `admin_sifre` entry, so it is
// never imported again. Reports on standard output; never throws.
void import_legacy_settings(DatabaseManager& db, const QString& config_path);
