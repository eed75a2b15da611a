/*
 * Copies this process's environment and drops the key variable from the copy, leaving the
 * process's own intact.
 */
#include "platform/child_environment.h"

#include "platform/key_source.h"

namespace platform {

QProcessEnvironment child_environment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QString::fromLatin1(InstalledKeySource::env_variable));
    return environment;
}

} // namespace platform
