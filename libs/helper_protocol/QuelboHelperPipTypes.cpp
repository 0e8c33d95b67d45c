/*
 * Translates pip's listing and the package index's reply between JSON and the structs of the
 * header. Each struct has one field list, which its fromJson hands to QuelboJson::read and its
 * toJson to QuelboJson::write. A key therefore stands in one place, and both directions follow
 * when it changes. decodePipListing starts from raw bytes instead of an object and yields a whole
 * list or an error.
 */
#include "libs/helper_protocol/QuelboHelperPipTypes.h"

#include "libs/utilities/QuelboJson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace QuelboHelperWire {


// The parameters are generic so that the same list can be run by the reader and by the writer; m
// decides the direction, v is the package being filled or written out.
const auto pipPackageFields = [](auto &m, auto &v) {
    m.required("name", v.name);
    m.required("version", v.version);
    m.optional("latest_version", v.latestVersion);
};

std::expected<PipPackage, QString> PipPackage::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<PipPackage>(object, pipPackageFields);
}

QJsonObject PipPackage::toJson() const
{
    return QuelboJson::write(*this, pipPackageFields);
}

std::expected<QList<PipPackage>, QString> decodePipListing(const QByteArray &bytes)
{
    auto array = QuelboJson::parseArray(bytes);
    // Bytes that do not parse as an array end here, with the parser's own error text passed on.
    if (!array)
        return std::unexpected(array.error());
    QList<PipPackage> packages;
    // One bad element fails the whole listing, and whatever was already put in packages is
    // discarded, so a caller does not get a shortened list.
    if (!QuelboJson::readValue(*array, packages))
        return std::unexpected(QStringLiteral("an element is not a package"));
    return packages;
}

const auto pyPIPackageInfoFields = [](auto &m, auto &v) {
    m.required("name", v.name);
    m.required("version", v.version);
    m.optional("summary", v.summary);
    m.optional("description", v.description);
    m.optional("description_content_type", v.descriptionContentType);
    m.optional("author", v.author);
    m.optional("author_email", v.authorEmail);
    m.optional("license", v.license);
    m.optional("license_expression", v.licenseExpression);
    m.optional("requires_python", v.requiresPython);
    m.optional("package_url", v.packageURL);
    m.optional("home_page", v.homePage);
    m.optional("project_urls", v.projectURLs);
};

std::expected<PyPIPackageInfo, QString> PyPIPackageInfo::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<PyPIPackageInfo>(object, pyPIPackageInfoFields);
}

QJsonObject PyPIPackageInfo::toJson() const
{
    return QuelboJson::write(*this, pyPIPackageInfoFields);
}

const auto pyPIPackageResponseFields = [](auto &m, auto &v) {
    m.required("info", v.info);
};

std::expected<PyPIPackageResponse, QString> PyPIPackageResponse::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<PyPIPackageResponse>(object, pyPIPackageResponseFields);
}

QJsonObject PyPIPackageResponse::toJson() const
{
    return QuelboJson::write(*this, pyPIPackageResponseFields);
}

} // namespace QuelboHelperWire
