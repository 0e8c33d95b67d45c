/*
 * Quotes one argument for an Exec line in two layers of escaping.
 */
#include "QuelboDesktopExec.h"

QString QuelboDesktopExec::argument(const QString &argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted.append(u'\\');
        quoted.append(c);
    }
    quoted = u'"' + quoted + u'"';
    // Comes after the loop so that the backslashes added there double too.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    return quoted;
}
