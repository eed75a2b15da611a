// Program entry: the log and the exception hook first, then the application and the start-up.
#include "app/log/app_log.h"
#include "app/log/exception_hook.h"
#include "app/log/selvor_application.h"
#include "app/startup/startup.h"
#include "platform/free_memory_policy.h"

#include <cstdio>

int main(int argc, char** argv) {
    platform::free_memory_without_deferred_merging();
    try {
        app_log::setup(app_log::default_log_file());
    } catch (const std::exception& e) {
        const QByteArray details = app_log::error_details(e).toUtf8() + '\n';
        std::fwrite(details.constData(), 1, size_t(details.size()), stderr);
        return 1;
    }
    uncaught_errors::install_exception_hook();
    SelvorApplication app(argc, argv);
    const int exit_code = run_startup(app);
    app_log::shutdown();
    return exit_code;
}
