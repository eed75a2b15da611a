#pragma once

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>
#include <QWidget>

namespace test {

// Asks `window` to close the moment a busy dialog shows, once: as the end of the librarian's
// session would while long work runs.
class CloseOnBusyDialog final : public QObject {
public:
    explicit CloseOnBusyDialog(QWidget& window) : window_(window) { qApp->installEventFilter(this); }

    // Whether the window was asked, and what its close() answered then.
    bool asked = false;
    bool closed_at_once = false;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!asked && event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched)) {
            asked = true;
            closed_at_once = window_.close();
        }
        return false;
    }

private:
    QWidget& window_;
};

} // namespace test
