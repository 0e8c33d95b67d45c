/*
 * Words the end of a process killed by a signal or exited with a code, giving the bare signal
 * number when it has no known abbreviation.
 */
#include "QuelboRunEndText.h"

#include <cstring>

namespace QuelboRunEndText {

QString killedBySignal(int signal)
{
    const char *abbreviation = ::sigabbrev_np(signal);
    if (!abbreviation)
        return QStringLiteral("Python exited with signal %1.").arg(signal);
    return QStringLiteral("Python exited with signal %1 (SIG%2).").arg(signal).arg(QString::fromLatin1(abbreviation));
}

QString exitedWithCode(int code)
{
    return QStringLiteral("Python exited with code %1.").arg(code);
}

} // namespace QuelboRunEndText
