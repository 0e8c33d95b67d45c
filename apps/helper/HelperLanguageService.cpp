#include "apps/helper/HelperLanguageService.h"

#include "libs/utilities/QuelboChildProcess.h"
#include "apps/helper/HelperPythonEnvironment.h"
#include "libs/helper_protocol/QuelboJsonMemberScan.h"
#include "libs/helper_protocol/QuelboLanguageDocumentLimit.h"
#include "libs/language_server/QuelboLanguageServerPool.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

namespace HelperLanguageService {

namespace {

const QStringList features{QStringLiteral("hover"),      QStringLiteral("definition"), QStringLiteral("references"),
                           QStringLiteral("rename"),     QStringLiteral("completion"), QStringLiteral("diagnostics")};

HelperReply unavailable(const QString &feature, const QString &text)
{
    return {200, QJsonObject{{QStringLiteral("ok"), false},
                             {QStringLiteral("feature"), feature},
                             {QStringLiteral("definitions"), QJsonArray()},
                             {QStringLiteral("references"), QJsonArray()},
                             {QStringLiteral("completions"), QJsonArray()},
                             {QStringLiteral("changedFiles"), QJsonArray()},
                             {QStringLiteral("stderr"), text}}};
}

QString existingFile(const QString &path)
{
    return QFileInfo(path).isFile() ? path : QString();
}

namespace Limit = QuelboLanguageDocumentLimit;
constexpr qint64 documentLimitBytes = Limit::largestDocumentBytes;

HelperReply tooLarge(const QString &feature, qint64 size)
{
    return unavailable(feature, *Limit::refusal(size));
}
const QString lateAnswer = QStringLiteral("The language server did not answer in time.");

// The reply object the script printed last.
QJsonObject lastLineObject(const QByteArray &printed)
{
    const QByteArray output = printed.trimmed();
    return QJsonDocument::fromJson(output.mid(output.lastIndexOf('\n') + 1)).object();
}

// The script run for this request alone; its reply, or what the user is told.
std::expected<QJsonObject, QString> answerOnce(const QString &node, const QString &script,
                                              const HelperPythonEnvironment &environment, const QJsonObject &request,
                                              std::chrono::milliseconds timeLimit)
{
    QuelboChildProcess::Spec spec;
    spec.program = node;
    spec.arguments = {script};
    spec.workingDirectory = environment.projectPath;
    spec.keepInputOpen = true;
    spec.environment = quelboLanguageServerEnvironment(environment.childEnvironment());
    auto process = QuelboChildProcess::start(spec);
    if (!process)
        return std::unexpected(QStringLiteral("The language request could not start: %1").arg(process.error()));
    if (auto written = (*process)->writeInput(QJsonDocument(request).toJson(QJsonDocument::Compact)); !written) {
        (*process)->stop();
        return std::unexpected(written.error());
    }
    (*process)->closeInput();
    // The script gives up on its own well before the application's limit.
    if (!(*process)->waitFinished(timeLimit)) {
        (*process)->stop();
        (*process)->waitFinished();
        return std::unexpected(lateAnswer);
    }
    const QJsonObject reply = lastLineObject((*process)->allStdout());
    if (reply.isEmpty())
        return std::unexpected(QStringLiteral("The language request gave no answer. %1")
                                   .arg(QString::fromUtf8((*process)->allStderr()).trimmed()));
    return reply;
}

// The project's warm server answers when the script can keep one; a server
// that cannot start leaves the request to a run of the script of its own.
std::expected<QJsonObject, QString> answer(const QString &node, const QString &script,
                                          const HelperPythonEnvironment &environment, const QJsonObject &request,
                                          std::chrono::milliseconds timeLimit)
{
    if (!QuelboLanguageServerPool::scriptServes(script))
        return answerOnce(node, script, environment, request, timeLimit);
    const QuelboLanguageServerLaunch launch{node, script, environment.projectPath, environment.pythonExecutable,
                                            environment.childEnvironment()};
    auto warm = QuelboLanguageServerPool::shared().send(launch, request, timeLimit);
    if (warm)
        return lastLineObject(*warm);
    switch (warm.error()) {
    case QuelboLanguageServerFailure::timedOut:
        return std::unexpected(lateAnswer);
    case QuelboLanguageServerFailure::closed:
        return std::unexpected(QStringLiteral("The language server was closed before it answered."));
    case QuelboLanguageServerFailure::cannotStart:
        break;
    }
    return answerOnce(node, script, environment, request, timeLimit);
}

} // namespace

QString resourceFolder()
{
    const QString overridden = qEnvironmentVariable("QUELBO_RESOURCES");
    if (!overridden.isEmpty())
        return overridden;
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quelbo"));
}

std::optional<HelperReply> refusalBySize(qsizetype bodySize)
{
    // JSON spends at most six bytes on one byte of text (\u0001), and the
    // other members are small: a body beyond this holds a document over the
    // limit, whatever it is.
    constexpr qint64 largestPossibleBody = 6 * documentLimitBytes + (1 << 20);
    if (bodySize <= largestPossibleBody)
        return std::nullopt;
    return tooLarge(QString(), bodySize);
}

std::optional<HelperReply> refusalBeforeParsing(const QByteArray &body)
{
    // JSON text is never shorter than the UTF-8 it stands for: a body
    // within the limit holds a document within it.
    if (body.size() <= documentLimitBytes)
        return std::nullopt;
    const auto found = QuelboJsonMemberScan::stringMembers(body, {"feature", "content"});
    if (!found[0] || !found[1])
        return std::nullopt;
    const QByteArrayView featureText = QByteArrayView(body).sliced(found[0]->begin, found[0]->end - found[0]->begin);
    const QString name = QString::fromUtf8(featureText);
    // An unknown feature is answered as such after the parse.
    if (featureText.contains('\\') || !features.contains(name))
        return std::nullopt;
    const auto size = QuelboJsonMemberScan::utf8SizeOf(QByteArrayView(body).sliced(found[1]->begin, found[1]->end - found[1]->begin));
    if (!size || *size <= documentLimitBytes)
        return std::nullopt;
    return tooLarge(name, *size);
}

HelperReply feature(const QJsonObject &body)
{
    const QString name = HelperBody::textOr(body, "feature");
    if (!features.contains(name))
        return unavailable(name, QStringLiteral("Quelbo Helper does not know the language feature “%1”.").arg(name));
    if (name == QLatin1String("rename") && HelperBody::textOr(body, "newName").trimmed().isEmpty())
        return unavailable(name, QStringLiteral("A rename needs a new name."));
    // The one copy of the document the Helper makes, checked before anything runs.
    const QString content = HelperBody::textOr(body, "content");
    const qint64 size = Limit::utf8Size(content);
    if (size > documentLimitBytes)
        return tooLarge(name, size);
    const QString projectPath = HelperBody::textOr(body, "projectPath");
    auto environment = HelperPythonEnvironment::resolveForRequest(body);
    if (!environment)
        return unavailable(name, environment.error());
    // The edited file must lie inside the project: a rename writes files.
    const QString project = QDir::cleanPath(QFileInfo(environment->projectPath).absoluteFilePath());
    const QString file = QDir::cleanPath(QDir(project).absoluteFilePath(HelperBody::textOr(body, "filePath")));
    if (!QuelboPathContainment::isInside(file, project, QuelboPathContainment::Mode::strictlyInside))
        return unavailable(name, QStringLiteral("The file is not inside the project folder."));

    const QDir toolchain(QDir(resourceFolder()).filePath(QStringLiteral("IDE-Toolchain")));
    const QString script = existingFile(toolchain.filePath(QStringLiteral("lsp-request.js")));
    const QString server = existingFile(toolchain.filePath(QStringLiteral("pyright/langserver.index.js")));
    QString node = existingFile(toolchain.filePath(QStringLiteral("bin/x86_64/node")));
    if (node.isEmpty())
        node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (script.isEmpty() || server.isEmpty() || node.isEmpty())
        return unavailable(name, QStringLiteral("Language features are not available: the language server toolchain "
                                                "(node and Pyright) was not found beside Quelbo."));

    QJsonObject request{{QStringLiteral("projectPath"), project},
                        {QStringLiteral("filePath"), file},
                        {QStringLiteral("content"), content},
                        {QStringLiteral("line"), body.value(QStringLiteral("line")).toInteger()},
                        {QStringLiteral("column"), body.value(QStringLiteral("column")).toInteger()},
                        {QStringLiteral("feature"), name},
                        {QStringLiteral("serverPath"), server},
                        {QStringLiteral("extraPaths"), QJsonArray()},
                        // The project's interpreter, the custom one included.
                        {QStringLiteral("pythonPath"), environment->pythonExecutable}};
    const std::chrono::milliseconds timeLimit = Limit::timeLimit(size);
    if (name == QLatin1String("rename"))
        request.insert(QStringLiteral("newName"), HelperBody::textOr(body, "newName"));

    auto answered = answer(node, script, *environment, request, timeLimit);
    if (!answered)
        return unavailable(name, answered.error());
    QJsonObject reply = *answered;
    reply.insert(QStringLiteral("pythonExecutable"), environment->pythonExecutable);
    if (environment->virtualEnvironment)
        reply.insert(QStringLiteral("virtualEnvironment"), *environment->virtualEnvironment);
    return {200, reply};
}

namespace {

// The folder the pool keeps the project's servers under, as feature() names it.
std::optional<QString> projectFolder(const QJsonObject &body)
{
    const QString path = HelperBody::textOr(body, "projectPath");
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return std::nullopt;
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// A window says it is in use at least once a minute while it is; three
// minutes without a word, it is taken as unused (it may have ended without
// saying so).
constexpr std::chrono::minutes inUseLapse{3};

} // namespace

HelperReply activity(const QJsonObject &body)
{
    const auto project = projectFolder(body);
    if (!project)
        return HelperReply::failure(QStringLiteral("A language activity request needs the project's absolute path."), {}, 400);
    using namespace std::chrono;
    const QuelboLanguageServerActivity now = QuelboLanguageServerPool::shared().activity(*project);
    QJsonObject reply{{QStringLiteral("analysing"), now.analysingSince.has_value()}};
    // A span, not a time: the two processes' clocks need not agree.
    if (now.analysingSince)
        reply.insert(QStringLiteral("analysingForMs"),
                     qint64(duration_cast<milliseconds>(steady_clock::now() - *now.analysingSince).count()));
    return HelperReply::ok(reply);
}

HelperReply projectInUse(const QJsonObject &body)
{
    const auto project = projectFolder(body);
    if (!project || !body.value(QStringLiteral("inUse")).isBool())
        return HelperReply::failure(QStringLiteral("An in-use notice needs the project's absolute path and “inUse”."), {}, 400);
    QuelboLanguageServerPool &pool = QuelboLanguageServerPool::shared();
    if (HelperBody::flag(body, "inUse"))
        pool.setProjectInUseFor(*project, inUseLapse);
    else
        pool.setProjectInUse(*project, false);
    return HelperReply::ok();
}

} // namespace HelperLanguageService
