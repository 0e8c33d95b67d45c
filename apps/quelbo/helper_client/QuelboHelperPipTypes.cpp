#include "apps/quelbo/helper_client/QuelboHelperPipTypes.h"

#include "apps/quelbo/helper_client/QuelboHelperJson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace QuelboHelperWire {

using QuelboHelperJson::Reader;
using QuelboHelperJson::Writer;

std::expected<PipPackage, QString> PipPackage::fromJson(const QJsonObject &object)
{
    PipPackage p;
    return Reader(object)
        .required("name", p.name)
        .required("version", p.version)
        .optional("latest_version", p.latestVersion)
        .result(p);
}

QJsonObject PipPackage::toJson() const
{
    return Writer().set("name", name).set("version", version).set("latest_version", latestVersion).object();
}

std::expected<QList<PipPackage>, QString> decodePipListing(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::unexpected(error.errorString());
    if (!document.isArray())
        return std::unexpected(QStringLiteral("not a JSON array"));
    QList<PipPackage> packages;
    if (!QuelboHelperJson::readValue(document.array(), packages))
        return std::unexpected(QStringLiteral("an element is not a package"));
    return packages;
}

std::expected<PyPIPackageInfo, QString> PyPIPackageInfo::fromJson(const QJsonObject &object)
{
    PyPIPackageInfo i;
    return Reader(object)
        .required("name", i.name)
        .required("version", i.version)
        .optional("summary", i.summary)
        .optional("description", i.description)
        .optional("description_content_type", i.descriptionContentType)
        .optional("author", i.author)
        .optional("author_email", i.authorEmail)
        .optional("license", i.license)
        .optional("license_expression", i.licenseExpression)
        .optional("requires_python", i.requiresPython)
        .optional("package_url", i.packageURL)
        .optional("home_page", i.homePage)
        .optional("project_urls", i.projectURLs)
        .result(i);
}

QJsonObject PyPIPackageInfo::toJson() const
{
    return Writer()
        .set("name", name)
        .set("version", version)
        .set("summary", summary)
        .set("description", description)
        .set("description_content_type", descriptionContentType)
        .set("author", author)
        .set("author_email", authorEmail)
        .set("license", license)
        .set("license_expression", licenseExpression)
        .set("requires_python", requiresPython)
        .set("package_url", packageURL)
        .set("home_page", homePage)
        .set("project_urls", projectURLs)
        .object();
}

std::expected<PyPIPackageResponse, QString> PyPIPackageResponse::fromJson(const QJsonObject &object)
{
    PyPIPackageResponse r;
    return Reader(object).required("info", r.info).result(r);
}

QJsonObject PyPIPackageResponse::toJson() const
{
    return Writer().set("info", info).object();
}

} // namespace QuelboHelperWire
