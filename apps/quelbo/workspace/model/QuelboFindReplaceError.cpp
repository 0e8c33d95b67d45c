/*
 * Turns the reason a replace was refused into an English sentence for the user, adding the file
 * name for the two kinds that carry one.
 */
#include "QuelboFindReplaceError.h"

QString QuelboFindReplaceError::errorDescription() const
{
    switch (kind) {
    case Kind::unreadableFile:
        return QStringLiteral("Could not read ") + fileName + QStringLiteral(" as UTF-8 text.");
    case Kind::changedOnDisk:
        return fileName + QStringLiteral(" changed while Replace was preparing. Search again before replacing it.");
    case Kind::invalidQuery:
        return QStringLiteral("Enter text to find before replacing.");
    case Kind::invalidTarget:
        return QStringLiteral("The replacement target is outside this project.");
    }
    // Reached only when `kind` holds a value outside the enumeration.
    return {};
}
