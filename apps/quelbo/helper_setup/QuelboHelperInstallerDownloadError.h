#pragma once

#include <QString>

// Why bringing a Helper release onto the disk failed, with the sentence the
// user reads. Failures of the network or the file system carry their own
// words (platform); a cancellation is reported to nobody.
struct QuelboHelperInstallerDownloadError {
    enum class Kind {
        sizeMismatch,
        invalidServerResponse,
        checksumMismatch,
        invalidVersion,
        invalidRelease,   // no usable size or SHA-256 digest: refused before any download
        unsafeArchive,    // an entry that is not the one Helper program
        missingProgram,   // the archive holds no Helper program
        cancelled,
        platform,
    };

    Kind kind = Kind::platform;
    qint64 expectedSize = 0;
    qint64 actualSize = 0;
    QString detail; // the platform's words, or the archive entry at fault

    static QuelboHelperInstallerDownloadError sizeMismatchOf(qint64 expected, qint64 actual)
    {
        return {Kind::sizeMismatch, expected, actual, {}};
    }
    static QuelboHelperInstallerDownloadError of(Kind kind, const QString &detail = {}) { return {kind, 0, 0, detail}; }
    static QuelboHelperInstallerDownloadError platformError(const QString &message) { return of(Kind::platform, message); }

    bool isCancellation() const { return kind == Kind::cancelled; }
    QString message() const;
};
