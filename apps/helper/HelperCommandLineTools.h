#pragma once

#include "apps/helper/HelperReply.h"
#include "libs/helper_protocol/QuelboHelperDockerTypes.h"

#include <QJsonDocument>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>

class QuelboChildProcess;

// Running the command-line tools of outside services (docker, gcloud, aws,
// az, gh): found on the Helper's PATH, started with argv only, never through
// a shell, and ended when they overrun their limit.
namespace HelperCommandLineTools {

struct Finished {
    int exitCode = -1;
    QString stdoutText;
    QString stderrText;
    bool timedOut = false;
};

// The tool's absolute path on PATH, or empty when it is not installed.
QString find(const QString &name);

struct Options {
    std::chrono::milliseconds limit{60000};
    QString workingDirectory;          // the home folder when empty
    QMap<QString, QString> variables;  // on top of the Helper's environment
    QString requestID;                 // so that a stop reaches the tool
    // Called once the tool runs, with its process: for a caller that reads
    // its output while it runs.
    std::function<void(const std::shared_ptr<QuelboChildProcess> &)> started;
};

std::expected<Finished, QString> run(const QString &program, const QStringList &arguments, const Options &options);

// The command reply: "ok" (the tool ran), "exitCode", "stdout", "stderr".
HelperReply commandReply(const Finished &finished);
// A command reply for a tool that could not be run at all (exit code 127).
HelperReply missingToolReply(const QString &text);
// A command reply refused before any tool ran (exit code -1).
HelperReply refusedCommandReply(const QString &text);

// The tool's standard output read as JSON; null when it is not JSON.
QJsonDocument jsonOutput(const Finished &finished);
// Standard error, else standard output, trimmed; the fallback when both are empty.
QString failureText(const Finished &finished, const QString &fallback);

} // namespace HelperCommandLineTools
