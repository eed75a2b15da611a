#pragma once

#include "platform/desktop_shell.h"

#include <QList>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace test {

// Records what the program hands the desktop (files and links opened, programs started) and
// answers as the test says; an opening is answered from the event loop, as the desktop's is.
class RecordingShell final : public platform::DesktopShell {
public:
    bool opens = true;   // what opening a file or link answers
    bool starts = false; // what starting a program answers
    QList<QUrl> opened;
    QStringList started; // "<program> <arguments>" per start, in order

    void open_url(const QUrl& url, QObject* context, platform::OpenOutcome done) override {
        opened << url;
        QTimer::singleShot(0, context, [done = std::move(done), answer = opens] { done(answer); });
    }
    bool start_detached(const QString& program, const QStringList& arguments) override {
        started << program + u' ' + arguments.join(u' ');
        return starts;
    }
    // The "phone" of each link opened, in order.
    QStringList phones() const {
        QStringList list;
        for (const QUrl& url : opened)
            list << QUrlQuery(url).queryItemValue(QStringLiteral("phone"));
        return list;
    }
};

} // namespace test
