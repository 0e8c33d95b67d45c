/*
 * Looks up one Python package by its exact name, first through pip in the project's environment
 * and then through the index's JSON metadata. pip supplies the name and version; the metadata adds
 * the description, author, license and links. If the metadata cannot be had, a minimal result is
 * built from what pip printed. The index address and its timeout are shared state, read and
 * written under packageIndexLock_, and a request works on its own copies.
 */
#include "apps/quelbo/helper_client/QuelboHelperClient.h"

#include "libs/utilities/QuelboJson.h"
#include "libs/helper_protocol/QuelboHelperTextRules.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

using QuelboHelperText::shellQuoted;
using QuelboHelperText::trimmed;

namespace {

using Code = QuelboExternalHelperErrorCode;
using QuelboHelperText::isPackageName;
using QuelboHelperText::isPackageName;
using Error = QuelboExternalHelperError;

Error installFailure(const QString &message)
{
    return Error::make(Code::installFailed, message);
}

// Only web pages are offered as links (see the pip details).
std::optional<QUrl> webURL(const QString &text)
{
    // The scheme is compared as written, because QUrl would lower its case. A text without a colon
    // is compared whole, so a bare "https" passes this test and is refused below for its empty
    // host.
    const QString scheme = text.left(text.indexOf(QLatin1Char(':')));
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

// A missing text and a blank one both become nullopt, so callers can fall back with a single test.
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

// Counted in UTF-16 units, as QString::size() does, not in bytes.
constexpr qsizetype descriptionLimit = 30000;

} // namespace

QUrl QuelboHelperClient::packageIndexURL() const
{
    std::lock_guard guard(packageIndexLock_);
    return packageIndexURL_;
}

void QuelboHelperClient::setPackageIndexURL(const QUrl &url, int timeoutMilliseconds)
{
    // Address and timeout change under one lock, so a fetch cannot pair a new address with the old
    // timeout.
    std::lock_guard guard(packageIndexLock_);
    packageIndexURL_ = url;
    packageIndexTimeoutMilliseconds_ = timeoutMilliseconds;
}

QuelboHelperClient::PythonPackageSearchResult
QuelboHelperClient::packageSearchResult(const QuelboHelperWire::PyPIPackageInfo &info, const QUrl &indexURL)
{
    PythonPackageSearchResult result;
    result.name = info.name;
    result.latestVersion = info.version;
    result.summary = trimmed(info.summary.value_or(QString()));
    QString description = trimmed(info.description.value_or(QString()));
    if (description.size() > descriptionLimit) {
        // If unit 29999 is the first half of a surrogate pair, the cut moves from 30000 to 29999
        // and the pair is dropped whole. The line breaks and ellipsis come on top, so the longest
        // description has 30003 units.
        qsizetype cut = descriptionLimit;
        if (description.at(cut - 1).isHighSurrogate())
            --cut; // never split a character
        description = description.left(cut) + QStringLiteral("\n\n\u2026");
    }
    result.description = description;
    result.descriptionContentType = info.descriptionContentType;
    result.author = nonEmptyTrimmed(info.author);
    result.authorEmail = nonEmptyTrimmed(info.authorEmail);
    // The license expression wins; the older free-form field is used only when the expression is
    // missing or blank.
    result.license = nonEmptyTrimmed(info.licenseExpression);
    if (!result.license)
        result.license = nonEmptyTrimmed(info.license);
    result.requiresPython = nonEmptyTrimmed(info.requiresPython);
    const std::optional<QUrl> packageURL = info.packageURL ? webURL(*info.packageURL) : std::nullopt;
    if (packageURL) {
        result.packageURL = *packageURL;
    } else {
        QUrl page = indexURL;
        // The paths are joined as plain text, so the index path must end in a slash: "/" gives
        // "/project/flask/", while "/mirror" would give "/mirrorproject/flask/".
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
        // The home page is often listed among the project links too, so it is added only if none
        // of them has the same address.
        if (auto home = webURL(*info.homePage);
            home && std::none_of(links.begin(), links.end(), [&](const PythonPackageLink &l) { return l.url == *home; }))
            links.append(PythonPackageLink{QStringLiteral("Homepage"), *home});
    }
    // The package page has its own field, so a link to the same address is removed. This needs
    // packageURL to be set already.
    links.removeIf([&](const PythonPackageLink &l) { return l.url == result.packageURL; });
    // A stable sort keeps links with equal titles in the order they were added.
    std::stable_sort(links.begin(), links.end(), [](const PythonPackageLink &a, const PythonPackageLink &b) {
        return QuelboHelperText::compareLocalizedStandard(a.title, b.title) < 0;
    });
    result.links = links;
    return result;
}

QuelboHelperClient::Result<QuelboHelperClient::PythonPackageSearchResult>
QuelboHelperClient::fetchPyPIMetadata(const QString &name) const
{
    // The name becomes part of the URL path below, so it has to pass the name rules first.
    if (!isPackageName(name))
        return std::unexpected(installFailure(QStringLiteral("Invalid PyPI package name.")));
    QUrl indexURL;
    int timeout = 0;
    {
        // The lock covers only the copying. Held during the request, it would make
        // setPackageIndexURL wait for the network.
        std::lock_guard guard(packageIndexLock_);
        indexURL = packageIndexURL_;
        timeout = packageIndexTimeoutMilliseconds_;
    }
    QUrl address = indexURL;
    address.setPath(address.path() + QStringLiteral("pypi/") + name + QStringLiteral("/json"));
    if (!address.isValid())
        return std::unexpected(installFailure(QStringLiteral("Invalid PyPI package name.")));

    // A manager and loop of this thread's own, so the call blocks like the
    // other requests and works on any worker thread.
    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    // abort() makes the reply emit finished, which quits the loop. The flag is what tells a
    // timeout from other failures afterwards.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeout);
    // A reply that has already finished will not emit the signal again, and exec() would then wait
    // for a quit that never comes.
    if (!reply->isFinished())
        loop.exec();
    timer.stop();
    // The deletion is only queued, so the reply can still be read below. The manager owns it as
    // well and deletes it at the latest when the method returns.
    reply->deleteLater();

    if (timedOut)
        return std::unexpected(Error::timedOut());
    // Without a status no HTTP answer arrived, which is a connection failure. An answer such as
    // 404 has one and is reported as missing metadata.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::unexpected(Error::make(Code::connectionFailed, reply->errorString()));
    if (status.toInt() != 200)
        return std::unexpected(installFailure(QStringLiteral("PyPI metadata is unavailable for ") + name + QLatin1Char('.')));
    auto decoded = QuelboJson::decode<QuelboHelperWire::PyPIPackageResponse>(reply->readAll());
    if (!decoded)
        return std::unexpected(Error::decodingFailed(decoded.error()));
    return packageSearchResult(decoded->info, indexURL);
}

QuelboHelperClient::Result<QuelboHelperClient::PythonPackageSearchResult>
QuelboHelperClient::lookUpPyPIPackage(const QString &name, const QUrl &projectURL,
                                              const std::optional<QString> &customInterpreterPath,
                                              const QList<QString> &additionalIndexURLs) const
{
    if (!isPackageName(name))
        return std::unexpected(installFailure(QStringLiteral("Enter an exact PyPI package name.")));
    auto result = runPipCommand(projectURL, customInterpreterPath,
                                QStringLiteral(" -m pip index versions ") + shellQuoted(name)
                                    + QStringLiteral(" --disable-pip-version-check")
                                    + extraIndexArguments(additionalIndexURLs),
                                pipReads);
    if (!result)
        return std::unexpected(result.error());
    const QString text = QString::fromUtf8(result->output);
    if (result->exitStatus != 0)
        return std::unexpected(installFailure(text));

    // "\r\n" comes first in the pattern so that it counts as one break, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
    std::optional<QString> resolvedName;
    std::optional<QString> version;
    for (const QString &line : text.split(lineBreak)) {
        const qsizetype open = line.indexOf(QStringLiteral(" ("));
        if (open < 0)
            continue;
        // In "requests (2.32.3)" open is 8 and close is 16: the name is the first 8 characters and
        // the version the 6 from index 10. Without a closing bracket both stay unset, and the
        // lookup ends in an error.
        const qsizetype close = line.indexOf(QLatin1Char(')'), open + 2);
        if (close >= 0) {
            resolvedName = trimmedBlanks(line.left(open));
            version = trimmedBlanks(line.mid(open + 2, close - open - 2));
        }
        break; // only the first line with " (" counts
    }
    if (!resolvedName)
        return std::unexpected(installFailure(QStringLiteral("PyPI did not return a version for ") + name + QLatin1Char('.')));

    // Any metadata failure, a timeout included, falls through to the minimal result. On success
    // the version shown is the metadata's, which can differ from pip's when pip also asked
    // additional indexes.
    if (auto metadata = fetchPyPIMetadata(*resolvedName))
        return *metadata;
    QUrl page = packageIndexURL();
    page.setPath(page.path() + QStringLiteral("project/") + *resolvedName + QLatin1Char('/'));
    // A line that begins with " (" gives an empty name. The page address would still be valid
    // then, so the name is tested by itself.
    if (!page.isValid() || resolvedName->isEmpty())
        return std::unexpected(installFailure(QStringLiteral("PyPI returned an invalid package name.")));
    PythonPackageSearchResult minimal;
    minimal.name = *resolvedName;
    minimal.latestVersion = *version;
    minimal.summary = QStringLiteral("No package description was returned by PyPI.");
    minimal.packageURL = page;
    return minimal;
}
