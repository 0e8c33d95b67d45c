/*
 * Words a file creation failure for people: fixed text for a bad name, the stored reason for a
 * failed write.
 */
#include "QuelboProjectFileError.h"

QString QuelboProjectFileError::description() const
{
    switch (kind) {
    case Kind::invalidFileName:
        return QStringLiteral("The file name is invalid.");
    case Kind::writeFailed:
        return reason;
    }
    return {};
}
