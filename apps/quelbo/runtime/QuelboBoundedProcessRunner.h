#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

// Why a bounded run did not give an output.
enum class QuelboBoundedProcessErrorCode {
    timedOut,      // the child overran its limit and was stopped
    launchFailed,  // the program could not be started
    inputFailed,   // the child's standard input could not be written or closed
};

struct QuelboBoundedProcessError {
    QuelboBoundedProcessErrorCode code = QuelboBoundedProcessErrorCode::launchFailed;
    // timedOut: the executable's file name; otherwise the system's own text.
    QString executable;
    double seconds = 0;
    QString detail;

    QString errorDescription() const;
};

// Starts one toolchain process, feeds it, collects both streams and always
// gives control back: a child that overruns is terminated, then killed.
// Blocking; safe on any thread (it needs no event loop).
namespace QuelboBoundedProcessRunner {

struct Output {
    int exitCode = 0;
    // Raw bytes, neither decoded nor trimmed.
    QByteArray stdoutBytes;
    QByteArray stderrBytes;
};

// input: absent gives the child no standard-input pipe; present (even empty)
// is written and then closed. The child runs in a process group of its own,
// which is ended with it, so helpers it leaves behind cannot hold the call.
std::expected<Output, QuelboBoundedProcessError> run(const QString &executablePath, const QStringList &arguments,
                                                     const QString &currentDirectoryPath,
                                                     const std::optional<QByteArray> &input, double timeout);

} // namespace QuelboBoundedProcessRunner
