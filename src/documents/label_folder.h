#pragma once

#include "platform/data_folders.h"

#include <QString>

// Where label sheets go when they are given a bare file name, and where the certificates go: the
// folder of the documents the program writes for the librarian.
namespace label_folder {

// Whether this build is the installed program rather than a run from the source tree; the build
// option SELVOR_PACKAGED decides.
bool is_packaged_run();

// The folder for label sheets. A run from the source tree writes into the working directory, so a
// developer finds the sheet where they started the program. The installed program keeps them for
// good in `Selvor_Revevariz` under PROGRAMDATA, else under LOCALAPPDATA, else under the desktop's
// per-user data folder (standing in for LOCALAPPDATA where it is not set), each created when
// missing; the first that can be created wins, and when none can, the working directory.
QString choose(bool packaged, const platform::FolderCreator& create = platform::create_folder);

// The folder for this run.
QString current();

} // namespace label_folder
