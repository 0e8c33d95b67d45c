// pybind11 first: Python.h must precede the standard headers.
#include <pybind11/embed.h>

#include "QuelboEmbeddedPython.h"

#include "libs/platform/QuelboProjectTrust.h"

#include "QuelboPythonWorker.h"
#include "QuelboToolchain.h"
#include "QuelboUtf8Chunker.h"
#include "QuelboPythonScripts.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperRunClient.h"
#include "libs/platform/QuelboResources.h"
#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboLog.h"
#include "libs/utilities/QuelboProcessTree.h"
#include "apps/quelbo/runtime/QuelboRuntimeLogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFutureWatcher>
#include <QPromise>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <sys/eventfd.h>
#include <unordered_map>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace py = pybind11;

namespace {

void logDebug(const QString &message) { ALog(quelboRuntimeLog()).log(message, QuelboLogLevel::debug); }
void logError(const QString &message) { ALog(quelboRuntimeLog()).log(message, QuelboLogLevel::error); }

constexpr int kStdoutBufferSize = 1 << 16;
constexpr std::chrono::milliseconds kFlushInterval{15};

qint64 steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

const QString kPromptMarker = QStringLiteral("__TARNO_INPUT_PROMPT__");
const QString kPromptEnd = QStringLiteral("__END__\n");

#ifndef QUELBO_SYSTEM_PYTHON
#define QUELBO_SYSTEM_PYTHON "/usr/bin/python3.11"
#endif

std::wstring wide(const QString &text) { return text.toStdWString(); }

// Closes a descriptor once.
void closeFd(int &fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}


} // namespace

QString embeddedPythonErrorMessage(const QuelboEmbeddedPythonFailure &failure)
{
    switch (failure.error) {
    case QuelboEmbeddedPythonError::replNotInitialized: return QStringLiteral("REPL session not initialized");
    case QuelboEmbeddedPythonError::busyWithProgram:
        return QStringLiteral("Python is running your program. Stop it or let it finish, then try again.");
    case QuelboEmbeddedPythonError::outputFileFailed: return QStringLiteral("The run's output file could not be used: ") + failure.detail;
    case QuelboEmbeddedPythonError::pipeFailed: return QStringLiteral("The program's output could not be captured: ") + failure.detail;
    case QuelboEmbeddedPythonError::pythonFailed: return QStringLiteral("Python could not start the run: ") + failure.detail;
    case QuelboEmbeddedPythonError::supportMissing: return QStringLiteral("Python cannot run programs: ") + failure.detail;
    }
    return failure.detail;
}

QString pipErrorMessage(const QuelboPipFailure &failure)
{
    switch (failure.error) {
    case QuelboPipError::userSitePackagesNotFound: return QStringLiteral("User site-packages not found");
    case QuelboPipError::pipBundleNotFound: return QStringLiteral("pip bundle not found");
    case QuelboPipError::fileOperationFailed: return failure.detail;
    }
    return failure.detail;
}

// Interpreter state kept by the runner; every member is used with the GIL.
struct QuelboEmbeddedPython::Python {
    PyThreadState *mainThreadState = nullptr;
    py::object replGlobals;
    py::object replLocals;
    std::unique_ptr<QTemporaryDir> outputFolder;  // non-interactive runs' files
    // Run before each run in its namespace; read once at set-up.
    std::string inputPrelude;
    std::string workerScript;
    // Why runs are refused: a file of the run support could not be read.
    QString supportMissing;
};

namespace {

// What a run shares with its reader thread and with the interpreter-side
// hooks (found by the run's number): the text read and not yet handed to
// the main thread, the reader's rounds, and the child processes started.
struct RunChannel {
    quint64 id = 0;
    std::mutex lock;
    std::condition_variable changed;
    // A prompt waits for a reader round that began after it was written, so
    // output printed after the answer never overtakes it.
    quint64 roundsStarted = 0;
    quint64 roundsCompleted = 0;
    bool readerEnded = false;
    QList<std::pair<bool, QString>> pending;  // (is standard output, text)
    // Characters read and not yet handed over, in `pending` or `inbox`.
    qsizetype pendingChars = 0;
    // What the main thread took from `pending` and hands over a share per
    // turn; only the main thread touches it, so the lock is never held
    // while text is copied.
    std::deque<std::pair<bool, QString>> inbox;
    bool posted = false;
    // When the reader last took standard output, on the steady clock: a
    // program whose buffer fills flushes it itself.
    std::atomic<qint64> outputReadAt{0};
    bool discard = false;  // stopped: read and drop
    bool finish = false;   // the program's own streams are closed: read what is left, then end
    int wakeFd = -1;
    QList<pid_t> children;
};

void raiseIn(PyObject *idents, PyObject *exception);

std::mutex channelsLock;
std::unordered_map<quint64, std::weak_ptr<RunChannel>> channels;

std::shared_ptr<RunChannel> channelFor(quint64 id)
{
    std::lock_guard guard(channelsLock);
    const auto found = channels.find(id);
    return found == channels.end() ? nullptr : found->second.lock();
}

void wake(RunChannel &channel)
{
    if (channel.wakeFd >= 0) {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t n = ::write(channel.wakeFd, &one, sizeof one);
    }
    channel.changed.notify_all();
}

} // namespace

// The hooks the interpreter-side support module calls.
PYBIND11_EMBEDDED_MODULE(_quelbo_native, module)
{
    module.def("child_started", [](quint64 id, long pid) {
        if (const auto channel = channelFor(id)) {
            std::lock_guard guard(channel->lock);
            channel->children.append(pid_t(pid));
        }
    });
    // A hard exit of the program ends the other threads of its run at once.
    module.def("end_threads", [](const py::list &idents) { raiseIn(idents.ptr(), PyExc_SystemExit); });
    module.def("prompt_written", [](quint64 id) {
        const auto channel = channelFor(id);
        if (!channel)
            return;
        py::gil_scoped_release release;
        std::unique_lock lock(channel->lock);
        const quint64 started = channel->roundsStarted;
        // The reader may already have read the marker in a round that began
        // before this call; a fresh round makes sure all of it is handed on.
        wake(*channel);
        // Bounded: a prompt is never held up for long by a reader that lags.
        channel->changed.wait_for(lock, std::chrono::seconds(1), [&] {
            return channel->roundsCompleted > started || channel->readerEnded || channel->discard;
        });
    });
}

// One run, from the request until its result; its worker may outlive it when
// a stopped program is left behind.
struct QuelboEmbeddedPython::Run {
    quint64 id = 0;
    bool interactive = true;
    bool presentationFlag = false;
    TextCallback onOutput;
    TextCallback onPrompt;
    QPromise<RunResult> promise;

    // What the worker sets up.
    QString code;
    int leadingLines = 0;
    QByteArray argvJson, envJson;
    QString workingDirectory, scriptPath;
    QStringList roots;  // folders whose modules do not outlive the run

    std::shared_ptr<RunChannel> channel = std::make_shared<RunChannel>();
    int outWrite = -1, errWrite = -1, inRead = -1;  // handed to the worker's file objects
    int stdinWrite = -1;                             // main thread
    QString stdoutPath, stderrPath;

    // Touched only with the interpreter lock held.
    PyObject *state = nullptr;  // the run's _quelbo_runtime state
    PyObject *ownStdout = nullptr;
    bool ending = false;        // the worker is past the user's code: no more interrupts

    std::atomic<bool> stopRequested{false};
    std::atomic<bool> leftBehind{false};
    std::atomic<bool> workerEnded{false};
    std::mutex endLock;
    std::condition_variable endSignal;
    std::optional<int> exitStatus;  // written by the worker before it posts its end
    QString setUpError;
    QuelboEmbeddedPythonError setUpErrorKind = QuelboEmbeddedPythonError::pythonFailed;

    // Main thread.
    bool started = false;
    bool stopped = false;
    bool stuck = false;
    bool completed = false;
    bool workerDone = false;
    bool captureDone = false;
    QuelboTrimmedOutput stdoutBuffer, stderrBuffer;
    QString promptScan;  // standard error not yet searched for a whole prompt marker
};

QuelboEmbeddedPython &QuelboEmbeddedPython::shared()
{
    static QuelboEmbeddedPython *instance = new QuelboEmbeddedPython;  // lives for the process, like the interpreter
    return *instance;
}

QuelboEmbeddedPython::QuelboEmbeddedPython()
{
    const auto local = [](const std::optional<QUrl> &url) -> std::optional<QString> {
        if (!url)
            return std::nullopt;
        return url->toLocalFile();
    };
    folders_.userSitePackages = [local] { return local(QuelboAppFolders::userSitePackagesURL); };
    folders_.projectSitePackages = [local] { return local(QuelboAppFolders::projectSitePackagesURL); };
    folders_.projectPackageFolder = [local] { return local(QuelboAppFolders::projectPackageFolderURL); };
    folders_.projectVenvSitePackages = [local] { return local(QuelboAppFolders::projectVenvSitePackagesURL()); };
    // No road to a Helper until the application hands the runner its client.
}

QuelboRunHelperBridge QuelboEmbeddedPython::helperBridge(QuelboHelperClient &helper)
{
    QuelboRunHelperBridge bridge;
    // The status request blocks on the socket, so it runs on the client's
    // own pool; the answer comes back as a future.
    bridge.statusUsable = [&helper] {
        QuelboHelperClient &client = helper;
        return client.async([&client] {
            const auto status = client.status();
            return status && status->isConnected();
        });
    };
    bridge.hasActiveRunStream = [&helper] { return helper.activeRunStreamID().has_value(); };
    // The streaming run waits on no thread: its output callbacks come on the
    // main thread between the run's reads.
    // The user's run is stopped by its own request: the Helper client's
    // latest run may be a tool's (coverage, the profiler) started after it,
    // which has a Stop of its own.
    auto userRun = std::make_shared<std::optional<QString>>();
    bridge.runPythonStreaming = [userRun, &helper](const QuelboHelperRunRequest &request) {
        QuelboHelperClient &client = helper;
        std::optional<QuelboRunRequestConfiguration> configuration;
        if (request.configuration) {
            const QuelboRunConfiguration &run = *request.configuration;
            configuration = QuelboRunRequestConfiguration{run.arguments, run.workingDirectoryPath,
                                                          run.environmentVariables, run.scriptRelativePath,
                                                          run.moduleName};
        }
        const auto run = client.runs().runPythonStreaming(request.code, QUrl::fromLocalFile(request.projectRoot),
                                                          request.fileName, configuration,
                                                          request.sendsConfigurationTarget,
                                                          request.customInterpreterPath, request.onOutput,
                                                          request.onIdle);
        // The streaming run names itself the client's active run at once.
        *userRun = client.activeRunID();
        return QuelboFuture::then(run, QCoreApplication::instance(),
                                  [](const QuelboHelperRunClient::Result<QuelboHelperRunClient::RunOutput> &result)
                                      -> std::expected<QuelboUserCodeOutput, QString> {
                                      if (!result)
                                          return std::unexpected(quelboExternalHelperErrorMessage(result.error()));
                                      return QuelboUserCodeOutput(*result, result->exitStatus);
                                  });
    };
    // Input and Stop of a Helper run are socket calls: they go to pool
    // threads, never to the main thread. Typed lines keep their order: they
    // go one at a time on a lane the bridge owns, which waits for the lines
    // still queued when the bridge goes.
    auto lane = std::make_shared<QThreadPool>();
    lane->setMaxThreadCount(1);
    bridge.sendRunInput = [lane, &helper](const QString &text) {
        lane->start([text, &helper] { helper.runs().sendRunInput(text); });
    };
    bridge.stopActiveRun = [userRun, &helper] {
        const auto run = std::exchange(*userRun, std::nullopt);
        if (!run)
            return;
        QuelboHelperClient &client = helper;
        (void)client.async([&client, id = *run] { client.runs().stopRun(id); });
    };
    return bridge;
}
QuelboEmbeddedPython::~QuelboEmbeddedPython() = default;

bool QuelboEmbeddedPython::isInitialized() const { return py_ && py_->replGlobals && py_->replLocals; }

bool QuelboEmbeddedPython::hasLiveWorker() const { return run_ != nullptr || (worker_ && worker_->isRunning()); }

QuelboPythonWorker &QuelboEmbeddedPython::worker()
{
    if (!worker_) {
        worker_ = std::make_unique<QuelboPythonWorker>();
        // The worker's search path is the one this process's interpreter has.
        const auto fromProvider = [](const std::function<std::optional<QString>()> &provider) {
            return provider ? provider() : std::nullopt;
        };
        worker_->setUserSitePackages(fromProvider(folders_.userSitePackages));
    }
    return *worker_;
}

bool QuelboEmbeddedPython::runsUserCodeInWorker() const { return !userCodeInProcess_; }

QFuture<QuelboEmbeddedPython::RunResult> QuelboEmbeddedPython::runToolScript(const QString &script,
                                                                             const std::optional<QString> &projectRoot,
                                                                             quint64 *toolRunId)
{
    if (toolRunId)
        *toolRunId = 0;
    if (!runsUserCodeInWorker() || !isInitialized())
        return runCode(script, false, std::nullopt, std::nullopt, false, {}, {});
    if (!toolWorker_) {
        toolWorker_ = std::make_unique<QuelboPythonWorker>();
        toolWorker_->setUserSitePackages(folders_.userSitePackages ? folders_.userSitePackages() : std::nullopt);
    }
    return toolWorker_->runTool(script, trustedProjectPackages(projectRoot), toolRunId);
}

void QuelboEmbeddedPython::stopToolScript(quint64 toolRunId)
{
    if (toolWorker_ && toolRunId != 0)
        toolWorker_->stopRun(toolRunId);
}

void QuelboEmbeddedPython::prepareWorker()
{
    if (runsUserCodeInWorker() && isInitialized())
        worker().prepare();
}

void QuelboEmbeddedPython::runInWorker(const QString &code, const std::optional<QString> &scriptPath,
                                       const std::optional<QuelboRunConfiguration> &configuration, TextCallback onOutput,
                                       TextCallback onPrompt, const std::optional<QString> &projectRoot,
                                       std::function<void(RunResult)> done)
{
    // The runner's own state follows the worker's run as it would its own.
    const auto output = [this, onOutput](const QString &text) {
        if (onOutput)
            onOutput(text);
        if (auto presenter = consolePresenter_.lock())
            presenter->appendOutput(text, false);
    };
    const auto prompt = [this, onPrompt](const QString &trimmed, const QString &written) {
        waitingForInput_ = true;
        if (onPrompt) {
            promptAsWritten_ = written;
            onPrompt(trimmed);
            promptAsWritten_.clear();
        }
        if (auto presenter = consolePresenter_.lock())
            presenter->promptForInput(trimmed, false);
    };
    QuelboFuture::then(worker().run(code, scriptPath, configuration, output, prompt, trustedProjectPackages(projectRoot)), this,
                       [done](const RunResult &result) { done(result); });
}

std::optional<QString> QuelboEmbeddedPython::trustedProjectPackages(const std::optional<QString> &projectRoot)
{
    if (!projectRoot || projectRoot->isEmpty())
        return std::nullopt;
    const QString site = QuelboAppFolders::projectSitePackagesPath(*projectRoot);
    if (!QFileInfo(site).isDir() || !QuelboProjectTrust::isTrusted(*projectRoot))
        return std::nullopt;
    return site;
}

std::optional<QuelboEmbeddedPython::SearchPath> QuelboEmbeddedPython::moduleSearchPath(const QString &resourceRoot,
                                                           const std::optional<QString> &toolchainPython,
                                                           const std::optional<QString> &projectSitePackages,
                                                           const std::optional<QString> &userSitePackages,
                                                           bool logs)
{
    const auto logError = [logs](const QString &text) {
        if (logs)
            ::logError(text);
    };
    const auto logDebug = [logs](const QString &text) {
        if (logs)
            ::logDebug(text);
    };
    const QString stdlib = resourceRoot + QStringLiteral("/python-stdlib");
    if (!QFileInfo(stdlib).isDir()) {
        logError(QStringLiteral("Bundled Python standard library is missing"));
        return std::nullopt;
    }
    SearchPath result;
    result.stdlib = stdlib;
    result.paths.append(stdlib);
    const QString dynload = stdlib + QStringLiteral("/lib-dynload");
    if (QFileInfo(dynload).isDir())
        result.paths.append(dynload);
    else
        logError(QStringLiteral("Bundled Python dynamic modules are missing"));
    if (toolchainPython && !toolchainPython->isEmpty())
        result.paths.append(*toolchainPython);
    const QString site = resourceRoot + QStringLiteral("/site-packages");
    if (QFileInfo(site).isDir())
        result.paths.append(site);
    else
        logError(QStringLiteral("Bundled Python site-packages are missing"));
    if (projectSitePackages && !projectSitePackages->isEmpty() && QFileInfo::exists(*projectSitePackages)) {
        result.paths.append(*projectSitePackages);
        logDebug(QStringLiteral("✓ Project site-packages added to PYTHONPATH: ") + *projectSitePackages);
    }
    if (userSitePackages && !userSitePackages->isEmpty() && QFileInfo::exists(*userSitePackages)) {
        result.paths.append(*userSitePackages);
        logDebug(QStringLiteral("✓ User site-packages added to PYTHONPATH: ") + *userSitePackages);
    }
    return result;
}

std::optional<QuelboHelperWire::BundledRuntime>
QuelboEmbeddedPython::bundledRuntime(const std::optional<QString> &projectRoot) const
{
    const auto userSite = folders_.userSitePackages ? folders_.userSitePackages() : std::nullopt;
    const auto searchPath = moduleSearchPath(QuelboResources::root(), QuelboToolchain::pythonPackagesPath(),
                                             trustedProjectPackages(projectRoot), userSite, false);
    if (!searchPath)
        return std::nullopt;
    QStringList importPath = searchPath->paths;
    // pip last, for the package list: the application copies it into the
    // user's folder at start, which a first list may come before.
    const QString pip = QuelboResources::root() + QStringLiteral("/pip-bundle");
    if (QFileInfo(pip).isDir())
        importPath << pip;
    return QuelboHelperWire::BundledRuntime{QStringLiteral(QUELBO_SYSTEM_PYTHON), searchPath->stdlib, importPath};
}

std::optional<QuelboHelperWire::InterpreterChoice>
QuelboEmbeddedPython::interpreterChoice(const QuelboProject &project, const std::optional<QString> &projectRoot) const
{
    QuelboHelperWire::InterpreterChoice choice;
    choice.mode = quelboInterpreterModeRaw(project.interpreterMode);
    if (project.interpreterMode == QuelboInterpreterMode::embedded) {
        choice.bundledRuntime = bundledRuntime(projectRoot);
        // Without its resources the runtime cannot start anywhere; the
        // Helper then says so rather than running another interpreter.
    }
    return choice;
}

void QuelboEmbeddedPython::initializePython()
{
    if (py_)
        return;  // once per process
    const auto fromProvider = [](const std::function<std::optional<QString>()> &provider) {
        return provider ? provider() : std::nullopt;
    };
    const QString root = QuelboResources::root();
    const QString stdlib = root + QStringLiteral("/python-stdlib");
    if (!QFileInfo(stdlib).isDir()) {
        logError(QStringLiteral("Bundled Python standard library is missing"));
        return;
    }
    qputenv("PYTHONHOME", stdlib.toUtf8());
    qputenv("PYTHONIOENCODING", "utf-8");
    qputenv("PYTHONUTF8", "1");
    // A project's packages are its own code: only the worker process started
    // for a run in a trusted project has them on its path, never this one.
    const auto searchPath = moduleSearchPath(root, QuelboToolchain::pythonPackagesPath(),
                                             userCodeInProcess_ ? fromProvider(folders_.projectSitePackages) : std::nullopt,
                                             fromProvider(folders_.userSitePackages));
    if (!searchPath)
        return;
    const QString joined = searchPath->paths.join(QLatin1Char(':'));
    qputenv("PYTHONPATH", joined.toUtf8());
    logDebug(QStringLiteral("PYTHONPATH: ") + joined);

    // An explicit configuration: our search path only, no user site folder,
    // no signal handlers (the application owns them), and a real python3.11
    // as sys.executable so that tools spawning "python -m" do not spawn us.
    PyConfig config;
    PyConfig_InitPythonConfig(&config);
    config.parse_argv = 0;
    config.install_signal_handlers = 0;
    config.user_site_directory = 0;
    config.pathconfig_warnings = 0;
    const std::wstring home = wide(stdlib);
    const std::wstring executable = wide(QStringLiteral(QUELBO_SYSTEM_PYTHON));
    PyStatus status = PyConfig_SetString(&config, &config.home, home.c_str());
    if (!PyStatus_Exception(status))
        status = PyConfig_SetString(&config, &config.executable, executable.c_str());
    if (!PyStatus_Exception(status))
        status = PyConfig_SetString(&config, &config.program_name, executable.c_str());
    config.module_search_paths_set = 1;
    for (const QString &path : searchPath->paths) {
        if (PyStatus_Exception(status))
            break;
        const std::wstring entry = wide(path);
        status = PyWideStringList_Append(&config.module_search_paths, entry.c_str());
    }
    if (!PyStatus_Exception(status))
        status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status)) {
        logError(QStringLiteral("Python failed to start: ") + QString::fromUtf8(status.err_msg ? status.err_msg : "unknown error"));
        return;
    }

    py_ = std::make_unique<Python>();
    try {
        py::module_ sys = py::module_::import("sys");
        py::object info = sys.attr("version_info");
        logDebug(QStringLiteral("Python Version: ") + QString::fromStdString(py::str(info.attr("major")).cast<std::string>())
                 + QStringLiteral(".") + QString::fromStdString(py::str(info.attr("minor")).cast<std::string>()));
        logDebug(QStringLiteral("Python Encoding: ")
                 + QString::fromStdString(sys.attr("getdefaultencoding")().attr("upper")().cast<std::string>()));
    } catch (const py::error_already_set &error) {
        logError(QStringLiteral("Python start-up check failed: ") + QString::fromUtf8(error.what()));
    }
    initREPLSession();
    installRuntimeSupport();
    // From here on the main thread holds the lock only for short set-up steps.
    py_->mainThreadState = PyEval_SaveThread();
}

void QuelboEmbeddedPython::initREPLSession()
{
    try {
        py::module_ builtins = py::module_::import("builtins");
        py_->replGlobals = builtins.attr("dict")();
        py_->replLocals = builtins.attr("dict")();
        logDebug(QStringLiteral("✓ REPL session initialized"));
    } catch (const py::error_already_set &error) {
        logError(QStringLiteral("REPL session failed: ") + QString::fromUtf8(error.what()));
    }
}

QString QuelboEmbeddedPython::pythonVersionText()
{
    if (!isInitialized())
        return {};
    // The linked interpreter's own version ("3.11.2 (main, ...)"), read once
    // and without the interpreter lock, so no caller waits for a run.
    static const QString text = [] {
        static const QRegularExpression number(QStringLiteral("^(\\d+)\\.(\\d+)\\.(\\d+)"));
        const auto match = number.match(QString::fromUtf8(Py_GetVersion()));
        return match.hasMatch() ? QStringLiteral("Python %1.%2.%3").arg(match.captured(1).toInt()).arg(match.captured(2).toInt()).arg(match.captured(3).toInt())
                                : QString();
    }();
    return text;
}

QuelboProjectStore::EmbeddedRuntime QuelboEmbeddedPython::projectStoreRuntime()
{
    return {[] { return shared().installedPackages(false); }, [] { return shared().pythonVersionText(); }};
}


namespace {

struct SupportSources {
    std::string exitStatus;
    std::string runtime;
    std::string inputPrelude;
    std::string workerScript;
};

// All of them, before anything is installed.
std::expected<SupportSources, QString> readSupportSources()
{
    SupportSources sources;
    const std::pair<const char *, std::string *> files[] = {{"quelbo_exit_status.py", &sources.exitStatus},
                                                            {"quelbo_runtime.py", &sources.runtime},
                                                            {"quelbo_input.py", &sources.inputPrelude},
                                                            {"quelbo_worker.py", &sources.workerScript}};
    for (const auto &[name, text] : files) {
        const auto read = QuelboPythonScripts::source(QString::fromLatin1(name));
        if (!read)
            return std::unexpected(read.error());
        *text = read->toStdString();
    }
    return sources;
}

// A module made from one of the support files and registered under `name`.
py::object installModule(const char *name, const std::string &source)
{
    py::object module = py::module_::import("types").attr("ModuleType")(name);
    py::module_::import("sys").attr("modules")[name] = module;
    py::exec(py::str(source), module.attr("__dict__"));
    return module;
}

} // namespace

void QuelboEmbeddedPython::installRuntimeSupport()
{
    if (!py_->replGlobals)
        return;
    auto sources = readSupportSources();
    // Without its files the interpreter stays up, and every run is refused
    // with the reason.
    if (!sources)
        py_->supportMissing = sources.error();
    try {
        if (sources) {
            installModule("_quelbo_exit_status", sources->exitStatus);
            installModule("_quelbo_runtime", sources->runtime).attr("install")(QUELBO_SYSTEM_PYTHON);
            py_->inputPrelude = std::move(sources->inputPrelude);
            py_->workerScript = std::move(sources->workerScript);
        }
        // The interpreter is configured; its home and path are ours and must
        // not reach the programs that runs and tools start.
        py::object environ = py::module_::import("os").attr("environ");
        environ.attr("pop")("PYTHONHOME", py::none());
        environ.attr("pop")("PYTHONPATH", py::none());
    } catch (const py::error_already_set &error) {
        logError(QStringLiteral("Python run support failed to load: ") + QString::fromUtf8(error.what()));
        py_->replGlobals = py::object();
        py_->replLocals = py::object();
    }
    qunsetenv("PYTHONHOME");
    qunsetenv("PYTHONPATH");
    // A program left behind by Stop may still write to a pipe whose reader is
    // gone: that must fail the write, not end the application.
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGPIPE, SIG_IGN);
}

QString QuelboEmbeddedPython::stuckStopMessage()
{
    return QStringLiteral("The stopped program is inside a long call that Python cannot interrupt. "
                          "This run starts when that call returns.\n");
}

namespace {

constexpr qsizetype kPendingCap = 1 << 20;      // characters read ahead of the main thread
constexpr qsizetype kDeliverBudget = 1 << 14;   // characters handed over per main-thread turn
constexpr qsizetype kReadRoundBytes = 4 << 20;  // bytes read from one pipe per round of the reader
constexpr int kStopGraceMs = 250;               // then SystemExit and SIGKILL
constexpr int kStopSettleMs = 500;              // then a worker still blocked is left behind
constexpr int kSettleAnswerMs = 250;            // no interpreter lock by then: a long C call

// Work that needs the interpreter lock and must not hold up the main thread
// (interrupting and leaving behind a stopped program), done one after
// another on a thread of its own.
class InterpreterTasks {
public:
    static InterpreterTasks &shared()
    {
        static auto *tasks = new InterpreterTasks;  // lives for the process, like the interpreter
        return *tasks;
    }

    void post(std::function<void()> task)
    {
        {
            std::lock_guard guard(lock_);
            tasks_.push_back(std::move(task));
        }
        changed_.notify_one();
    }

private:
    InterpreterTasks()
    {
        std::thread([this] {
            for (;;) {
                std::function<void()> task;
                {
                    std::unique_lock guard(lock_);
                    changed_.wait(guard, [this] { return !tasks_.empty(); });
                    task = std::move(tasks_.front());
                    tasks_.pop_front();
                }
                PyGILState_STATE state = PyGILState_Ensure();
                task();
                if (PyErr_Occurred())
                    PyErr_Clear();
                PyGILState_Release(state);
            }
        }).detach();
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> tasks_;
};

// Calls a function of the support module; the lock is held.
PyObject *callRuntime(const char *name, PyObject *argument = nullptr)
{
    PyObject *module = PyImport_ImportModule("_quelbo_runtime");
    if (!module)
        return nullptr;
    PyObject *function = PyObject_GetAttrString(module, name);
    Py_DECREF(module);
    if (!function)
        return nullptr;
    PyObject *result = argument ? PyObject_CallOneArg(function, argument) : PyObject_CallNoArgs(function);
    Py_DECREF(function);
    return result;
}

// Python 3.11 keeps one interpreter-wide flag saying that some thread has an
// asynchronous exception waiting; only the receiving thread clears it, when it
// takes the exception. While the receiver is blocked (or if it ended first)
// the flag stays set, and with a trace function installed (coverage, a
// debugger) every Python call then spins at its first line. Taking an
// exception of our own clears the flag; a thread still holding one sets it
// again when it next takes the interpreter lock. Lock held; an exception
// waiting for the calling thread is dropped.
void settleInterruptFlag()
{
    // Any code object's first instruction looks at the flag.
    static PyObject *probe = Py_CompileString("None", "<quelbo>", Py_eval_input);
    PyObject *scope = PyDict_New();
    if (!probe || !scope) {
        Py_XDECREF(scope);
        PyErr_Clear();
        return;
    }
    PyThreadState_SetAsyncExc(PyThread_get_thread_ident(), PyExc_KeyboardInterrupt);
    Py_XDECREF(PyEval_EvalCode(probe, scope, scope));
    Py_DECREF(scope);
    PyErr_Clear();
}

// Sends an exception to every thread of the listed idents. Lock held.
void raiseIn(PyObject *idents, PyObject *exception)
{
    if (!idents || !PyList_Check(idents))
        return;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(idents); ++i) {
        const unsigned long ident = PyLong_AsUnsignedLong(PyList_GET_ITEM(idents, i));
        if (!PyErr_Occurred())
            PyThreadState_SetAsyncExc(ident, exception);
        PyErr_Clear();
    }
    settleInterruptFlag();
}

// The process's children among the given pids, with all their descendants.
QList<pid_t> processTree(const QList<pid_t> &roots)
{
    QHash<pid_t, QList<pid_t>> childrenOf;
    QHash<pid_t, pid_t> parentOf;
    for (const QuelboProcessTree::Entry &process : QuelboProcessTree::all()) {
        parentOf.insert(process.pid, process.parent);
        childrenOf[process.parent].append(process.pid);
    }
    QList<pid_t> tree;
    const pid_t self = ::getpid();
    for (pid_t root : roots) {
        // A recorded pid that is no longer our child was reaped and may name
        // someone else's process now.
        if (parentOf.value(root, -1) != self || tree.contains(root))
            continue;
        QList<pid_t> queue{root};
        while (!queue.isEmpty()) {
            const pid_t pid = queue.takeFirst();
            tree.append(pid);
            queue.append(childrenOf.value(pid));
        }
    }
    return tree;
}

void signalChildren(RunChannel &channel, int signal)
{
    QList<pid_t> recorded;
    {
        std::lock_guard guard(channel.lock);
        recorded = channel.children;
    }
    if (recorded.isEmpty())
        return;
    for (pid_t pid : processTree(recorded))
        ::kill(pid, signal);
}

QuelboEmbeddedPython::RunResult stoppedResult()
{
    QuelboEmbeddedRunOutput output;
    output.stopped = true;
    return output;
}

} // namespace

QFuture<QuelboEmbeddedPython::RunResult> QuelboEmbeddedPython::runCode(const QString &code, bool interactive,
                                                const std::optional<QString> &scriptPath,
                                                const std::optional<QuelboRunConfiguration> &configuration,
                                                bool presentationFlag, TextCallback onOutput, TextCallback onPrompt)
{
    const auto failed = [](QuelboEmbeddedPythonError error, QString detail = {}) {
        QPromise<RunResult> promise;
        promise.start();
        promise.addResult(RunResult(std::unexpect, QuelboEmbeddedPythonFailure{error, std::move(detail)}));
        promise.finish();
        return promise.future();
    };
    if (!isInitialized())
        return failed(QuelboEmbeddedPythonError::replNotInitialized);
    if (!py_->supportMissing.isEmpty())
        return failed(QuelboEmbeddedPythonError::supportMissing, py_->supportMissing);
    // A tool cannot share the interpreter with the user's program: it would
    // change the program's directory, arguments and modules under it.
    if (!interactive && run_ && run_->interactive && !run_->stopped)
        return failed(QuelboEmbeddedPythonError::busyWithProgram);

    static quint64 nextId = 0;
    auto run = std::make_shared<Run>();
    run->id = ++nextId;
    run->channel->id = run->id;
    run->interactive = interactive;
    run->presentationFlag = presentationFlag;
    run->onOutput = std::move(onOutput);
    run->onPrompt = std::move(onPrompt);

    // The globals of the run.
    run->code = code.trimmed();
    const qsizetype lead = code.indexOf(run->code.isEmpty() ? QString() : run->code.left(1));
    run->leadingLines = run->code.isEmpty() ? 0 : int(code.left(std::max<qsizetype>(lead, 0)).count(QLatin1Char('\n')));
    QJsonArray argv;
    if (configuration || scriptPath) {
        argv.append(scriptPath.value_or(QStringLiteral("script")));
        if (configuration)
            for (const QString &argument : configuration->arguments)
                argv.append(argument);
    }
    QJsonObject env;
    if (configuration)
        for (auto it = configuration->environmentVariables.begin(); it != configuration->environmentVariables.end(); ++it)
            env.insert(it.key(), it.value());
    run->argvJson = QJsonDocument(argv).toJson(QJsonDocument::Compact);
    run->envJson = QJsonDocument(env).toJson(QJsonDocument::Compact);
    run->workingDirectory = configuration ? configuration->workingDirectoryPath.value_or(QString()) : QString();
    run->scriptPath = QStringLiteral("<repl>");
    if (configuration && configuration->scriptPath)
        run->scriptPath = *configuration->scriptPath;
    else if (scriptPath)
        run->scriptPath = *scriptPath;
    if (run->scriptPath != QLatin1String("<repl>")) {
        const QFileInfo script(QDir(run->workingDirectory.isEmpty() ? QDir::currentPath() : run->workingDirectory),
                               run->scriptPath);
        run->roots = {script.absolutePath()};
        if (!run->workingDirectory.isEmpty())
            run->roots.append(run->workingDirectory);
    }

    run->promise.start();
    QFuture<RunResult> future = run->promise.future();
    // Cancelling the future stops the run, or drops it while it waits.
    auto *watcher = new QFutureWatcher<RunResult>(this);
    connect(watcher, &QFutureWatcherBase::canceled, this, [this, weak = std::weak_ptr<Run>(run)] {
        if (const auto run = weak.lock())
            stopRun(run);
    });
    connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(future);

    queue_.append(run);
    if (interactive && run_ && run_->stuck && run->onOutput)
        QTimer::singleShot(0, this, [run] {
            if (!run->started && !run->completed && run->onOutput)
                run->onOutput(stuckStopMessage());
        });
    startNext();
    return future;
}

void QuelboEmbeddedPython::startNext()
{
    while (!run_ && !queue_.isEmpty())
        start(queue_.takeFirst());
}

void QuelboEmbeddedPython::start(const std::shared_ptr<Run> &run)
{
    run->started = true;
    if (run->interactive) {
        int outFds[2] = {-1, -1}, errFds[2] = {-1, -1}, inFds[2] = {-1, -1};
        const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (::pipe2(outFds, O_CLOEXEC) != 0 || ::pipe2(errFds, O_CLOEXEC) != 0 || ::pipe2(inFds, O_CLOEXEC) != 0
            || wakeFd < 0) {
            const QString reason = QString::fromLocal8Bit(strerror(errno));
            for (int *fd : {&outFds[0], &outFds[1], &errFds[0], &errFds[1], &inFds[0], &inFds[1]})
                closeFd(*fd);
            if (wakeFd >= 0)
                ::close(wakeFd);
            complete(run, RunResult(std::unexpect, QuelboEmbeddedPythonFailure{QuelboEmbeddedPythonError::pipeFailed, reason}));
            return;
        }
        // Room for a burst of output while the reader catches up.
        ::fcntl(outFds[1], F_SETPIPE_SZ, 1 << 20);
        run->outWrite = outFds[1];
        run->errWrite = errFds[1];
        run->inRead = inFds[0];
        run->stdinWrite = inFds[1];
        // Input is written from the main thread: never let a full pipe stall it.
        ::fcntl(run->stdinWrite, F_SETFL, ::fcntl(run->stdinWrite, F_GETFL) | O_NONBLOCK);
        run->channel->wakeFd = wakeFd;
        startReader(run, outFds[0], errFds[0]);
    } else {
        if (!py_->outputFolder) {
            py_->outputFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quelbo-run-XXXXXX"));
            if (!py_->outputFolder->isValid()) {
                const QString reason = py_->outputFolder->errorString();
                py_->outputFolder.reset();
                complete(run, RunResult(std::unexpect, QuelboEmbeddedPythonFailure{QuelboEmbeddedPythonError::outputFileFailed, reason}));
                return;
            }
        }
        run->stdoutPath = py_->outputFolder->filePath(QStringLiteral("repl_stdout.txt"));
        run->stderrPath = py_->outputFolder->filePath(QStringLiteral("repl_stderr.txt"));
        for (const QString &path : {run->stdoutPath, run->stderrPath}) {
            QFile file(path);
            if (file.exists() && !file.remove()) {
                complete(run, RunResult(std::unexpect, QuelboEmbeddedPythonFailure{QuelboEmbeddedPythonError::outputFileFailed,
                                                                     path + QStringLiteral(": ") + file.errorString()}));
                return;
            }
        }
        run->captureDone = true;
    }
    {
        std::lock_guard guard(channelsLock);
        channels[run->id] = run->channel;
    }
    run_ = run;
    startWorker(run);
}

namespace {

// The run's set-up on its worker thread, with the lock held: its streams,
// its state in the support module, the input prelude, the globals and the
// worker function. Returns the function, or sets the error.
struct WorkerSetUp {
    py::object function;
    QString error;
    QuelboEmbeddedPythonError kind = QuelboEmbeddedPythonError::pythonFailed;
};

} // namespace

void QuelboEmbeddedPython::startWorker(const std::shared_ptr<Run> &run)
{
    if (run->interactive) {
        // Standard output is block-buffered for speed and flushed every few
        // milliseconds, so a line still reaches the handler at once to the eye.
        // While output flows the program's own full buffer flushes it, and
        // taking the interpreter lock from the program would only slow it.
        std::thread([run] {
            std::unique_lock lock(run->endLock);
            for (;;) {
                if (run->endSignal.wait_for(lock, kFlushInterval,
                                            [&] { return run->workerEnded.load() || run->leftBehind.load(); }))
                    return;
                if (steadyMilliseconds() - run->channel->outputReadAt.load() < kFlushInterval.count())
                    continue;
                lock.unlock();
                PyGILState_STATE state = PyGILState_Ensure();
                if (!run->workerEnded.load() && !run->leftBehind.load() && run->ownStdout) {
                    PyObject *result = PyObject_CallMethod(run->ownStdout, "flush", nullptr);
                    if (!result)
                        PyErr_Clear();
                    Py_XDECREF(result);
                }
                PyGILState_Release(state);
                lock.lock();
            }
        }).detach();
    }
    // Only the pointer is taken here: copying the handle would need the lock.
    std::thread([this, run, globalsPtr = py_->replGlobals.ptr(), inputPrelude = &py_->inputPrelude,
                 workerScript = &py_->workerScript] {
        PyGILState_STATE gil = PyGILState_Ensure();
        settleInterruptFlag();
        WorkerSetUp setUp;
        py::object streams[3];
        try {
            py::object globalsObject = py::reinterpret_borrow<py::object>(globalsPtr);
            py::module_ builtins = py::module_::import("builtins");
            py::object open = builtins.attr("open");
            py::object fds = py::none();
            if (run->interactive) {
                streams[0] = open(run->outWrite, "w", py::arg("buffering") = kStdoutBufferSize,
                                  py::arg("encoding") = "utf-8", py::arg("errors") = "backslashreplace");
                fds = py::make_tuple(run->inRead, run->outWrite, run->errWrite);
                run->outWrite = -1;  // the file object owns it now
                streams[1] = open(run->errWrite, "w", py::arg("buffering") = 1, py::arg("encoding") = "utf-8",
                                  py::arg("errors") = "backslashreplace");
                run->errWrite = -1;
                streams[2] = open(run->inRead, "r", py::arg("buffering") = 1, py::arg("encoding") = "utf-8",
                                  py::arg("errors") = "replace");
                run->inRead = -1;
            } else {
                try {
                    streams[0] = open(run->stdoutPath.toStdString(), "w", py::arg("encoding") = "utf8");
                    streams[1] = open(run->stderrPath.toStdString(), "w", py::arg("encoding") = "utf8");
                } catch (const py::error_already_set &) {
                    setUp.kind = QuelboEmbeddedPythonError::outputFileFailed;
                    throw;
                }
                streams[2] = py::none();
            }
            py::list roots;
            for (const QString &root : run->roots)
                roots.append(root.toStdString());
            py::object runtime = py::module_::import("_quelbo_runtime");
            py::object state = runtime.attr("begin")(run->id, streams[0], streams[1], streams[2], fds, roots);
            run->state = state.release().ptr();
            run->ownStdout = streams[0].inc_ref().ptr();
            if (run->interactive)
                py::exec(py::str(*inputPrelude), globalsObject, globalsObject);
            py::dict globals = globalsObject.cast<py::dict>();
            globals["__user_code_to_execute"] = run->code.toStdString();
            globals["__quelbo_run_argv_json"] = run->argvJson.toStdString();
            globals["__quelbo_run_env_json"] = run->envJson.toStdString();
            globals["__quelbo_run_working_directory"] = run->workingDirectory.toStdString();
            globals["__quelbo_run_script_path"] = run->scriptPath.toStdString();
            globals["__quelbo_run_leading_lines"] = run->leadingLines;
            py::exec(py::str(*workerScript), globalsObject, globalsObject);
            setUp.function = globals["__thread_exec_func"];
        } catch (const py::error_already_set &error) {
            setUp.error = QString::fromUtf8(error.what());
        }
        for (int *fd : {&run->outWrite, &run->errWrite, &run->inRead})
            closeFd(*fd);

        // A stop that came during the set-up leaves the user's code unrun.
        if (setUp.function && !run->stopRequested.load()) {
            PyObject *result = PyObject_CallNoArgs(setUp.function.ptr());
            if (!result) {
                // Only an interrupt landing after the worker's own handlers
                // gets here; never print it (SystemExit would end the process).
                PyErr_Clear();
            } else {
                if (PyLong_Check(result)) {
                    const long status = PyLong_AsLong(result);
                    if (PyErr_Occurred())
                        PyErr_Clear();
                    else
                        run->exitStatus = int(status);
                }
                Py_DECREF(result);
            }
        }
        setUp.function = py::object();

        // From here on nothing may interrupt the clean-up: an interrupt sent
        // before this point is withdrawn.
        run->ending = true;
        settleInterruptFlag();
        if (run->state) {
            PyObject *leftovers = callRuntime("end", run->state);
            if (!leftovers)
                PyErr_Clear();
            // Threads the program left running end as they would when the
            // interpreter exits; their output is already discarded.
            raiseIn(leftovers, PyExc_SystemExit);
            Py_XDECREF(leftovers);
        } else {
            for (py::object &stream : streams)
                if (stream && !stream.is_none()) {
                    PyObject *closed = PyObject_CallMethod(stream.ptr(), "close", nullptr);
                    if (!closed)
                        PyErr_Clear();
                    Py_XDECREF(closed);
                }
        }
        PyObject *left = callRuntime("leave");
        if (!left)
            PyErr_Clear();
        Py_XDECREF(left);
        for (py::object &stream : streams)
            stream = py::object();
        Py_CLEAR(run->ownStdout);
        Py_CLEAR(run->state);
        if (!setUp.error.isEmpty()) {
            run->setUpError = setUp.error;
            run->setUpErrorKind = setUp.kind;
        }
        {
            std::lock_guard lock(run->endLock);
            run->workerEnded.store(true);
        }
        run->endSignal.notify_all();
        PyGILState_Release(gil);
        QMetaObject::invokeMethod(this, [this, run] { workerFinished(run); }, Qt::QueuedConnection);
    }).detach();
}

void QuelboEmbeddedPython::startReader(const std::shared_ptr<Run> &run, int outFd, int errFd)
{
    // One reader for both pipes keeps output and prompts in the order the
    // program wrote them: after standard error has been read, standard output
    // is read again before either is published, so output flushed before a
    // prompt always comes first. It reads ahead of the main thread only up to
    // a bound, so a flood of output waits in the program, not in memory.
    std::thread([this, run, outFd, errFd] {
        RunChannel &channel = *run->channel;
        for (int fd : {outFd, errFd})
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        QuelboUtf8Chunker outChunker, errChunker;
        std::vector<char> buffer(1 << 16);
        bool outOpen = true, errOpen = true;
        // Reads what is there now, up to a round's share; false at the end
        // of the stream. A program writing one long text keeps the pipe full,
        // so without the share the whole text would be read into memory in
        // one round. The share is more than the pipe holds: once the program
        // has stopped writing, a round still reads all it wrote (what went
        // before a prompt is never left behind it).
        const auto drain = [&buffer](int fd, QuelboUtf8Chunker &chunker, QString &text, bool keep) {
            qsizetype taken = 0;
            for (;;) {
                if (taken >= kReadRoundBytes)
                    return true;
                const ssize_t n = ::read(fd, buffer.data(), buffer.size());
                if (n > 0) {
                    taken += n;
                    if (keep)
                        text += chunker.decode(QByteArrayView(buffer.data(), n));
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    return true;
                if (keep)
                    text += chunker.finish();
                return false;
            }
        };
        for (;;) {
            pollfd fds[3] = {{outOpen ? outFd : -1, POLLIN, 0}, {errOpen ? errFd : -1, POLLIN, 0},
                             {channel.wakeFd, POLLIN, 0}};
            if (::poll(fds, 3, -1) < 0 && errno != EINTR)
                break;
            if (fds[2].revents) {
                quint64 count = 0;
                [[maybe_unused]] const ssize_t n = ::read(channel.wakeFd, &count, sizeof count);
            }
            bool discard = false, finish = false;
            quint64 round = 0;
            {
                std::lock_guard guard(channel.lock);
                round = ++channel.roundsStarted;
                discard = channel.discard;
                finish = channel.finish;
            }
            QString errText, outText;
            if (errOpen)
                errOpen = drain(errFd, errChunker, errText, !discard);
            if (outOpen) {
                const qsizetype before = outText.size();
                outOpen = drain(outFd, outChunker, outText, !discard);
                if (outText.size() != before)
                    channel.outputReadAt.store(steadyMilliseconds());
            }
            const bool ended = finish || (!outOpen && !errOpen);
            bool post = false;
            {
                std::lock_guard guard(channel.lock);
                if (!channel.discard) {
                    auto &pending = channel.pending;
                    for (const auto &[isOut, text] :
                         {std::pair<bool, const QString &>{true, outText}, {false, errText}}) {
                        if (text.isEmpty())
                            continue;
                        // Appended as it is: joining texts here would copy
                        // them while the main thread may wait for the lock.
                        channel.pendingChars += text.size();
                        pending.append({isOut, text});
                    }
                }
                channel.roundsCompleted = round;
                if (ended)
                    channel.readerEnded = true;
                post = (ended || !channel.pending.isEmpty()) && !channel.posted;
                if (post)
                    channel.posted = true;
                channel.changed.notify_all();
            }
            if (post)
                QMetaObject::invokeMethod(this, [this, run] { drainCapture(run); }, Qt::QueuedConnection);
            if (ended)
                break;
            // Posted first: the main thread is what makes room.
            std::unique_lock guard(channel.lock);
            channel.changed.wait(guard, [&] {
                return channel.pendingChars < kPendingCap || channel.discard || channel.finish;
            });
        }
        ::close(outFd);
        ::close(errFd);
        {
            std::lock_guard guard(channel.lock);
            ::close(channel.wakeFd);
            channel.wakeFd = -1;
        }
    }).detach();
}

void QuelboEmbeddedPython::drainCapture(const std::shared_ptr<Run> &run)
{
    RunChannel &channel = *run->channel;
    auto &inbox = channel.inbox;
    {
        // Only moves under the lock: the reader never waits on a copy here.
        std::lock_guard guard(channel.lock);
        for (auto &piece : channel.pending)
            inbox.push_back(std::move(piece));
        channel.pending.clear();
    }
    // A bounded share per turn keeps the event loop live during a flood.
    // Reads of one stream in a row go over as one text, and a long one in
    // parts (never between the halves of a surrogate pair).
    QList<std::pair<bool, QString>> pieces;
    qsizetype taken = 0;
    while (!inbox.empty() && taken < kDeliverBudget) {
        auto &[isOut, text] = inbox.front();
        qsizetype part = std::min(text.size(), kDeliverBudget - taken);
        if (part < text.size() && text.at(part).isLowSurrogate() && text.at(part - 1).isHighSurrogate())
            ++part;
        if (pieces.isEmpty() || pieces.last().first != isOut)
            pieces.append({isOut, QString()});
        QString &into = pieces.last().second;
        if (part == text.size()) {
            if (into.isEmpty())
                into = std::move(text);
            else
                into += text;
            inbox.pop_front();
        } else {
            into += QStringView(text).left(part);
            text.remove(0, part);
        }
        taken += part;
    }
    bool ended = false, more = false;
    {
        std::lock_guard guard(channel.lock);
        channel.pendingChars -= taken;
        more = !inbox.empty() || !channel.pending.isEmpty();
        ended = channel.readerEnded && !more;
        channel.posted = more;
        channel.changed.notify_all();
    }
    if (more)
        QMetaObject::invokeMethod(this, [this, run] { drainCapture(run); }, Qt::QueuedConnection);
    for (const auto &[isOut, text] : pieces) {
        if (isOut)
            handleStdoutData(run, text);
        else
            handleStderrData(run, text);
    }
    if (ended && !run->captureDone) {
        run->captureDone = true;
        finishIfDone(run);
    }
}

void QuelboEmbeddedPython::handleStdoutData(const std::shared_ptr<Run> &run, const QString &text)
{
    if (run->stopped || run->completed)
        return;
    if (!forwardsRunOutput_)
        QuelboHelperClient::appendTrimmedOutput(text, run->stdoutBuffer);
    if (run->onOutput)
        run->onOutput(text);
    if (auto presenter = consolePresenter_.lock())
        presenter->appendOutput(text, run->presentationFlag);
}

void QuelboEmbeddedPython::handleStderrData(const std::shared_ptr<Run> &run, const QString &text)
{
    if (run->stopped || run->completed)
        return;
    QuelboHelperClient::appendTrimmedOutput(text, run->stderrBuffer);
    // Prompts are recognised on whole marker lines, so a marker split between
    // two reads still counts once it is complete.
    run->promptScan += text;
    for (;;) {
        const qsizetype start = run->promptScan.indexOf(kPromptMarker);
        if (start < 0) {
            // Keep only what could still begin a marker.
            run->promptScan = run->promptScan.right(kPromptMarker.size() - 1);
            return;
        }
        const qsizetype end = run->promptScan.indexOf(kPromptEnd, start + kPromptMarker.size());
        if (end < 0) {
            run->promptScan = run->promptScan.mid(start);
            return;
        }
        const QString written = run->promptScan.mid(start + kPromptMarker.size(), end - start - kPromptMarker.size());
        const QString prompt = written.trimmed();
        run->promptScan = run->promptScan.mid(end + kPromptEnd.size());
        waitingForInput_ = true;
        if (run->onPrompt) {
            promptAsWritten_ = written;
            run->onPrompt(prompt);
            promptAsWritten_.clear();
        }
        if (auto presenter = consolePresenter_.lock())
            presenter->promptForInput(prompt, run->presentationFlag);
        if (run->stopped || run->completed)
            return;
    }
}

void QuelboEmbeddedPython::workerFinished(const std::shared_ptr<Run> &run)
{
    run->workerDone = true;
    leftBehind_.removeAll(run);
    if (run->interactive) {
        // The program's own streams are closed: what they wrote is in the
        // pipes. Children it left running may hold the pipes open; the run
        // does not wait for them.
        std::lock_guard guard(run->channel->lock);
        run->channel->finish = true;
        wake(*run->channel);
    }
    {
        std::lock_guard guard(channelsLock);
        channels.erase(run->id);
    }
    if (run->completed)
        return;
    if (!run->setUpError.isEmpty()) {
        complete(run, RunResult(std::unexpect, QuelboEmbeddedPythonFailure{run->setUpErrorKind, run->setUpError}));
        return;
    }
    if (!run->interactive) {
        if (run->stopped) {
            complete(run, stoppedResult());
            return;
        }
        const auto read = [](const QString &path) -> std::optional<QString> {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return std::nullopt;
            return QString::fromUtf8(file.readAll());
        };
        const auto out = read(run->stdoutPath);
        const auto err = read(run->stderrPath);
        if (!out || !err) {
            complete(run, RunResult(std::unexpect,
                                    QuelboEmbeddedPythonFailure{QuelboEmbeddedPythonError::outputFileFailed, out ? run->stderrPath : run->stdoutPath}));
            return;
        }
        QuelboEmbeddedRunOutput output{*out, *err, !out->isEmpty() || !err->isEmpty(), run->exitStatus, false};
        complete(run, output);
        return;
    }
    finishIfDone(run);
}

void QuelboEmbeddedPython::finishIfDone(const std::shared_ptr<Run> &run)
{
    if (run->completed || !run->workerDone || !run->captureDone)
        return;
    if (run->stopped) {
        logDebug(QStringLiteral("   - Skipping stream cleanup (execution was force-stopped)"));
        complete(run, stoppedResult());
        return;
    }
    QuelboEmbeddedRunOutput output;
    output.stdoutText = (consolePresenter_.expired() || run->onOutput) ? run->stdoutBuffer.text : QString();
    static const QRegularExpression markers(QStringLiteral("__TARNO_INPUT_PROMPT__.*?__END__\\n"),
                                            QRegularExpression::DotMatchesEverythingOption);
    output.stderrText = run->stderrBuffer.text;
    output.stderrText.remove(markers);
    output.hadOutput = !output.stdoutText.isEmpty() || !output.stderrText.isEmpty();
    output.exitStatus = run->exitStatus;
    complete(run, output);
}

void QuelboEmbeddedPython::complete(const std::shared_ptr<Run> &run, RunResult result)
{
    if (run->completed)
        return;
    run->completed = true;
    run->stdoutBuffer = {};
    run->stderrBuffer = {};
    run->promptScan.clear();
    closeFd(run->stdinWrite);
    queue_.removeAll(run);
    if (run_ == run)
        run_.reset();
    if (!run->promise.isCanceled())
        run->promise.addResult(std::move(result));
    run->promise.finish();
    startNext();
}

void QuelboEmbeddedPython::submitInput(const QString &text)
{
    if (helper_.hasActiveRunStream && helper_.hasActiveRunStream()) {
        if (helper_.sendRunInput)
            helper_.sendRunInput(text);
        return;
    }
    if (worker_ && worker_->isRunning()) {
        worker_->submitInput(text);
        waitingForInput_ = false;
        return;
    }
    if (!run_ || !run_->interactive || run_->stopped || run_->stdinWrite < 0)
        return;
    const QByteArray bytes = text.toUtf8() + '\n';
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(run_->stdinWrite, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            logError(QStringLiteral("The program is not reading its input; the rest of the line was dropped"));
            break;
        }
        written += n;
    }
    waitingForInput_ = false;
}

void QuelboEmbeddedPython::forceStop()
{
    logDebug(QStringLiteral("⚠️ Force stopping execution..."));
    if (helper_.stopActiveRun)
        helper_.stopActiveRun();
    isExecuting_ = false;
    const std::optional<QString> file = std::exchange(currentExecutingFile_, std::nullopt);
    logDebug(QStringLiteral("   - Cleared isExecuting flag"));
    logDebug(QStringLiteral("   - Stopped file: ") + file.value_or(QStringLiteral("unknown")));
    // The user's runs: those waiting are dropped, the one holding the
    // interpreter is stopped. Tool runs keep their own limits.
    for (const std::shared_ptr<Run> &queued : QList<std::shared_ptr<Run>>(queue_))
        if (queued->interactive)
            stopRun(queued);
    if (run_ && run_->interactive)
        stopRun(run_);
    if (worker_)
        worker_->stop();
    logDebug(QStringLiteral("   - Cleared pipe handlers"));
    waitingForInput_ = false;
    logDebug(QStringLiteral("   - Cleared pipes and buffers"));
    logDebug(QStringLiteral("✓ Execution state cleared (thread will terminate naturally)"));
}

void QuelboEmbeddedPython::stopRun(const std::shared_ptr<Run> &run)
{
    if (run->completed)
        return;
    if (!run->started) {
        complete(run, stoppedResult());
        return;
    }
    if (run->stopped) {
        // A second stop insists at once.
        interrupt(run, true);
        signalChildren(*run->channel, SIGKILL);
        return;
    }
    run->stopped = true;
    run->stopRequested.store(true);
    if (run_ == run)
        waitingForInput_ = false;
    // End of input wakes a program blocked in input().
    closeFd(run->stdinWrite);
    run->stdoutBuffer = {};
    run->stderrBuffer = {};
    run->promptScan.clear();
    {
        std::lock_guard guard(run->channel->lock);
        run->channel->discard = true;
        run->channel->pending.clear();
        run->channel->inbox.clear();
        run->channel->pendingChars = 0;
        wake(*run->channel);
    }
    signalChildren(*run->channel, SIGTERM);
    interrupt(run, false);
    QTimer::singleShot(kStopGraceMs, this, [this, run] {
        if (run->completed)
            return;
        interrupt(run, true);
        signalChildren(*run->channel, SIGKILL);
    });
    QTimer::singleShot(kStopSettleMs, this, [this, run] {
        if (!run->completed)
            settleStop(run);
    });
}

void QuelboEmbeddedPython::interrupt(const std::shared_ptr<Run> &run, bool insist)
{
    // KeyboardInterrupt first, as Ctrl+C would; SystemExit for a program
    // that catches that. Sent to every thread of the run.
    InterpreterTasks::shared().post([run, insist] {
        if (!run->state || run->ending)
            return;
        PyObject *idents = callRuntime("stopping", run->state);
        if (!idents) {
            PyErr_Clear();
            return;
        }
        raiseIn(idents, insist ? PyExc_SystemExit : PyExc_KeyboardInterrupt);
        Py_DECREF(idents);
    });
}

void QuelboEmbeddedPython::settleStop(const std::shared_ptr<Run> &run)
{
    // The program did not end by itself after its interrupts. If the
    // interpreter lock can be had, its worker is blocked where the
    // interpreter cannot reach it (a system call, a wait): it is left behind.
    auto reached = std::make_shared<std::atomic<bool>>(false);
    InterpreterTasks::shared().post([this, run, reached] {
        reached->store(true);
        if (!run->state || run->ending)
            return;
        PyObject *detached = callRuntime("detach", run->state);
        const bool left = detached == Py_True;
        if (!detached)
            PyErr_Clear();
        Py_XDECREF(detached);
        if (left)
            QMetaObject::invokeMethod(this, [this, run] { leaveBehind(run); }, Qt::QueuedConnection);
    });
    QTimer::singleShot(kSettleAnswerMs, this, [this, run, reached] {
        if (run->completed || reached->load() || run->stuck)
            return;
        // The lock is held by the program itself, inside one long call that
        // only returns when it is done: the next run waits for it.
        run->stuck = true;
        logError(QStringLiteral("The stopped program is inside a long call that holds the interpreter; "
                                "the next run waits until it returns"));
        for (const std::shared_ptr<Run> &queued : std::as_const(queue_))
            if (queued->interactive && queued->onOutput)
                queued->onOutput(stuckStopMessage());
    });
}

void QuelboEmbeddedPython::leaveBehind(const std::shared_ptr<Run> &run)
{
    if (run->completed || run->workerDone)
        return;
    logError(QStringLiteral("A stopped program is blocked where Python cannot interrupt it; it is left behind "
                            "and its later output is discarded"));
    run->leftBehind.store(true);
    run->endSignal.notify_all();
    {
        // Its pipes are closed now: a late write fails instead of waiting.
        std::lock_guard guard(run->channel->lock);
        run->channel->finish = true;
        wake(*run->channel);
    }
    signalChildren(*run->channel, SIGKILL);
    leftBehind_.append(run);
    complete(run, stoppedResult());
    pressLeftBehind();
}

void QuelboEmbeddedPython::pressLeftBehind()
{
    // A left-behind program gets SystemExit again and again, so it ends as
    // soon as its blocking call returns, even if it catches the first ones.
    if (pressingLeftBehind_)
        return;
    pressingLeftBehind_ = true;
    const auto press = [this](const auto &self) -> void {
        if (leftBehind_.isEmpty()) {
            pressingLeftBehind_ = false;
            return;
        }
        for (const std::shared_ptr<Run> &run : std::as_const(leftBehind_))
            interrupt(run, true);
        QTimer::singleShot(kStopGraceMs, this, [self] { self(self); });
    };
    press(press);
}
