#pragma once

#include <QString>

#include <exception>

// The program's own log `orvane_app`: one rotating UTF-8 file in the data folder. It is apart
// from the process's default logger (core::log_error) and from standard output.
namespace app_log {

inline constexpr const char* logger_name = "orvane_app";
inline constexpr std::size_t max_bytes = 524288;
inline constexpr int backup_count = 3;

// `orvane_app.log` in the data folder, or the bare name (the working directory) when no data
// folder can be chosen.
QString default_log_file();

// Sets the logger up at level INFO with its rotating file, opened (and created) now, and makes it
// the sink of core::app_log_error. Only when it has no file yet: a second call changes nothing.
// Throws when the file cannot be opened.
void setup(const QString& log_file);
// Flushes and closes the file and removes the sink; the next setup opens a file again.
void shutdown();

// One record: the message, then the details (an error's kind and text) on the lines below.
// Throw core::AppError when the record cannot be written; records before setup go nowhere.
void warning(const QString& message, const QString& details = QString());
void error(const QString& message, const QString& details = QString());
void critical(const QString& message, const QString& details = QString());

// The kind and the text of a caught error, as the details of a record.
QString error_details(const std::exception_ptr& error);
QString error_details(const std::exception& error);

} // namespace app_log
