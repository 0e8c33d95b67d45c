/*
 * Turns the kind of a failure into the one sentence shown for it, filling in sizes or the detail
 * where the sentence has room for them.
 */
#include "QuelboHelperInstallerDownloadError.h"

QString QuelboHelperInstallerDownloadError::message() const
{
    switch (kind) {
    case Kind::sizeMismatch:
        // The first arg() fills %1 and the second %2, so the order of the calls matters: 1000 and
        // then 400 reads as expected 1000, received 400.
        return QStringLiteral("The Helper download is incomplete (expected %1 bytes, received %2). Download it again.")
            .arg(expectedSize)
            .arg(actualSize);
    case Kind::invalidServerResponse:
        return QStringLiteral("The Helper download server returned an invalid response. Try again later.");
    case Kind::checksumMismatch:
        return QStringLiteral("The Helper download failed SHA-256 verification and was removed. Download it again.");
    case Kind::invalidVersion:
        return QStringLiteral("The Helper release has an invalid version and cannot be installed.");
    case Kind::invalidRelease:
        return QStringLiteral("The Helper release names no valid size or SHA-256 digest and cannot be installed.");
    case Kind::unsafeArchive:
        return QStringLiteral("The Helper download holds \u201C%1\u201D, which is not the Helper program. Nothing was installed.")
            .arg(detail);
    case Kind::missingProgram:
        return QStringLiteral("The Helper download was verified, but it holds no Helper program. Nothing was installed.");
    case Kind::cancelled:
        return QStringLiteral("The Helper download was cancelled.");
    case Kind::platform:
        return detail;
    }
    // Reached only by a value outside the enumeration, since the switch returns for every
    // enumerator.
    return detail;
}
