/*
 * Keeps one named spdlog logger whose records go through a rotating file sink, and turns caught
 * errors into text for it. `setup` registers the logger and routes the causes recorded by the core
 * to `error`; `shutdown` undoes both. The three level functions share `write`, which looks the
 * logger up by name each time, so no pointer to it is held here.
 */
#include "app/log/app_log.h"

#include "app/log/rotating_log_sink.h"
#include "core/app_error.h"
#include "core/app_log_channel.h"
#include "platform/data_folders.h"

#include <QDir>

#include <spdlog/pattern_formatter.h>
#include <spdlog/spdlog.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace app_log {

namespace {

// The level's name in capitals: INFO, WARNING, ERROR, CRITICAL.
class UpperLevelFlag final : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
        const std::string_view name = level_name(msg.level);
        dest.append(name.data(), name.data() + name.size());
    }
    // spdlog copies a formatter through its flags' `clone`; the flag has no state, so a new one
    // will do.
    std::unique_ptr<custom_flag_formatter> clone() const override {
        return std::make_unique<UpperLevelFlag>();
    }

private:
    static std::string_view level_name(spdlog::level::level_enum level) {
        switch (level) {
        case spdlog::level::critical:
            return "CRITICAL";
        case spdlog::level::err:
            return "ERROR";
        case spdlog::level::warn:
            return "WARNING";
        case spdlog::level::info:
            return "INFO";
        default:
            return "DEBUG";
        }
    }
};

std::unique_ptr<spdlog::formatter> line_format() {
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    // The flag has to be registered before `set_pattern`, which compiles the pattern and looks `*`
    // up then. A warning reads "[WARNING] orvane_app: text" after its time.
    formatter->add_flag<UpperLevelFlag>('*').set_pattern("%Y-%m-%d %H:%M:%S,%e [%*] %n: %v");
    return formatter;
}

void write(spdlog::level::level_enum level, const QString& message, const QString& details) {
    const auto logger = spdlog::get(logger_name);
    if (!logger)
        return;
    const QString text = details.isEmpty() ? message : message + u'\n' + details;
    // The text is passed as an argument, not as the format, so braces in a message are written as
    // they are.
    logger->log(level, "{}", text.toStdString());
}

QString demangled(const char* name) {
    int status = 0;
    // With no buffer given, the result is allocated with malloc: it is copied into the QString
    // first and then released with `free`, which accepts null.
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const QString answer = QString::fromUtf8(status == 0 && readable ? readable : name);
    std::free(readable);
    return answer;
}

} // namespace

QString default_log_file() {
    try {
        return QDir(platform::_get_data_directory_impl()).filePath(QStringLiteral("orvane_app.log"));
    } catch (const std::exception&) {
        return QStringLiteral("orvane_app.log");
    }
}

void setup(const QString& log_file) {
    if (spdlog::get(logger_name))
        return;
    // The sink opens the file here. If that throws, nothing is registered yet and `setup` can be
    // called again.
    auto sink = std::make_shared<RotatingLogSink>(log_file.toStdString(), max_bytes, backup_count);
    auto logger = std::make_shared<spdlog::logger>(logger_name, sink);
    logger->set_formatter(line_format());
    logger->set_level(spdlog::level::info);
    // By default spdlog swallows a sink's exception and prints it; throwing from the handler
    // carries the failure to whoever wrote the record.
    logger->set_error_handler(
        [](const std::string& why) { throw core::AppError(QString::fromStdString(why)); });
    spdlog::register_logger(logger);
    // From now on the causes that services record go to this file too.
    core::set_app_log_sink(
        [](const QString& message, const std::exception& cause) { error(message, error_details(cause)); });
}

void shutdown() {
    core::set_app_log_sink({});
    spdlog::drop(logger_name);
}

void warning(const QString& message, const QString& details) {
    write(spdlog::level::warn, message, details);
}

void error(const QString& message, const QString& details) {
    write(spdlog::level::err, message, details);
}

void critical(const QString& message, const QString& details) {
    write(spdlog::level::critical, message, details);
}

QString error_details(const std::exception& error) {
    // `typeid` on the reference gives the dynamic type, so a runtime_error caught as
    // std::exception is still named std::runtime_error.
    return demangled(typeid(error).name()) + QStringLiteral(": ") + core::error_text(error);
}

QString error_details(const std::exception_ptr& error) {
    if (!error)
        return QString();
    // An exception_ptr can be inspected only by throwing it again.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return error_details(e);
    } catch (...) {
        // For a thrown value that is no std::exception, such as an int, the type's name is all
        // there is to report; it is available only inside the handler.
        const std::type_info* kind = abi::__cxa_current_exception_type();
        return kind ? demangled(kind->name()) : QStringLiteral("bilinmeyen hata");
    }
}

} // namespace app_log
