#pragma once

#include "QuelboToolchainCapability.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>

// A toolchain folder read through its manifest "Toolchain.lock.json". The
// manifest is read once; every file-system answer is live. Instances exist so
// that tests can point at fixture folders; the application asks the static
// QuelboToolchain below, which uses the resources' "IDE-Toolchain".
class QuelboToolchainFolder {
public:
    // root: the toolchain folder, or nothing when there is no resource folder.
    explicit QuelboToolchainFolder(std::optional<QString> root);
    ~QuelboToolchainFolder();
    QuelboToolchainFolder(const QuelboToolchainFolder &) = delete;
    QuelboToolchainFolder &operator=(const QuelboToolchainFolder &) = delete;

    std::optional<QString> root() const { return root_; }
    bool hasAcceptedManifest() const;
    bool isAvailable(QuelboToolchainCapability capability) const;
    QString unavailableMessage(QuelboToolchainCapability capability) const;
    std::optional<QString> executablePath(const QString &name) const;
    std::optional<QString> pythonPackagesPath() const;
    std::optional<QString> pyrightLanguageServerPath() const;
    std::optional<QString> pyrightIndexPath() const;

    struct Manifest;

private:
    const Manifest *manifest() const;
    bool artifactsAvailable(QuelboToolchainCapability capability) const;
    std::optional<QString> existing(const QString &relative) const;

    std::optional<QString> root_;
    mutable std::once_flag loaded_;
    mutable std::unique_ptr<Manifest> manifest_;
};

// The process-wide toolchain of the application's resources.
namespace QuelboToolchain {
bool isAvailable(QuelboToolchainCapability capability);
QString unavailableMessage(QuelboToolchainCapability capability);
std::optional<QString> executablePath(const QString &name);
std::optional<QString> pythonPackagesPath();
std::optional<QString> pyrightLanguageServerPath();
std::optional<QString> pyrightIndexPath();
// The folder itself, not checked for existence.
std::optional<QString> toolchainRootURL();
} // namespace QuelboToolchain
