/*
 * Works out the resource folder anew on each call; without an override, a program in /usr/bin gets
 * /usr/share/quelbo.
 */
#include "QuelboResources.h"

#include <QCoreApplication>
#include <QDir>

namespace QuelboResources {

QString root()
{
    const QString overridden = qEnvironmentVariable("QUELBO_RESOURCES");
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quelbo"));
}

QString path(const QString &relative) { return root() + QLatin1Char('/') + relative; }

} // namespace QuelboResources
