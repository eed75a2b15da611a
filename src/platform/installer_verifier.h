#pragma once

#include <QString>

#include <memory>

namespace platform {

// Decides whether a downloaded update installer may be started: only a file signed by the
// maker's publisher is ever run. A file that cannot be verified is refused.
class InstallerVerifier {
public:
    virtual ~InstallerVerifier() = default;
    // Throws core::AppError with the reason when the file must not be started.
    virtual void verify(const QString& installer_path) = 0;
};

// This platform has no code-signing check for the maker's installers: every file is refused,
// so nothing downloaded is ever run unverified.
class RefusingInstallerVerifier final : public InstallerVerifier {
public:
    void verify(const QString& installer_path) override;
};

// The process-wide verifier (the refusing one unless another was installed).
InstallerVerifier& installer_verifier();
// Installs a verifier and answers the previous one (tests install a fake, then restore).
std::shared_ptr<InstallerVerifier> set_installer_verifier(std::shared_ptr<InstallerVerifier> verifier);

} // namespace platform
