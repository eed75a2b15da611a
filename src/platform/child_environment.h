#pragma once

#include <QProcessEnvironment>

namespace platform {

// The environment of every program this one starts (the barcode helper, the installer, the
// desktop's openers): this process's own without the database key, so no child, and nothing a
// child reports or leaves behind, ever holds it.
QProcessEnvironment child_environment();

} // namespace platform
