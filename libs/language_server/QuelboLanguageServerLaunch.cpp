/*
 * Builds the text that tells servers apart and the environment that caps node's memory.
 */
#include "QuelboLanguageServerLaunch.h"

#include <QDir>
#include <QProcessEnvironment>

QString QuelboLanguageServerLaunch::key() const
{
    const QChar separator(u'\n');
    // The environment is left out, so launches that differ only there share one server.
    return QDir::cleanPath(projectPath) + separator + interpreter + separator + nodePath + separator + scriptPath;
}

QStringList quelboLanguageServerEnvironment(const std::optional<QStringList> &environment)
{
    QStringList result = environment ? *environment : QProcessEnvironment::systemEnvironment().toStringList();
    const QString name = QStringLiteral("NODE_OPTIONS=");
    const QString cap = QStringLiteral("--max-old-space-size=%1 --max-semi-space-size=%2")
                            .arg(quelboLanguageServerHeapMiB)
                            .arg(quelboLanguageServerSemiSpaceMiB);
    for (QString &entry : result) {
        // "NODE_OPTIONS=--a" becomes "NODE_OPTIONS=--a --max-old-space-size=1536
        // --max-semi-space-size=4".
        if (entry.startsWith(name)) {
            // Ours comes last, so that it wins over a larger one given before.
            entry += QLatin1Char(' ') + cap;
            return result;
        }
    }
    result.append(name + cap);
    return result;
}
