// pybind11 first: Python.h must precede the standard headers.
#include <pybind11/embed.h>

#include "VYNExe.h"

#include "QuelboBundledToolchain.h"
#include "QuelboUtf8Chunker.h"
#include "VYNExePythonSource.h"
#include "apps/quelbo/foundation/KelUrlUtility.h"
#include "apps/quelbo/helper_client/QuelboExternalHelperClient.h"
#include "libs/platform/QuelboResources.h"
#include "libs/utilities/ZoLogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace py = pybind11;

namespace {

void logDebug(const QString &message) { ALog().generic_log(message, zolog_level::debug); }
void logError(const QString &message) { ALog().generic_log(message, zolog_level::error); }

// 65536 bytes of standard output may gather in the Python file object before it writes by itself;
// the flusher in startWorker empties it earlier.
constexpr int kStdoutBufferSize = 1 << 16;
// Upper bound on how long printed text normally sits in that buffer: the flusher wakes at this
// interval and needs the interpreter lock to do its work.
constexpr std::chrono::milliseconds kFlushInterval{15};

// The pattern in finishIfDone spells both markers out again, so a change here has to be made there
// as well.
const QString kPromptMarker = QStringLiteral("__TARNO_INPUT_PROMPT__");
// The newline is part of the end marker, so a prompt is not accepted until its whole line has
// arrived.
const QString kPromptEnd = QStringLiteral("__END__\n");

#ifndef QUELBO_SYSTEM_PYTHON
// The build may define another path. It is only reported to Python as its executable and program
// name; the code of a run is executed by the linked interpreter.
#define QUELBO_SYSTEM_PYTHON "/usr/bin/python3.11"
#endif

// PyConfig takes wchar_t strings.
std::wstring wide(const QString &text) { return text.toStdWString(); }

// Closes a descriptor once.
void closeFd(int &fd)
{
    if (fd >= 0) {
        ::close(fd);
        // The number may be handed out again by the next open, so forgetting it makes a second
        // call harmless instead of closing somebody else's descriptor.
        fd = -1;
    }
}

// On failure errno still holds the reason, which the caller must read before it closes anything.
bool makePipe(int fds[2])
{
    // Close-on-exec keeps programs started during a run from inheriting these ends. An inherited
    // write end would stay open in the child and hold back the end of stream the reader waits for.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    return true;
}

} // namespace

QString vynExeErrorMessage(const VYNExeFailure &failure)
{
    // There is no default case, so that the compiler can warn when a new error is added without a
    // text; the return after the switch covers values outside the enum.
    switch (failure.error) {
    case VYNExeError::replNotInitialized: return QStringLiteral("REPL session not initialized");
    case VYNExeError::workerStillRunning:
        return QStringLiteral("The stopped program is still ending. Try again in a moment.");
    case VYNExeError::outputFileFailed: return QStringLiteral("The run's output file could not be used: ") + failure.detail;
    case VYNExeError::pipeFailed: return QStringLiteral("The program's output could not be captured: ") + failure.detail;
    case VYNExeError::pythonFailed: return QStringLiteral("Python could not start the run: ") + failure.detail;
    }
    return failure.detail;
}

QString vynExePipErrorMessage(const VYNExePipFailure &failure)
{
    // Same arrangement as in vynExeErrorMessage. A failed file operation has no fixed wording, so
    // its detail is the whole message.
    switch (failure.error) {
    case VYNExePipError::userSitePackagesNotFound: return QStringLiteral("User site-packages not found");
    case VYNExePipError::pipBundleNotFound: return QStringLiteral("pip bundle not found");
    case VYNExePipError::fileOperationFailed: return failure.detail;
    }
    return failure.detail;
}

// Interpreter state kept by the runner; every member is used with the GIL.
struct VYNExe::Python {
    // Filled at the end of initializePython, when the main thread gives up the interpreter lock it
    // has held since start-up.
    PyThreadState *mainThreadState = nullptr;
    // Shared by successive runs: the prelude, the worker script and the run's parameters are all
    // placed in this one dictionary, so names left there by one run are still present in the next.
    py::object replGlobals;
    py::object replLocals;
    // Created by the first non-interactive run and reused by later ones, which delete the two old
    // output files before they start.
    std::unique_ptr<QTemporaryDir> outputFolder;  // non-interactive runs' files
};

// One run, from set-up until the worker and both readers have ended.
struct VYNExe::Run {
    // Text read from the pipes, in the order it was written, waiting for the
    // main thread; consecutive pieces of one stream are merged.
    struct Capture {
        // Guards pending, posted and eof, which the reader thread writes and the main thread takes
        // over in drainCapture.
        std::mutex lock;
        QList<std::pair<bool, QString>> pending;  // (is standard output, text)
        // True while a drainCapture call is queued, so that a burst of reads costs one event and
        // not one per read.
        bool posted = false;
        bool eof = false;
        std::thread reader;
    };

    quint64 id = 0;
    // Chooses the capture: pipes with a reader thread when true, two files read after the end when
    // false.
    bool interactive = true;
    bool presentationFlag = false;
    TextCallback onOutput;
    TextCallback onPrompt;
    QPromise<RunResult> promise;

    // Owned references, touched only with the GIL.
    PyObject *savedStdout = nullptr, *savedStderr = nullptr, *savedStdin = nullptr;
    // The streams installed for this run. They are raw pointers, not py::object, so that the last
    // shared_ptr to the run can be dropped on a thread that does not hold the interpreter lock;
    // they must therefore be cleared explicitly before that.
    PyObject *ownStdout = nullptr, *ownStderr = nullptr, *ownStdin = nullptr;
    PyObject *function = nullptr;

    // The end submitInput writes to; -1 for a non-interactive run and once input has been closed.
    int stdinWrite = -1;
    Capture capture;
    // Set from the start for non-interactive runs, which have no reader.
    bool captureDone = false;  // main thread: the reader has ended
    QString stdoutBuffer, stderrBuffer;
    // Offset in stderrBuffer before which no unhandled prompt marker can begin.
    qsizetype promptScan = 0;
    QString stdoutPath, stderrPath;

    // Non-zero only while the worker can be interrupted. It is reset with the interpreter lock
    // held, and forceStop reads it under the same lock, so an exception is not aimed at a thread
    // that has moved on.
    std::atomic<unsigned long> threadIdent{0};
    // Set before forceStop waits for the interpreter lock, so a worker that gets the lock first
    // still sees the request and skips the user's code.
    std::atomic<bool> stopRequested{false};
    // Set by the worker, with the interpreter lock held, when the user's code
    // has ended; the flusher stops touching the output then.
    bool workerEnded = false;
    // Guards workerEnded and serves endSignal. Where both locks are needed, the interpreter lock
    // is taken first.
    std::mutex endLock;
    std::condition_variable endSignal;
    // Counts the exceptions sent, which decides the kind of the next one.
    int stopsSent = 0;
    bool stopped = false;  // output is no longer kept or forwarded
    // The main thread's view of the end: set in workerFinished, later than workerEnded.
    bool workerDone = false;
};

VYNExe &VYNExe::shared()
{
    // Deliberately not a static object: its destructor would run at process exit, when detached
    // threads may still be using it.
    static VYNExe *instance = new VYNExe;  // lives for the process, like the interpreter
    return *instance;
}

VYNExe::VYNExe()
{
    // Keeps "no folder" distinct from a path; a missing URL stays missing and does not turn into
    // an empty string.
    const auto local = [](const std::optional<QUrl> &url) -> std::optional<QString> {
        if (!url)
            return std::nullopt;
        return url->toLocalFile();
    };
    // Stored as callables and not as values, so that each use reads the folder known at that
    // moment and a test can put its own in place.
    folders_.userSitePackages = [local] { return local(KelUrlUtility::userSitePackagesURL); };
    folders_.projectSitePackages = [local] { return local(KelUrlUtility::projectSitePackagesURL); };
    folders_.projectPackageFolder = [local] { return local(KelUrlUtility::projectPackageFolderURL); };
    folders_.projectVenvSitePackages = [local] { return local(KelUrlUtility::projectVenvSitePackagesURL()); };
    helper_ = defaultHelperBridge();
}

VYNExeHelperBridge VYNExe::defaultHelperBridge()
{
    VYNExeHelperBridge bridge;
    // The status request blocks on the socket, so it runs on the client's
    // own pool; the answer comes back as a future.
    bridge.statusUsable = [] {
        QuelboExternalHelperClient &client = QuelboExternalHelperClient::shared();
        return client.async([&client] {
            // Usable means that the request was answered and that the answer reports a connection;
            // a failed request counts as not usable.
            const auto status = client.status();
            return status && status->isConnected();
        });
    };
    bridge.hasActiveRunStream = [] { return QuelboExternalHelperClient::shared().activeRunStreamID().has_value(); };
    // The streaming run blocks a pool thread while its output callbacks come
    // back on the main thread, which this never blocks.
    bridge.runPythonStreaming = [](const VYNExeHelperRunRequest &request) {
        QuelboExternalHelperClient &client = QuelboExternalHelperClient::shared();
        // The request is captured by value because the pool task can outlast this call.
        return client.async([&client, request]() -> std::expected<std::pair<QString, QString>, QString> {
            std::optional<QuelboRunRequestConfiguration> configuration;
            if (request.configuration) {
                const QuelboRunConfiguration &run = *request.configuration;
                configuration = QuelboRunRequestConfiguration{run.arguments, run.workingDirectoryPath,
                                                              run.environmentVariables, run.scriptRelativePath,
                                                              run.moduleName};
            }
            auto result = client.runPythonStreaming(request.code, QUrl::fromLocalFile(request.projectRoot),
                                                    request.fileName, configuration,
                                                    request.sendsConfigurationTarget, request.customInterpreterPath,
                                                    request.onOutput, request.onIdle);
            // Only the message crosses the bridge, so callers need not know the client's error
            // type.
            if (!result)
                return std::unexpected(quelboExternalHelperErrorMessage(result.error()));
            return *result;
        });
    };
    bridge.sendRunInput = [](const QString &text) { QuelboExternalHelperClient::shared().sendRunInput(text); };
    bridge.stopActiveRun = [] { QuelboExternalHelperClient::shared().stopActiveRun(); };
    return bridge;
}
VYNExe::~VYNExe() = default;

// Both dictionaries are tested because initREPLSession can fail after py_ has been created;
// repl_execute then refuses to start.
bool VYNExe::isInitialized() const { return py_ && py_->replGlobals && py_->replLocals; }

// Stays true after forceStop until the stopped run has really ended.
bool VYNExe::hasLiveWorker() const { return run_ != nullptr; }

// Builds the import order, in which an earlier folder wins over a later one. With root "/r" and no
// toolchain folder the result is /r/python-stdlib, /r/python-stdlib/lib-dynload, /r/site-packages,
// then the project's packages and last the user's. Only a missing standard library is fatal; the
// other folders are left out when absent.
std::optional<VYNExe::SearchPath> VYNExe::moduleSearchPath(const QString &resourceRoot,
                                                           const std::optional<QString> &toolchainPython,
                                                           const std::optional<QString> &projectSitePackages,
                                                           const std::optional<QString> &userSitePackages)
{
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
    // Added without looking at the disk, unlike the folders around it, so the caller answers for
    // its existence.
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

void VYNExe::initializePython()
{
    if (py_)
        return;  // once per process
    // A provider that was not set counts as one that found no folder; calling an empty
    // std::function would throw.
    const auto fromProvider = [](const std::function<std::optional<QString>()> &provider) {
        return provider ? provider() : std::nullopt;
    };
    const QString root = QuelboResources::root();
    const QString stdlib = root + QStringLiteral("/python-stdlib");
    // Checked before the environment is touched, so this failure leaves the process as it was. py_
    // stays null, which lets a later call try again.
    if (!QFileInfo(stdlib).isDir()) {
        logError(QStringLiteral("Bundled Python standard library is missing"));
        return;
    }
    // These variables belong to the whole process, so programs started by a run inherit them as
    // well.
    qputenv("PYTHONHOME", stdlib.toUtf8());
    qputenv("PYTHONIOENCODING", "utf-8");
    qputenv("PYTHONUTF8", "1");
    const auto searchPath = moduleSearchPath(root, QuelboBundledToolchain::pythonPackagesPath(),
                                             fromProvider(folders_.projectSitePackages),
                                             fromProvider(folders_.userSitePackages));
    if (!searchPath)
        return;
    const QString joined = searchPath->paths.join(QLatin1Char(':'));
    // The embedded interpreter gets its folders through module_search_paths below; the variable
    // carries the same list to child processes.
    qputenv("PYTHONPATH", joined.toUtf8());
    logDebug(QStringLiteral("PYTHONPATH: ") + joined);

    // An explicit configuration: our search path only, no user site folder,
    // no signal handlers (the application owns them), and a real python3.11
    // as sys.executable so that tools spawning "python -m" do not spawn us.
    PyConfig config;
    PyConfig_InitPythonConfig(&config);
    // The application's own command line must not be read as Python options.
    config.parse_argv = 0;
    config.install_signal_handlers = 0;
    config.user_site_directory = 0;
    config.pathconfig_warnings = 0;
    const std::wstring home = wide(stdlib);
    const std::wstring executable = wide(QStringLiteral(QUELBO_SYSTEM_PYTHON));
    // The first error is kept in status: the later steps are skipped once it is set, and the check
    // after PyConfig_Clear reports it.
    PyStatus status = PyConfig_SetString(&config, &config.home, home.c_str());
    if (!PyStatus_Exception(status))
        status = PyConfig_SetString(&config, &config.executable, executable.c_str());
    if (!PyStatus_Exception(status))
        status = PyConfig_SetString(&config, &config.program_name, executable.c_str());
    // Without this flag Python would work out its own search path and ignore the list that
    // follows.
    config.module_search_paths_set = 1;
    for (const QString &path : searchPath->paths) {
        if (PyStatus_Exception(status))
            break;
        const std::wstring entry = wide(path);
        status = PyWideStringList_Append(&config.module_search_paths, entry.c_str());
    }
    if (!PyStatus_Exception(status))
        status = Py_InitializeFromConfig(&config);
    // Needed after success and failure alike, since the configuration owns copies of the strings.
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status)) {
        logError(QStringLiteral("Python failed to start: ") + QString::fromUtf8(status.err_msg ? status.err_msg : "unknown error"));
        return;
    }

    // Set only once the interpreter runs, because a non-null py_ makes later calls return at once.
    py_ = std::make_unique<Python>();
    // This check only writes to the log. An exception here must not escape, or the session would
    // not be set up and the lock would not be released.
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
    for (const char *name : {"numpy", "pandas", "matplotlib", "requests"}) {
        try {
            py::module_ module = py::module_::import(name);
            const QString version = py::hasattr(module, "__version__")
                ? QString::fromStdString(py::str(module.attr("__version__")).cast<std::string>())
                : QStringLiteral("unknown");
            logDebug(QStringLiteral("✓ ") + QString::fromLatin1(name) + QLatin1Char(' ') + version + QStringLiteral(" available"));
        } catch (const py::error_already_set &error) {
            QString description = QString::fromUtf8(error.what());
            logError(QStringLiteral("⚠️ Some packages failed to load: ") + description);
            // The first package that fails ends the loop: if pandas cannot be imported, matplotlib
            // and requests are not tried.
            break;
        }
    }
    // Must come before the lock is given up, because it creates Python objects without acquiring
    // the lock itself.
    initREPLSession();
    // From here on the main thread holds the lock only for short set-up steps.
    py_->mainThreadState = PyEval_SaveThread();
}

// Requires the interpreter lock. A failure is only logged; it shows up later as isInitialized
// returning false.
void VYNExe::initREPLSession()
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

QString VYNExe::pythonVersionText()
{
    if (!isInitialized())
        return {};
    // The linked interpreter's own version ("3.11.2 (main, ...)"), read once
    // and without the interpreter lock, so no caller waits for a run.
    static const QString text = [] {
        // Anchored at the start and stops after the third number, so "3.11.0rc1 (main" gives
        // "Python 3.11.0".
        static const QRegularExpression number(QStringLiteral("^(\\d+)\\.(\\d+)\\.(\\d+)"));
        const auto match = number.match(QString::fromUtf8(Py_GetVersion()));
        return match.hasMatch() ? QStringLiteral("Python %1.%2.%3").arg(match.captured(1).toInt()).arg(match.captured(2).toInt()).arg(match.captured(3).toInt())
                                : QString();
    }();
    return text;
}

QuelboProjectStore::EmbeddedRuntime VYNExe::projectStoreRuntime()
{
    // The lambdas look up the shared instance when they are called, so building this value does no
    // work on the interpreter.
    return {[] { return shared().installedPackages(false); }, [] { return shared().pythonVersionText(); }};
}

namespace {

// Puts the saved streams back and drops the run's references. GIL held.
void restoreStreams(PyObject *&savedStdout, PyObject *&savedStderr, PyObject *&savedStdin)
{
    // A null pointer means that set-up failed before this stream was saved. It is skipped because
    // PySys_SetObject with null would delete the entry from sys. The call takes its own reference,
    // so the saved one still has to be dropped below.
    if (savedStdout)
        PySys_SetObject("stdout", savedStdout);
    if (savedStderr)
        PySys_SetObject("stderr", savedStderr);
    if (savedStdin)
        PySys_SetObject("stdin", savedStdin);
    Py_CLEAR(savedStdout);
    Py_CLEAR(savedStderr);
    Py_CLEAR(savedStdin);
}

// Needs the interpreter lock. Closing also writes out buffered text, and for a pipe it closes the
// descriptor the file object took over.
void closeFile(PyObject *&file)
{
    if (!file)
        return;
    // The close can fail, for example when the program closed the descriptor itself. The error is
    // cleared because a pending exception would disturb the next Python call.
    PyObject *result = PyObject_CallMethod(file, "close", nullptr);
    if (!result)
        PyErr_Clear();
    Py_XDECREF(result);
    Py_CLEAR(file);
}

} // namespace

// Prepares one run and returns at once. It gathers the run's parameters, makes pipes or files for
// the output, swaps Python's streams under the interpreter lock, and then starts the reader and
// the worker. Failures come back as a future that is already finished. Call it on the main thread,
// which alone uses run_; the future completes only after the streams have been put back.
QFuture<VYNExe::RunResult> VYNExe::repl_execute(const QString &code, bool interactive,
                                                const std::optional<QString> &scriptPath,
                                                const std::optional<QuelboRunConfiguration> &configuration,
                                                bool presentationFlag, TextCallback onOutput, TextCallback onPrompt)
{
    const auto failed = [](VYNExeError error, QString detail = {}) {
        QPromise<RunResult> promise;
        promise.start();
        promise.addResult(RunResult(std::unexpect, VYNExeFailure{error, std::move(detail)}));
        promise.finish();
        return promise.future();
    };
    if (!isInitialized())
        return failed(VYNExeError::replNotInitialized);
    // A stopped run still occupies this slot until its worker has ended. sys.stdout and its
    // siblings are shared by the whole interpreter, so two runs cannot overlap.
    if (run_)
        return failed(VYNExeError::workerStillRunning);

    static quint64 nextId = 0;
    auto run = std::make_shared<Run>();
    run->id = ++nextId;
    run->interactive = interactive;
    run->presentationFlag = presentationFlag;
    run->onOutput = std::move(onOutput);
    run->onPrompt = std::move(onPrompt);

    // The globals of the run.
    QString trimmed = code.trimmed();
    const qsizetype lead = code.indexOf(trimmed.isEmpty() ? QString() : trimmed.left(1));
    const int leadingLines = trimmed.isEmpty() ? 0 : int(code.left(std::max<qsizetype>(lead, 0)).count(QLatin1Char('\n')));
    // Stays empty when there is neither a configuration nor a script path. With arguments "-v" and
    // no script path it becomes ["script","-v"].
    QJsonArray argv;
    if (configuration || scriptPath) {
        argv.append(scriptPath.value_or(QStringLiteral("script")));
        if (configuration)
            for (const QString &argument : configuration->arguments)
                argv.append(argument);
    }
    // Arguments and environment travel as JSON text, which avoids quoting them into Python source.
    QJsonObject env;
    if (configuration)
        for (auto it = configuration->environmentVariables.begin(); it != configuration->environmentVariables.end(); ++it)
            env.insert(it.key(), it.value());
    // An empty string stands for no working directory given.
    const QString workingDirectory = configuration ? configuration->workingDirectoryPath.value_or(QString()) : QString();
    // The configuration's path wins over the scriptPath argument; the placeholder is used when
    // both are absent.
    QString runScriptPath = QStringLiteral("<repl>");
    if (configuration && configuration->scriptPath)
        runScriptPath = *configuration->scriptPath;
    else if (scriptPath)
        runScriptPath = *scriptPath;

    // An entry of -1 means the end is not open or now belongs to someone else, which lets closeAll
    // run at any point of the set-up.
    int outFds[2] = {-1, -1}, errFds[2] = {-1, -1}, inFds[2] = {-1, -1};
    const auto closeAll = [&] {
        for (int *fd : {&outFds[0], &outFds[1], &errFds[0], &errFds[1], &inFds[0], &inFds[1]})
            closeFd(*fd);
    };

    if (interactive) {
        if (!makePipe(outFds) || !makePipe(errFds) || !makePipe(inFds)) {
            // Read before closeAll, whose close calls may overwrite errno.
            const QString reason = QString::fromLocal8Bit(strerror(errno));
            closeAll();
            return failed(VYNExeError::pipeFailed, reason);
        }
        // Room for a burst of output while the reader catches up.
        ::fcntl(outFds[1], F_SETPIPE_SZ, 1 << 20);
    } else {
        if (!py_->outputFolder) {
            py_->outputFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quelbo-run-XXXXXX"));
            if (!py_->outputFolder->isValid()) {
                const QString reason = py_->outputFolder->errorString();
                // Dropped so that the next run tries to create the folder again instead of using
                // an invalid one.
                py_->outputFolder.reset();
                return failed(VYNExeError::outputFileFailed, reason);
            }
        }
        run->stdoutPath = py_->outputFolder->filePath(QStringLiteral("repl_stdout.txt"));
        run->stderrPath = py_->outputFolder->filePath(QStringLiteral("repl_stderr.txt"));
        // Text of an earlier run must not be read as this run's result if the set-up goes wrong
        // before the files are opened anew.
        for (const QString &path : {run->stdoutPath, run->stderrPath}) {
            QFile file(path);
            if (file.exists() && !file.remove())
                return failed(VYNExeError::outputFileFailed, path + QStringLiteral(": ") + file.errorString());
        }
    }

    {
        py::gil_scoped_acquire gil;
        try {
            py::module_ sys = py::module_::import("sys");
            // The first import of threading decides which thread Python regards as its main one.
            // Doing it here keeps the worker from getting that role.
            py::module_::import("threading");
            py::module_ builtins = py::module_::import("builtins");
            // Keeps an owned reference to each stream in place before the run; restoreStreams
            // gives them back and drops the references.
            run->savedStdout = py::object(sys.attr("stdout")).release().ptr();
            run->savedStderr = py::object(sys.attr("stderr")).release().ptr();
            run->savedStdin = py::object(sys.attr("stdin")).release().ptr();
            py::object open = builtins.attr("open");
            if (interactive) {
                // Block-buffered, flushed every few milliseconds by the run's
                // flusher: a line still reaches the handler at once to the eye,
                // and heavy printing costs one write per buffer, not per line.
                py::object out = open(outFds[1], "w", py::arg("buffering") = kStdoutBufferSize,
                                      py::arg("encoding") = "utf-8", py::arg("errors") = "backslashreplace");
                outFds[1] = -1;  // the file object owns it now
                py::object err = open(errFds[1], "w", py::arg("buffering") = 1, py::arg("encoding") = "utf-8",
                                      py::arg("errors") = "backslashreplace");
                errFds[1] = -1;
                // Python gets the read end of this pipe; the application keeps the write end for
                // submitInput.
                py::object in = open(inFds[0], "r", py::arg("buffering") = 1, py::arg("encoding") = "utf-8",
                                     py::arg("errors") = "replace");
                inFds[0] = -1;
                run->ownStdout = out.inc_ref().ptr();
                run->ownStderr = err.inc_ref().ptr();
                run->ownStdin = in.inc_ref().ptr();
                sys.attr("stdout") = out;
                sys.attr("stderr") = err;
                sys.attr("stdin") = in;
                // Runs after the new streams are in place, and only for interactive runs, the ones
                // that can be sent input.
                py::exec(VYNExePythonSource::inputPrelude, py_->replGlobals, py_->replGlobals);
            } else {
                py::object out = open(run->stdoutPath.toStdString(), "w", py::arg("encoding") = "utf8");
                py::object err = open(run->stderrPath.toStdString(), "w", py::arg("encoding") = "utf8");
                run->ownStdout = out.inc_ref().ptr();
                run->ownStderr = err.inc_ref().ptr();
                sys.attr("stdout") = out;
                sys.attr("stderr") = err;
            }
            py::dict globals = py_->replGlobals.cast<py::dict>();
            // Code and parameters are passed as values in the dictionary, not pasted into the
            // script, so quotes and line breaks in them need no escaping.
            globals["__user_code_to_execute"] = trimmed.toStdString();
            globals["__quelbo_run_argv_json"] = QJsonDocument(argv).toJson(QJsonDocument::Compact).toStdString();
            globals["__quelbo_run_env_json"] = QJsonDocument(env).toJson(QJsonDocument::Compact).toStdString();
            globals["__quelbo_run_working_directory"] = workingDirectory.toStdString();
            globals["__quelbo_run_script_path"] = runScriptPath.toStdString();
            globals["__quelbo_run_leading_lines"] = leadingLines;
            // Running the script must leave __thread_exec_func in the dictionary; the worker calls
            // it without arguments, so the values above have to be set before that.
            py::exec(VYNExePythonSource::workerScript, py_->replGlobals, py_->replGlobals);
            run->function = py::object(globals["__thread_exec_func"]).release().ptr();
        } catch (const py::error_already_set &error) {
            const QString reason = QString::fromUtf8(error.what());
            // The files are closed before the old streams return, and closeAll then takes only the
            // descriptors no file object owns, because those handed over were set to -1.
            closeFile(run->ownStdout);
            closeFile(run->ownStderr);
            closeFile(run->ownStdin);
            restoreStreams(run->savedStdout, run->savedStderr, run->savedStdin);
            Py_CLEAR(run->function);
            closeAll();
            return failed(VYNExeError::pythonFailed, reason);
        }
    }

    if (interactive) {
        // Ownership moves to the run, which closes the end in forceStop or workerFinished,
        // whichever comes first.
        run->stdinWrite = inFds[1];
        inFds[1] = -1;
        // Input is written from the main thread: never let a full pipe stall it.
        ::fcntl(run->stdinWrite, F_SETFL, ::fcntl(run->stdinWrite, F_GETFL) | O_NONBLOCK);
        startReader(run, outFds[0], errFds[0]);
        // The reader thread closes these two from now on.
        outFds[0] = errFds[0] = -1;
    } else {
        run->captureDone = true;
    }

    // The promise is started and its future taken before the worker exists, so even a run that
    // ends at once has somewhere to report.
    run->promise.start();
    QFuture<RunResult> future = run->promise.future();
    // Set before the worker starts, so that forceStop and submitInput can find the run from its
    // first moment.
    run_ = run;
    startWorker(run);
    return future;
}

// Starts the worker, and for an interactive run the flusher beside it. Both threads are detached
// and hold the run through their shared_ptr, so it lives until the last of them is done.
void VYNExe::startWorker(const std::shared_ptr<Run> &run)
{
    if (run->interactive) {
        std::thread([run] {
            std::unique_lock lock(run->endLock);
            for (;;) {
                // Wakes at the interval to flush, or early when the worker signals its end.
                if (run->endSignal.wait_for(lock, kFlushInterval, [&] { return run->workerEnded; }))
                    return;
                // endLock is released before waiting for the interpreter lock. The worker takes
                // endLock while it holds the interpreter lock, so keeping it here would let each
                // thread wait for the other.
                lock.unlock();
                PyGILState_STATE state = PyGILState_Ensure();
                // The worker sets the flag with the lock held, so reading it
                // here under the lock is exact.
                bool ended = false;
                {
                    std::lock_guard check(run->endLock);
                    ended = run->workerEnded;
                }
                // Once the flag is set, the main thread may close the file and drop the reference,
                // so the flusher leaves it alone.
                if (!ended && run->ownStdout) {
                    PyObject *result = PyObject_CallMethod(run->ownStdout, "flush", nullptr);
                    if (!result)
                        PyErr_Clear();
                    Py_XDECREF(result);
                }
                PyGILState_Release(state);
                lock.lock();
                if (ended)
                    return;
            }
        }).detach();
    }
    std::thread([this, run] {
        PyGILState_STATE state = PyGILState_Ensure();
        // Published before stopRequested is checked: a stop that arrives after the check finds the
        // number and can interrupt the call.
        run->threadIdent.store(PyThread_get_thread_ident());
        // A stop that came before this thread held the lock.
        if (!run->stopRequested.load()) {
            PyObject *result = PyObject_CallNoArgs(run->function);
            // PyErr_Print ends the whole process when the pending exception is SystemExit, so that
            // one has to be sorted out before it is reached.
            if (!result) {
                // A stop or sys.exit ends the program quietly; anything else
                // escaped the worker script's own handling.
                if (PyErr_ExceptionMatches(PyExc_SystemExit) || PyErr_ExceptionMatches(PyExc_KeyboardInterrupt))
                    PyErr_Clear();
                else
                    PyErr_Print();
            }
            Py_XDECREF(result);
        }
        // Hand over what is still buffered now rather than at the close.
        for (PyObject *stream : {run->ownStdout, run->ownStderr}) {
            if (!stream)
                continue;
            PyObject *flushed = PyObject_CallMethod(stream, "flush", nullptr);
            if (!flushed)
                PyErr_Clear();
            Py_XDECREF(flushed);
        }
        // Released here because the interpreter lock is still held.
        Py_CLEAR(run->function);
        // From here on forceStop sends nothing. The system may give the same number to a later
        // thread, which must not receive this run's exception.
        run->threadIdent.store(0);
        {
            std::lock_guard lock(run->endLock);
            run->workerEnded = true;
        }
        run->endSignal.notify_all();
        PyGILState_Release(state);
        // Queued so that the clean-up runs on this object's thread. The lock has been released by
        // then, because workerFinished takes it itself.
        QMetaObject::invokeMethod(this, [this, run] { workerFinished(run); }, Qt::QueuedConnection);
    }).detach();
}

// Takes ownership of both descriptors and closes them when the thread ends. The thread only
// collects text; handlers and buffers are touched in drainCapture on the main thread.
void VYNExe::startReader(const std::shared_ptr<Run> &run, int outFd, int errFd)
{
    // One reader for both pipes keeps output and prompts in the order the
    // program wrote them: after standard error has been read, standard output
    // is read again before either is published, so output flushed before a
    // prompt always comes first.
    run->capture.reader = std::thread([this, run, outFd, errFd] {
        // Non-blocking, so that reading until nothing is left returns instead of waiting for more
        // output.
        for (int fd : {outFd, errFd})
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        // One decoder per stream, because each may be holding the first bytes of a split
        // character.
        QuelboUtf8Chunker outChunker, errChunker;
        std::vector<char> buffer(1 << 20);
        bool outOpen = true, errOpen = true;
        // Reads what is there now; false at the end of the stream.
        const auto drain = [&buffer](int fd, QuelboUtf8Chunker &chunker, QString &text) {
            for (;;) {
                const ssize_t n = ::read(fd, buffer.data(), buffer.size());
                if (n > 0) {
                    text += chunker.decode(QByteArrayView(buffer.data(), n));
                    // A read that does not fill the buffer has emptied the pipe for now; a full
                    // one may have left more, so the loop reads again.
                    if (size_t(n) < buffer.size())
                        return true;
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    return true;
                // Reached at the end of the stream and on a real read error; both count as the
                // end, and a half-received character is turned into a replacement.
                text += chunker.finish();
                return false;
            }
        };
        while (outOpen || errOpen) {
            // poll ignores an entry whose descriptor is -1, which is how a finished stream drops
            // out while the other goes on.
            pollfd fds[2] = {{outOpen ? outFd : -1, POLLIN, 0}, {errOpen ? errFd : -1, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            QString errText, outText;
            // Any event counts, not just readable data: a closed write end can be reported as a
            // hang-up alone, and reading is what reveals the end.
            if (errOpen && fds[1].revents)
                errOpen = drain(errFd, errChunker, errText);
            if (outOpen && (fds[0].revents || !errText.isEmpty()))
                outOpen = drain(outFd, outChunker, outText);
            const bool finished = !outOpen && !errOpen;
            // Nothing to publish, for instance when only the first byte of a multi-byte character
            // has arrived. The end itself is published even without text.
            if (outText.isEmpty() && errText.isEmpty() && !finished)
                continue;
            bool post = false;
            {
                std::lock_guard lock(run->capture.lock);
                auto &pending = run->capture.pending;
                // Standard output goes first, matching the order of reading explained above.
                for (const auto &[isOut, text] : {std::pair<bool, const QString &>{true, outText}, {false, errText}}) {
                    if (text.isEmpty())
                        continue;
                    if (!pending.isEmpty() && pending.last().first == isOut)
                        pending.last().second += text;
                    else
                        pending.append({isOut, text});
                }
                run->capture.eof = finished;
                // Decided under the lock. If an earlier event is still queued, it will pick up
                // this text as well.
                post = !run->capture.posted;
                run->capture.posted = true;
            }
            if (post)
                QMetaObject::invokeMethod(this, [this, run] { drainCapture(run); }, Qt::QueuedConnection);
        }
        ::close(outFd);
        ::close(errFd);
    });
}

// Takes over everything collected so far and handles it without the lock, so a slow handler does
// not hold up the reader.
void VYNExe::drainCapture(const std::shared_ptr<Run> &run)
{
    QList<std::pair<bool, QString>> pieces;
    bool eof = false;
    {
        std::lock_guard lock(run->capture.lock);
        pieces.swap(run->capture.pending);
        // Cleared under the same lock that takes the pieces. Text added afterwards therefore posts
        // a new event and cannot be left lying.
        run->capture.posted = false;
        eof = run->capture.eof;
    }
    for (const auto &[isOut, text] : pieces) {
        if (isOut)
            handleStdoutData(run, text);
        else
            handleStderrData(run, text);
    }
    // The reader sets eof on its last round, so the join waits only while it closes its
    // descriptors. It is required: destroying a std::thread that is still joinable ends the
    // process.
    if (eof && !run->captureDone) {
        run->captureDone = true;
        if (run->capture.reader.joinable())
            run->capture.reader.join();
        finishIfDone(run);
    }
}

void VYNExe::handleStdoutData(const std::shared_ptr<Run> &run, const QString &text)
{
    // Pieces already queued when a stop comes are dropped here.
    if (run->stopped)
        return;
    run->stdoutBuffer += text;
    if (run->onOutput)
        run->onOutput(text);
    // Held weakly, so a console that has been closed is skipped while the run goes on.
    if (auto presenter = consoleViewController_.lock())
        presenter->appendOutput(text, run->presentationFlag);
}

void VYNExe::handleStderrData(const std::shared_ptr<Run> &run, const QString &text)
{
    if (run->stopped)
        return;
    run->stderrBuffer += text;
    // Prompts are recognised on whole marker lines, so a marker split between
    // two reads still counts once it is complete.
    for (;;) {
        // Example: for "__TARNO_INPUT_PROMPT__Name: __END__\n" the start is 0, the end marker is
        // found at 28, the scan resumes at 36, and the six characters from 22 are trimmed to
        // "Name:".
        const qsizetype start = run->stderrBuffer.indexOf(kPromptMarker, run->promptScan);
        if (start < 0) {
            // Keep scanning from where a marker could still begin.
            run->promptScan = std::max(run->promptScan, run->stderrBuffer.size() - kPromptMarker.size() + 1);
            return;
        }
        const qsizetype end = run->stderrBuffer.indexOf(kPromptEnd, start + kPromptMarker.size());
        if (end < 0) {
            // The beginning is there but not the end marker; the next piece resumes at this same
            // start.
            run->promptScan = start;
            return;
        }
        run->promptScan = end + kPromptEnd.size();
        const QString prompt =
            run->stderrBuffer.mid(start + kPromptMarker.size(), end - start - kPromptMarker.size()).trimmed();
        // Set before the handlers run, so that one answering at once through submitInput leaves
        // the flag cleared.
        waitingForInput_ = true;
        if (run->onPrompt)
            run->onPrompt(prompt);
        if (auto presenter = consoleViewController_.lock())
            presenter->promptForInput(prompt, run->presentationFlag);
        // A handler may have called forceStop, which empties the buffer this loop is scanning.
        if (run->stopped)
            return;
    }
}

// Runs on the main thread after the user's code has ended. It closes the streams, restores the old
// ones and frees the input pipe. A non-interactive run is completed here, while an interactive one
// may still have text on its way from the reader.
void VYNExe::workerFinished(const std::shared_ptr<Run> &run)
{
    run->workerDone = true;
    py::gil_scoped_acquire gil;
    // Closing our ends of the output pipes lets both readers reach the end.
    closeFile(run->ownStdout);
    closeFile(run->ownStderr);
    closeFile(run->ownStdin);
    restoreStreams(run->savedStdout, run->savedStderr, run->savedStdin);
    closeFd(run->stdinWrite);
    if (!run->interactive) {
        // The files can be read now because closing the streams above wrote out what was still
        // buffered.
        const auto read = [](const QString &path) -> std::optional<QString> {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return std::nullopt;
            return QString::fromUtf8(file.readAll());
        };
        const auto out = read(run->stdoutPath);
        const auto err = read(run->stderrPath);
        // The slot is freed before the promise finishes, so that a continuation can start the next
        // run straight away.
        if (run_ == run)
            run_.reset();
        if (!out || !err) {
            // The detail names the file that could not be read, standard output first if neither
            // could.
            run->promise.addResult(RunResult(std::unexpect, VYNExeFailure{VYNExeError::outputFileFailed,
                                                                          out ? run->stderrPath : run->stdoutPath}));
        } else {
            run->promise.addResult(VYNExeRunOutput{*out, *err, !out->isEmpty() || !err->isEmpty()});
        }
        run->promise.finish();
        return;
    }
    finishIfDone(run);
}

// Called both when the worker has ended and when the reader has, in either order. The first call
// returns here and the second completes the run, so no late output is lost.
void VYNExe::finishIfDone(const std::shared_ptr<Run> &run)
{
    if (!run->interactive || !run->workerDone || !run->captureDone)
        return;
    if (run->stopped)
        logDebug(QStringLiteral("   - Run ended after a force stop"));
    VYNExeRunOutput output;
    // With a console attached and no output handler, the text has already been shown there and is
    // not returned a second time.
    output.stdoutText = (consoleViewController_.expired() || run->onOutput) ? run->stdoutBuffer : QString();
    // The shortest match keeps ordinary error text between two prompts from being removed with
    // them, and the dot matches newlines because a prompt may span lines.
    static const QRegularExpression markers(QStringLiteral("__TARNO_INPUT_PROMPT__.*?__END__\\n"),
                                            QRegularExpression::DotMatchesEverythingOption);
    output.stderrText = run->stderrBuffer;
    // handleStderrData leaves the marker lines in the buffer, so they are taken out of the
    // returned text here.
    output.stderrText.remove(markers);
    output.hadOutput = !output.stdoutText.isEmpty() || !output.stderrText.isEmpty();
    run->stdoutBuffer.clear();
    run->stderrBuffer.clear();
    if (run_ == run)
        run_.reset();
    run->promise.addResult(output);
    run->promise.finish();
}

void VYNExe::submitInput(const QString &text)
{
    // A run in the helper takes precedence: while one is streaming, the text goes there and not to
    // a local run.
    if (helper_.hasActiveRunStream && helper_.hasActiveRunStream()) {
        if (helper_.sendRunInput)
            helper_.sendRunInput(text);
        return;
    }
    if (!run_ || run_->stopped || run_->stdinWrite < 0)
        return;
    // The newline completes the line that input() waits for.
    const QByteArray bytes = text.toUtf8() + '\n';
    qsizetype written = 0;
    // A write to a pipe may accept only part of the bytes, so it continues from where the last one
    // stopped.
    while (written < bytes.size()) {
        const ssize_t n = ::write(run_->stdinWrite, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        // The pipe is non-blocking, so a full one gives an error here instead of freezing the main
        // thread.
        if (n <= 0) {
            logError(QStringLiteral("The program is not reading its input; the rest of the line was dropped"));
            break;
        }
        written += n;
    }
    waitingForInput_ = false;
}

// Asks the running program to end and returns without waiting for it. The run keeps its slot until
// workerFinished and the reader are done, and until then repl_execute answers workerStillRunning.
// Its future still completes, with empty text for an interactive run.
void VYNExe::forceStop()
{
    logDebug(QStringLiteral("⚠️ Force stopping execution..."));
    if (helper_.stopActiveRun)
        helper_.stopActiveRun();
    isExecuting_ = false;
    const std::optional<QString> file = std::exchange(currentExecutingFile_, std::nullopt);
    logDebug(QStringLiteral("   - Cleared isExecuting flag"));
    logDebug(QStringLiteral("   - Stopped file: ") + file.value_or(QStringLiteral("unknown")));

    // The local copy keeps the run alive for the rest of the function.
    if (const std::shared_ptr<Run> run = run_) {
        // The output pipes stay open until the worker has ended: the readers
        // keep draining them so that the worker never blocks on a full pipe,
        // but nothing more is kept or forwarded.
        run->stopped = true;
        run->stopRequested.store(true);
        if (run->interactive || !run->workerDone) {
            py::gil_scoped_acquire gil;
            // Zero means the worker has not begun or is already past the user's code. In the first
            // case stopRequested keeps the code from starting.
            const unsigned long ident = run->threadIdent.load();
            if (ident != 0) {
                // A second stop insists with SystemExit, for code that catches
                // KeyboardInterrupt.
                PyThreadState_SetAsyncExc(ident, run->stopsSent == 0 ? PyExc_KeyboardInterrupt : PyExc_SystemExit);
                ++run->stopsSent;
            }
        }
        // End of input wakes a program blocked in input().
        closeFd(run->stdinWrite);
        logDebug(QStringLiteral("   - Cleared pipe handlers"));
        // What was collected before the stop is dropped too, and the stopped flag keeps later
        // pieces from refilling the buffers.
        run->stdoutBuffer.clear();
        run->stderrBuffer.clear();
    } else {
        logDebug(QStringLiteral("   - Cleared pipe handlers"));
    }
    waitingForInput_ = false;
    logDebug(QStringLiteral("   - Cleared pipes and buffers"));
    logDebug(QStringLiteral("✓ Execution state cleared (thread will terminate naturally)"));
}
