#include "apps/quelbo/helper_client/QuelboHelperClient.h"

#include "libs/utilities/QuelboJson.h"
#include "libs/helper_protocol/QuelboHelperTextRules.h"

#include <QHash>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <thread>

using QuelboHelperText::isPackageName;
using QuelboHelperText::shellQuoted;
using QuelboHelperText::trimmed;

namespace {

using Code = QuelboExternalHelperErrorCode;
using Error = QuelboExternalHelperError;

const QString beginMarker = QStringLiteral("__QUELBO_COMMAND_BEGIN__");
const QString endMarker = QStringLiteral("__QUELBO_COMMAND_END__:");

Error installFailure(const QString &message)
{
    return Error::make(Code::installFailed, message);
}

// An install's output, or its output as the failure when pip did not succeed.
QuelboHelperClient::Result<QString>
installOutput(const QuelboHelperClient::Result<QuelboHelperClient::TerminalCommandResult> &result)
{
    if (!result)
        return std::unexpected(result.error());
    const QString text = QString::fromUtf8(result->output);
    if (result->exitStatus != 0)
        return std::unexpected(installFailure(text));
    return text;
}

// Only web pages are offered as links: other schemes would open something
// other than a page when clicked.
bool isWebURL(const QUrl &url)
{
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
           && !url.host().isEmpty();
}

std::optional<QUrl> webURL(const QString &text)
{
    // The scheme as written: "HTTPS" is not taken for "https".
    const QString scheme = text.left(text.indexOf(QLatin1Char(':')));
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!isWebURL(url))
        return std::nullopt;
    return url;
}

// The close of a channel's terminal, on its own task; it reaches the Helper
// by the transport alone and drops whatever happens.
void closeTerminalInBackground(QThreadPool *pool, std::shared_ptr<QuelboHelperSocketTransport> transport, QUrl base,
                               const QString &sessionID)
{
    pool->start([transport, base, sessionID]() mutable {
        QuelboHelperRequest request;
        base.setPath(QStringLiteral("/v1/terminal/close"));
        request.url = base;
        request.method = QStringLiteral("POST");
        request.timeoutInterval = 3;
        request.setValue(QStringLiteral("application/json"), QStringLiteral("Content-Type"));
        request.body = QuelboJson::encode(QJsonObject{{QStringLiteral("sessionID"), sessionID}});
        (void)transport->data(request);
    });
}

bool hasTerminalControl(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace

QString QuelboHelperClient::terminalCommandLine(const QString &command)
{
    // The output goes to a private temporary file and reaches the terminal
    // only as Base64 between the markers, so nothing the command prints can
    // end the framing early.
    return QStringLiteral("__quelbo_command_file=$(/usr/bin/mktemp \"${TMPDIR:-/tmp}/quelbo-command.XXXXXX\"); (")
           + command
           + QStringLiteral(") > \"$__quelbo_command_file\" 2>&1; __quelbo_command_status=$?; printf '\\n")
           + beginMarker
           + QStringLiteral("\\n'; /usr/bin/base64 < \"$__quelbo_command_file\"; /bin/rm -f \"$__quelbo_command_file\"; printf '\\n")
           + endMarker + QStringLiteral("%d\\n' \"$__quelbo_command_status\"\n");
}

QuelboHelperClient::Result<QuelboHelperClient::TerminalCommandResult>
QuelboHelperClient::runTerminalCommand(const QUrl &projectURL, const QString &command, int maxReads) const
{
    // A plain POSIX shell without start-up files: the line below is POSIX
    // shell, and the user's own shell may be fish or tcsh or set noclobber.
    auto session = startTerminalSession(projectURL, projectURL, 120, 24, false, true);
    if (!session)
        return std::unexpected(session.error());
    auto closeSession = [&] { closeTerminalInBackground(requestPool(), transport_, baseURL_, session->id); };

    auto written = terminalRequest(QStringLiteral("v1/terminal/write"),
                                   terminalWriteBody(session->id, terminalCommandLine(command)));
    if (!written) {
        closeSession();
        return std::unexpected(written.error());
    }
    qint64 cursor = 0;
    QByteArray output;
    for (int reads = 1; reads <= maxReads; ++reads) {
        auto read = readTerminal(session->id, cursor);
        if (!read) {
            closeSession();
            return std::unexpected(read.error());
        }
        output.append(read->data);
        cursor = read->cursor;
        const auto status = terminalExitStatus(output, endMarker);
        const auto payload = status ? terminalBase64Payload(output, beginMarker, endMarker) : std::nullopt;
        if (status && payload) {
            closeSession();
            return TerminalCommandResult{*status, *payload};
        }
        if (!read->running) {
            closeSession();
            return std::unexpected(Error::make(Code::terminalFailed,
                                               QStringLiteral("The Helper terminal closed before the command completed.")));
        }
    }
    closeSession();
    return std::unexpected(Error::make(Code::terminalFailed, QStringLiteral("The Helper command timed out.")));
}

QuelboHelperClient::Result<QString>
QuelboHelperClient::pipInterpreter(const QUrl &projectURL, const std::optional<QString> &customInterpreterPath) const
{
    auto environment = projectEnvironment(projectURL, false, customInterpreterPath);
    if (!environment)
        return std::unexpected(environment.error());
    // The path is typed into a terminal: one carrying control characters is
    // no interpreter path.
    if (hasTerminalControl(environment->pythonExecutable))
        return std::unexpected(Error::invalidResponse());
    return environment->pythonExecutable;
}

QString QuelboHelperClient::extraIndexArguments(const QList<QString> &additionalIndexURLs)
{
    QString arguments;
    for (const QString &url : additionalIndexURLs)
        arguments += extraIndexURLArgument(url).value_or(QString());
    return arguments;
}

QuelboHelperClient::Result<QuelboHelperClient::TerminalCommandResult>
QuelboHelperClient::runPipCommand(const QUrl &projectURL, const std::optional<QString> &customInterpreterPath,
                                          const QString &arguments, int maxReads) const
{
    auto interpreter = pipInterpreter(projectURL, customInterpreterPath);
    if (!interpreter)
        return std::unexpected(interpreter.error());
    return runTerminalCommand(projectURL, shellQuoted(*interpreter) + arguments, maxReads);
}

QuelboHelperClient::Result<QList<QuelboHelperClient::PythonPackage>>
QuelboHelperClient::listInstalledPackagesOnce(const QUrl &projectURL, bool includeLatestVersions,
                                                      const std::optional<QString> &customInterpreterPath) const
{
    auto interpreter = pipInterpreter(projectURL, customInterpreterPath);
    if (!interpreter)
        return std::unexpected(interpreter.error());
    auto listing = runTerminalCommand(
        projectURL, shellQuoted(*interpreter) + QStringLiteral(" -m pip list --format=json --disable-pip-version-check"),
        pipReads);
    if (!listing)
        return std::unexpected(listing.error());
    if (listing->exitStatus != 0)
        return std::unexpected(installFailure(QString::fromUtf8(listing->output)));
    auto installed = QuelboHelperWire::decodePipListing(listing->output);
    if (!installed)
        return std::unexpected(Error::decodingFailed(installed.error()));

    QHash<QString, std::optional<QString>> latest;
    if (includeLatestVersions) {
        auto outdated = runTerminalCommand(
            projectURL,
            shellQuoted(*interpreter) + QStringLiteral(" -m pip list --outdated --format=json --disable-pip-version-check"),
            pipReads);
        if (!outdated)
            return std::unexpected(outdated.error());
        // An outdated listing that failed or does not decode names nothing.
        for (const auto &package : QuelboHelperWire::decodePipListing(outdated->output).value_or(QList<QuelboHelperWire::PipPackage>()))
            latest.insert(package.name.toLower(), package.latestVersion);
    }
    QList<PythonPackage> packages;
    for (const auto &package : *installed)
        packages.append(PythonPackage{package.name, package.version,
                                      includeLatestVersions ? latest.value(package.name.toLower()) : std::nullopt});
    return packages;
}

QuelboHelperClient::Result<QList<QuelboHelperClient::PythonPackage>>
QuelboHelperClient::listInstalledPackages(const QUrl &projectURL, bool includeLatestVersions,
                                                  const std::optional<QString> &customInterpreterPath) const
{
    auto first = listInstalledPackagesOnce(projectURL, includeLatestVersions, customInterpreterPath);
    if (first || !isTransientHelperError(first.error()))
        return first;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    return listInstalledPackagesOnce(projectURL, includeLatestVersions, customInterpreterPath);
}

QuelboHelperClient::Result<QString>
QuelboHelperClient::upgradePackage(const QString &name, const QUrl &projectURL,
                                           const std::optional<QString> &customInterpreterPath,
                                           const QList<QString> &additionalIndexURLs) const
{
    if (!isPackageName(name))
        return std::unexpected(installFailure(QStringLiteral("Invalid package name.")));
    auto result = runPipCommand(projectURL, customInterpreterPath,
                                QStringLiteral(" -m pip install --upgrade ") + shellQuoted(name)
                                    + extraIndexArguments(additionalIndexURLs),
                                pipInstallReads);
    return installOutput(result);
}

QuelboHelperClient::Result<QString>
QuelboHelperClient::installPackageSource(const QString &source, const QUrl &projectURL,
                                                 const std::optional<QString> &customInterpreterPath,
                                                 const QList<QString> &additionalIndexURLs) const
{
    const QString trimmedSource = trimmed(source);
    // Control characters would reach the terminal's line editing (a kill-line
    // character could replace the typed command), so they are refused too.
    if (trimmedSource.isEmpty() || graphemeCount(trimmedSource) > 4096 || trimmedSource.startsWith(QLatin1Char('-'))
        || hasTerminalControl(trimmedSource))
        return std::unexpected(installFailure(QStringLiteral("Invalid package source.")));
    auto result = runPipCommand(projectURL, customInterpreterPath,
                                QStringLiteral(" -m pip install --upgrade ") + shellQuoted(trimmedSource)
                                    + extraIndexArguments(additionalIndexURLs),
                                pipInstallReads);
    return installOutput(result);
}

QuelboHelperClient::PythonPackageSearchResult
QuelboHelperClient::parsePipShowOutput(const QString &output, const QString &requestedName,
                                               const QUrl &projectPageBase)
{
    QHash<QString, QString> fields;
    QList<PythonPackageLink> links;
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
    for (const QString &line : output.split(lineBreak)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString key = line.left(colon);
        const QString value = trimmed(line.mid(colon + 1));
        if (value.isEmpty() || value.toUpper() == QLatin1String("UNKNOWN"))
            continue;
        if (key == QLatin1String("Project-URL")) {
            const qsizetype comma = value.indexOf(QLatin1Char(','), 1);
            if (comma < 0)
                continue;
            const QString title = trimmed(value.left(comma));
            if (auto url = webURL(trimmed(value.mid(comma + 1))))
                links.append(PythonPackageLink{title, *url});
            continue;
        }
        if (!fields.contains(key))
            fields.insert(key, value);
    }
    auto field = [&](const char *key) -> std::optional<QString> {
        const auto it = fields.constFind(QLatin1String(key));
        return it == fields.constEnd() ? std::nullopt : std::optional<QString>(*it);
    };
    PythonPackageSearchResult result;
    result.name = field("Name").value_or(requestedName);
    result.latestVersion = field("Version").value_or(QStringLiteral("Installed"));
    result.summary = field("Summary").value_or(QStringLiteral("Installed in the project environment."));
    result.author = field("Author");
    result.authorEmail = field("Author-email");
    result.license = field("License-Expression");
    if (!result.license)
        result.license = field("License");
    result.requiresPython = field("Requires-Python");
    const std::optional<QUrl> homePage = field("Home-page") ? webURL(*field("Home-page")) : std::nullopt;
    if (homePage) {
        result.packageURL = *homePage;
    } else {
        QUrl page = projectPageBase;
        page.setPath(page.path() + QStringLiteral("project/") + result.name + QLatin1Char('/'));
        result.packageURL = page;
    }
    result.links = links;
    if (homePage && std::none_of(links.begin(), links.end(), [&](const PythonPackageLink &l) { return l.url == *homePage; }))
        result.links.append(PythonPackageLink{QStringLiteral("Homepage"), *homePage});
    return result;
}

QuelboHelperClient::Result<QuelboHelperClient::PythonPackageSearchResult>
QuelboHelperClient::installedPackageDetails(const QString &name, const QUrl &projectURL,
                                                    const std::optional<QString> &customInterpreterPath) const
{
    if (!isPackageName(name))
        return std::unexpected(installFailure(QStringLiteral("Invalid package name.")));
    auto result = runPipCommand(projectURL, customInterpreterPath,
                                QStringLiteral(" -m pip show ") + shellQuoted(name)
                                    + QStringLiteral(" --disable-pip-version-check"),
                                pipReads);
    if (!result)
        return std::unexpected(result.error());
    const QString text = QString::fromUtf8(result->output);
    if (result->exitStatus != 0)
        return std::unexpected(installFailure(text));
    return parsePipShowOutput(text, name, packageIndexURL());
}
