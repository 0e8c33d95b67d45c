/*
 * Two groups of types for Python packages. PipPackage, PyPIPackageInfo and PyPIPackageResponse
 * mirror the JSON of pip and the package index and convert to and from it. PythonPackage,
 * PythonPackageLink and PythonPackageSearchResult have no JSON form; they add an id and comparison
 * instead.
 */
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <expected>
#include <optional>

namespace QuelboHelperWire {

// An installed package.
struct PythonPackage {
    QString name;
    QString version;
    std::optional<QString> latestVersion;

    // Ignores case, so "Flask" and "flask" share an id, while operator== still tells them apart.
    // Hyphens and underscores are not unified: "my-pkg" and "my_pkg" have different ids.
    QString id() const { return name.toLower(); }
    bool operator==(const PythonPackage &) const = default;
};

// One page of a package.
struct PythonPackageLink {
    QString title;
    QUrl url;

    // The title is lowercased but the address is not, since case can matter in a URL's path. Two
    // links titled "Docs" keep separate ids as long as their addresses differ.
    QString id() const { return title.toLower() + QLatin1Char(':') + url.toString(QUrl::FullyEncoded); }
    bool operator==(const PythonPackageLink &) const = default;
};

// The details of one package, from pip or from the package index.
struct PythonPackageSearchResult {
    QString name;
    QString latestVersion;
    QString summary;
    QString description;
    std::optional<QString> descriptionContentType;
    std::optional<QString> author;
    std::optional<QString> authorEmail;
    std::optional<QString> license;
    std::optional<QString> requiresPython;
    QUrl packageURL;
    QList<PythonPackageLink> links;

    QString id() const { return name.toLower(); }
    bool operator==(const PythonPackageSearchResult &) const = default;
};

// One element of pip's JSON listing.
struct PipPackage {
    QString name;
    QString version;
    std::optional<QString> latestVersion; // "latest_version"

    static std::expected<PipPackage, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};
// A whole listing: a JSON array of PipPackage.
std::expected<QList<PipPackage>, QString> decodePipListing(const QByteArray &bytes);

// The "info" of the package index's JSON reply.
struct PyPIPackageInfo {
    QString name;
    QString version;
    std::optional<QString> summary;
    std::optional<QString> description;
    std::optional<QString> descriptionContentType;
    std::optional<QString> author;
    std::optional<QString> authorEmail;
    std::optional<QString> license;
    std::optional<QString> licenseExpression;
    std::optional<QString> requiresPython;
    // Addresses stay plain text here, as the reply gives them, whereas PythonPackageSearchResult
    // holds a QUrl.
    std::optional<QString> packageURL;
    std::optional<QString> homePage;
    // Maps a link's title to its address. QMap sorts by key, so the order of the reply is not
    // kept.
    std::optional<QMap<QString, QString>> projectURLs;

    static std::expected<PyPIPackageInfo, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

// Wraps the "info" object of the reply, the one key that is read from it.
struct PyPIPackageResponse {
    PyPIPackageInfo info;

    static std::expected<PyPIPackageResponse, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

} // namespace QuelboHelperWire
