#include "app/shell/safe_focus.h"

#include "app/log/app_log.h"
#include "core/app_error.h"
#include "core/output.h"

#include <QApplication>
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
            core::log_ignored_error(log_failure);
        }
    }
}

FocusReturn::FocusReturn(QWidget* opener) : window_(opener ? opener->window() : nullptr) {
    if (!window_)
        return;
    QWidget* focused = QApplication::focusWidget();
    focus_ = focused && focused->window() == window_ ? focused : window_->focusWidget();
}

FocusReturn::~FocusReturn() {
    if (!window_ || !window_->isVisible())
        return;
    window_->activateWindow();
    safe_focus(focus_);
}
