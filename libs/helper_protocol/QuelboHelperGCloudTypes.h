/*
 * Declares the Google Cloud values that the lists and the status reply are made of, and the
 * parsers that produce the lists. GCloudStatus and GCloudProject also convert to and from JSON,
 * while the other types are only built by their parsers. In the list types identity() tells which
 * entry it is and operator== compares every field, so an entry whose state changed keeps its
 * identity but is no longer equal.
 */
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace QuelboHelperWire {

// Reply of "v1/gcloud/status".
struct GCloudStatus {
    // Both flags start as false, so a status nobody filled in claims neither success nor an
    // installed tool.
    bool ok = false;
    bool installed = false;
    std::optional<QString> version;
    std::optional<QString> activeAccount;
    std::optional<QString> activeProject;
    std::optional<QString> activeConfiguration;
    std::optional<QString> message;

    static std::expected<GCloudStatus, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

struct GCloudProject {
    QString projectID; // "projectId"
    QString name;
    QString lifecycleState;

    // Returns a reference into this object, so it must not outlive the project; the same holds for
    // GCloudSQLInstance.
    const QString &identity() const { return projectID; }
    static std::expected<GCloudProject, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const GCloudProject &) const = default;
};

struct GCloudRunService {
    QString name;
    QString region;
    std::optional<QString> url;
    bool ready = false;

    // The name alone does not tell services apart, since one name can be used in several regions:
    // "us-east1:api" and "us-west1:api" are two entries. The text is built anew on each call and
    // returned by value.
    QString identity() const { return region + QLatin1Char(':') + name; }
    bool operator==(const GCloudRunService &) const = default;
};

struct GCloudComputeInstance {
    QString name, zone, machineType, status;
    std::optional<QString> internalIP;
    std::optional<QString> externalIP;

    // Built from the short zone name the parser stores, for example "us-east1-b:web".
    QString identity() const { return zone + QLatin1Char(':') + name; }
    bool operator==(const GCloudComputeInstance &) const = default;
};

struct GCloudSQLInstance {
    QString name, databaseVersion, region, state;
    std::optional<QString> tier;
    std::optional<QString> connectionName;

    const QString &identity() const { return name; }
    bool operator==(const GCloudSQLInstance &) const = default;
};

// Readers of the Google Cloud tool's JSON output (the whole standard output,
// one array); they give the sorted display lists.
std::expected<QList<GCloudProject>, QString> parseGCloudProjects(const QByteArray &output);
// Rows without a name are skipped here, whereas the two parsers below fail on one.
std::expected<QList<GCloudRunService>, QString> parseGCloudRunServices(const QByteArray &output);
std::expected<QList<GCloudComputeInstance>, QString> parseGCloudComputeInstances(const QByteArray &output);
std::expected<QList<GCloudSQLInstance>, QString> parseGCloudSQLInstances(const QByteArray &output);

} // namespace QuelboHelperWire
