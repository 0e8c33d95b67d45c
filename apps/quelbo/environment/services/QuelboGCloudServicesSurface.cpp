/*
 * Keeps the Google Cloud pane in step with the cloud controller's state. Each pass through
 * refresh() sets the header and footer, then shows one body: a shared one from the base class, the
 * sign-in body, or the connected cards and lists. The two make functions build widgets and
 * remember them in guarded pointers, and refresh() then sets values and enabled states on whatever
 * is there. Clicks go back to the controller, to the browser or clipboard, or to the project
 * picker.
 */
#include "QuelboGCloudServicesSurface.h"

#include "QuelboCloudConnectedContent.h"
#include "QuelboCloudStatusViews.h"
#include "QuelboGCloudProjectPicker.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboFlowLayout.h"
#include "apps/quelbo/environment/services/model/QuelboCloudController.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace content = QuelboCloudSurfaceContent;
using Body = content::Body;

QuelboGCloudServicesSurface::QuelboGCloudServicesSurface(QuelboServicesViewModels models, QWidget *parent)
    : QuelboCloudSurfaceBase(models, QStringLiteral("Refresh GCP services"), &QuelboCloudController::refreshGoogleCloud,
                             SignOut{QStringLiteral("Sign out of Google Cloud?"),
                                     QStringLiteral("This revokes the active gcloud account on this computer. Cloud resources are not changed."),
                                     &QuelboCloudController::signOutOfGoogleCloud},
                             parent)
{
    // Run from this body, once the base is built: a virtual call made inside the base constructor
    // could not reach this class's refresh().
    refreshNow();
}

void QuelboGCloudServicesSurface::openProjectPicker()
{
    // One picker at a time. The sheet deletes itself on close, which clears the guarded pointer,
    // so the next call makes a new one.
    if (picker_)
        return;
    picker_ = new QuelboGCloudProjectPicker(cloud(), ink(), window());
    picker_->setAttribute(Qt::WA_DeleteOnClose);
    // Returns at once, with the sheet modal to the window; nothing here waits for a choice.
    picker_->open();
}

QuelboCloudConnectedContent *QuelboGCloudServicesSurface::makeConnected()
{
    // The order of the cards matters: refresh() writes the account to cards[0] and the
    // configuration to cards[1]. The project card comes third and is filled through projectButton_
    // and projectReason_ instead.
    auto *connected = new QuelboCloudConnectedContent(cloud(), ink());
    connected->addCard(new QuelboCloudSummaryCard(QuelboIcon("person.crop.circle"), QStringLiteral("ACCOUNT"), ink()));
    connected->addCard(new QuelboCloudSummaryCard(QuelboIcon("slider.horizontal.3"), QStringLiteral("CONFIGURATION"), ink()));
    auto *projectCard = new QuelboCloudSummaryCard(QuelboIcon("folder"), QStringLiteral("ACTIVE PROJECT"), ink(), nullptr, 5);
    auto *button = new QuelboCloudValueButton(QuelboIcon("magnifyingglass"), 9, true, ink());
    button->setToolTip(QStringLiteral("Select the active Google Cloud project"));
    connect(button, &QToolButton::clicked, this, &QuelboGCloudServicesSurface::openProjectPicker);
    // The button, and beside it why it is off.
    auto *value = new QWidget;
    auto *stack = new QVBoxLayout(value);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(QuelboSpacing::tight);
    stack->addWidget(button, 0, Qt::AlignLeft);
    projectReason_ = new QLabel(value);
    projectReason_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    projectReason_->setTextFormat(Qt::PlainText);
    projectReason_->setWordWrap(true);
    // Stays hidden until refresh() has a reason to show.
    projectReason_->hide();
    stack->addWidget(projectReason_);
    projectCard->setValueWidget(value);
    projectButton_ = button;
    connected->addCard(projectCard);
    return connected;
}

QWidget *QuelboGCloudServicesSurface::makeSignInBody(const SignInKey &key)
{
    auto *block = makeSignInBlock(22, QStringLiteral("Sign in to Google Cloud"),
                                  QStringLiteral("The Helper opens Google's browser login. Quelbo never reads access tokens."),
                                  &QuelboCloudController::signInToGoogleCloud);
    // The cast is unchecked, so the controls of this sign-in block have to be a QPushButton.
    signInButton_ = static_cast<QPushButton *>(block->controls());
    // Cleared by hand because each of these is made only in some states, and the widgets of an
    // earlier body may still exist; without this the accessors could hand out a button from that
    // body.
    signInFailure_ = nullptr;
    signInLink_ = nullptr;
    cancelButton_ = nullptr;
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(QuelboSpacing::wide, 0, QuelboSpacing::wide, QuelboSpacing::wide);
    layout->setSpacing(QuelboSpacing::regular);
    layout->addWidget(block, 1);
    // A running sign-in uses its own link, a failed one the link kept with the failure. Running
    // without a link gives only Cancel; running with one gives the note, both link buttons and
    // Cancel; failed with one gives the banner and both link buttons.
    const std::optional<QString> link = key.running ? key.link : (key.failure ? key.failure->link : std::nullopt);
    if (key.failure) {
        // Why the last sign-in failed, whole, where the user signed in.
        signInFailure_ = new QuelboCloudErrorBanner(ink(), column);
        signInFailure_->setText(key.failure->text);
        layout->addWidget(signInFailure_);
    } else if (key.running && link) {
        auto *note = new QLabel(QStringLiteral("If no browser window opened, open the sign-in page yourself:"), column);
        note->setFont(QuelboStyle::font(QuelboTextSize::body));
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignCenter);
        QuelboChromePainting::setTextAndButtonColour(note, ink().colour(QuelboColourRole::muted));
        layout->addWidget(note);
    }
    // Wrapped onto a second row in a narrow pane, each button whole.
    auto *actions = new QuelboFlowLayout(Qt::AlignHCenter);
    if (link) {
        signInLink_ = new QPushButton(QStringLiteral("Open Sign-In Page"), column);
        signInLink_->setToolTip(*link);
        // The link is captured by value, since the key is only a reference and the click comes
        // long after this function has returned.
        connect(signInLink_, &QPushButton::clicked, this, [link = *link] { QDesktopServices::openUrl(QUrl(link)); });
        auto *copy = new QPushButton(QStringLiteral("Copy Link"), column);
        connect(copy, &QPushButton::clicked, this, [link = *link] { QGuiApplication::clipboard()->setText(link); });
        actions->addWidget(signInLink_);
        actions->addWidget(copy);
    }
    if (key.running) {
        cancelButton_ = new QPushButton(QStringLiteral("Cancel"), column);
        connect(cancelButton_, &QPushButton::clicked, this, [this] { cloud().cancelGoogleCloudSignIn(); });
        actions->addWidget(cancelButton_);
    }
    layout->addLayout(actions);
    return column;
}

void QuelboGCloudServicesSurface::refresh()
{
    const auto &state = cloud().googleCloud();
    // Header and footer are set before any of the early returns below, so they are current in
    // every state.
    showHeader({QuelboIcon("cloud.fill"), QStringLiteral("Google Cloud"), content::googleCloudStatusLine(state),
                state.error.has_value(), content::googleCloudBusy(state)});
    showFooter({content::googleCloudFooterCaption(state.status), content::googleCloudSignOutShown(state.status),
                !state.authInProgress});

    const Body body = content::googleCloudBody(state);
    // True means the base has shown the body itself, and neither the sign-in nor the connected
    // widgets may be touched in this pass.
    if (showSharedBody(body, state.error,
                       {.connectingMessage = QStringLiteral("Connecting to Google Cloud through Quelbo Helper\u2026"),
                        .failedTitle = QStringLiteral("Google Cloud connection failed"),
                        .toolSymbol = QuelboIcon("icloud.slash"),
                        .toolSymbolColour = content::errorRed(ink()),
                        .toolTitle = QStringLiteral("Google Cloud CLI is required"),
                        .toolMessage = QStringLiteral("Install the official gcloud CLI, then click Check Again."),
                        .installAddress = content::googleCloudInstallAddress(),
                        .installTitle = QStringLiteral("Install gcloud CLI")}))
        return;
    if (body == Body::signIn) {
        SignInKey key;
        key.running = state.authInProgress;
        key.link = state.extra.link;
        // An error left from an earlier attempt is kept out of the key while a new sign-in runs,
        // so the body shows progress and not the old failure.
        if (state.error && !state.authInProgress)
            key.failure = content::signInFailure(*state.error);
        // The key is copied into the maker, which therefore does not depend on this local.
        showBody(body, key, [this, key] { return makeSignInBody(key); });
        if (signInButton_)
            signInButton_->setEnabled(!state.authInProgress);
        // Whether the sign-in was cancelled is not part of the key, so pressing Cancel turns the
        // button off here without the body being made again for it.
        if (cancelButton_)
            cancelButton_->setEnabled(!state.extra.cancelled);
        return;
    }
    auto *connected = showConnectedBody(state.error, [this] { return makeConnected(); });
    // Indexes follow the order of the addCard() calls in makeConnected().
    const auto cards = connected->cards();
    cards[0]->setValue(content::googleCloudAccountValue(state.status));
    cards[1]->setValue(content::googleCloudConfigurationValue(state.status));
    if (projectButton_) {
        const QString project = content::googleCloudProjectValue(state.status);
        projectButton_->setText(project);
        projectButton_->setEnabled(content::googleCloudProjectButtonEnabled(state));
    }
    if (projectReason_) {
        const auto reason = content::googleCloudProjectButtonReason(state);
        projectReason_->setText(reason.value_or(QString()));
        projectReason_->setVisible(reason.has_value());
        // Set on each pass and not when the label is made, so that it follows the current ink.
        QuelboChromePainting::setTextAndButtonColour(projectReason_, ink().colour(QuelboColourRole::muted));
    }
    connected->setLists(content::googleCloudLists(state));
}
