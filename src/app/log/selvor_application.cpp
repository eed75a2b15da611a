/*
 * Wraps Qt's event delivery so that a throwing handler is reported and its event answered with
 * false.
 */
#include "app/log/selvor_application.h"

#include "app/log/exception_hook.h"

bool SelvorApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        uncaught_errors::_global_exception_hook(std::current_exception());
        return false;
    }
}
