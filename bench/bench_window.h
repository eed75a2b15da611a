#pragma once

#include "bench_common.h"

#include "app/shell/ana_pencere.h"

#include <QSize>

namespace bench {

// Shows the program's window as the benchmarks and their screenshots want it: at `size`, its
// update check stopped, everything pending handled.
inline void show_window(AnaPencere& window, QSize size = {1366, 768}) {
    window.guncelleme_zamanlayicisi->stop();
    window.resize(size);
    window.show();
    settle();
}

} // namespace bench
