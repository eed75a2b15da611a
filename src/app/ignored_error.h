#pragma once

#include "core/app_error.h"
#include "core/output.h"

// A failure that must not stop the program: one error record on the process's default logger,
// never on the program's own log.
inline void log_ignored_error(const std::exception& e) {
    core::log_error(QStringLiteral("Sessiz hata yoksayildi: ") + core::error_text(e));
}
