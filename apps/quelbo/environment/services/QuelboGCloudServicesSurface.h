#pragma once

#include "QuelboCloudSurfaceBase.h"
#include "QuelboGCloudProjectPicker.h"

class QLabel;
class QPushButton;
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
    // After a failed sign-in: its words, and the sign-in link gcloud printed.
    QLabel *signInFailureLabel() const { return signInFailure_; }
    QPushButton *signInLinkButton() const { return signInLink_; }
    // While a sign-in runs: ends it.
    QPushButton *cancelSignInButton() const { return cancelButton_; }
    // Why the Active Project button is off; hidden while it is on.
    QLabel *projectReasonLabel() const { return projectReason_; }
    QuelboGCloudProjectPicker *projectPicker() const { return picker_; }
    void openProjectPicker();

protected:
    void refresh() override;

private:
    // What the sign-in body shows; it is made again when this changes.
    struct SignInKey {
        bool running = false;
        std::optional<QString> link;                                   // while it runs
        std::optional<QuelboCloudSurfaceContent::SignInFailure> failure; // once it failed
        bool operator==(const SignInKey &) const = default;
    };
    QuelboCloudConnectedContent *makeConnected();
    QWidget *makeSignInBody(const SignInKey &key);

    QPointer<QAbstractButton> projectButton_;
    QPointer<QPushButton> signInButton_;
    QPointer<QLabel> signInFailure_;
    QPointer<QPushButton> signInLink_;
    QPointer<QPushButton> cancelButton_;
    QPointer<QLabel> projectReason_;
    QPointer<QuelboGCloudProjectPicker> picker_;
};
