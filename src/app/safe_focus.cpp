/*
 * Gives a widget the keyboard focus, ignoring null, and logs a std::exception thrown on the way
 * instead of passing it to the caller.
 */
#include "app/safe_focus.h"

#include "app/app_log.h"
#include "app/ignored_error.h"

#include <QWidget>

void safe_focus(QWidget* widget) {
    if (!widget)
        return;
    try {
        widget->setFocus();
    } catch (const std::exception& e) {
        try {
            app_log::error(QStringLiteral("Focus hatası: ") + core::error_text(e), app_log::error_details(e));
        } catch (const std::exception& log_failure) {
            log_ignored_error(log_failure);
        }
    }
}
