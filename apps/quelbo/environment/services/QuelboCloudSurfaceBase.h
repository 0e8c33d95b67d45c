#pragma once

#include "QuelboCloudSurfaceContent.h"

#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;
class QuelboCloudController;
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

    QuelboCloudSurfaceBase(QuelboWorkspaceSession &session, const QString &refreshToolTip, bool offersSignOut, QWidget *parent);

    QuelboCloudController &cloud() const;
    bool helperAvailable() const;

    void showHeader(const Header &header);
    void showFooter(const Footer &footer);
    // Puts a new body in place when the key (the state and everything the
    // body shows) differs from the shown one's, or the colours changed.
    // Returns whether a new body was made.
    template <class Key, class Make>
    bool showBody(QuelboCloudSurfaceContent::Body body, const Key &key, Make make);
    // Opens the sign-out confirmation; "Sign Out" runs `signOut`.
    void confirmSignOut(const QString &title, const QString &message, std::function<void()> signOut);

    virtual void refreshAction() = 0;
    virtual void signOutRequested() {}

private:
    void placeBody(QWidget *body, QuelboCloudSurfaceContent::Body kind);

    QuelboCloudSymbol *symbol_;
    QuelboCloudSurfaceTitle *title_;
    QuelboSpinner *progress_;
    QToolButton *refreshButton_;
    QVBoxLayout *bodyHost_;
    QWidget *body_ = nullptr;
    std::optional<QuelboCloudSurfaceContent::Body> shownBody_;
    std::optional<QuelboChromeColors> bodyInk_;
    std::shared_ptr<void> bodyKey_;
    QuelboCloudReadOnlyBadge *footer_;
    QList<QWidget *> hairlines_;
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
