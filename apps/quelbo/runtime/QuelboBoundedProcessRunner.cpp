#include "QuelboBoundedProcessRunner.h"

#include "libs/utilities/QuelboChildProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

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

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds remaining(const std::optional<Clock::time_point> &deadline)
{
    if (!deadline)
        return std::chrono::milliseconds(std::numeric_limits<int>::max());
    // Rounded up: a wait of the truncated time could end just before the
    // deadline and be taken for something other than the limit.
    return std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()));
}

bool expired(const std::optional<Clock::time_point> &deadline)
{
    return deadline && Clock::now() >= *deadline;
}

// Each stream keeps this much; more than any tool run here prints.
constexpr qint64 outputLimit = qint64(256) * 1024 * 1024;

} // namespace

namespace QuelboBoundedProcessRunner {

std::expected<Output, QuelboBoundedProcessError> run(const QString &executablePath, const QStringList &arguments,
                                                     const QString &currentDirectoryPath,
                                                     const std::optional<QByteArray> &input, double timeout)
{
    const QString name = QFileInfo(executablePath).fileName();
    const auto launchFailed = [&](const QString &reason) {
        QString detail = reason;
        if (!QFileInfo::exists(executablePath))
            detail = QStringLiteral("The file “") + name + QStringLiteral("” doesn’t exist.");
        else if (!QFileInfo(currentDirectoryPath).isDir())
            detail = QStringLiteral("The folder “") + currentDirectoryPath + QStringLiteral("” doesn’t exist.");
        return std::unexpected(QuelboBoundedProcessError{QuelboBoundedProcessErrorCode::launchFailed, name, timeout, detail});
    };

    QuelboChildProcess::Spec spec;
    spec.program = QFileInfo(executablePath).isAbsolute() ? executablePath
                                                           : QStandardPaths::findExecutable(executablePath);
    if (spec.program.isEmpty())
        return launchFailed(QString());
    spec.arguments = arguments;
    spec.workingDirectory = currentDirectoryPath.isEmpty() ? QDir::currentPath() : currentDirectoryPath;
    spec.environment = QProcessEnvironment::systemEnvironment().toStringList();
    spec.keepInputOpen = input.has_value();
    spec.outputLimit = outputLimit;
    auto started = QuelboChildProcess::start(spec);
    if (!started)
        return launchFailed(started.error());
    const std::shared_ptr<QuelboChildProcess> process = *started;

    // The limit also covers the writing of the input, so a child that never
    // reads cannot hold the caller either.
    const double ms = std::max(0.0, timeout * 1000.0);
    const std::optional<Clock::time_point> deadline =
        ms >= double(std::numeric_limits<int>::max()) ? std::nullopt
                                                      : std::optional(Clock::now() + std::chrono::milliseconds(qint64(ms)));
    const auto timedOut = [&] {
        // Overrun: ask, then insist (the process kills its group after a grace).
        process->stop();
        process->waitFinished();
        return std::unexpected(QuelboBoundedProcessError{QuelboBoundedProcessErrorCode::timedOut, name, timeout, {}});
    };
    if (input) {
        if (!input->isEmpty()) {
            if (auto written = process->writeInput(*input, remaining(deadline)); !written) {
                if (expired(deadline))
                    return timedOut();
                process->stop();
                process->waitFinished();
                return std::unexpected(QuelboBoundedProcessError{QuelboBoundedProcessErrorCode::inputFailed, name,
                                                                 timeout, written.error()});
            }
        }
        process->closeInput();
    }
    if (!process->waitFinished(remaining(deadline)))
        return timedOut();

    // Whatever the child left behind in its group has been ended with it.
    return Output{process->exitCode(), process->allStdout(), process->allStderr()};
}

} // namespace QuelboBoundedProcessRunner
