#pragma once

#include "apps/quelbo/helper_client/QuelboHelperFamilyClient.h"
#include "libs/helper_protocol/QuelboHelperDockerTypes.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

// The Docker requests of the Helper client.
class QuelboHelperDockerClient final : public QuelboHelperFamilyClient {
public:
    using QuelboHelperFamilyClient::QuelboHelperFamilyClient;

    using DockerContainer = QuelboHelperWire::DockerContainer;
    using DockerImage = QuelboHelperWire::DockerImage;
    using DockerNetwork = QuelboHelperWire::DockerNetwork;
    using DockerVolume = QuelboHelperWire::DockerVolume;
    using DockerSnapshot = QuelboHelperWire::DockerSnapshot;
    using DockerCommandResponse = QuelboHelperWire::DockerCommandResponse;
    using DockerContainerOperation = QuelboHelperWire::DockerContainerOperation;

    Result<DockerCommandResponse> request(const QString &path, const QJsonObject &body, double timeout) const;
    Result<DockerSnapshot> status(const QUrl &projectURL) const;
    // The container's state after a start or restart, as the engine holds it
    // a moment later; none for the other operations or an older Helper.
    Result<std::optional<QuelboHelperWire::DockerContainerRunState>> containerAction(DockerContainerOperation operation,
                                                                                     const QString &containerID,
                                                                                     const QUrl &projectURL) const;
    // The snapshot in the marker-sectioned output of a Docker status reply.
    static Result<DockerSnapshot> parseSnapshot(const DockerCommandResponse &reply);
};
