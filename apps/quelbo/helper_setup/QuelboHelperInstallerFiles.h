#pragma once

#include "QuelboHelperInstallerDownloadError.h"

#include "libs/helper_protocol/QuelboHelperReleaseTypes.h"

#include <QString>

#include <expected>
#include <optional>

// The file work of installing a Helper release: checking a downloaded
// archive against its release, taking the one Helper program out of it and
// putting that in place. Each runs off the main thread and touches nothing
// but the paths it is given.
namespace QuelboHelperInstallerFiles {

using Error = QuelboHelperInstallerDownloadError;

// The version with everything but letters, digits, ".", "-" and "_" left
// out ("2.0 beta+7" gives "2.0beta7"); nothing when nothing is left.
std::optional<QString> sanitizedVersion(const QString &version);

// Whether a release can be downloaded at all: a positive size, a digest of
// 64 hexadecimal digits, and an https address (plain http only from this
// machine).
std::optional<Error> releaseProblem(const QuelboHelperWire::HelperRelease &release);

// The SHA-256 of a file, 64 lower-case hexadecimal digits, read 1 MiB at a time.
std::expected<QString, Error> sha256DigestText(const QString &path);

// Checks the length and digest of the file at path against the release's,
// the digest's letter case aside.
std::expected<void, Error> checkAgainstRelease(const QString &path, const QString &sha256, qint64 expectedSize);

// Checks the downloaded file, then writes a copy to destination (replacing
// what is there) atomically. The downloaded file and its private folder are
// removed however it ends; destination is touched only after both checks.
std::expected<QString, Error> verifyDownload(const QString &downloaded, const QString &destination, const QString &sha256,
                                             qint64 expectedSize);

// Removes a downloaded file and its private folder.
void removeDownload(const QString &downloaded);

// Takes the Helper program out of a .tar.gz archive into folder (which the
// caller made, owner-only) and gives its path. The archive may hold the
// program ("quelbo-helper", or "./quelbo-helper") and a "./" folder entry,
// nothing else: an absolute name, "..", a link, a device or any other file
// refuses the whole archive before anything is written.
std::expected<QString, Error> extractHelperProgram(const QString &archive, const QString &folder);

// Puts program in place as installedPath with mode 0755 by renaming a
// complete copy over it, so a running Helper keeps its old image and no
// reader ever sees half a program. Creates the folder when missing.
std::expected<void, Error> installHelperProgram(const QString &program, const QString &installedPath);

} // namespace QuelboHelperInstallerFiles
