/*
 * Reports an uncaught error in three independent places: log, message box and standard error. The
 * terminate handler passes the active exception to the hook and then aborts.
 */
#include "app/log/exception_hook.h"

#include "app/log/app_log.h"
#include "app/shell/prompter.h"
#include "core/output.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace uncaught_errors {

void _global_exception_hook(const std::exception_ptr& error) {
    const QString details = app_log::error_details(error);
    try {
        app_log::critical(QStringLiteral("Beklenmeyen yakalanmamış hata"), details);
    } catch (const std::exception& e) {
        // A log that cannot be written must not keep the error from the box and standard error.
        core::log_ignored_error(e);
    }
    // The cast gives null without an application or with one that has no widgets, where no box can
    // be shown.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        try {
            prompter().critical(nullptr, QStringLiteral("Beklenmeyen Hata"),
                                QStringLiteral("Programda beklenmeyen bir hata oluştu.\n"
                                               "Detaylar 'orvane_app.log' dosyasına kaydedildi.\n\n"
                                               "Lütfen bu dosyayı geliştiriciye iletin."));
        } catch (const std::exception& e) {
            core::log_ignored_error(e);
        }
    }
    const QByteArray text = details.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

namespace {

[[noreturn]] void hook_then_abort() {
    // `terminate` can also run with no active exception; then there is nothing to report.
    if (const std::exception_ptr error = std::current_exception())
        _global_exception_hook(error);
    std::abort();
}

} // namespace

void install_exception_hook() {
    std::set_terminate(hook_then_abort);
}

} // namespace uncaught_errors
