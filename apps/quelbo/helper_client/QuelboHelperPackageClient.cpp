/*
 * Manages a project's Python packages from two sources: pip, run by the Helper, and the package
 * index, asked over HTTP. Everything pip does goes through runPip, which starts a run, reads its
 * output until it ends and closes it; the methods above it build the arguments and turn the mixed
 * output into lists, versions or details. The pip methods block the caller, while
 * fetchPyPIMetadata and pyPIPackageDetails return futures. Names and sources are checked before
 * they reach pip's command line or an address. The index address and its time-out are the shared
 * state, guarded by a mutex.
 */
#include "apps/quelbo/helper_client/QuelboHelperPackageClient.h"

#include "apps/quelbo/helper_client/QuelboHelperEnvironmentClient.h"
#include "apps/quelbo/helper_client/QuelboHelperFamilySupport.h"
#include "apps/quelbo/helper_client/QuelboPyPIPackageIndex.h"
#include "libs/helper_protocol/QuelboHelperRunTypes.h"
#include "libs/helper_protocol/QuelboHelperTextRules.h"
#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboHttpClient.h"
#include "libs/utilities/QuelboJson.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <chrono>
#include <thread>

using QuelboHelperText::isPackageName;
using QuelboHelperText::trimmed;

namespace {

using Code = QuelboExternalHelperErrorCode;
using Error = QuelboExternalHelperError;

// Used for refusals, time-outs and unusable answers too, so the message and not the code tells
// these cases apart.
Error installFailure(const QString &message)
{
    return Error::make(Code::installFailed, message);
}

// pip's output, or its output as the failure when pip did not succeed.
QuelboHelperPackageClient::Result<QString>
pipOutput(const QuelboHelperPackageClient::Result<QuelboHelperPackageClient::PipResult> &result)
{
    // A run that did not complete keeps its own error; one that ended with a nonzero status
    // becomes an error that carries pip's text and that status.
    if (!result)
        return std::unexpected(result.error());
    const QString text = QString::fromUtf8(result->output);
    if (result->exitStatus != 0)
        return std::unexpected(Error::make(Code::installFailed, text, result->exitStatus));
    return text;
}

// How a pip request or read that fails is read: the Helper's own words
// when it gave them.
QuelboHelperFamilySupport::ObjectReplyTexts pipReplyTexts()
{
    return {Code::installFailed, QStringLiteral("Quelbo Helper could not run pip"), true};
}

// runPip sets this text and latestVersions compares against it to recognise a time-out, so both
// must use this constant.
const QString timedOutText = QStringLiteral("The Helper command timed out.");

// Only web pages are offered as links: other schemes would open something
// other than a page when clicked.
bool isWebURL(const QUrl &url)
{
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
           && !url.host().isEmpty();
}

// The scheme is checked on the raw text because QUrl lower-cases it. Without a colon, left(-1)
// gives the whole text, so "docs/index" is refused here, and a bare "https" fails in isWebURL for
// want of a scheme.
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

// A control character in a package source would be no name or address pip
// can use.
bool hasControl(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Counts characters as a reader sees them, so a letter followed by a combining accent is 1. The
// finder returns -1 past the end, which ends the loop; empty text gives 0.
qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// Absent, empty and blank text all come out as absent, so callers can fall back with one test.
std::optional<QString> nonEmptyTrimmed(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString value = trimmed(*text);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

// Spaces and tabs only.
QString trimmedBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Measured in UTF-16 units, as QString counts, not in characters.
constexpr qsizetype descriptionLimit = 30000;

// The package index's web host, for the project page of each search result.
const QString packageIndexWebHost = QStringLiteral("pypi.org");

} // namespace

std::optional<QString> QuelboHelperPackageClient::extraIndexURLArgument(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        return std::nullopt;
    // The scheme as written: "HTTPS" is refused.
    const QString scheme = text.left(text.indexOf(QLatin1Char(':')));
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return std::nullopt;
    if (url.host().isEmpty() || !url.userName().isEmpty() || !url.password().isEmpty()
        || text.section(QLatin1Char('/'), 2, 2).contains(QLatin1Char('@')))
        return std::nullopt;
    return text;
}

// Each accepted address adds two arguments, the option and its value. Refused ones are dropped
// without an error, so a bad entry does not stop the pip command.
QStringList QuelboHelperPackageClient::extraIndexArguments(const QList<QString> &additionalIndexURLs)
{
    QStringList arguments;
    for (const QString &url : additionalIndexURLs) {
        if (auto accepted = extraIndexURLArgument(url))
            arguments << QStringLiteral("--extra-index-url") << *accepted;
    }
    return arguments;
}

// Starts pip through the Helper, then asks for output in a loop until the run ends or the deadline
// passes. A result means that pip ended, not that it succeeded: callers must look at exitStatus.
// On an error the output gathered so far is dropped, though onOutput has already had it.
QuelboHelperPackageClient::Result<QuelboHelperPackageClient::PipResult>
QuelboHelperPackageClient::runPip(const QUrl &projectURL, const std::optional<QString> &customInterpreterPath,
                                  const QStringList &arguments, std::chrono::milliseconds deadline,
                                  const OutputHandler &onOutput) const
{
    QJsonObject body{{QStringLiteral("projectPath"), projectURL.path()},
                     {QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)},
                     {QStringLiteral("requestID"), QuelboHelperFamilySupport::newRequestID()}};
    if (customInterpreterPath)
        body.insert(QStringLiteral("customInterpreterPath"), *customInterpreterPath);
    // These 30 seconds are for the start request alone and are not taken from deadline, whose
    // clock starts further down.
    const auto started = QuelboHelperFamilySupport::recordReply<QuelboHelperWire::RunStreamStart>(
        QuelboHelperFamilySupport::objectRequest(client_, QStringLiteral("v1/pip/start"), body, 30, pipReplyTexts()));
    // Leaves before the guard below is set up, since there is no run to close yet.
    if (!started)
        return std::unexpected(started.error());
    // Closing stops pip when it still runs (out of time, or a read failed)
    // and lets the Helper forget the run; what the close answers changes
    // nothing, so it is not waited on for long.
    const auto close = qScopeGuard([this, runID = started->runID] {
        (void)client_.send(client_.makeJsonRequest(QStringLiteral("v1/python/run/close"), QStringLiteral("POST"),
                                                   {{QStringLiteral("runID"), runID}}, 3));
    });
    QElapsedTimer elapsed;
    elapsed.start();
    PipResult result;
    // Positions in the two output streams. Each read sends them, and the reply moves them on, so
    // the next read asks for what follows.
    qint64 stdoutCursor = 0;
    qint64 stderrCursor = 0;
    for (;;) {
        // Worked out afresh on each pass, so the last wait shrinks with the time left: with 2500
        // ms left the Helper is asked to wait 2500 ms, not 10000.
        const qint64 left = deadline.count() - elapsed.elapsed();
        if (left <= 0)
            return std::unexpected(installFailure(timedOutText));
        // Each read waits for output on the Helper's side: it answers as
        // soon as pip says something or ends.
        const qint64 wait = std::min<qint64>(left, 10000);
        const QJsonObject read{{QStringLiteral("runID"), started->runID},
                               {QStringLiteral("stdoutCursor"), double(stdoutCursor)},
                               {QStringLiteral("stderrCursor"), double(stderrCursor)},
                               {QStringLiteral("waitMilliseconds"), double(wait)}};
        // The request must outlast the Helper's own wait, hence the 15 seconds on top: a wait of
        // 10000 ms gives 25 s.
        const auto reply = QuelboHelperFamilySupport::objectRequest(client_, QStringLiteral("v1/python/run/read"), read,
                                                                    double(wait) / 1000 + 15, pipReplyTexts());
        if (!reply)
            return std::unexpected(reply.error());
        const auto chunk = QuelboHelperWire::RunStreamChunk::fromJson(*reply).value_or(QuelboHelperWire::RunStreamChunk{});
        // A reply without a cursor keeps the old position, so output is not asked for again from
        // the start.
        stdoutCursor = chunk.stdoutCursor.value_or(stdoutCursor);
        stderrCursor = chunk.stderrCursor.value_or(stderrCursor);
        // pip's warnings and its answer in one text, as a terminal shows them.
        const QByteArray said = chunk.stderrBytes + chunk.stdoutBytes;
        if (!said.isEmpty()) {
            result.output += said;
            if (onOutput)
                onOutput(QString::fromUtf8(said));
        }
        // Checked after the output is taken, so what pip said last is not lost.
        if (!chunk.running) {
            // A missing exit code becomes -1, which callers read as failure because it is not 0.
            result.exitStatus = chunk.exitCode.value_or(-1);
            return result;
        }
    }
}

QuelboHelperPackageClient::Result<QString>
QuelboHelperPackageClient::runPipOnPackage(const QString &name, const QString &refusal, const QUrl &projectURL,
                                           const std::optional<QString> &customInterpreterPath,
                                           const QStringList &command, const QStringList &options,
                                           std::chrono::milliseconds deadline) const
{
    // The name is checked before anything is sent; refusal is the message for one that does not
    // pass. It goes between command and options: {"install", "--upgrade"} with "numpy" gives
    // install --upgrade numpy followed by the options.
    if (!isPackageName(name))
        return std::unexpected(installFailure(refusal));
    return pipOutput(runPip(projectURL, customInterpreterPath, command + QStringList{name} + options, deadline));
}

QuelboHelperPackageClient::Result<QList<QuelboHelperPackageClient::PythonPackage>>
QuelboHelperPackageClient::listInstalledPackagesOnce(const QUrl &projectURL, bool includeLatestVersions,
                                                     const std::optional<QString> &customInterpreterPath) const
{
    // Lists the installed packages and, when asked, runs pip a second time for the newer versions
    // and joins the two by lower-cased name. Each run has the full pipDeadline, so the call can
    // take twice that.
    auto listing = runPip(projectURL, customInterpreterPath,
                          {QStringLiteral("list"), QStringLiteral("--format=json"), QStringLiteral("--disable-pip-version-check")},
                          pipDeadline);
    if (!listing)
        return std::unexpected(listing.error());
    if (listing->exitStatus != 0)
        return std::unexpected(Error::make(Code::installFailed, QString::fromUtf8(listing->output), listing->exitStatus));
    auto installed = QuelboHelperWire::decodePipListing(listing->output);
    if (!installed)
        return std::unexpected(Error::decodingFailed(installed.error()));

    QHash<QString, std::optional<QString>> latest;
    if (includeLatestVersions) {
        auto outdated = runPip(projectURL, customInterpreterPath,
                               {QStringLiteral("list"), QStringLiteral("--outdated"), QStringLiteral("--format=json"),
                                QStringLiteral("--disable-pip-version-check")},
                               pipDeadline);
        if (!outdated)
            return std::unexpected(outdated.error());
        // An outdated listing that failed or does not decode names nothing.
        for (const auto &package : QuelboHelperWire::decodePipListing(outdated->output).value_or(QList<QuelboHelperWire::PipPackage>()))
            latest.insert(package.name.toLower(), package.latestVersion);
    }
    QList<PythonPackage> packages;
    // A package missing from the outdated listing gets no latest version: it is up to date, or the
    // listing said nothing.
    for (const auto &package : *installed)
        packages.append(PythonPackage{package.name, package.version,
                                      includeLatestVersions ? latest.value(package.name.toLower()) : std::nullopt});
    return packages;
}

QuelboHelperPackageClient::Result<QList<QuelboHelperPackageClient::PythonPackage>>
QuelboHelperPackageClient::listInstalledPackages(const QUrl &projectURL, bool includeLatestVersions,
                                                 const std::optional<QString> &customInterpreterPath) const
{
    // One more try after a transient error. The caller's thread sleeps 250 ms in between, and the
    // second outcome stands.
    auto first = listInstalledPackagesOnce(projectURL, includeLatestVersions, customInterpreterPath);
    if (first || !isTransientHelperError(first.error()))
        return first;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    return listInstalledPackagesOnce(projectURL, includeLatestVersions, customInterpreterPath);
}

// Separates pip's answer from its warnings, which runPip returns mixed. A line that starts with
// "[" is tried as the JSON listing, the last one that decodes wins, and other non-empty lines are
// kept as messages. The result maps lower-cased names to newer versions, or gives a short reason
// why there is no answer.
std::expected<QHash<QString, QString>, QString>
QuelboHelperPackageClient::decodeOutdatedListing(const QByteArray &output, int exitStatus)
{
    const QList<QByteArray> lines = output.split('\n');
    QStringList said;
    std::optional<QList<QuelboHelperWire::PipPackage>> listed;
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            if (auto decoded = QuelboHelperWire::decodePipListing(line))
                listed = *decoded;
        } else if (!line.isEmpty()) {
            said << QString::fromUtf8(line);
        }
    }
    const QString text = said.join(u'\n');
    const auto mentions = [&text](const char *phrase) { return text.contains(QLatin1String(phrase), Qt::CaseInsensitive); };
    // pip lists nothing outdated when no index answered, and says so only in
    // its warnings: an empty listing after them is no answer.
    const bool unanswered = mentions("Failed to establish a new connection") || mentions("Name or service not known")
        || mentions("Temporary failure in name resolution") || mentions("timed out") || mentions("Connection refused")
        || mentions("Could not fetch URL") || mentions("Network is unreachable");
    // With exit status 0, "[]" alone gives an empty map, "[]" after "Connection refused" is an
    // error, and a listing with entries counts despite such warnings, since some index must have
    // answered.
    if (listed && (!listed->isEmpty() || !unanswered) && exitStatus == 0) {
        QHash<QString, QString> latest;
        for (const auto &package : *listed)
            if (package.latestVersion)
                latest.insert(package.name.toLower(), *package.latestVersion);
        return latest;
    }
    // Tested first because a time-out also sets unanswered, whose message is less exact.
    if (mentions("timed out"))
        return std::unexpected(QStringLiteral("the index did not answer in time"));
    if (unanswered)
        return std::unexpected(QStringLiteral("no connection to the index"));
    const QString last = said.isEmpty() ? QString() : said.constLast();
    return std::unexpected(last.isEmpty() ? QStringLiteral("pip did not list them") : last);
}

QuelboHelperPackageClient::Result<QHash<QString, QString>>
QuelboHelperPackageClient::latestVersions(const QUrl &projectURL, const std::optional<QString> &customInterpreterPath,
                                          const QList<QString> &additionalIndexURLs) const
{
    // One try of each index with a short time-out: offline, pip would retry
    // every package for minutes.
    auto listing = runPip(projectURL, customInterpreterPath,
                          QStringList{QStringLiteral("list"), QStringLiteral("--outdated"), QStringLiteral("--format=json"),
                                      QStringLiteral("--disable-pip-version-check"), QStringLiteral("--retries"),
                                      QStringLiteral("0"), QStringLiteral("--timeout"), QStringLiteral("5"), QStringLiteral("-vv")}
                              + extraIndexArguments(additionalIndexURLs),
                          outdatedDeadline);
    // Out of time: the indexes are still being waited on.
    if (!listing && listing.error().message == timedOutText)
        return std::unexpected(installFailure(QStringLiteral("the index did not answer in time")));
    if (!listing)
        return std::unexpected(listing.error());
    // The verbose flag above makes pip print more lines; they arrive in the same output, where the
    // decoder looks for signs that no index answered.
    auto latest = decodeOutdatedListing(listing->output, listing->exitStatus);
    if (!latest)
        return std::unexpected(installFailure(latest.error()));
    return *latest;
}

QuelboHelperPackageClient::Result<QString>
QuelboHelperPackageClient::upgradePackage(const QString &name, const QUrl &projectURL,
                                          const std::optional<QString> &customInterpreterPath,
                                          const QList<QString> &additionalIndexURLs) const
{
    return runPipOnPackage(name, QStringLiteral("Invalid package name."), projectURL, customInterpreterPath,
                           {QStringLiteral("install"), QStringLiteral("--upgrade")}, extraIndexArguments(additionalIndexURLs),
                           pipInstallDeadline);
}

QuelboHelperPackageClient::Result<QString>
QuelboHelperPackageClient::installPackageSource(const QString &source, const QUrl &projectURL,
                                                const std::optional<QString> &customInterpreterPath,
                                                const QList<QString> &additionalIndexURLs) const
{
    // Checked and passed on in its trimmed form. A source may be a path or address, so
    // isPackageName does not apply; a leading "-" is refused because pip would take it for an
    // option, and the length limit of 4096 counts characters, not bytes.
    const QString trimmedSource = trimmed(source);
    // Control characters make no name, path or address pip could use.
    if (trimmedSource.isEmpty() || graphemeCount(trimmedSource) > 4096 || trimmedSource.startsWith(QLatin1Char('-'))
        || hasControl(trimmedSource))
        return std::unexpected(installFailure(QStringLiteral("Invalid package source.")));
    return pipOutput(runPip(projectURL, customInterpreterPath,
                            QStringList{QStringLiteral("install"), QStringLiteral("--upgrade"), trimmedSource}
                                + extraIndexArguments(additionalIndexURLs),
                            pipInstallDeadline));
}

// Reads the "Key: value" lines of pip show. Fields that are empty or read UNKNOWN count as absent
// and get a default where the result needs one. Project-URL may occur many times and becomes the
// link list; of any other key the first line with a usable value wins.
QuelboHelperPackageClient::PythonPackageSearchResult
QuelboHelperPackageClient::parsePipShowOutput(const QString &output, const QString &requestedName,
                                              const QUrl &projectPageBase)
{
    QHash<QString, QString> fields;
    QList<PythonPackageLink> links;
    // The two-character Windows line end comes first in the pattern so that it counts as one
    // break, not two.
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
            // The value reads "title, address". The search starts at 1 so that the title holds at
            // least one character.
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
    // The older License field is a fallback for packages without a license expression.
    if (!result.license)
        result.license = field("License");
    result.requiresPython = field("Requires-Python");
    const std::optional<QUrl> homePage = field("Home-page") ? webURL(*field("Home-page")) : std::nullopt;
    if (homePage) {
        result.packageURL = *homePage;
    } else {
        QUrl page = projectPageBase;
        // The base path must end in "/", as nothing adds one here: "/" with numpy gives
        // "/project/numpy/".
        page.setPath(page.path() + QStringLiteral("project/") + result.name + QLatin1Char('/'));
        result.packageURL = page;
    }
    result.links = links;
    // Added at the end unless a Project-URL already has the same address, so the home page is not
    // listed twice.
    if (homePage && std::none_of(links.begin(), links.end(), [&](const PythonPackageLink &l) { return l.url == *homePage; }))
        result.links.append(PythonPackageLink{QStringLiteral("Homepage"), *homePage});
    return result;
}

QuelboHelperPackageClient::Result<QuelboHelperPackageClient::PythonPackageSearchResult>
QuelboHelperPackageClient::installedPackageDetails(const QString &name, const QUrl &projectURL,
                                                   const std::optional<QString> &customInterpreterPath) const
{
    // Asks pip in the project's environment and not the index; the index address is used just to
    // build a project page when the package names no usable home page.
    auto text = runPipOnPackage(name, QStringLiteral("Invalid package name."), projectURL, customInterpreterPath,
                                {QStringLiteral("show")}, {QStringLiteral("--disable-pip-version-check")}, pipDeadline);
    if (!text)
        return std::unexpected(text.error());
    return parsePipShowOutput(*text, name, packageIndexURL());
}

QUrl QuelboHelperPackageClient::packageIndexURL() const
{
    std::lock_guard guard(packageIndexLock_);
    return packageIndexURL_;
}

void QuelboHelperPackageClient::setPackageIndexURL(const QUrl &url, int timeoutMilliseconds)
{
    // Address and time-out change under one lock, so fetchPyPIMetadata does not pair a new address
    // with an old time-out. A request already sent keeps what it was sent with.
    std::lock_guard guard(packageIndexLock_);
    packageIndexURL_ = url;
    packageIndexTimeoutMilliseconds_ = timeoutMilliseconds;
}

// Turns the index's metadata into the result that is shown: trims texts, drops blank optional
// ones, shortens a long description and keeps links with an address webURL accepts. indexURL is
// the base for the project page when the metadata has no usable one.
QuelboHelperPackageClient::PythonPackageSearchResult
QuelboHelperPackageClient::packageSearchResult(const QuelboHelperWire::PyPIPackageInfo &info, const QUrl &indexURL)
{
    PythonPackageSearchResult result;
    result.name = info.name;
    result.latestVersion = info.version;
    result.summary = trimmed(info.summary.value_or(QString()));
    QString description = trimmed(info.description.value_or(QString()));
    // With the limit of 30000, cut drops to 29999 when the unit at index 29999 starts a surrogate
    // pair. The ellipsis is added on top, so the result can reach 30003 units.
    if (description.size() > descriptionLimit) {
        qsizetype cut = descriptionLimit;
        if (description.at(cut - 1).isHighSurrogate())
            --cut; // never split a character
        description = description.left(cut) + QStringLiteral("\n\n\u2026");
    }
    result.description = description;
    result.descriptionContentType = info.descriptionContentType;
    result.author = nonEmptyTrimmed(info.author);
    result.authorEmail = nonEmptyTrimmed(info.authorEmail);
    result.license = nonEmptyTrimmed(info.licenseExpression);
    if (!result.license)
        result.license = nonEmptyTrimmed(info.license);
    result.requiresPython = nonEmptyTrimmed(info.requiresPython);
    const std::optional<QUrl> packageURL = info.packageURL ? webURL(*info.packageURL) : std::nullopt;
    if (packageURL) {
        result.packageURL = *packageURL;
    } else {
        QUrl page = indexURL;
        page.setPath(page.path() + QStringLiteral("project/") + info.name + QLatin1Char('/'));
        result.packageURL = page;
    }

    QList<PythonPackageLink> links;
    if (info.projectURLs) {
        for (auto it = info.projectURLs->begin(); it != info.projectURLs->end(); ++it) {
            if (auto url = webURL(it.value()))
                links.append(PythonPackageLink{it.key(), *url});
        }
    }
    if (info.homePage) {
        if (auto home = webURL(*info.homePage);
            home && std::none_of(links.begin(), links.end(), [&](const PythonPackageLink &l) { return l.url == *home; }))
            links.append(PythonPackageLink{QStringLiteral("Homepage"), *home});
    }
    // Runs after the home page is added, so neither it nor a project link repeats packageURL.
    links.removeIf([&](const PythonPackageLink &l) { return l.url == result.packageURL; });
    std::stable_sort(links.begin(), links.end(), [](const PythonPackageLink &a, const PythonPackageLink &b) {
        return QuelboHelperText::compareLocalizedStandard(a.title, b.title) < 0;
    });
    result.links = links;
    return result;
}

QFuture<QuelboHelperPackageClient::Result<QuelboHelperPackageClient::PythonPackageSearchResult>>
QuelboHelperPackageClient::fetchPyPIMetadata(const QString &name) const
{
    using Answer = Result<PythonPackageSearchResult>;
    // Callers wait on a future either way, so a refusal comes as one that is already finished.
    const auto refused = [] {
        return QtFuture::makeReadyFuture(Answer(std::unexpected(installFailure(QStringLiteral("Invalid PyPI package name.")))));
    };
    if (!isPackageName(name))
        return refused();
    QUrl indexURL;
    int timeout = 0;
    {
        // Both values are copied under one lock, which is released before the request goes out.
        std::lock_guard guard(packageIndexLock_);
        indexURL = packageIndexURL_;
        timeout = packageIndexTimeoutMilliseconds_;
    }
    // "/" as base path and numpy give "/pypi/numpy/json"; the name has passed isPackageName by
    // now.
    QUrl address = indexURL;
    address.setPath(address.path() + QStringLiteral("pypi/") + name + QStringLiteral("/json"));
    if (!address.isValid())
        return refused();

    QuelboHttpRequest request;
    request.url = address;
    request.timeoutMs = timeout;
    // The index's document lists every file of every release: a long-lived
    // package's runs to tens of megabytes.
    request.maximumResponseBytes = 256 * 1024 * 1024;
    // The index sends a name to its canonical spelling's address.
    request.followSameOriginRedirects = true;
    // Captures copies and not this, so the continuation does not depend on the client still being
    // there.
    return QuelboFuture::then(QuelboHttpClient::send(request), [name, indexURL](const QuelboHttpClient::Result &answer) -> Answer {
        if (!answer) {
            if (answer.error().error == QuelboHttpError::timedOut)
                return std::unexpected(Error::timedOut());
            return std::unexpected(Error::make(Code::connectionFailed, answer.error().detail));
        }
        if (answer->status != 200)
            return std::unexpected(installFailure(QStringLiteral("PyPI metadata is unavailable for ") + name + QLatin1Char('.')));
        auto decoded = QuelboJson::decode<QuelboHelperWire::PyPIPackageResponse>(answer->body);
        if (!decoded)
            return std::unexpected(Error::decodingFailed(decoded.error()));
        return packageSearchResult(decoded->info, indexURL);
    });
}

QuelboHelperPackageClient::Result<QuelboHelperPackageClient::PyPIPackageVersion>
QuelboHelperPackageClient::lookUpPyPIVersion(const QString &name, const QUrl &projectURL,
                                             const std::optional<QString> &customInterpreterPath,
                                             const QList<QString> &additionalIndexURLs) const
{
    // Asks pip which version the indexes offer, extra ones included, and takes name and version
    // from its answer. The name comes back as pip spells it, which can differ from the one asked
    // for.
    const auto versions = runPipOnPackage(name, QStringLiteral("Enter an exact PyPI package name."), projectURL,
                                          customInterpreterPath, {QStringLiteral("index"), QStringLiteral("versions")},
                                          QStringList{QStringLiteral("--disable-pip-version-check")}
                                              + extraIndexArguments(additionalIndexURLs),
                                          pipDeadline);
    if (!versions)
        return std::unexpected(versions.error());
    const QString &text = *versions;

    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
    for (const QString &line : text.split(lineBreak)) {
        // From "numpy (2.1.0)", open is 5 and close is 12, so the name is the first 5 characters
        // and the version the 5 from position 7.
        const qsizetype open = line.indexOf(QStringLiteral(" ("));
        if (open < 0)
            continue;
        const qsizetype close = line.indexOf(QLatin1Char(')'), open + 2);
        if (close >= 0)
            return PyPIPackageVersion{trimmedBlanks(line.left(open)), trimmedBlanks(line.mid(open + 2, close - open - 2))};
        break; // only the first line with " (" counts
    }
    return std::unexpected(installFailure(QStringLiteral("PyPI did not return a version for ") + name + QLatin1Char('.')));
}

QFuture<QuelboHelperPackageClient::Result<QuelboHelperPackageClient::PythonPackageSearchResult>>
QuelboHelperPackageClient::pyPIPackageDetails(const PyPIPackageVersion &found) const
{
    // Adds the index's description to a version that pip found. A package from an extra index may
    // be unknown to this one, so failed metadata of any kind gives a minimal result with name,
    // version and page; an error remains for an empty name or an invalid page address.
    const QUrl indexURL = packageIndexURL();
    return QuelboFuture::then(fetchPyPIMetadata(found.name), [found, indexURL](const Result<PythonPackageSearchResult> &metadata)
                                                                 -> Result<PythonPackageSearchResult> {
        if (metadata)
            return *metadata;
        QUrl page = indexURL;
        page.setPath(page.path() + QStringLiteral("project/") + found.name + QLatin1Char('/'));
        if (!page.isValid() || found.name.isEmpty())
            return std::unexpected(installFailure(QStringLiteral("PyPI returned an invalid package name.")));
        PythonPackageSearchResult minimal;
        minimal.name = found.name;
        minimal.latestVersion = found.version;
        minimal.summary = QStringLiteral("No package description was returned by PyPI.");
        minimal.packageURL = page;
        return minimal;
    });
}

QuelboHelperPackageClient::Result<QList<QuelboHelperPackageClient::PythonPackageSearchResult>>
QuelboHelperPackageClient::searchPythonPackages(const QString &query, int limit) const
{
    // Matches query against the shared list of package names, so results carry no version or
    // description. limit is handed to suggestions.
    if (!QuelboHelperText::isPackageName(query))
        return std::unexpected(Error::make(QuelboExternalHelperErrorCode::installFailed,
                                           QStringLiteral("Enter a PyPI package name or prefix.")));
    // A name list that cannot be had is an error of its own kind, distinct from a search without
    // suggestions, which gives an empty list.
    auto names = QuelboPyPIPackageIndex::shared().names();
    if (!names)
        return std::unexpected(Error::make(QuelboExternalHelperErrorCode::packageIndexUnavailable,
                                           names.error().errorDescription()));
    QList<QuelboHelperWire::PythonPackageSearchResult> results;
    for (const QString &name : QuelboPyPIPackageIndex::suggestions(*names, query, limit)) {
        // Built on the fixed web host, not on the address set with setPackageIndexURL.
        const QUrl page(QStringLiteral("https://") + packageIndexWebHost + QStringLiteral("/project/") + name
                            + QLatin1Char('/'),
                        QUrl::StrictMode);
        if (!page.isValid())
            continue;
        QuelboHelperWire::PythonPackageSearchResult result;
        result.name = name;
        // A dash stands in because the list gives names and no versions.
        result.latestVersion = QStringLiteral("\u2014");
        result.summary = QStringLiteral("PyPI package");
        result.packageURL = page;
        results.append(result);
    }
    return results;
}
