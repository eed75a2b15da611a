#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace test {

// Sets an environment variable for the life of the guard (a null value removes it), then puts
// back what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QString& value) : name_(name), saved_(qgetenv(name)) {
        value.isNull() ? qunsetenv(name_) : qputenv(name_, value.toUtf8());
    }
    ~ScopedVariable() { saved_.isNull() ? qunsetenv(name_) : qputenv(name_, saved_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    QByteArray saved_;
};

} // namespace test
