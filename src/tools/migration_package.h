#pragma once

#include "core/work_runner.h"
#include "tools/migration_manifest.h"
#include "tools/zip_archive.h"

#include <QString>

class DatabaseManager;

// The cloud-migration package: one zip with the plain copy of the database, the manifest and a
// read-me, written at a path the user chose. Nothing is uploaded.
namespace tools {

struct MigrationPackage {
    QString zip_path;     // absolute path of the written archive
    OrderedJson manifest; // exactly as written into the archive
    QString default_name; // a suggested file name: selvor_cloud_goc_<slug>_<YYYYmmdd_HHMM>.zip
};

// Builds the package at `output_zip_path` (relative to the working folder; missing folders are
// made). Refuses an existing destination with "Hedef dosya zaten mevcut: " and its absolute path;
// every other failure is passed on with its own text. The plain copy and the archive are made in
// a private working folder (migration_work_folder.h), removed in every outcome; the archive takes
// the destination's name only when complete, so nothing is left there after a failure.
// `progress` follows the writing of the archive. The manifest is read through `db` by the caller's
// thread; the plain copy, the archive and its placing, which take seconds for a whole school, go
// through `run` (with connections of their own, keyed from the program's key source), so `progress`
// is called wherever `run` runs them.
MigrationPackage prepare_cloud_migration_package(DatabaseManager& db, const QString& output_zip_path,
                                                 const MigrationForm& form,
                                                 const ArchiveProgress& progress = {},
                                                 const core::WorkRunner& run = core::run_in_place);

// The file name the dialog suggests for a package of this institution code at the clock's now.
QString suggested_package_name(const QString& slug_source);

} // namespace tools
