#include "apps/helper/HelperRunService.h"

#include "libs/utilities/QuelboChildProcess.h"
#include "apps/helper/HelperProcessRegistry.h"
#include "apps/helper/HelperPythonEnvironment.h"
#include "libs/helper_protocol/QuelboHelperRunTypes.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <map>
#include <mutex>
#include <vector>

namespace {

struct PreparedRun {
    QuelboChildProcess::Spec spec;
    std::shared_ptr<QTemporaryDir> scratch;
    HelperPythonEnvironment environment;
    QMap<QString, QString> variables; // the run's own, reported back
};

// An existing path strictly inside an existing folder.
bool isInside(const QString &path, const QString &folder)
{
    return QFileInfo::exists(path) && QFileInfo::exists(folder)
           && QuelboPathContainment::isInside(path, folder, QuelboPathContainment::Mode::strictlyInside);
}

const QString &unbufferedVariable()
{
    static const QString name = QStringLiteral("PYTHONUNBUFFERED");
    return name;
}

// Writes the run's start-up module (it flushes the output on a timer) into a
// folder of its own in `scratch`; returns that folder.
std::expected<QString, QString> writeStartupModule(const QTemporaryDir &scratch)
{
    static const QByteArray source = [] {
        QFile file(QStringLiteral(":/helper/run_startup.py"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const QString folder = scratch.filePath(QStringLiteral("startup"));
    QFile module(folder + QStringLiteral("/sitecustomize.py"));
    if (source.isEmpty() || !QDir().mkpath(folder) || !module.open(QIODevice::WriteOnly)
        || module.write(source) != source.size())
        return std::unexpected(QStringLiteral("Quelbo Helper could not write the program's start-up module."));
    return folder;
}

std::expected<PreparedRun, QString> prepareRun(const QJsonObject &body, bool keepInputOpen)
{
    using namespace HelperBody;
    auto environment = HelperPythonEnvironment::resolveForRequest(body);
    if (!environment)
        return std::unexpected(environment.error());
    PreparedRun run;
    run.environment = *environment;
    const QDir project(environment->projectPath);
    const QString code = textOr(body, "code");

    QString workingDirectory = environment->projectPath;
    if (auto requested = text(body, "workingDirectoryPath"); requested && !requested->trimmed().isEmpty()) {
        const QString resolved = QDir::cleanPath(project.absoluteFilePath(requested->trimmed()));
        if (!QFileInfo(resolved).isDir())
            return std::unexpected(QStringLiteral("The working directory was not found at %1").arg(resolved));
        workingDirectory = resolved;
    }

    QMap<QString, QString> variables;
    const QJsonObject requestedVariables = body.value(QStringLiteral("environmentVariables")).toObject();
    for (auto it = requestedVariables.constBegin(); it != requestedVariables.constEnd(); ++it) {
        if (it.key().isEmpty() || it.key().contains(QLatin1Char('=')) || it.key().contains(QChar(0)))
            return std::unexpected(QStringLiteral("The environment variable name “%1” is not valid.").arg(it.key()));
        if (it.value().isString())
            variables.insert(it.key(), it.value().toString());
    }

    const QStringList arguments = HelperBody::texts(body, "arguments");
    QStringList argv;
    QStringList importPath{environment->projectPath};
    const QString moduleName = textOr(body, "moduleName").trimmed();
    const QString scriptRelativePath = textOr(body, "scriptRelativePath").trimmed();
    const QString filename = textOr(body, "filename").trimmed();
    if (!moduleName.isEmpty()) {
        static const QRegularExpression modulePattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z_]\\w*(\\.[A-Za-z_]\\w*)*")));
        if (!modulePattern.match(moduleName).hasMatch())
            return std::unexpected(QStringLiteral("“%1” is not a module name.").arg(moduleName));
        argv << QStringLiteral("-m") << moduleName;
    } else if (!scriptRelativePath.isEmpty()) {
        const QString script = QDir::cleanPath(project.absoluteFilePath(scriptRelativePath));
        if (!QFileInfo(script).isFile() || !isInside(script, environment->projectPath))
            return std::unexpected(QStringLiteral("The script %1 was not found in the project.").arg(scriptRelativePath));
        argv << script;
    } else {
        // The file on disk when it holds exactly the code (tracebacks and
        // __file__ then name the real file); else a private copy of the code.
        QString onDisk;
        if (!filename.isEmpty()) {
            const QString candidate = QDir::cleanPath(project.absoluteFilePath(filename));
            QFile file(candidate);
            if (QFileInfo(candidate).isFile() && file.open(QIODevice::ReadOnly) && file.readAll() == code.toUtf8())
                onDisk = candidate;
            if (QFileInfo(candidate).isFile())
                importPath.prepend(QFileInfo(candidate).absolutePath());
        }
        if (!onDisk.isEmpty()) {
            argv << onDisk;
        } else {
            run.scratch = std::make_shared<QTemporaryDir>();
            if (!run.scratch->isValid())
                return std::unexpected(QStringLiteral("Quelbo Helper could not create a private folder for the program."));
            QString name = QFileInfo(filename).fileName();
            if (!name.endsWith(QStringLiteral(".py")))
                name = QStringLiteral("main.py");
            QFile script(run.scratch->filePath(name));
            if (!script.open(QIODevice::WriteOnly) || script.write(code.toUtf8()) != code.toUtf8().size())
                return std::unexpected(QStringLiteral("Quelbo Helper could not write the program."));
            argv << script.fileName();
        }
    }
    argv << arguments;

    // The program's output is block-buffered, as in any pipe, and flushed
    // on a short timer by a start-up module that leads its import path.
    if (!run.scratch) {
        run.scratch = std::make_shared<QTemporaryDir>();
        if (!run.scratch->isValid())
            return std::unexpected(QStringLiteral("Quelbo Helper could not create a private folder for the program."));
    }
    const auto startup = writeStartupModule(*run.scratch);
    if (!startup)
        return std::unexpected(startup.error());

    // The project's own modules import as they would from the project folder.
    QMap<QString, QString> childVariables = variables;
    const QString importPathText = childVariables.value(QStringLiteral("PYTHONPATH"), importPath.join(QLatin1Char(':')));
    childVariables.insert(QStringLiteral("PYTHONPATH"),
                          importPathText.isEmpty() ? *startup : *startup + QLatin1Char(':') + importPathText);
    run.variables = variables;
    run.spec.program = environment->pythonExecutable;
    run.spec.arguments = argv;
    run.spec.workingDirectory = workingDirectory;
    run.spec.environment = environment->childEnvironment(childVariables);
    // Unbuffered output costs a system call for every write; the run's own
    // variables may still ask for it.
    if (!variables.contains(unbufferedVariable()))
        run.spec.environment.removeIf([](const QString &entry) { return entry.startsWith(unbufferedVariable() + u'='); });
    run.spec.keepInputOpen = keepInputOpen;
    return run;
}

QMap<QString, QString> environmentVariables(const PreparedRun &run)
{
    auto all = run.environment.runVariables();
    all.remove(unbufferedVariable());
    for (auto it = run.variables.cbegin(); it != run.variables.cend(); ++it)
        all.insert(it.key(), it.value());
    return all;
}

struct StreamingRun {
    std::shared_ptr<QuelboChildProcess> process;
    std::shared_ptr<QTemporaryDir> scratch;
    QString requestID;
    std::chrono::steady_clock::time_point touched;
    HelperClientProcess::Id owner = 0;
};

std::mutex runsLock;
std::map<QString, StreamingRun> runs;

// Finished runs that nobody read or closed for ten minutes are dropped.
void dropAbandonedRuns()
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard guard(runsLock);
    for (auto it = runs.begin(); it != runs.end();) {
        if (it->second.process->isFinished() && now - it->second.touched > std::chrono::minutes(10))
            it = runs.erase(it);
        else
            ++it;
    }
}

std::optional<StreamingRun> findRun(const QString &runID)
{
    std::lock_guard guard(runsLock);
    auto it = runs.find(runID);
    if (it == runs.end())
        return std::nullopt;
    it->second.touched = std::chrono::steady_clock::now();
    return it->second;
}

} // namespace

namespace HelperRunService {

HelperReply runBuffered(const QJsonObject &body)
{
    const QString requestID = HelperBody::textOr(body, "requestID");
    auto run = prepareRun(body, false);
    if (!run)
        return HelperReply::runFailure(run.error());
    auto process = QuelboChildProcess::start(run->spec);
    if (!process)
        return HelperReply::runFailure(process.error());
    HelperProcessRegistry::shared().attach(requestID, *process);
    (*process)->waitFinished();
    HelperProcessRegistry::shared().detach(requestID, *process);
    HelperProcessRegistry::shared().forget(requestID);
    QuelboHelperWire::RunResponse reply;
    reply.exitCode = (*process)->exitCode();
    reply.ok = reply.exitCode == 0;
    reply.stdoutText = QString::fromUtf8((*process)->allStdout());
    reply.stderrText = QString::fromUtf8((*process)->allStderr());
    reply.pythonExecutable = run->environment.pythonExecutable;
    reply.virtualEnvironment = run->environment.virtualEnvironment;
    reply.environmentVariables = environmentVariables(*run);
    return HelperReply::of(reply);
}

HelperReply start(const QJsonObject &body)
{
    dropAbandonedRuns();
    const QString requestID = HelperBody::textOr(body, "requestID");
    auto run = prepareRun(body, true);
    if (!run)
        return HelperReply::failure(run.error());
    auto process = QuelboChildProcess::start(run->spec);
    if (!process)
        return HelperReply::failure(process.error());
    HelperProcessRegistry::shared().attach(requestID, *process);
    const QString runID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    {
        std::lock_guard guard(runsLock);
        runs.emplace(runID, StreamingRun{*process, run->scratch, requestID, std::chrono::steady_clock::now(),
                                         HelperClientProcess::current()});
    }
    return HelperReply::ok(QuelboHelperWire::RunStreamStart{runID, run->environment.pythonExecutable}.toJson());
}

HelperReply pipStart(const QJsonObject &body)
{
    dropAbandonedRuns();
    const QString requestID = HelperBody::textOr(body, "requestID");
    auto environment = HelperPythonEnvironment::resolveForRequest(body);
    if (!environment)
        return HelperReply::failure(environment.error());
    // pip would otherwise work on the system's interpreter standing in for
    // the .venv of a folder the user has not trusted.
    if (!environment->custom && !environment->bundledRuntime && environment->venvExists && !environment->trusted)
        return HelperReply::failure(QStringLiteral("The project folder is not trusted, so Quelbo does not use "
                                                   "its .venv. Trust the folder to manage its packages."));
    const QStringList arguments = HelperBody::texts(body, "arguments");
    // The first argument is pip's command: an option there would be read as
    // one of pip's own or the interpreter's.
    if (arguments.isEmpty() || arguments.first().isEmpty() || arguments.first().startsWith(QLatin1Char('-')))
        return HelperReply::failure(QStringLiteral("No pip command was named."));
    // The bundled runtime is the application's own: pip may read it, and
    // packages go into a .venv the project then runs.
    static const QStringList reading{QStringLiteral("list"), QStringLiteral("show"), QStringLiteral("index"),
                                     QStringLiteral("freeze"), QStringLiteral("check")};
    if (environment->bundledRuntime && !reading.contains(arguments.first()))
        return HelperReply::failure(QStringLiteral("The project runs Quelbo's bundled Python, whose packages do not change. "
                                                   "Create the project .venv to install packages into it."));
    QuelboChildProcess::Spec spec;
    spec.program = environment->pythonExecutable;
    spec.arguments = QStringList{QStringLiteral("-m"), QStringLiteral("pip")} + arguments;
    spec.workingDirectory = environment->projectPath;
    // pip never waits for an answer nobody can give, nor asks the index
    // about itself.
    spec.environment = environment->childEnvironment({{QStringLiteral("PIP_NO_INPUT"), QStringLiteral("1")},
                                                      {QStringLiteral("PIP_DISABLE_PIP_VERSION_CHECK"), QStringLiteral("1")}});
    if (HelperProcessRegistry::shared().isStopRequested(requestID))
        return HelperReply::failure(QStringLiteral("Stopped."));
    auto process = QuelboChildProcess::start(spec);
    if (!process)
        return HelperReply::failure(process.error());
    HelperProcessRegistry::shared().attach(requestID, *process);
    const QString runID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    {
        std::lock_guard guard(runsLock);
        runs.emplace(runID, StreamingRun{*process, {}, requestID, std::chrono::steady_clock::now(),
                                         HelperClientProcess::current()});
    }
    return HelperReply::ok(QuelboHelperWire::RunStreamStart{runID, environment->pythonExecutable}.toJson());
}

HelperReply read(const QJsonObject &body)
{
    auto run = findRun(HelperBody::textOr(body, "runID"));
    if (!run)
        return HelperReply::failure(QStringLiteral("The run is not known to Quelbo Helper."));
    const qint64 stdoutCursor = HelperBody::integer(body, "stdoutCursor").value_or(0);
    const qint64 stderrCursor = HelperBody::integer(body, "stderrCursor").value_or(0);
    const qint64 wait = std::clamp<qint64>(HelperBody::integer(body, "waitMilliseconds").value_or(0), 0, 10000);
    const auto output = run->process->read(stdoutCursor, stderrCursor, std::chrono::milliseconds(wait));
    QuelboHelperWire::RunStreamChunk reply{output.stdoutCursor, output.stderrCursor, output.stdoutBytes,
                                           output.stderrBytes, !output.finished, std::nullopt};
    if (output.finished) {
        reply.exitCode = output.exitCode;
        HelperProcessRegistry::shared().detach(run->requestID, run->process);
        HelperProcessRegistry::shared().forget(run->requestID);
    }
    return HelperReply::ok(reply.toJson());
}

HelperReply input(const QJsonObject &body)
{
    auto run = findRun(HelperBody::textOr(body, "runID"));
    if (!run)
        return HelperReply::failure(QStringLiteral("The run is not known to Quelbo Helper."));
    const auto bytes = HelperBody::base64(body, "input");
    if (!bytes)
        return HelperReply::failure(QStringLiteral("The input is not Base64 text."));
    if (auto written = run->process->writeInput(*bytes); !written)
        return HelperReply::failure(written.error());
    return HelperReply::ok();
}

HelperReply close(const QJsonObject &body)
{
    const QString runID = HelperBody::textOr(body, "runID");
    std::optional<StreamingRun> run;
    {
        std::lock_guard guard(runsLock);
        if (auto it = runs.find(runID); it != runs.end()) {
            run = std::move(it->second);
            runs.erase(it);
        }
    }
    if (!run)
        return HelperReply::failure(QStringLiteral("The run is not known to Quelbo Helper."));
    run->process->stop();
    HelperProcessRegistry::shared().detach(run->requestID, run->process);
    HelperProcessRegistry::shared().forget(run->requestID);
    return HelperReply::ok();
}

HelperReply stop(const QJsonObject &body)
{
    const QString requestID = HelperBody::textOr(body, "requestID");
    if (requestID.isEmpty())
        return HelperReply::of(QuelboHelperWire::StopResponse{false, false, QStringLiteral("No request was named.")});
    const auto result = HelperProcessRegistry::shared().stop(requestID);
    const QString message = result.stopped
                                ? QStringLiteral("Stopped the process of request %1.").arg(requestID)
                                : QStringLiteral("No process runs for request %1; it will be stopped if it starts soon.")
                                      .arg(requestID);
    return HelperReply::of(QuelboHelperWire::StopResponse{true, result.stopped, message});
}

void closeOwnedBy(HelperClientProcess::Id client)
{
    std::vector<StreamingRun> owned;
    {
        std::lock_guard guard(runsLock);
        for (auto it = runs.begin(); it != runs.end();) {
            if (it->second.owner == client) {
                owned.push_back(std::move(it->second));
                it = runs.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto &run : owned) {
        run.process->stop();
        HelperProcessRegistry::shared().detach(run.requestID, run.process);
        HelperProcessRegistry::shared().forget(run.requestID);
    }
}

void closeAll()
{
    std::map<QString, StreamingRun> all;
    {
        std::lock_guard guard(runsLock);
        all.swap(runs);
    }
    for (auto &entry : all)
        entry.second.process->stop();
}

} // namespace HelperRunService
