/*
 * Suggests packages for a typed name or prefix from the shared index's list of names. No metadata
 * is requested for the matches, so each result carries only its name and project page, with fixed
 * text for the rest. Having no matches is a success with an empty list; only a refused query or an
 * unavailable list is an error.
 */
#include "apps/quelbo/helper_client/QuelboHelperClient.h"

#include "libs/helper_protocol/QuelboHelperTextRules.h"
#include "apps/quelbo/helper_client/QuelboPyPIPackageIndex.h"

#include <QRegularExpression>

namespace {

// The package index's web host, for the project page of each result.
const QString packageIndexWebHost = QStringLiteral("pypi.org");

} // namespace

QuelboHelperClient::Result<QList<QuelboHelperWire::PythonPackageSearchResult>>
QuelboHelperClient::searchPythonPackages(const QString &query, int limit) const
{
    if (!QuelboHelperText::isPackageName(query))
        return std::unexpected(Error::make(QuelboExternalHelperErrorCode::installFailed,
                                           QStringLiteral("Enter a PyPI package name or prefix.")));
    auto names = QuelboPyPIPackageIndex::shared().names();
    if (!names)
        return std::unexpected(Error::make(QuelboExternalHelperErrorCode::packageIndexUnavailable,
                                           names.error().errorDescription()));
    QList<QuelboHelperWire::PythonPackageSearchResult> results;
    for (const QString &name : QuelboPyPIPackageIndex::suggestions(*names, query, limit)) {
        const QUrl page(QStringLiteral("https://") + packageIndexWebHost + QStringLiteral("/project/") + name
                            + QLatin1Char('/'),
                        QUrl::StrictMode);
        // A name that makes no valid address is skipped, so there can be fewer results than
        // suggestions.
        if (!page.isValid())
            continue;
        QuelboHelperWire::PythonPackageSearchResult result;
        result.name = name;
        // A dash fills the version field, since none is known here; it must not be parsed as a
        // version.
        result.latestVersion = QStringLiteral("\u2014");
        result.summary = QStringLiteral("PyPI package");
        result.packageURL = page;
        results.append(result);
    }
    return results;
}
