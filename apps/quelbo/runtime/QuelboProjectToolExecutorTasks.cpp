/*
 * Runs a project task, through the Helper when it is usable and otherwise with the local
 * toolchain. runProjectTask() moves the work to a pool thread, where runTaskNow() picks the route;
 * the local one ends in localResult(), so both give the same kind of result. Before an analyze
 * through the Helper, primeHelperAnalysis() sends a short version request for a project and
 * interpreter not primed yet. The keys already primed are shared by all threads under one mutex
 * and last until resetPrimedAnalysisKeys() clears them.
 */
#include "QuelboProjectToolExecutor.h"

#include "QuelboToolchain.h"
#include "libs/language_server/QuelboCheckerScope.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperRunClient.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <mutex>

namespace QuelboProjectToolExecutor {

namespace {

const QString kBundledPython = QStringLiteral("Bundled Python 3.11");

struct PrimedKeys {
    std::mutex lock;
    QSet<QString> keys;
};

PrimedKeys &primedAnalysisKeys()
{
    static PrimedKeys keys;
    return keys;
}

QString primingKey(const QString &projectPath, const std::optional<QString> &customInterpreterPath)
{
    // Spellings of one path share a key: "/p/app/" and "/p/./app" both become "/p/app".
    const QString standardized = QDir::cleanPath(QFileInfo(projectPath).absoluteFilePath());
    // The separator keeps the parts apart; without it "/a" with interpreter "/b" and "/a/b" with
    // none would be the same key. An unset and an empty interpreter path count as equal.
    return standardized + QChar(0x0001) + customInterpreterPath.value_or(QString());
}

QuelboToolchainCapability capabilityOf(QuelboProjectTask task)
{
    switch (task) {
    case QuelboProjectTask::compile: return QuelboToolchainCapability::compile;
    case QuelboProjectTask::test: return QuelboToolchainCapability::test;
    case QuelboProjectTask::ruff: return QuelboToolchainCapability::lint;
    case QuelboProjectTask::mypy: return QuelboToolchainCapability::typeCheck;
    case QuelboProjectTask::analyze: return QuelboToolchainCapability::analyze;
    case QuelboProjectTask::package: return QuelboToolchainCapability::packageBuild;
    }
    return QuelboToolchainCapability::compile;
}

ProjectTaskResult localResult(const ProcessOutput &output)
{
    ProjectTaskResult result;
    // Exit code 0 alone counts as success, so a checker that exits with 1 for its findings gives
    // ok = false, with its report still in stdoutText.
    result.ok = output.exitCode == 0;
    result.exitCode = output.exitCode;
    result.stdoutText = output.stdoutText;
    result.stderrText = output.stderrText;
    result.pythonExecutable = kBundledPython;
    result.virtualEnvironment = std::nullopt;
    result.wasStopped = false;
    return result;
}

Result<ProjectTaskResult> runTaskNow(QuelboHelperClient &helper, QuelboProjectTask task, const QString &projectPath, const QStringList &extra,
                                     bool tracksActiveRun, const std::optional<QString> &customInterpreterPath)
{
    // The Helper comes first, and its answer is final: an error from it is returned, not followed
    // by a local attempt.
    if (helperIsUsable(helper)) {
        if (task == QuelboProjectTask::analyze)
            primeHelperAnalysis(helper, projectPath, customInterpreterPath);
        // The Helper gets the user's arguments only, never the local command.
        auto result = helper.runs().runProjectTask(quelboProjectTaskRaw(task), QUrl::fromLocalFile(projectPath), extra,
                                                    tracksActiveRun, customInterpreterPath);
        if (!result)
            return std::unexpected(QuelboProjectToolError::helper(result.error()));
        return *result;
    }

    // The capability is checked before the interpreter, so a missing tool is reported as such even
    // for a project with its own interpreter.
    const QuelboToolchainCapability capability = capabilityOf(task);
    if (!QuelboToolchain::isAvailable(capability))
        return std::unexpected(unavailableError(capability));
    // A project with its own interpreter is never run in the embedded one.
    if (customInterpreterPath)
        return std::unexpected(QuelboProjectToolError::helper(QuelboExternalHelperError::unavailable()));

    // The local branches rely on positions in this list. For "-m", "pytest", "-q" the module is
    // "pytest" and its arguments are "-q". The ruff and analyze branches skip the first two
    // entries, since they start an executable directly.
    const QStringList command = quelboProjectTaskArguments(task, extra);
    switch (task) {
    case QuelboProjectTask::compile:
    case QuelboProjectTask::test:
    case QuelboProjectTask::mypy:
    case QuelboProjectTask::package: {
        if (command.size() < 2 || command.first() != QStringLiteral("-m"))
            return std::unexpected(QuelboProjectToolError::helper(QuelboExternalHelperError::invalidResponse()));
        // true puts the project on the import path, so that its own modules can be imported.
        auto run = runModule(command.at(1), command.mid(2), projectPath, true);
        if (!run)
            return std::unexpected(run.error());
        return localResult(*run);
    }
    case QuelboProjectTask::ruff: {
        const auto ruff = QuelboToolchain::executablePath(QStringLiteral("ruff"));
        if (!ruff)
            return std::unexpected(QuelboProjectToolError::languageServer(QuelboLanguageServerError::unavailable()));
        auto run = runTool(*ruff, command.mid(2), projectPath);
        if (!run)
            return std::unexpected(run.error());
        return localResult(*run);
    }
    case QuelboProjectTask::analyze: {
        const auto node = QuelboToolchain::executablePath(QStringLiteral("node"));
        const auto pyright = QuelboToolchain::pyrightIndexPath();
        const auto root = QuelboToolchain::toolchainRootURL();
        if (!node || !pyright || !root)
            return std::unexpected(QuelboProjectToolError::languageServer(QuelboLanguageServerError::unavailable()));
        // Limited as the editor's live marks are, unless the project configures the checker.
        const auto scope = QuelboCheckerScope::load(QDir(*root).filePath(QStringLiteral("checker-limits.json")));
        // Declared in this scope so that the folder lasts until runTool() has returned;
        // QTemporaryDir deletes it on the way out.
        QTemporaryDir scratch;
        if (!scope || !scratch.isValid())
            return std::unexpected(QuelboProjectToolError::languageServer(QuelboLanguageServerError::unavailable()));
        const auto scoped = scope->commandLine(projectPath, scratch.path());
        if (!scoped)
            return std::unexpected(QuelboProjectToolError::languageServer(QuelboLanguageServerError::unavailable()));
        // After "--outputjson": the scope, then the files.
        auto run = runTool(*node, QStringList{*pyright} + command.mid(2, 1) + *scoped + command.mid(3), projectPath);
        if (!run)
            return std::unexpected(run.error());
        return localResult(*run);
    }
    }
    return std::unexpected(QuelboProjectToolError::helper(QuelboExternalHelperError::invalidResponse()));
}

} // namespace

void primeHelperAnalysis(QuelboHelperClient &helper, const QString &projectPath, const std::optional<QString> &customInterpreterPath)
{
    const QString key = primingKey(projectPath, customInterpreterPath);
    {
        // The lock covers the lookup only, not the Helper call. Two threads may therefore both
        // prime one key; the set keeps a single entry.
        std::lock_guard guard(primedAnalysisKeys().lock);
        if (primedAnalysisKeys().keys.contains(key))
            return;
    }
    auto result = helper.runs().runProjectTask(QStringLiteral("analyze"), QUrl::fromLocalFile(projectPath),
                                                {QStringLiteral("--version")}, false, customInterpreterPath);
    // Any answer counts; a failure leaves the key out so the next analyze primes again.
    if (result) {
        std::lock_guard guard(primedAnalysisKeys().lock);
        primedAnalysisKeys().keys.insert(key);
    }
}

// The next analyze of a project through the Helper primes again.
void resetPrimedAnalysisKeys()
{
    std::lock_guard guard(primedAnalysisKeys().lock);
    primedAnalysisKeys().keys.clear();
}

QFuture<Result<ProjectTaskResult>> runProjectTask(QuelboHelperClient &helper, QuelboProjectTask task,
                                                  const QString &projectPath, const QStringList &extraArguments,
                                                  bool tracksActiveRun, const std::optional<QString> &customInterpreterPath)
{
    // The other arguments are copied into the lambda, the Helper only by address: it has to live
    // until the future has finished.
    QuelboHelperClient *client = &helper;
    return QtConcurrent::run(QuelboApplicationThreadPool::current(), [=] {
        return runTaskNow(*client, task, projectPath, extraArguments, tracksActiveRun, customInterpreterPath);
    });
}

} // namespace QuelboProjectToolExecutor
