#pragma once

#include "QuelboCloudSurfaceBase.h"
#include "QuelboGCloudProjectPicker.h"

class QuelboCloudConnectedContent;

// The Google Cloud pane of the services surface: the state of the local
// gcloud tool as the Helper reports it (installed, signed in, the active
// configuration and project) and the active project's Cloud Run, Compute
// Engine and Cloud SQL lists. It reloads, signs in through the Helper's
// browser sign-in, signs out after a confirmation, and opens the project
// picker. Everything shown is the cloud controller's; its own state is
// only whether the confirmation or the picker is open.
class QuelboGCloudServicesSurface : public QuelboCloudSurfaceBase {
    Q_OBJECT
public:
    explicit QuelboGCloudServicesSurface(QuelboServicesViewModels models, QWidget *parent = nullptr);

    // The connected body's project button; none in the other states.
    QAbstractButton *projectButton() const { return projectButton_; }
    // The sign-in state's button; none in the other states.
    QPushButton *signInButton() const { return signInButton_; }
    QuelboGCloudProjectPicker *projectPicker() const { return picker_; }
    void openProjectPicker();

protected:
    void refresh() override;

private:
    QuelboCloudConnectedContent *makeConnected();

    QPointer<QAbstractButton> projectButton_;
    QPointer<QPushButton> signInButton_;
    QPointer<QuelboGCloudProjectPicker> picker_;
};
