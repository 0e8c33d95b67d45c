#pragma once

#include "QuelboCloudSurfaceBase.h"

// The AWS pane of the services surface: the state of the local AWS tool as
// the Helper reports it (installed, the active profile, the account and
// region, the known profiles) and the EC2, App Runner and RDS lists of that
// account and region. It reloads and changes the profile; credentials are
// set up with the AWS tool itself, so there is no sign-in here. App Runner
// services can be linked to the project.
class QuelboAWSServicesSurface : public QuelboCloudSurfaceBase {
    Q_OBJECT
public:
    explicit QuelboAWSServicesSurface(QuelboServicesViewModels models, QWidget *parent = nullptr);

    // The profile menu of the connected or credentials state; none in the others.
    QToolButton *profileMenuButton() const { return profileMenu_; }

protected:
    void refresh() override;

private:
    class QuelboCloudSummaryCard *makeProfileCard();
    void updateProfileMenu();

    QPointer<QToolButton> profileMenu_;
    QStringList menuProfiles_;
};
