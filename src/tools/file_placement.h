#pragma once

#include <QString>

// Giving a finished file its final name, so that nothing incomplete ever stands under it.
namespace tools {

// Puts the finished `file` at `destination`, which must not exist, and never replaces what
// appeared there meanwhile: in one step when both lie on the same disk; otherwise the file is
// copied beside the destination under its name with ".partial" added (what a killed run left
// there is replaced) and renamed once complete. `file` itself stays where it is. Throws
// core::AppError; after a failure nothing of the copy is left.
void place_new_file(const QString& file, const QString& destination);

} // namespace tools
