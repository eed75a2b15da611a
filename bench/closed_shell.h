#pragma once

#include "platform/desktop_shell.h"

#include <QTimer>

namespace bench {

// A desktop shell that opens nothing and reports each file opened: a viewer or browser started
// per run would only get in the way of the timing.
class ClosedShell final : public platform::DesktopShell {
public:
    void open_url(const QUrl&, QObject* context, platform::OpenOutcome done) override {
        QTimer::singleShot(0, context, [done = std::move(done)] { done(true); });
    }
    bool start_detached(const QString&, const QStringList&) override { return false; }
};

} // namespace bench
