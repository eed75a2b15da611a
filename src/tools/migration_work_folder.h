#pragma once

#include <QString>

// The private folders migration packages are built in. Each holds a plain copy of the database
// while its package is built: made in the system's temporary folder, readable by its owner only
// (mode 0700), named with a fixed prefix, and removed when the build ends. A build that is killed
// cannot remove its folder, so the program removes such folders at its next start.
namespace tools {

// The pattern a new working folder is made from (QTemporaryDir fills in the Xs).
QString work_folder_template();

// Removes every working folder of this user in the system's temporary folder, with what it
// holds; called at start-up, when no package is being built. Links are removed, never followed.
// Answers how many folders were removed.
int remove_left_over_work_folders();

} // namespace tools
