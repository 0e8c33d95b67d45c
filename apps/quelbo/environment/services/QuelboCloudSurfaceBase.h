#pragma once

#include "QuelboCloudSurfaceContent.h"

#include "QuelboServicesViewModels.h"

#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;
class QuelboCloudConnectedContent;
class QuelboCloudController;
class QuelboCloudMessageBlock;
class QuelboCloudReadOnlyBadge;
class QuelboCloudSurfaceTitle;
class QuelboCloudSymbol;
class QuelboSpinner;

// What the Google Cloud, AWS and Azure panes share: the header (the
// provider's symbol, its name over the status line, the progress while the
// provider is busy and the refresh button), the body of the current state,
// and the footer (the tool's caption, an optional "Sign Out", the Helper
// label). A pane redraws from the cloud controller and the Helper status;
// it builds its body again only when the state it shows changes.
class QuelboCloudSurfaceBase : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    QuelboCloudSymbol *headerSymbol() const { return symbol_; }
    QuelboCloudSurfaceTitle *title() const { return title_; }
    QuelboSpinner *progress() const { return progress_; }
    QToolButton *refreshButton() const { return refreshButton_; }
    QuelboCloudReadOnlyBadge *footer() const { return footer_; }
    // The connected body's parts; none in the other states.
    QuelboCloudConnectedContent *connectedContent() const;
    // The footer's "Sign Out"; none for a provider without sign-in.
    QPushButton *signOutButton() const { return signOut_; }
    // The body now shown and the state it was built for.
    QWidget *body() const { return body_; }
    std::optional<QuelboCloudSurfaceContent::Body> shownBody() const { return shownBody_; }
    // The sign-out confirmation while it is open.
    QMessageBox *signOutConfirmation() const { return confirmation_; }

protected:
    struct Header {
        QString symbol;
        QString title;
        QString statusLine;
        bool isError = false;
        bool busy = false;
    };
    struct Footer {
        QString caption;
        bool signOutShown = false;
        bool signOutEnabled = true;
    };
    // What the controller does for a pane: reload, sign in, sign out.
    using CloudAction = void (QuelboCloudController::*)();
    // A provider that signs out: the confirmation's title and message, and
    // what "Sign Out" runs once confirmed.
    struct SignOut {
        QString title;
        QString message;
        CloudAction action;
    };
    // The texts of the bodies every pane shows alike: while the first status
    // is on its way, when it could not be read, and when the provider's
    // tool is missing (its symbol, title, message and install link).
    struct SharedBodies {
        QString connectingMessage;
        QString failedTitle = QStringLiteral("Cloud connection failed");
        QString toolSymbol;
        QColor toolSymbolColour;
        QString toolTitle;
        QString toolMessage;
        QString installAddress;
        QString installTitle;
    };

    // Without `signOut` the footer has no "Sign Out".
    QuelboCloudSurfaceBase(QuelboServicesViewModels models, const QString &refreshToolTip, CloudAction refresh,
                           std::optional<SignOut> signOut, QWidget *parent);

    QuelboCloudController &cloud() const { return models_.cloud; }
    bool helperAvailable() const;

    void showHeader(const Header &header);
    void showFooter(const Footer &footer);
    // Puts a new body in place when the key (the state and everything the
    // body shows) differs from the shown one's, or the colours changed.
    // Returns whether a new body was made.
    template <class Key, class Make>
    bool showBody(QuelboCloudSurfaceContent::Body body, const Key &key, Make make);
    // Shows the connecting, failed or tool-missing body and returns true;
    // false for the sign-in and connected states, which the pane builds.
    bool showSharedBody(QuelboCloudSurfaceContent::Body body, const std::optional<QString> &error, const SharedBodies &texts);
    // Shows the connected body `make` builds (when it is not already shown)
    // with the error that stands over its lists, and returns it.
    QuelboCloudConnectedContent *showConnectedBody(const std::optional<QString> &error,
                                                   const std::function<QuelboCloudConnectedContent *()> &make);
    // The sign-in body of a provider that signs in through the Helper: the
    // block's controls are its "Sign In", which runs `signIn`.
    QuelboCloudMessageBlock *makeSignInBlock(int inset, const QString &title, const QString &message, CloudAction signIn);
    // Runs `action` on the cloud controller while it is still there.
    std::function<void()> cloudAction(CloudAction action);
    void refreshAction();

private:
    void placeBody(QWidget *body, QuelboCloudSurfaceContent::Body kind);
    void confirmSignOut();

    QuelboServicesViewModels models_;
    QuelboCloudSymbol *symbol_;
    QuelboCloudSurfaceTitle *title_;
    QuelboSpinner *progress_;
    QToolButton *refreshButton_;
    QVBoxLayout *bodyHost_;
    QWidget *body_ = nullptr;
    // What holds the body in the pane: the body itself, or the scroll view around it.
    QWidget *bodyFrame_ = nullptr;
    std::optional<QuelboCloudSurfaceContent::Body> shownBody_;
    std::optional<QuelboChromeColors> bodyInk_;
    std::shared_ptr<void> bodyKey_;
    QuelboCloudReadOnlyBadge *footer_;
    QList<QWidget *> hairlines_;
    CloudAction refresh_;
    std::optional<SignOut> signOutTexts_;
    QPushButton *signOut_ = nullptr;
    QPointer<QMessageBox> confirmation_;
};

template <class Key, class Make>
bool QuelboCloudSurfaceBase::showBody(QuelboCloudSurfaceContent::Body body, const Key &key, Make make)
{
    const auto *shownKey = static_cast<const Key *>(bodyKey_.get());
    if (body_ && shownBody_ == body && bodyInk_ && *bodyInk_ == ink() && shownKey && *shownKey == key)
        return false;
    bodyKey_ = std::make_shared<Key>(key);
    bodyInk_ = ink();
    placeBody(make(), body);
    return true;
}
