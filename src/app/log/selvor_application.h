#pragma once

#include <QApplication>

// The program's application object. An error thrown by any event handler (a button, a key, a
// timer) must not cross Qt's event loop: it goes to uncaught_errors::_global_exception_hook and the loop goes
// on.
class SelvorApplication final : public QApplication {
    Q_OBJECT
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override;
};
