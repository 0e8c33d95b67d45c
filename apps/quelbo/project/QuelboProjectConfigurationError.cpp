/*
 * Picks the message for a configuration error by its kind: a fixed sentence, one completed with
 * the version or path, or the text already held in detail.
 */
#include "apps/quelbo/project/QuelboProjectConfigurationError.h"

QString QuelboProjectConfigurationError::errorDescription() const
{
    switch (kind) {
    case Kind::unsupportedSchema:
        return QStringLiteral("This project uses Quelbo project schema version ") + QString::number(schemaVersion)
            + QStringLiteral(", which this version of Quelbo does not support.");
    case Kind::invalidRelativePath:
        return QStringLiteral("The project configuration contains an invalid relative path: ") + path;
    case Kind::projectFolderMissing:
        return QStringLiteral("Open a project folder before creating its configuration.");
    case Kind::unreadable:
    case Kind::undecodable:
    case Kind::folderCreationFailed:
        return detail;
    }
    // Reached only if kind holds a value outside the enumeration, since each enumerator returns
    // above.
    return {};
}
