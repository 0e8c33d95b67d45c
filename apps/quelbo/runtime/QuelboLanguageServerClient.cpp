/*
 * Answers language questions about a Python file by sending a JSON request to a Node script and
 * decoding its JSON reply. A request is built in featureRequest, checked for node and the script
 * in send, and then given to the shared pool's warm server or, failing that, to a process of its
 * own. Both routes yield the script's raw reply bytes, so the same decoders serve them. Errors
 * travel as unexpected values inside the futures, which may already be finished when they are
 * returned. Preparing a project ahead of time uses the same launch values as its later feature
 * requests.
 */
#include "QuelboLanguageServerClient.h"

#include "QuelboToolchain.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"

#include "libs/helper_protocol/QuelboLanguageDocumentLimit.h"
#include "libs/language_server/QuelboLanguageServerPool.h"
#include "libs/platform/QuelboProjectTrust.h"
#include "libs/platform/QuelboResources.h"
#include "libs/utilities/QuelboFuture.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

namespace QuelboLanguageServerClient {

namespace {

// Bounds only runs through runOnce; a warm server's limit is worked out from the document's size.
constexpr double kTimeLimit = 30;
const QString kScriptName = QStringLiteral("lsp-request.js");

const QuelboToolchainFolder &bundled()
{
    // Built on the first call and kept for the life of the process, so the root is asked for once
    // and the returned reference stays valid.
    static const QuelboToolchainFolder folder(QuelboToolchain::toolchainRootURL());
    return folder;
}

std::optional<QString> requestScriptPath(const QuelboToolchainFolder &toolchain)
{
    // The manifest must be accepted before any path is formed, and root() must hold a value before
    // it is dereferenced below.
    if (!toolchain.hasAcceptedManifest() || !toolchain.root())
        return std::nullopt;
    const QString script = *toolchain.root() + QLatin1Char('/') + kScriptName;
    if (!QFileInfo(script).isFile())
        return std::nullopt;
    return script;
}

QString utf8OrEmpty(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The bytes are decoded as they become a QString, so hasError() means something only after
    // this line. The result is all or nothing: "abc" followed by the byte 0xFF gives an empty
    // string, not "abc" with a replacement character.
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

// Callers name T themselves, as in ready<Reply>(std::unexpected(...)), because it cannot be
// deduced from a bare error.
template <typename T>
QFuture<Result<T>> ready(Result<T> value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

// The request's JSON object, with or without the file's text.
QJsonObject requestObject(const Request &request, bool withContent)
{
    QJsonObject object{
        {QStringLiteral("projectPath"), request.projectPath},
        {QStringLiteral("filePath"), request.filePath},
        {QStringLiteral("line"), request.line},
        {QStringLiteral("column"), request.column},
        {QStringLiteral("feature"), request.feature},
        {QStringLiteral("serverPath"), request.serverPath},
        {QStringLiteral("extraPaths"), QJsonArray::fromStringList(request.extraPaths)},
    };
    // A run of its own gets the text inside the JSON; the warm route passes it to the pool
    // separately.
    if (withContent)
        object.insert(QStringLiteral("content"), request.content);
    // The key is left out when no name was given, which keeps "no new name" distinct from an empty
    // one.
    if (request.newName)
        object.insert(QStringLiteral("newName"), *request.newName);
    // The server learns the search path by running the interpreter: the
    // project's own only once its folder is trusted; otherwise the script
    // takes the system's.
    if (QuelboProjectTrust::isTrusted(request.projectPath))
        if (const QString python = QuelboProjectTrust::environmentInterpreter(request.projectPath); !python.isEmpty())
            object.insert(QStringLiteral("pythonPath"), python);
    return object;
}

// The reply the script gives a request it cannot serve, with the reason.
QByteArray refusalReply(const Request &request, const QString &reason)
{
    // The keys must satisfy DiagnosticsResponse::fromJson: a boolean "ok", a string "stderr" and,
    // for diagnostics, an array. decodeDiagnostics then turns the false "ok" into an error that
    // carries the reason.
    QJsonObject reply{{QStringLiteral("ok"), false}, {QStringLiteral("stderr"), reason}};
    if (request.feature == QLatin1String("diagnostics")) {
        reply.insert(QStringLiteral("diagnostics"), QJsonArray());
    } else {
        // Other features get every list, each empty, so a reader finds an array whichever one it
        // looks up.
        reply.insert(QStringLiteral("feature"), request.feature);
        for (const char *list : {"definitions", "references", "completions", "changedFiles"})
            reply.insert(QLatin1String(list), QJsonArray());
    }
    return QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n';
}

// The error of a request that found no answer within its limit.
QuelboLanguageServerError lateAnswer(const QString &nodePath, std::chrono::milliseconds limit)
{
    // Dividing by 1000.0 keeps the fraction: a limit of 1500 ms is reported as 1.5. The error has
    // the same code and form as a process failure in runOnce, so callers need not tell the two
    // routes apart.
    const QuelboBoundedProcessError timedOut{QuelboBoundedProcessErrorCode::timedOut, QFileInfo(nodePath).fileName(),
                                             limit.count() / 1000.0, {}};
    return QuelboLanguageServerError{QuelboLanguageServerErrorCode::processFailed, timedOut.errorDescription(), timedOut};
}

// The request answered by a run of the script of its own, on the
// application's workers.
QFuture<Result<Reply>> runOnceElsewhere(const QString &nodePath, const QString &scriptPath,
                                        const QString &workingDirectory, const Request &request)
{
    // Everything is captured by value because the caller's references may be gone when the worker
    // starts. toJson() is called inside the task, so a large text is encoded on the worker and not
    // on the calling thread.
    return QtConcurrent::run(QuelboApplicationThreadPool::current(), [nodePath, scriptPath, workingDirectory, request] {
        return runOnce(nodePath, scriptPath, workingDirectory, QJsonDocument(request.toJson()).toJson(QJsonDocument::Compact));
    });
}

QFuture<Result<Reply>> runServer(const QString &nodePath, const QString &scriptPath, const QString &workingDirectory,
                                 const Request &request)
{
    // A document too large to serve is refused here, at once: the server
    // would be given megabytes it cannot check.
    const qint64 size = QuelboLanguageDocumentLimit::documentSize(request.content);
    // The refusal is a successful Reply whose JSON says "ok" is false, just as if the script had
    // answered; the decoders judge it, not the transport.
    if (const auto refused = QuelboLanguageDocumentLimit::refusal(size))
        return ready<Reply>(Reply{refusalReply(request, *refused), QString()});
    const std::chrono::milliseconds limit = QuelboLanguageDocumentLimit::timeLimit(size);
    // A script the pool cannot serve is still usable, one process for each request.
    if (!QuelboLanguageServerPool::scriptServes(scriptPath))
        return runOnceElsewhere(nodePath, scriptPath, workingDirectory, request);
    // The same request to the project's warm server: the same reply, without
    // starting node and Pyright each time. The text goes apart from the
    // request: the server is sent it only when it changed, so an unchanged
    // file is never copied or encoded here. The server's thread hands the
    // reply straight to the waiting future; no worker waits on it.
    const QJsonObject object = requestObject(request, false);
    // The interpreter is read back from the object, so the launch and the request name the same
    // one. When the key is absent, toString() gives an empty string.
    const QuelboLanguageServerLaunch launch{nodePath, scriptPath, workingDirectory,
                                            object.value(QStringLiteral("pythonPath")).toString(), {}};
    auto [future, fulfil] = QuelboFuture::promised<Result<Reply>>();
    // The [=] copies the paths, the request and the limit, since the callback may run after this
    // function has returned. Each branch fulfils the promise or hands fulfil on; a branch that did
    // neither would leave the caller waiting.
    QuelboLanguageServerPool::shared().ask(launch, object, request.content, limit, [=, fulfil = fulfil](auto warm) {
        if (warm) {
            fulfil(Reply{*warm, QString()});
        } else if (warm.error() == QuelboLanguageServerFailure::timedOut) {
            // A late answer ends the request. Falling through to a run of its own would make the
            // caller wait again, for up to kTimeLimit more.
            fulfil(std::unexpected(lateAnswer(nodePath, limit)));
        } else if (QuelboLanguageServerPool::shared().isShutDown()) {
            // The application is ending: nothing is asked any more, and the
            // workers may be gone already.
            fulfil(std::unexpected(QuelboLanguageServerError{QuelboLanguageServerErrorCode::processFailed,
                                                             QStringLiteral("The language server was closed before it answered."), {}}));
        } else {
            // No warm server could take it: the script answers it on its own.
            QuelboFuture::then(runOnceElsewhere(nodePath, scriptPath, workingDirectory, request), fulfil);
        }
    });
    return future;
}

} // namespace

// Blocks until the process ends or its time is up, so it belongs on a worker thread, as in
// runOnceElsewhere. The input is the complete request, text included.
Result<Reply> runOnce(const QString &nodePath, const QString &scriptPath, const QString &workingDirectory,
                      const QByteArray &input)
{
    // With --jitless, V8 interprets the script and generates no machine code at run time.
    auto output = QuelboBoundedProcessRunner::run(nodePath, {QStringLiteral("--jitless"), scriptPath},
                                                  workingDirectory, input, kTimeLimit);
    if (!output)
        return std::unexpected(QuelboLanguageServerError{QuelboLanguageServerErrorCode::processFailed,
                                                                output.error().errorDescription(), output.error()});
    // The exit status is not looked at: the reply is judged by what it says.
    return Reply{output->stdoutBytes, utf8OrEmpty(output->stderrBytes)};
}

QJsonObject Request::toJson() const
{
    return requestObject(*this, true);
}

// Strict on purpose of a clear answer: one malformed entry rejects the whole reply, so a caller
// never takes a partial list for a complete one. {"ok":true,"diagnostics":[],"stderr":""} gives an
// empty list, while the same object without "stderr" gives nothing.
std::optional<DiagnosticsResponse> DiagnosticsResponse::fromJson(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue ok = object.value(QStringLiteral("ok"));
    const QJsonValue list = object.value(QStringLiteral("diagnostics"));
    const QJsonValue stderrValue = object.value(QStringLiteral("stderr"));
    // A missing key reads as an undefined value, which fails these type tests too, so absence
    // needs no check of its own.
    if (!ok.isBool() || !list.isArray() || !stderrValue.isString())
        return std::nullopt;
    DiagnosticsResponse response;
    response.ok = ok.toBool();
    response.stderrText = stderrValue.toString();
    for (const QJsonValue &item : list.toArray()) {
        if (!item.isObject())
            return std::nullopt;
        auto diagnostic = QuelboProjectDiagnostic::fromJson(item.toObject());
        if (!diagnostic)
            return std::nullopt;
        response.diagnostics.append(std::move(*diagnostic));
    }
    return response;
}

bool isAvailable(const QuelboToolchainFolder &toolchain)
{
    // The capability alone is not enough: without the script file no request could be sent.
    return toolchain.isAvailable(QuelboToolchainCapability::analyze) && requestScriptPath(toolchain).has_value();
}

bool isAvailable() { return isAvailable(bundled()); }

QStringList extraPaths(const QString &resourceRoot, const QuelboToolchainFolder &toolchain)
{
    QStringList paths;
    // An empty root would otherwise turn into "/site-packages" at the top of the file system.
    if (!resourceRoot.isEmpty()) {
        const QString sitePackages = resourceRoot + QStringLiteral("/site-packages");
        if (QFileInfo(sitePackages).isDir())
            paths.append(sitePackages);
    }
    // Comes after the resource folder, so the order of the list is fixed. Folders that do not
    // exist are left out.
    if (auto python = toolchain.pythonPackagesPath(); python && QFileInfo(*python).isDir())
        paths.append(*python);
    return paths;
}

QFuture<Result<Reply>> send(const QuelboToolchainFolder &toolchain, const Request &request,
                            const QString &workingDirectory)
{
    // Checked in this order; the first missing piece ends the request before
    // any process starts.
    const auto node = toolchain.executablePath(QStringLiteral("node"));
    if (!node)
        return ready<Reply>(std::unexpected(QuelboLanguageServerError::unavailable()));
    const auto script = requestScriptPath(toolchain);
    if (!script)
        return ready<Reply>(std::unexpected(QuelboLanguageServerError::unavailable()));
    // Both optionals hold a value here, which runServer relies on because it takes plain strings.
    return runServer(*node, *script, workingDirectory, request);
}

QFuture<Result<Reply>> send(const Request &request, const QString &workingDirectory)
{
    return send(bundled(), request, workingDirectory);
}

QFuture<Result<Reply>> featureRequest(const QuelboToolchainFolder &toolchain, const QString &resourceRoot,
                                      const QString &projectPath, const QString &filePath, const QString &content,
                                      int line, int column, const QString &feature,
                                      const std::optional<QString> &newName)
{
    // Looked up before the request is built, because the script is told the server's path in each
    // request.
    const auto server = toolchain.pyrightLanguageServerPath();
    if (!server)
        return ready<Reply>(std::unexpected(QuelboLanguageServerError::unavailable()));
    Request request;
    request.projectPath = projectPath;
    request.filePath = filePath;
    request.content = content;
    request.line = line;
    request.column = column;
    request.feature = feature;
    request.newName = newName;
    request.serverPath = *server;
    request.extraPaths = extraPaths(resourceRoot, toolchain);
    // The project folder doubles as the working directory; prepareProject must launch with the
    // same one.
    return send(toolchain, request, projectPath);
}

QFuture<Result<Reply>> featureRequest(const QString &projectPath, const QString &filePath, const QString &content,
                                      int line, int column, const QString &feature,
                                      const std::optional<QString> &newName)
{
    return featureRequest(bundled(), QuelboResources::root(), projectPath, filePath, content, line, column, feature,
                          newName);
}

Result<QList<QuelboProjectDiagnostic>> decodeDiagnostics(const Reply &reply)
{
    // Two failures are told apart by their text. Bytes that do not parse are reported with the
    // process's own standard error, and a parsed reply with "ok" false with the "stderr" from its
    // JSON.
    const auto response = DiagnosticsResponse::fromJson(reply.stdoutBytes);
    if (!response)
        return std::unexpected(QuelboLanguageServerError::invalidResponse(reply.stderrText));
    if (!response->ok)
        return std::unexpected(QuelboLanguageServerError::invalidResponse(response->stderrText));
    return response->diagnostics;
}

// Checks only that the reply is a JSON object. "ok" is not looked at, so a refused request also
// comes back as a value here, with "ok" false and empty lists.
Result<QJsonObject> decodeFeatureReply(const Reply &reply)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.stdoutBytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::unexpected(QuelboLanguageServerError::invalidResponse(reply.stderrText));
    return document.object();
}

QFuture<Result<QList<QuelboProjectDiagnostic>>> diagnostics(const QuelboToolchainFolder &toolchain,
                                                            const QString &resourceRoot, const QString &projectPath,
                                                            const QString &filePath, const QString &content)
{
    // Diagnostics concern the whole file, so line and column are passed as 0. A transport error is
    // handed on unchanged, and only an actual reply is decoded.
    return QuelboFuture::then(
        featureRequest(toolchain, resourceRoot, projectPath, filePath, content, 0, 0, QStringLiteral("diagnostics"),
                       std::nullopt),
        [](const Result<Reply> &reply) -> Result<QList<QuelboProjectDiagnostic>> {
            if (!reply)
                return std::unexpected(reply.error());
            return decodeDiagnostics(*reply);
        });
}

QFuture<Result<QList<QuelboProjectDiagnostic>>> diagnostics(const QString &projectPath, const QString &filePath,
                                                            const QString &content)
{
    return diagnostics(bundled(), QuelboResources::root(), projectPath, filePath, content);
}

} // namespace QuelboLanguageServerClient

namespace QuelboLanguageServerClient {

// Nothing is reported back: if a piece is missing, or the script cannot run as a warm server, this
// returns quietly and later requests make their own checks.
void prepareProject(const QuelboToolchainFolder &toolchain, const QString &resourceRoot, const QString &projectPath,
                    const QString &filePath)
{
    const auto server = toolchain.pyrightLanguageServerPath();
    const auto node = toolchain.executablePath(QStringLiteral("node"));
    const auto script = requestScriptPath(toolchain);
    if (!server || !node || !script || !QuelboLanguageServerPool::scriptServes(*script))
        return;
    Request request;
    request.projectPath = projectPath;
    request.feature = QStringLiteral("diagnostics");
    request.serverPath = *server;
    request.extraPaths = extraPaths(resourceRoot, toolchain);
    // No text: the script reads the file from disk, and the editor's first
    // request sends its own.
    QJsonObject prepared = requestObject(request, false);
    // requestObject has already put in an empty filePath. It is replaced when the file's size is
    // acceptable and removed otherwise, so the server sees either a real path or no key at all.
    if (!filePath.isEmpty() && QuelboLanguageDocumentLimit::refusal(QFileInfo(filePath).size()) == std::nullopt)
        prepared.insert(QStringLiteral("filePath"), filePath);
    else
        prepared.remove(QStringLiteral("filePath"));
    // These are the values runServer builds for a feature request of this project: node, script,
    // project folder and interpreter. Change them in both places together, or the prepared launch
    // will no longer match the one asked for later.
    QuelboLanguageServerPool::shared().prepare(
        {*node, *script, projectPath, prepared.value(QStringLiteral("pythonPath")).toString(), {}}, prepared);
}

void prepareProject(const QString &projectPath, const QString &filePath)
{
    prepareProject(bundled(), QuelboResources::root(), projectPath, filePath);
}

void setProjectInUse(const QString &projectPath, bool inUse)
{
    QuelboLanguageServerPool::shared().setProjectInUse(projectPath, inUse);
}

bool isAnalysing(const QString &projectPath)
{
    // The pool holds a start time while an analysis is going on; only its presence matters here.
    return QuelboLanguageServerPool::shared().activity(projectPath).analysingSince.has_value();
}

void closeProject(const QString &projectPath)
{
    QuelboLanguageServerPool::shared().closeProject(projectPath);
}

} // namespace QuelboLanguageServerClient
