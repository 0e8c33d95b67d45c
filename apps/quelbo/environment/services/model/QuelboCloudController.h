#pragma once

#include "apps/quelbo/feature_host/QuelboHelperBackedController.h"
#include "QuelboServiceProvider.h"

#include "apps/quelbo/project/QuelboCloudServiceLink.h"
#include "libs/helper_protocol/QuelboHelperAWSAzureTypes.h"
#include "libs/helper_protocol/QuelboHelperDockerTypes.h"
#include "libs/helper_protocol/QuelboHelperGCloudTypes.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QuelboHelperStatusModel;

// Docker and the clouds of a project window: the Docker engine with its
// containers, images, networks and volumes, Google Cloud, AWS and Azure with
// their resource lists and sign-in, and the project's links to deployed
// services. Each provider keeps one state of the same shape; every change
// of any of them is followed by changed().
class QuelboCloudController : public QuelboHelperBackedController {
    Q_OBJECT
public:
    struct DockerLists {
        QList<QuelboHelperWire::DockerContainer> containers;
        QList<QuelboHelperWire::DockerImage> images;
        QList<QuelboHelperWire::DockerNetwork> networks;
        QList<QuelboHelperWire::DockerVolume> volumes;
    };
    struct DockerExtra {
        QString statusText = QStringLiteral("Docker has not been checked yet.");
        std::optional<QString> selectedContainerID;
        std::optional<QString> operationContainerID; // the container whose action runs
        // The last action's refusal, whole, shown with the container it was for.
        struct ActionFailure {
            QString containerID;
            QString message;
            bool operator==(const ActionFailure &) const = default;
        };
        std::optional<ActionFailure> actionFailure;
    };
    // Docker's status record is the snapshot's context and server version.
    struct DockerEngine {
        QString context;
        QString serverVersion;
        QString endpoint;
    };
    using DockerState = QuelboServiceProviderState<DockerEngine, DockerLists, DockerExtra>;

    struct GoogleCloudLists {
        QList<QuelboHelperWire::GCloudProject> projects;
        QList<QuelboHelperWire::GCloudRunService> runServices;
        QList<QuelboHelperWire::GCloudComputeInstance> computeInstances;
        QList<QuelboHelperWire::GCloudSQLInstance> sqlInstances;
    };
    // A browser sign-in while it runs: the request it runs under (what a
    // cancel names) and the sign-in page gcloud printed, for when no browser opened.
    struct GoogleCloudSignIn {
        QString requestID;
        std::optional<QString> link;
        bool cancelled = false;
    };
    using GoogleCloudState = QuelboServiceProviderState<QuelboHelperWire::GCloudStatus, GoogleCloudLists, GoogleCloudSignIn>;

    // Three resource lists, in the provider's order: AWS EC2 instances, App
    // Runner services, RDS instances; Azure virtual machines, container
    // apps, SQL servers.
    struct CloudLists {
        QList<QuelboHelperWire::CloudResource> first;
        QList<QuelboHelperWire::CloudResource> second;
        QList<QuelboHelperWire::CloudResource> third;
    };
    struct AWSSelection {
        std::optional<QString> profile;
        std::optional<QString> region;
    };
    using AWSState = QuelboServiceProviderState<QuelboHelperWire::AWSStatus, CloudLists, AWSSelection>;
    using AzureState = QuelboServiceProviderState<QuelboHelperWire::AzureStatus, CloudLists>;

    QuelboCloudController(QuelboWindowProject &project, QuelboHelperStatusModel &helper, QObject *parent);

    // ---- Docker ----------------------------------------------------------------------
    const DockerState &docker() const { return docker_; }
    void refreshDocker();
    void selectDockerContainer(const std::optional<QString> &containerID);
    void performDockerContainerAction(QuelboHelperWire::DockerContainerOperation action,
                                      const QuelboHelperWire::DockerContainer &container);
    // What the services surface learnt launching Docker Desktop: the status
    // line while it starts, or the error and status line when it is not there.
    void reportDockerDesktopStarting(const QString &status);
    void reportDockerDesktopMissing(const QString &message);

    // ---- Google Cloud ----------------------------------------------------------------
    const GoogleCloudState &googleCloud() const { return gcloud_; }
    void refreshGoogleCloud();
    void signInToGoogleCloud();
    // Ends a running sign-in; nothing of the account changes.
    void cancelGoogleCloudSignIn();
    void signOutOfGoogleCloud();
    void selectGoogleCloudProject(const QString &projectID);

    // ---- AWS and Azure ---------------------------------------------------------------
    const AWSState &aws() const { return aws_; }
    void refreshAWS();
    void selectAWSProfile(const QString &profile);
    const AzureState &azure() const { return azure_; }
    void refreshAzure();
    void signInToAzure();
    void signOutOfAzure();
    void selectAzureSubscription(const QString &subscriptionID);

    // ---- Links to deployed services ---------------------------------------------------
    // The project's links to deployed cloud services, at most one per provider.
    QList<QuelboCloudServiceLink> cloudServiceLinks() const;
    bool isCloudServiceLinked(const QuelboCloudServiceLink &link) const;
    void linkCloudService(const QuelboCloudServiceLink &link);
    void unlinkCloudService(const QString &linkID);

Q_SIGNALS:
    // A container action of this window ended: other windows of the project
    // read the engine again.
    void dockerChangedByAction();

private:
    QuelboHelperStatusModel &helper_;
    // Takes a status answer: the engine's lists, or the engine gone with
    // nothing listed; whether the engine answered.
    bool takeDockerSnapshot(const QuelboHelperClient::Result<QuelboHelperWire::DockerSnapshot> &snapshot);
    void signInOrOutOfCloud(bool google, bool signIn);
    void followGoogleCloudSignIn(const QString &requestID);

    DockerState docker_;
    GoogleCloudState gcloud_;
    AWSState aws_;
    AzureState azure_;
};
