#pragma once

#include "platform/desktop_shell.h"

#include <QFile>
#include <QTemporaryDir>

#include <chrono>

namespace test {

// The desktop's real shell on an opener that answers with `exit_code` whatever it is given, as an
// xdg-open finding no program (exit 3 or 4) does.
class FakeOpener {
public:
    explicit FakeOpener(int exit_code) {
        const QString path = folder_.filePath(QStringLiteral("xdg-open"));
        QFile script(path);
        if (!script.open(QIODevice::WriteOnly) ||
            script.write("#!/bin/sh\nexit " + QByteArray::number(exit_code) + "\n") < 0)
            qFatal("fake opener");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        shell = std::make_shared<platform::QtDesktopShell>(path, std::chrono::hours(1));
    }

    std::shared_ptr<platform::QtDesktopShell> shell;

private:
    QTemporaryDir folder_;
};

} // namespace test
