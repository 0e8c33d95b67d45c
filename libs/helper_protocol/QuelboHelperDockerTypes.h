#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace QuelboHelperWire {

struct DockerContainer {
    QString id, name, image, command, createdAt, runningFor, ports, state, status;
    const QString &identity() const { return id; }
    bool operator==(const DockerContainer &) const = default;
};

struct DockerImage {
    QString imageID, repository, tag, digest, createdAt, createdSince, size, containers;
    QString identity() const { return imageID + QLatin1Char(':') + repository + QLatin1Char(':') + tag; }
    // The name the list is sorted by: "<none>" repositories show the short ID.
    QString displayKey() const;
    bool operator==(const DockerImage &) const = default;
};

struct DockerNetwork {
    QString networkID, name, driver, scope, ipv4, ipv6, internalNetwork, createdAt;
    const QString &identity() const { return networkID; }
    bool operator==(const DockerNetwork &) const = default;
};

struct DockerVolume {
    QString name, driver, scope, mountpoint, size, labels;
    const QString &identity() const { return name; }
    bool operator==(const DockerVolume &) const = default;
};

struct DockerSnapshot {
    QString context;
    QString serverVersion;
    QString endpoint; // the engine address the client uses; empty when an older Helper did not say
    QList<DockerContainer> containers;
    QList<DockerImage> images;
    QList<DockerNetwork> networks;
    QList<DockerVolume> volumes;
    bool operator==(const DockerSnapshot &) const = default;
};

// The Helper's reply to a command it ran (Docker and the cloud tools).
struct DockerCommandResponse {
    bool ok = false;
    qint32 exitCode = 0;
    QString stdoutText;
    QString stderrText;

    bool isSuccessful() const { return ok && exitCode == 0; }
    static std::expected<DockerCommandResponse, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const DockerCommandResponse &) const = default;
};

// What the engine holds about a container's process after a start or a
// restart: its state ("running", "exited", ...), the exit code of its last
// run and the engine's own error, if it gave one.
struct DockerContainerRunState {
    QString status;
    int exitCode = 0;
    QString error;
    bool operator==(const DockerContainerRunState &) const = default;
};
// The marker line a start's or restart's reply carries the state under.
QString dockerStateMarker();
// The state under the marker in a start's or restart's output; none when
// the output carries none (an older Helper) or it is not a state record.
std::optional<DockerContainerRunState> dockerRunStateIn(const QString &output);

enum class DockerContainerOperation { start, stop, restart, unpause };
QString dockerContainerOperationText(DockerContainerOperation operation);

// Rows of the Docker tool's JSON line format: every key a required string.
std::expected<DockerContainer, QString> decodeDockerPSRow(const QByteArray &line);
std::expected<DockerImage, QString> decodeDockerImageRow(const QByteArray &line);
std::expected<DockerNetwork, QString> decodeDockerNetworkRow(const QByteArray &line);
std::expected<DockerVolume, QString> decodeDockerVolumeRow(const QByteArray &line);

} // namespace QuelboHelperWire
