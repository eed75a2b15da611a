#pragma once

#include <QString>

#include <stdexcept>

namespace core {

// Base of the program's own exceptions: carries the Turkish message as a QString and, for
// std::exception users, as UTF-8.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message, const QString& cause = QString())
        : std::runtime_error(message.toStdString()), message_(message), cause_(cause) {}

    const QString& message() const noexcept { return message_; }
    // The text of the failure that led to this one, when there was one.
    const QString& cause() const noexcept { return cause_; }

private:
    QString message_;
    QString cause_;
};

// A value that cannot be read or that breaks a rule: a text that is no number, an unreadable
// date, badge thresholds out of order. Its own class so that callers catch it apart from
// database and other failures.
class ValueError : public AppError {
public:
    using AppError::AppError;
};

// The text of any caught exception, as the failure lines of the program print it.
inline QString error_text(const std::exception& e) {
    if (auto* app = dynamic_cast<const AppError*>(&e))
        return app->message();
    return QString::fromUtf8(e.what());
}

} // namespace core
