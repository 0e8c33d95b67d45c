#pragma once

#include "QuelboCloudSurfaceBase.h"

class QuelboCloudConnectedContent;

// The Azure pane of the services surface: the state of the local Azure
// tool as the Helper reports it (installed, the signed-in user, the active
// subscription and the others to switch to) and the active subscription's
// virtual machines, container apps and SQL servers. It reloads, signs in
// through the Helper's browser sign-in, signs out after a confirmation and
// switches the subscription. Container apps can be linked to the project.
class QuelboAzureServicesSurface : public QuelboCloudSurfaceBase {
    Q_OBJECT
public:
    explicit QuelboAzureServicesSurface(QuelboServicesViewModels models, QWidget *parent = nullptr);

    QToolButton *subscriptionMenuButton() const { return subscriptionMenu_; }
    QPushButton *signInButton() const { return signInButton_; }

protected:
    void refresh() override;

private:
    QuelboCloudConnectedContent *makeConnected();
    void updateSubscriptionMenu();

    QPointer<QToolButton> subscriptionMenu_;
    QPointer<QPushButton> signInButton_;
    QList<QuelboHelperWire::AzureSubscription> menuSubscriptions_;
};
