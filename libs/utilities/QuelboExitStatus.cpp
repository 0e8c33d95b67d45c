/*
 * Reduces exit codes, signal numbers and wait statuses to one pair of kind and number, then words
 * that pair for three places. Both converting factories end in exited() or killedBySignal(), so
 * the rule for zero and the meaning of the number are each set in one place. text() reads only the
 * pair and looks up the signal's name when it needs one.
 */
#include "libs/utilities/QuelboExitStatus.h"

#include <cstring>

#include <sys/wait.h>

QuelboExitStatus QuelboExitStatus::exited(qint64 code)
{
    // Zero turns into success here, so Kind::exitCode never carries 0 and two equal outcomes also
    // compare equal.
    return code == 0 ? QuelboExitStatus(Kind::success, 0) : QuelboExitStatus(Kind::exitCode, code);
}

QuelboExitStatus QuelboExitStatus::killedBySignal(int signal)
{
    return QuelboExitStatus(Kind::signal, signal);
}

QuelboExitStatus QuelboExitStatus::stoppedByUser()
{
    return QuelboExitStatus(Kind::stopped, 0);
}

QuelboExitStatus QuelboExitStatus::fromReportedCode(qint64 code)
{
    // Only a number a signal can have counts as one; anything further down
    // is some tool's own negative code.
    if (code < 0 && code >= -64)
        return killedBySignal(int(-code));
    // For example, -11 became signal 11 above, while -65 arrives here and stays exit code -65.
    return exited(code);
}

QuelboExitStatus QuelboExitStatus::fromWaitStatus(int status)
{
    if (WIFSIGNALED(status))
        return killedBySignal(WTERMSIG(status));
    // A status that is neither a signal death nor a normal exit gives exit code -1. It goes
    // straight to exited(), because fromReportedCode() would read -1 as signal 1.
    return exited(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

QString QuelboExitStatus::signalName(int signal)
{
    // The lookup gives the name without its prefix ("SEGV" for 11) and null for a number it has no
    // name for.
    const char *abbreviation = sigabbrev_np(signal);
    return abbreviation ? QStringLiteral("SIG") + QString::fromLatin1(abbreviation) : QString();
}

QString QuelboExitStatus::text(Wording wording) const
{
    // "signal 11 (SIGSEGV)", or "signal 99" for a number without a name.
    const auto signalText = [this] {
        const QString name = signalName(int(number_));
        QString text = QStringLiteral("signal ") + QString::number(number_);
        if (!name.isEmpty())
            text += QStringLiteral(" (") + name + u')';
        return text;
    };
    switch (wording) {
    case Wording::finishLine:
        switch (kind_) {
        case Kind::success:
            return QStringLiteral("Process finished");
        case Kind::exitCode:
            return QStringLiteral("Process finished with exit code ") + QString::number(number_);
        case Kind::signal:
            return QStringLiteral("Process killed by ") + signalText();
        case Kind::stopped:
            return QStringLiteral("Process stopped");
        }
        break;
    case Wording::errorResult:
        switch (kind_) {
        // Success shares the exit code wording because its number is 0: "Python exited with code
        // 0."
        case Kind::success:
        case Kind::exitCode:
            return QStringLiteral("Python exited with code ") + QString::number(number_) + u'.';
        case Kind::signal:
            return QStringLiteral("Python exited with ") + signalText() + u'.';
        case Kind::stopped:
            return QStringLiteral("Process stopped.");
        }
        break;
    case Wording::summary:
        switch (kind_) {
        case Kind::success:
        case Kind::exitCode:
            return QStringLiteral("exit ") + QString::number(number_);
        case Kind::signal:
            return signalText();
        case Kind::stopped:
            return QStringLiteral("stopped");
        }
        break;
    }
    return QString();
}
