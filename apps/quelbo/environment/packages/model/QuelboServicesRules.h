#pragma once

#include "libs/helper_protocol/QuelboGitChange.h"
#include "libs/helper_protocol/QuelboHelperDockerTypes.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

// The decisions of the environment and services side that need no Helper:
// validation of package sources and version-control installs, the status
// sentences, and how a Git status reply becomes the commit selection.
namespace QuelboServicesRules {


// ---- Package sources -------------------------------------------------------------
// The public package index's simple endpoint: always the first source.
inline const QString defaultPackageSource = QStringLiteral("https://pypi.org/simple");
// The normalised entry for a typed source, or the message that refuses it.
std::expected<QString, QString> normalizedPackageRepository(const QString &text, const QStringList &existing);
// Ascending, as file browsers order names (digit runs by value, case ignored).
QStringList sortedPackageRepositories(QStringList repositories);

// ---- Package search and installs -------------------------------------------------
QString packagesFoundStatus(qsizetype count);
// Why pip failed, in its own words: its error lines without their "ERROR:"
// prefix, else its last line that is not the preamble ("Looking in
// indexes: …", "Collecting …", retries). The text itself when pip said
// nothing more.
QString pipFailureReason(const QString &output);
// What a failed environment step says without pip's preamble: pip's error
// lines when it wrote any, else every other line (a venv or interpreter
// failure says what to do over several lines).
QString environmentFailureReason(const QString &output);
// What the status bar says while a package is installed or updated, and
// once that ended: done (the package list is read again next), or the first
// line of pip's reason. It stays until the environment is read again, so the
// bar shows how the last change ended, not an older one.
enum class PackageChange { install, update };
QString packageChangeStarted(PackageChange change, const QString &name);
QString packageChangeEnded(PackageChange change, const QString &name, const std::optional<QString> &failureReason);
struct VersionControlInstall {
    QString requirement; // "git+URL[@revision]"
    QString displayName; // the trimmed URL without credentials
};
// The pip requirement of a repository URL and revision, or the refusal.
std::expected<VersionControlInstall, QString> versionControlInstall(const QString &repositoryURL, const QString &revision);

// ---- Docker ----------------------------------------------------------------------------
QString dockerConnectedStatus(qsizetype containers, qsizetype images);
// The selection kept when its container is still listed, else the first one, else none.
// What a window says when a service needs the Helper and it is not there.
QString helperRequiredText(const QString &what);
// After a start or restart the engine called done: what it says when the
// container is not running a moment later ("web exited at once with code
// 127"); none when it runs.
std::optional<QString> dockerStartEnded(const QString &name, const QuelboHelperWire::DockerContainerRunState &state);
std::optional<QString> repairedContainerSelection(const std::optional<QString> &selected,
                                                  const QList<QuelboHelperWire::DockerContainer> &containers);

} // namespace QuelboServicesRules
