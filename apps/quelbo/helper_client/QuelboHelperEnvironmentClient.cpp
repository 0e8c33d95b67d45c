/*
 * Turns the project environment operations into JSON POSTs to the Helper and reads each reply into
 * a value or one error. Every reply passes the same stages in order: transport failure, status
 * under the strict policy, decoding, then the body's own "ok". Both kinds of install share one
 * file-local function, which takes the path, the body and the progress texts. Preparing an
 * environment chains the other calls: read or create it, install the missing tools one by one,
 * then read it again.
 */
#include "apps/quelbo/helper_client/QuelboHelperEnvironmentClient.h"

#include "libs/utilities/QuelboJson.h"
#include "libs/utilities/QuelboLog.h"
#include "apps/quelbo/helper_client/QuelboHelperClientLogging.h"

#include <QJsonDocument>
#include <QSet>

namespace {

constexpr double ensureVenvTimeout = 600;
constexpr double environmentTimeout = 3;
// Applies to one install request, not to a whole preparation: with a new virtual environment and
// three missing tools, prepareProjectEnvironment passes timeouts that add up to 600 + 3 × 1800 + 3
// = 6003 s.
constexpr double installTimeout = 1800;

// The lines an install reports. Callers fill the fields by position and all four have the same
// type, so a changed order still compiles but shows the wrong text.
struct InstallTexts {
    QString announce;
    QString installedIn;   // followed by the virtual environment
    QString installedWith; // followed by the interpreter
    QString installedWithHelper;
};

} // namespace

QuelboHelperEnvironmentClient::Result<QuelboHelperEnvironmentClient::ProjectEnvironment>
QuelboHelperEnvironmentClient::projectEnvironment(const QUrl &projectFolder, bool createVirtualEnvironment,
                                                  const std::optional<QString> &customInterpreterPath, bool refresh,
                                                  const std::optional<QString> &interpreterMode) const
{
    // Only the path component of the URL is sent, percent-decoded and without its scheme.
    QJsonObject body{{QStringLiteral("projectPath"), projectFolder.path()}};
    if (interpreterMode)
        body.insert(QStringLiteral("interpreterMode"), *interpreterMode);
    QString path = QStringLiteral("v1/project/ensure-venv");
    double timeout = ensureVenvTimeout;
    // Both extra keys belong to the reading request alone: with createVirtualEnvironment true, a
    // given customInterpreterPath or refresh is left out of the body without an error.
    if (!createVirtualEnvironment) {
        path = QStringLiteral("v1/project/environment");
        timeout = environmentTimeout;
        if (customInterpreterPath)
            body.insert(QStringLiteral("customInterpreterPath"), *customInterpreterPath);
        if (refresh)
            body.insert(QStringLiteral("refresh"), true);
    }
    const auto reply = client_.send(client_.makeJsonRequest(path, QStringLiteral("POST"), body, timeout));
    if (!reply)
        return std::unexpected(reply.error());
    if (auto error = quelboHelperStatusError(QuelboHelperReplyPolicy::strict, reply->response.statusCode))
        return std::unexpected(*error);
    auto decoded = QuelboJson::decode<ProjectEnvironment>(reply->body);
    if (!decoded)
        return std::unexpected(Error::decodingFailed(decoded.error()));
    // ProjectEnvironment does not read "stderr", so the reason is taken from the raw body in a
    // second parse. A missing or non-text "stderr" gives an empty reason, not another error.
    if (!decoded->ok) {
        // The reply's verdict is invalidResponse; the Helper's reason goes to the log.
        const QString reason = QJsonDocument::fromJson(reply->body).object().value(QStringLiteral("stderr")).toString();
        // The two-argument arg fills both places in one pass, so a "%1" or "%2" inside the
        // Helper's text is logged as it stands; chained calls would substitute into it.
        ALog(quelboHelperClientLog()).logWarn(QStringLiteral("[Helper] %1 failed: %2").arg(path, reason));
        return std::unexpected(Error::invalidResponse());
    }
    return *decoded;
}

namespace {

// Sends one install and waits for its reply. The closing progress line comes only after a reply
// was decoded: on a transport, status or decoding failure the handler hears nothing after the
// announcement, and the returned error is the only sign.
QuelboHelperClient::Result<std::pair<QString, QString>>
install(const QuelboHelperClient &client, const QString &path, const QJsonObject &body,
        const InstallTexts &texts, const QuelboHelperEnvironmentClient::ProgressHandler &onProgress)
{
    using Error = QuelboExternalHelperError;
    const QuelboHelperRequest request = client.makeJsonRequest(path, QStringLiteral("POST"), body, installTimeout);
    if (onProgress)
        onProgress(texts.announce);
    const auto reply = client.send(request);
    if (!reply)
        return std::unexpected(reply.error());
    if (auto error = quelboHelperStatusError(QuelboHelperReplyPolicy::strict, reply->response.statusCode))
        return std::unexpected(*error);
    auto decoded = QuelboJson::decode<QuelboHelperWire::InstallResponse>(reply->body);
    if (!decoded)
        return std::unexpected(Error::decodingFailed(decoded.error()));
    // The virtual environment takes precedence over the interpreter when the reply has both. For
    // pytest with virtualEnvironment "/p/.venv" the line is "✓ pytest installed in /p/.venv"; with
    // neither, the text that names the Helper is used.
    if (decoded->ok) {
        QString line = texts.installedWithHelper;
        if (decoded->virtualEnvironment)
            line = texts.installedIn + *decoded->virtualEnvironment;
        else if (decoded->pythonExecutable)
            line = texts.installedWith + *decoded->pythonExecutable;
        if (onProgress)
            onProgress(line);
        return std::pair{decoded->stdoutText, decoded->stderrText};
    }
    // The same text goes to the progress handler and into the error. An empty "stderr" with exit
    // code 2 gives "Helper install failed with exit code 2".
    const QString failure = !decoded->stderrText.isEmpty()
                                ? decoded->stderrText
                                : QStringLiteral("Helper install failed with exit code %1").arg(decoded->exitCode);
    if (onProgress)
        onProgress(failure);
    return std::unexpected(Error::make(QuelboExternalHelperErrorCode::installFailed, failure, decoded->exitCode));
}

} // namespace

QuelboHelperEnvironmentClient::Result<std::pair<QString, QString>>
QuelboHelperEnvironmentClient::installPackage(const QString &name, const QUrl &projectFolder,
                                              const std::optional<QString> &customInterpreterPath,
                                              const ProgressHandler &onProgress,
                                              const std::optional<QString> &interpreterMode) const
{
    QJsonObject body{{QStringLiteral("package"), name}, {QStringLiteral("projectPath"), projectFolder.path()}};
    if (interpreterMode)
        body.insert(QStringLiteral("interpreterMode"), *interpreterMode);
    // Independent of interpreterMode: either key can be sent without the other.
    if (customInterpreterPath)
        body.insert(QStringLiteral("customInterpreterPath"), *customInterpreterPath);
    // The announcement is worded from the request, the closing line from what the reply reports.
    // The trailing spaces matter, since install appends a path directly.
    const InstallTexts texts{
        QStringLiteral("Installing ") + name
            + (customInterpreterPath ? QStringLiteral(" with selected custom Python...")
                                     : QStringLiteral(" with Quelbo Helper...")),
        QStringLiteral("✓ ") + name + QStringLiteral(" installed in "),
        QStringLiteral("✓ ") + name + QStringLiteral(" installed with "),
        QStringLiteral("✓ ") + name + QStringLiteral(" installed with Quelbo Helper")};
    return install(client_, QStringLiteral("v1/pip/install"), body, texts, onProgress);
}

// Names no packages and no interpreter mode: what the project depends on is left to the Helper,
// and a mode other than the saved one cannot be asked for here.
QuelboHelperEnvironmentClient::Result<std::pair<QString, QString>>
QuelboHelperEnvironmentClient::installProjectDependencies(const QUrl &projectFolder,
                                                          const std::optional<QString> &customInterpreterPath,
                                                          const ProgressHandler &onProgress) const
{
    QJsonObject body{{QStringLiteral("projectPath"), projectFolder.path()}};
    if (customInterpreterPath)
        body.insert(QStringLiteral("customInterpreterPath"), *customInterpreterPath);
    const InstallTexts texts{customInterpreterPath
                                 ? QStringLiteral("Installing project dependencies with selected custom Python...")
                                 : QStringLiteral("Installing project dependencies with Quelbo Helper..."),
                             QStringLiteral("✓ Project dependencies installed in "),
                             QStringLiteral("✓ Project dependencies installed with "),
                             QStringLiteral("✓ Project dependencies installed with Quelbo Helper")};
    return install(client_, QStringLiteral("v1/project/install-dependencies"), body, texts, onProgress);
}

// Stops at the first failure and returns its error. Tools installed before that are not removed,
// and a later call skips those the Helper then lists.
QuelboHelperEnvironmentClient::Result<QuelboHelperEnvironmentClient::ProjectEnvironment>
QuelboHelperEnvironmentClient::prepareProjectEnvironment(const QUrl &projectFolder,
                                                         const std::optional<QString> &customInterpreterPath,
                                                         const ProgressHandler &onProgress) const
{
    // A custom interpreter is the user's own: it is read, never turned into a
    // virtual environment. What is prepared is that interpreter or the
    // project's .venv, whatever the saved choice still says.
    const QString mode = customInterpreterPath ? QStringLiteral("custom") : QStringLiteral("helperVirtualEnvironment");
    // The same mode goes into every request below, so that reading and installing concern one
    // interpreter. The custom case must pass false, because the creating request would drop the
    // interpreter's path.
    auto first = customInterpreterPath ? projectEnvironment(projectFolder, false, customInterpreterPath, false, mode)
                                       : projectEnvironment(projectFolder, true, std::nullopt, false, mode);
    if (!first)
        return first;
    QSet<QString> installed;
    // Brings names to one spelling before they are compared: "Typing_Extensions" becomes
    // "typing-extensions". A reply without a package list counts as an empty one, so all the tools
    // are then requested.
    for (const QString &name : first->installedPackages.value_or(QList<QString>{}))
        installed.insert(name.toLower().replace(QLatin1Char('_'), QLatin1Char('-')));
    QList<QString> tools{QStringLiteral("pytest"), QStringLiteral("coverage")};
    // Either type checker will do. With pytest and basedpyright installed, only coverage is
    // requested.
    if (!installed.contains(QStringLiteral("pyright")) && !installed.contains(QStringLiteral("basedpyright")))
        tools.append(QStringLiteral("pyright"));
    for (const QString &tool : tools) {
        if (installed.contains(tool))
            continue;
        auto done = installPackage(tool, projectFolder, customInterpreterPath, onProgress, mode);
        if (!done)
            return std::unexpected(done.error());
    }
    // The first reply's package list predates the installs, so the environment is read anew, even
    // when nothing had to be installed.
    return projectEnvironment(projectFolder, false, customInterpreterPath, false, mode);
}
