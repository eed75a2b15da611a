/*
 * Holds the process's one installer verifier in a shared pointer that starts with the refusing
 * kind and can be swapped.
 */
#include "platform/installer_verifier.h"

#include "core/app_error.h"

namespace platform {

namespace {

std::shared_ptr<InstallerVerifier>& installed_verifier() {
    static std::shared_ptr<InstallerVerifier> verifier = std::make_shared<RefusingInstallerVerifier>();
    return verifier;
}

} // namespace

void RefusingInstallerVerifier::verify(const QString&) {
    throw core::AppError(
        QStringLiteral("Kurulum dosyasının imzası bu sistemde doğrulanamıyor; dosya çalıştırılmadı."));
}

InstallerVerifier& installer_verifier() {
    return *installed_verifier();
}

std::shared_ptr<InstallerVerifier> set_installer_verifier(std::shared_ptr<InstallerVerifier> verifier) {
    // After the swap the parameter holds the previous verifier; references from installer_verifier
    // do not keep theirs alive.
    std::swap(installed_verifier(), verifier);
    return verifier;
}

} // namespace platform
