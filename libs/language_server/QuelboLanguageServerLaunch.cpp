#include "QuelboLanguageServerLaunch.h"

#include <QDir>

QString QuelboLanguageServerLaunch::key() const
{
    const QChar separator(u'\n');
    return QDir::cleanPath(projectPath) + separator + interpreter + separator + nodePath + separator + scriptPath;
}
