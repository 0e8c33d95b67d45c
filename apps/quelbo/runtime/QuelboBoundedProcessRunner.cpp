#include "QuelboBoundedProcessRunner.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <limits>

QString QuelboBoundedProcessError::errorDescription() const
{
    switch (code) {
    case QuelboBoundedProcessErrorCode::timedOut: {
        // The limit is shown whole, the fraction dropped (30.9 reads 30).
        const double whole = std::trunc(seconds);
        const QString number = std::isfinite(whole) && std::fabs(whole) < 9.0e18
            ? QString::number(static_cast<qint64>(whole))
            : QString::number(whole, 'f', 0);
        return executable + QStringLiteral(" did not finish within ") + number + QStringLiteral(" seconds.");
    }
    case QuelboBoundedProcessErrorCode::launchFailed:
    case QuelboBoundedProcessErrorCode::inputFailed:
        return detail;
    }
    return detail;
}

namespace {

int remainingMs(const QDeadlineTimer &deadline)
{
    const qint64 left = deadline.remainingTime();
    if (left < 0)
        return std::numeric_limits<int>::max();  // forever
    return static_cast<int>(std::min<qint64>(left, std::numeric_limits<int>::max()));
}

// Signals the child's whole process group; the child made itself its leader.
void signalGroup(qint64 pid, int signal)
{
    if (pid > 0)
        ::kill(static_cast<pid_t>(-pid), signal);
}

bool waitForExit(QProcess &process, int milliseconds)
{
    if (process.state() == QProcess::NotRunning)
        return true;
    QDeadlineTimer deadline(milliseconds);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired())
        process.waitForFinished(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    return process.state() == QProcess::NotRunning;
}

} // namespace

namespace QuelboBoundedProcessRunner {

std::expected<Output, QuelboBoundedProcessError> run(const QString &executablePath, const QStringList &arguments,
                                                     const QString &currentDirectoryPath,
                                                     const std::optional<QByteArray> &input, double timeout)
{
    QProcess process;
    process.setProgram(executablePath);
    process.setArguments(arguments);
    process.setWorkingDirectory(currentDirectoryPath);
    if (!input)
        process.setStandardInputFile(QProcess::nullDevice());
    // A group of its own, so that whatever the child starts ends with it.
    process.setChildProcessModifier([] { ::setsid(); });

    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(-1)) {
        QString detail = process.errorString();
        if (!QFileInfo::exists(executablePath))
            detail = QStringLiteral("The file “") + QFileInfo(executablePath).fileName()
                + QStringLiteral("” doesn’t exist.");
        else if (!QFileInfo(currentDirectoryPath).isDir())
            detail = QStringLiteral("The folder “") + currentDirectoryPath + QStringLiteral("” doesn’t exist.");
        return std::unexpected(QuelboBoundedProcessError{QuelboBoundedProcessErrorCode::launchFailed,
                                                         QFileInfo(executablePath).fileName(), timeout, detail});
    }
    const qint64 pid = process.processId();

    // QProcess drains both pipes and feeds the input in one poll loop, so a
    // child that writes much while it is being fed never stalls the run.
    if (input) {
        if (!input->isEmpty() && process.write(*input) != input->size()) {
            const QString detail = process.errorString();
            signalGroup(pid, SIGTERM);
            waitForExit(process, 1000);
            signalGroup(pid, SIGKILL);
            return std::unexpected(QuelboBoundedProcessError{QuelboBoundedProcessErrorCode::inputFailed,
                                                             QFileInfo(executablePath).fileName(), timeout, detail});
        }
        process.closeWriteChannel();
    }

    // The limit also covers the writing of the input, so a child that never
    // reads cannot hold the caller either.
    const double ms = std::max(0.0, timeout * 1000.0);
    QDeadlineTimer deadline(ms >= double(std::numeric_limits<qint64>::max()) ? QDeadlineTimer::Forever
                                                                              : QDeadlineTimer(qint64(ms)));
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        if (process.waitForFinished(remainingMs(deadline)))
            break;
        if (process.error() == QProcess::WriteError && process.state() != QProcess::NotRunning) {
            const QString detail = process.errorString();
            signalGroup(pid, SIGTERM);
            waitForExit(process, 1000);
            signalGroup(pid, SIGKILL);
            return std::unexpected(QuelboBoundedProcessError{QuelboBoundedProcessErrorCode::inputFailed,
                                                             QFileInfo(executablePath).fileName(), timeout, detail});
        }
    }

    if (process.state() != QProcess::NotRunning) {
        // Overrun: ask, then insist; each step waits at most a second.
        signalGroup(pid, SIGTERM);
        if (!waitForExit(process, 1000)) {
            signalGroup(pid, SIGKILL);
            waitForExit(process, 1000);
        }
        signalGroup(pid, SIGKILL);
        return std::unexpected(QuelboBoundedProcessError{QuelboBoundedProcessErrorCode::timedOut,
                                                         QFileInfo(executablePath).fileName(), timeout, {}});
    }

    Output output;
    output.exitCode = process.exitCode();
    output.stdoutBytes = process.readAllStandardOutput();
    output.stderrBytes = process.readAllStandardError();
    // Descendants that outlived the child would only keep its pipes open.
    signalGroup(pid, SIGKILL);
    return output;
}

} // namespace QuelboBoundedProcessRunner
