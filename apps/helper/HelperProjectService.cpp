/*
 * Answers requests about a project's Python environment: describing it, creating its .venv,
 * installing packages, running checks and measuring coverage. Each handler resolves a
 * HelperPythonEnvironment from the body, builds an argument list, runs it through runToEnd and
 * turns the outcome into a reply. runToEnd blocks until the child ends and registers it with
 * HelperProcessRegistry, which is how a stop from another request gets through. A program that ran
 * and failed is still a 200 reply with ok false; the failure replies are for work that could not
 * be set up or started.
 */
#include "apps/helper/HelperProjectService.h"

#include "libs/helper_protocol/QuelboHelperEnvironmentTypes.h"

#include "libs/language_server/QuelboCheckerScope.h"
#include "libs/utilities/QuelboChildProcess.h"
#include "apps/helper/HelperLanguageService.h"
#include "apps/helper/HelperProcessRegistry.h"
#include "apps/helper/HelperPythonEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

// The outcome of one run. The default exit code of -1 keeps a result nobody filled in from reading
// as success, because runResponse takes 0 alone as ok.
struct Finished {
    int exitCode = -1;
    QString stdoutText;
    QString stderrText;
    bool stopped = false;
};

// Runs one program to its end under the request identifier (so a stop
// reaches it). A stop asked before it started keeps it from starting.
std::expected<Finished, QString> runToEnd(const QuelboChildProcess::Spec &spec, const QString &requestID)
{
    // No process exists in this case, so the result is made up: exit code -15 gives ok false, and
    // stopped is true so that a caller with further steps can leave them out. An empty identifier
    // never counts as stopped.
    if (HelperProcessRegistry::shared().isStopRequested(requestID))
        return Finished{-15, {}, QStringLiteral("Stopped.\n"), true};
    auto process = QuelboChildProcess::start(spec);
    if (!process)
        return std::unexpected(process.error());
    // A stop may still arrive between the check above and this line. attach then stops the process
    // itself, so its return value is not needed: the wait below ends with the stopped process and
    // wasStopped tells the caller.
    HelperProcessRegistry::shared().attach(requestID, *process);
    (*process)->waitFinished();
    // Must come after the wait, because a detached process can no longer be found by a stop.
    HelperProcessRegistry::shared().detach(requestID, *process);
    return Finished{(*process)->exitCode(), QString::fromUtf8((*process)->allStdout()),
                    QString::fromUtf8((*process)->allStderr()), (*process)->wasStopped()};
}

QuelboChildProcess::Spec pythonSpec(const HelperPythonEnvironment &environment, const QStringList &arguments,
                                    const QMap<QString, QString> &extra = {})
{
    QuelboChildProcess::Spec spec;
    spec.program = environment.pythonExecutable;
    spec.arguments = arguments;
    spec.workingDirectory = environment.projectPath;
    // The caller's variables go in first, so the pip settings below win over an entry of the same
    // name.
    QMap<QString, QString> variables = extra;
    // pip never waits for an answer nobody can give.
    variables.insert(QStringLiteral("PIP_NO_INPUT"), QStringLiteral("1"));
    variables.insert(QStringLiteral("PIP_DISABLE_PIP_VERSION_CHECK"), QStringLiteral("1"));
    spec.environment = environment.childEnvironment(variables);
    return spec;
}

// Describes a run that took place or was made up by the caller, so a failing exit code such as 1
// ends up as ok false inside an ordinary reply, together with the output and the interpreter used.
QJsonObject runResponse(const Finished &finished, const HelperPythonEnvironment &environment)
{
    QuelboHelperWire::InstallResponse reply;
    reply.ok = finished.exitCode == 0;
    reply.exitCode = finished.exitCode;
    reply.stdoutText = finished.stdoutText;
    reply.stderrText = finished.stderrText;
    reply.pythonExecutable = environment.pythonExecutable;
    reply.virtualEnvironment = environment.virtualEnvironment;
    return reply.toJson();
}

// Creates <project>/.venv with the system's Python 3.11 when it is missing,
// in a folder the user trusts.
std::expected<HelperPythonEnvironment, QString> ensureVirtualEnvironment(const HelperPythonEnvironment &environment)
{
    // A custom interpreter is used as it is: no .venv is made for it, and this return comes before
    // the trust check.
    if (environment.custom)
        return environment;
    // Installing into a folder the user has not trusted would work on the
    // system's interpreter standing in for its .venv, or make a .venv that
    // nothing then uses.
    if (!environment.trusted)
        return std::unexpected(QStringLiteral("The project folder is not trusted, so Quelbo leaves its environment alone. "
                                              "Trust the folder in Quelbo to create or change its .venv."));
    // Checked after trust, so an existing .venv in an untrusted folder is refused as well.
    if (environment.venvExists)
        return environment;
    QuelboChildProcess::Spec spec;
    spec.program = HelperPythonEnvironment::systemPython();
    spec.arguments = {QStringLiteral("-m"), QStringLiteral("venv"), environment.venvPath};
    spec.workingDirectory = environment.projectPath;
    spec.environment = helperEnvironmentList(helperBaseEnvironment());
    // With an empty identifier this run is not filed under the request, so a stop naming the
    // request does not reach it; the end of the client that asked still does.
    auto finished = runToEnd(spec, {});
    if (!finished)
        return std::unexpected(finished.error());
    if (finished->exitCode != 0) {
        // Error output comes first, then standard output. The sentence with the exit code is used
        // when both hold nothing but white space.
        const QString output = (finished->stderrText + finished->stdoutText).trimmed();
        return std::unexpected(output.isEmpty() ? QStringLiteral("Python could not create the virtual environment (exit code %1).")
                                                          .arg(finished->exitCode)
                                                : output);
    }
    // Resolved afresh because the environment passed in describes the project as it was before the
    // .venv existed; callers must go on with the returned one.
    auto created = HelperPythonEnvironment::resolve(environment.projectPath, {});
    // Learn the new interpreter now, while the caller expects to wait.
    if (created)
        helperInterpreterFacts(created->pythonExecutable, created->childEnvironment(), std::chrono::seconds(60));
    return created;
}

// Whether the interpreter can import a module (a tool installed in it).
bool hasModule(const HelperPythonEnvironment &environment, const QString &module)
{
    // The module name travels as an argument, not as part of the code. find_spec looks up a
    // top-level module without importing it, so a tool that is slow or broken on import still
    // counts as installed. The script exits with 0 when it is found and 3 when not; an interpreter
    // that cannot be started also counts as not having the module.
    auto spec = pythonSpec(environment, {QStringLiteral("-c"),
                                         QStringLiteral("import importlib.util, sys; sys.exit(0 if importlib.util.find_spec(sys.argv[1]) else 3)"),
                                         module});
    auto finished = runToEnd(spec, {});
    return finished && finished->exitCode == 0;
}

QString missingToolText(const QString &tool, const HelperPythonEnvironment &environment)
{
    return QStringLiteral("%1 is not installed in the project environment (%2). Install it with pip, then run the task again.\n")
        .arg(tool, environment.pythonExecutable);
}

// Installs go into the project's .venv (made when missing) or the custom
// interpreter, whatever the project runs now: making a .venv is how a
// project comes to have one.
std::expected<HelperPythonEnvironment, QString> resolveForInstall(const QJsonObject &body)
{
    return HelperPythonEnvironment::resolve(HelperBody::textOr(body, "projectPath"),
                                            HelperBody::textOr(body, "customInterpreterPath"));
}

// The dependencies pyproject.toml declares under [project], then the names
// Poetry requires (not python, not the optional ones an extra asks for);
// read with the system Python's TOML reader (the file is passed as an
// argument, never as code).
QStringList pyprojectDependencies(const QString &projectPath)
{
    const QString pyproject = QDir(projectPath).filePath(QStringLiteral("pyproject.toml"));
    if (!QFileInfo(pyproject).isFile())
        return {};
    QuelboChildProcess::Spec spec;
    spec.program = HelperPythonEnvironment::systemPython();
    // For Poetry entries python = "^3.11", requests = "^2.31" and rich = {version = "13", optional
    // = true}, the script prints ["requests"]: python is skipped by name and rich as optional.
    // Just the name is taken from a Poetry entry, not its version constraint. An entry given as a
    // list is optional when all of its parts are.
    spec.arguments = {QStringLiteral("-c"),
                      QStringLiteral("import json, sys, tomllib\n"
                                     "data = tomllib.load(open(sys.argv[1], 'rb'))\n"
                                     "deps = [d for d in data.get('project', {}).get('dependencies', []) if isinstance(d, str)]\n"
                                     "poetry = data.get('tool', {}).get('poetry', {}).get('dependencies', {})\n"
                                     "def optional(spec):\n"
                                     "    specs = spec if isinstance(spec, list) else [spec]\n"
                                     "    return all(isinstance(s, dict) and s.get('optional') for s in specs)\n"
                                     "for name, spec in (poetry.items() if isinstance(poetry, dict) else []):\n"
                                     "    if name.lower() != 'python' and not optional(spec) and name not in deps:\n"
                                     "        deps.append(name)\n"
                                     "print(json.dumps(deps))"),
                      pyproject};
    spec.workingDirectory = projectPath;
    spec.environment = helperEnvironmentList(helperBaseEnvironment());
    auto finished = runToEnd(spec, {});
    QStringList dependencies;
    // tomllib raises on malformed TOML, which ends the script with a non-zero exit code, so such a
    // file gives an empty list here.
    if (!finished || finished->exitCode != 0)
        return dependencies;
    for (const QJsonValue &value : QJsonDocument::fromJson(finished->stdoutText.toUtf8()).array()) {
        // These strings become arguments of pip, where one starting with "-" would be read as an
        // option. A value that is not a string converts to an empty text and is dropped too.
        const QString requirement = value.toString().trimmed();
        if (!requirement.isEmpty() && !requirement.startsWith(QLatin1Char('-')))
            dependencies.append(requirement);
    }
    return dependencies;
}

// A failed environment request still has the keys every environment reply
// has, so the application reads the failure as one rather than as a reply
// it cannot decode.
HelperReply environmentFailure(const QString &text, const QJsonObject &body)
{
    return HelperReply::failure(text, {{QStringLiteral("projectPath"), HelperBody::textOr(body, "projectPath")},
                                       {QStringLiteral("pythonExecutable"), QString()},
                                       {QStringLiteral("venvExists"), false}});
}

// The arguments that limit a command-line check of the project as the
// editor's live marks are limited; a configuration written for it goes into a
// private folder made in `scratch`.
std::expected<QStringList, QString> checkerScope(const QString &projectPath, std::optional<QTemporaryDir> &scratch)
{
    const QString rule = QDir(HelperLanguageService::resourceFolder()).filePath(QStringLiteral("IDE-Toolchain/checker-limits.json"));
    const auto scope = QuelboCheckerScope::load(rule);
    if (!scope)
        return std::unexpected(scope.error());
    // The folder belongs to the caller's variable because QTemporaryDir deletes it when destroyed.
    // Were it local to this function, the configuration would be gone before the checker started.
    scratch.emplace();
    if (!scratch->isValid())
        return std::unexpected(QStringLiteral("Quelbo Helper could not create a private folder for the checker's configuration."));
    return scope->commandLine(projectPath, scratch->path());
}

} // namespace

namespace HelperProjectService {

HelperReply environment(const QJsonObject &body)
{
    // Refresh: what was learnt of interpreters is learnt again.
    if (HelperBody::flag(body, "refresh"))
        helperForgetInterpreterFacts();
    // Comes after the refresh above, so that the description is built from facts learnt anew.
    auto resolved = HelperPythonEnvironment::resolveForRequest(body);
    if (!resolved)
        return environmentFailure(resolved.error(), body);
    return {200, resolved->describe()};
}

HelperReply ensureVenv(const QJsonObject &body)
{
    // The custom interpreter is passed as empty, whatever the body holds: this request is about
    // the project's own .venv, and a custom interpreter would make ensureVirtualEnvironment return
    // without creating one.
    auto resolved = HelperPythonEnvironment::resolve(HelperBody::textOr(body, "projectPath"), {});
    if (!resolved)
        return environmentFailure(resolved.error(), body);
    auto ensured = ensureVirtualEnvironment(*resolved);
    if (!ensured)
        return environmentFailure(ensured.error(), body);
    return {200, ensured->describe()};
}

// Installs one package, creating the .venv first when the project has none. The name is checked
// before anything is resolved or created, so a refused name leaves the project untouched.
HelperReply pipInstall(const QJsonObject &body)
{
    const QString package = HelperBody::textOr(body, "package").trimmed();
    // A leading "-" would be read as an option of pip, not as a package.
    if (package.isEmpty() || package.startsWith(QLatin1Char('-')) || HelperBody::hasControlCharacters(package))
        return HelperReply::runFailure(QStringLiteral("Invalid package name."));
    auto resolved = resolveForInstall(body);
    if (!resolved)
        return HelperReply::runFailure(resolved.error());
    auto environment = ensureVirtualEnvironment(*resolved);
    if (!environment)
        return HelperReply::runFailure(environment.error());
    // The package is a single element of the argument list, so "requests flask" is handed over as
    // one requirement and not split into two. The request's identifier goes with this run, which
    // makes the install stoppable.
    auto finished = runToEnd(pythonSpec(*environment, {QStringLiteral("-m"), QStringLiteral("pip"), QStringLiteral("install"), package}),
                             HelperBody::textOr(body, "requestID"));
    if (!finished)
        return HelperReply::runFailure(finished.error());
    return {200, runResponse(*finished, *environment)};
}

// Gathers what requirements.txt and pyproject.toml ask for and installs it in one pip run, so that
// pip resolves both sets together. With a requirements.txt and a declared "requests", the
// arguments become -m pip install -r <project>/requirements.txt requests.
HelperReply installDependencies(const QJsonObject &body)
{
    auto resolved = resolveForInstall(body);
    if (!resolved)
        return HelperReply::runFailure(resolved.error());
    QStringList arguments{QStringLiteral("-m"), QStringLiteral("pip"), QStringLiteral("install")};
    const QString requirements = QDir(resolved->projectPath).filePath(QStringLiteral("requirements.txt"));
    const bool hasRequirements = QFileInfo(requirements).isFile();
    if (hasRequirements)
        arguments << QStringLiteral("-r") << requirements;
    const QStringList declared = pyprojectDependencies(resolved->projectPath);
    arguments << declared;
    // Decided before ensureVirtualEnvironment, so a project with nothing to install does not get a
    // .venv from this. It also keeps pip from being run with no requirement at all, which it
    // treats as an error. The made-up exit code of 0 reports success.
    if (!hasRequirements && declared.isEmpty()) {
        Finished nothing{0, QStringLiteral("The project declares no dependencies (requirements.txt, or [project] or Poetry dependencies in pyproject.toml).\n"), {}, false};
        return {200, runResponse(nothing, *resolved)};
    }
    auto environment = ensureVirtualEnvironment(*resolved);
    if (!environment)
        return HelperReply::runFailure(environment.error());
    auto finished = runToEnd(pythonSpec(*environment, arguments), HelperBody::textOr(body, "requestID"));
    if (!finished)
        return HelperReply::runFailure(finished.error());
    return {200, runResponse(*finished, *environment)};
}

// Maps a task name to a Python module and its arguments, then runs it as "python -m module" with
// the project's interpreter. The tool therefore has to be installed in that environment; one that
// is merely on the PATH is not used.
HelperReply task(const QJsonObject &body)
{
    const QString requestID = HelperBody::textOr(body, "requestID");
    auto environment = HelperPythonEnvironment::resolveForRequest(body);
    if (!environment)
        return HelperReply::runFailure(environment.error());
    const QString name = HelperBody::textOr(body, "task");
    const QStringList extra = HelperBody::texts(body, "arguments");
    // For the tools that take paths: without arguments they check the whole project, since the
    // working directory is the project folder. With ["src"], ruff gets "check src" instead of
    // "check .".
    const QStringList orDot = extra.isEmpty() ? QStringList{QStringLiteral(".")} : extra;

    QString module;
    QStringList arguments;
    // Holds the checker's limiting configuration while it runs.
    std::optional<QTemporaryDir> analysisScratch;
    // The -x pattern is a regular expression that compileall searches for in each path, and it
    // leaves out matching files. The "." stays even when the caller adds arguments, so those
    // extend the run and do not narrow it.
    if (name == QLatin1String("compile")) {
        module = QStringLiteral("compileall");
        arguments = QStringList{QStringLiteral("-q"), QStringLiteral("-x"), QStringLiteral("\\.venv|\\.git|__pycache__"),
                                QStringLiteral(".")} + extra;
    } else if (name == QLatin1String("test")) {
        module = QStringLiteral("pytest");
        arguments = extra;
    } else if (name == QLatin1String("ruff")) {
        module = QStringLiteral("ruff");
        arguments = QStringList{QStringLiteral("check")} + orDot;
    } else if (name == QLatin1String("ruffFormat")) {
        module = QStringLiteral("ruff");
        arguments = QStringList{QStringLiteral("format")} + orDot;
    } else if (name == QLatin1String("mypy")) {
        module = QStringLiteral("mypy");
        arguments = orDot;
    } else if (name == QLatin1String("analyze")) {
        // pyright is chosen when it is installed, and also when neither tool is, so that the
        // message about a missing tool names pyright. basedpyright is chosen when it is the one of
        // the two that is installed.
        module = hasModule(*environment, QStringLiteral("pyright")) || !hasModule(*environment, QStringLiteral("basedpyright"))
                     ? QStringLiteral("pyright")
                     : QStringLiteral("basedpyright");
        // Asking for the version analyses nothing, so it needs neither the limits file nor a
        // scratch folder and cannot fail for lack of them.
        if (extra == QStringList{QStringLiteral("--version")}) {
            arguments = extra;
        } else {
            // analysisScratch is declared outside this branch because the checker starts further
            // down and reads its configuration from that folder.
            auto scope = checkerScope(environment->projectPath, analysisScratch);
            if (!scope)
                return HelperReply::runFailure(scope.error());
            // The limits come before the paths to check. JSON output is requested for the
            // analysis, but not for the version query above.
            arguments = QStringList{QStringLiteral("--outputjson")} + *scope + orDot;
        }
    } else if (name == QLatin1String("package")) {
        module = QStringLiteral("build");
        arguments = extra;
    } else {
        // Exit code -1 makes ok false, and the explanation goes into the error output, where the
        // application would also find a tool's own messages.
        Finished unknown{-1, {}, QStringLiteral("Quelbo Helper does not know the project task “%1”.\n").arg(name), false};
        return {200, runResponse(unknown, *environment)};
    }

    // compileall belongs to Python's standard library, so it is not looked up. For the others the
    // check gives a message that says what to install, with exit code 127, in place of Python's
    // own "No module named" error.
    if (module != QLatin1String("compileall") && !hasModule(*environment, module)) {
        Finished missing{127, {}, missingToolText(module, *environment), false};
        return {200, runResponse(missing, *environment)};
    }
    auto finished = runToEnd(pythonSpec(*environment, QStringList{QStringLiteral("-m"), module} + arguments), requestID);
    // Clears a stop asked during the run. Left in place, it would keep a later run from starting
    // if the identifier were used again before the mark expired.
    HelperProcessRegistry::shared().forget(requestID);
    if (!finished)
        return HelperReply::runFailure(finished.error());
    return {200, runResponse(*finished, *environment)};
}

// Measures coverage in up to three runs of coverage.py: "run" executes the tests or the current
// file, then "report" makes the text table and "json" the machine-readable data. All of them carry
// the request's identifier, so one stop ends the current step and keeps the following ones from
// starting.
HelperReply coverage(const QJsonObject &body)
{
    const QString requestID = HelperBody::textOr(body, "requestID");
    auto environment = HelperPythonEnvironment::resolveForRequest(body);
    if (!environment)
        return HelperReply::runFailure(environment.error());
    const bool usePytest = HelperBody::flag(body, "usePytest");
    const QString currentFile = HelperBody::textOr(body, "currentFilePath");
    QStringList target;
    if (usePytest) {
        target = {QStringLiteral("-m"), QStringLiteral("pytest")};
    } else {
        // The file must be given relative to the project folder. "pkg/main.py" passes if it exists
        // there, while "/tmp/a.py" and "pkg/../../a.py" are refused: the first for its leading
        // slash, the second for its ".." part.
        const QStringList parts = currentFile.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (currentFile.isEmpty() || currentFile.startsWith(QLatin1Char('/')) || parts.contains(QStringLiteral(".."))
            || !QFileInfo(QDir(environment->projectPath).filePath(currentFile)).isFile())
            return HelperReply::runFailure(QStringLiteral("The file to measure was not found in the project."));
        target = {currentFile};
    }
    if (!hasModule(*environment, QStringLiteral("coverage")))
        return HelperReply::runFailure(QStringLiteral(
            "coverage.py is not installed in the project environment. Install the test tools, then run coverage again."));

    // Deleted with its contents when this function returns, so the JSON has to be read into the
    // reply before then.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return HelperReply::runFailure(QStringLiteral("Quelbo Helper could not create a private folder for coverage data."));
    const QString omit = QStringLiteral("--omit=*/.venv/*,*/venv/*,*/.env/*,*/env/*,*/.quelbo-packages/*,*/.quelbo-run/*,"
                                        "*/site-packages/*,*/dist-packages/*,*/build/*,*/dist/*");
    // The measurement stays out of the project folder.
    const QMap<QString, QString> variables{{QStringLiteral("COVERAGE_FILE"), scratch.filePath(QStringLiteral(".coverage"))}};
    // The three steps share the same variables and the same omit list: COVERAGE_FILE is how
    // "report" and "json" find the data that "run" wrote. "--source=." refers to the project
    // folder, which pythonSpec makes the working directory.
    const QStringList coverage{QStringLiteral("-m"), QStringLiteral("coverage")};
    auto run = runToEnd(pythonSpec(*environment, coverage + QStringList{QStringLiteral("run"), QStringLiteral("--source=."), omit} + target,
                                   variables),
                        requestID);
    if (!run) {
        HelperProcessRegistry::shared().forget(requestID);
        return HelperReply::runFailure(run.error());
    }
    Finished result = *run;
    // Tests that fail do not skip the report, because a failing suite still yields coverage data;
    // a stopped run does skip it.
    if (!run->stopped) {
        auto report = runToEnd(pythonSpec(*environment, coverage + QStringList{QStringLiteral("report"), QStringLiteral("-m"), omit}, variables),
                               requestID);
        const QString json = scratch.filePath(QStringLiteral("coverage.json"));
        auto jsonStep = runToEnd(pythonSpec(*environment, coverage + QStringList{QStringLiteral("json"), QStringLiteral("-q"),
                                                                                 QStringLiteral("-o"), json, omit},
                                            variables),
                                 requestID);
        // A failing report overrides the exit code, while a successful one leaves that of the
        // tests alone: tests 1 and report 0 give 1, tests 0 and report 2 give 2. The report's text
        // is added after the output of the tests.
        if (report) {
            if (report->exitCode != 0)
                result.exitCode = report->exitCode;
            result.stdoutText += report->stdoutText;
            result.stderrText += report->stderrText;
        }
        QJsonObject reply = runResponse(result, *environment);
        QFile file(json);
        // The key is added when the JSON step succeeded and its file can be read. Otherwise it is
        // absent and the exit code is unchanged, so the reader must allow for a reply without it.
        if (jsonStep && jsonStep->exitCode == 0 && file.open(QIODevice::ReadOnly))
            reply.insert(QStringLiteral("coverageJSON"), QString::fromUtf8(file.readAll()));
        // Forgotten after the last step and not between steps, since runToEnd consults the mark
        // before it starts each one.
        HelperProcessRegistry::shared().forget(requestID);
        return {200, reply};
    }
    // Reached when the run was stopped: the reply carries the output up to that point, without a
    // report or JSON data.
    HelperProcessRegistry::shared().forget(requestID);
    return {200, runResponse(result, *environment)};
}

} // namespace HelperProjectService
