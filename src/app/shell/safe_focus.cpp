/*
 * Focus is moved through safe_focus, which turns a standard exception into a log entry.
 * FocusReturn notes a window and its focused widget when constructed and gives both back when
 * destroyed. FocusAfterActivation watches a window's activation and calls its fallback only if no
 * control there has the focus by then.
 */
#include "app/shell/safe_focus.h"

#include "app/log/app_log.h"
#include "core/app_error.h"
#include "core/output.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

void safe_focus(QWidget* widget) {
    if (!widget)
        return;
    try {
        widget->setFocus();
    } catch (const std::exception& e) {
        // Writing the log can throw as well; that failure is noted separately so it does not
        // replace the first one or reach the caller.
        try {
            app_log::error(QStringLiteral("Focus hatası: ") + core::error_text(e), app_log::error_details(e));
        } catch (const std::exception& log_failure) {
            core::log_ignored_error(log_failure);
        }
    }
}

QWidget* first_tab_stop(QWidget* container) {
    if (!container)
        return nullptr;
    // The focus chain is a ring through the whole window, so the walk ends on returning to the
    // container, and widgets outside it must be filtered out. A widget with a focus proxy is
    // passed over because the proxy would take the focus.
    for (QWidget* w = container->nextInFocusChain(); w && w != container; w = w->nextInFocusChain())
        if (container->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisible() && !w->focusProxy())
            return w;
    return nullptr;
}

FocusReturn::FocusReturn(QWidget* opener) : window_(opener ? opener->window() : nullptr) {
    if (!window_)
        return;
    QWidget* focused = QApplication::focusWidget();
    // When the focus is in another window or nowhere, the window's own last focus widget is
    // remembered instead.
    focus_ = focused && focused->window() == window_ ? focused : window_->focusWidget();
}

FocusReturn::~FocusReturn() {
    // The guarded pointer turns null if the window was deleted meanwhile.
    if (!window_ || !window_->isVisible())
        return;
    window_->activateWindow();
    safe_focus(focus_);
}

FocusAfterActivation::FocusAfterActivation(QWidget* window, std::function<QWidget*()> fallback)
    : QObject(window), window_(window), fallback_(std::move(fallback)) {
    window->installEventFilter(this);
}

bool FocusAfterActivation::eventFilter(QObject* watched, QEvent* event) {
    // The toolkit gives the focus back after the activation's events: the check waits for it.
    if (watched == window_ && event->type() == QEvent::WindowActivate)
        QTimer::singleShot(0, this, &FocusAfterActivation::_focus_fallback_when_unfocused);
    return false;
}

void FocusAfterActivation::_focus_fallback_when_unfocused() {
    // The check runs from the event loop, and the window may have lost its activation again by
    // then.
    if (!window_->isActiveWindow())
        return;
    const QWidget* focused = QApplication::focusWidget();
    if (!focused || focused == window_ || focused->window() != window_)
        safe_focus(fallback_());
}
