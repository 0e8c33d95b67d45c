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

// The text trimmed at both ends, or the fallback when nothing is left.
QString trimmedOrFallback(const QString &text, const QString &fallback);
// The last component of a path read as a file path ("src/app/main.py" gives "main.py").
QString lastPathComponent(const QString &path);
// The file as UTF-8 text; an unreadable file or invalid bytes give the
// sentence that says so, nothing is replaced.
std::expected<QString, QString> readUTF8File(const QString &path);

// ---- Package sources -------------------------------------------------------------
// The public package index's simple endpoint: always the first source.
inline const QString defaultPackageSource = QStringLiteral("https://pypi.org/simple");
// The normalised entry for a typed source, or the message that refuses it.
std::expected<QString, QString> normalizedPackageRepository(const QString &text, const QStringList &existing);
// Ascending, as file browsers order names (digit runs by value, case ignored).
QStringList sortedPackageRepositories(QStringList repositories);

// ---- Package search and installs -------------------------------------------------
QString packagesFoundStatus(qsizetype count);
struct VersionControlInstall {
    QString requirement; // "git+URL[@revision]"
    QString displayName; // the trimmed URL without credentials
};
// The pip requirement of a repository URL and revision, or the refusal.
std::expected<VersionControlInstall, QString> versionControlInstall(const QString &repositoryURL, const QString &revision);

// ---- Git status -----------------------------------------------------------------------
// Staged: not conflicted, and a first column that is neither blank nor "?".
bool isStagedChange(const QuelboHelperWire::GitChange &change);
struct GitStatusPublication {
    QSet<QString> selectedPaths;
    QStringList changedPaths;  // in reply order, duplicates kept
    QStringList conflictPaths; // distinct, ascending
};
// What a status reply publishes, given the selection before it.
GitStatusPublication gitStatusPublication(const QList<QuelboHelperWire::GitChange> &changes,
                                          const QSet<QString> &previousSelection);
QString gitStatusSummary(qsizetype conflictCount, qsizetype changeCount);
// The change of a project-relative path: exact match on path or original
// path first, then the same ignoring case.
std::optional<QuelboHelperWire::GitChange> gitChangeForPath(const QList<QuelboHelperWire::GitChange> &changes,
                                                            const QString &relativePath);
// The "select all" of the commit panel: every change that is not conflicted.
QSet<QString> selectableGitPaths(const QList<QuelboHelperWire::GitChange> &changes);
struct GitCommitPlan {
    QStringList stage;
    QStringList unstage;
};
// Staging and unstaging that make the index match the selection; conflicts are never touched.
GitCommitPlan gitCommitPlan(const QList<QuelboHelperWire::GitChange> &changes, const QSet<QString> &selection);

// ---- Docker ----------------------------------------------------------------------------
QString dockerConnectedStatus(qsizetype containers, qsizetype images);
// The selection kept when its container is still listed, else the first one, else none.
std::optional<QString> repairedContainerSelection(const std::optional<QString> &selected,
                                                  const QList<QuelboHelperWire::DockerContainer> &containers);

} // namespace QuelboServicesRules
