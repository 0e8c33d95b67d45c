#include "QuelboGCloudServicesSurface.h"

#include "QuelboCloudConnectedContent.h"
#include "QuelboCloudStatusViews.h"
#include "QuelboGCloudProjectPicker.h"

#include "apps/quelbo/foundation/QuelboIcons.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/services/QuelboCloudController.h"

#include <QPushButton>
#include <QToolButton>

namespace content = QuelboCloudSurfaceContent;
using Body = content::Body;

QuelboGCloudServicesSurface::QuelboGCloudServicesSurface(QuelboWorkspaceSession &session, QWidget *parent)
    : QuelboCloudSurfaceBase(session, QStringLiteral("Refresh GCP services"), true, parent)
{
    refreshNow();
}

QuelboCloudConnectedContent *QuelboGCloudServicesSurface::connectedContent() const
{
    return shownBody() == Body::connected ? static_cast<QuelboCloudConnectedContent *>(body()) : nullptr;
}

void QuelboGCloudServicesSurface::refreshAction() { cloud().refreshGoogleCloud(); }

void QuelboGCloudServicesSurface::signOutRequested()
{
    const QPointer<QuelboCloudController> controller(&cloud());
    confirmSignOut(QStringLiteral("Sign out of Google Cloud?"),
                   QStringLiteral("This revokes the active gcloud account on this Mac. Cloud resources are not changed."),
                   [controller] {
                       if (controller)
                           controller->signOutOfGoogleCloud();
                   });
}

void QuelboGCloudServicesSurface::openProjectPicker()
{
    if (picker_)
        return;
    picker_ = new QuelboGCloudProjectPicker(cloud(), ink(), window());
    picker_->setAttribute(Qt::WA_DeleteOnClose);
    picker_->open();
}

QWidget *QuelboGCloudServicesSurface::makeConnected()
{
    auto *connected = new QuelboCloudConnectedContent(cloud(), ink());
    connected->addCard(new QuelboCloudSummaryCard(QuelboIcon("person.crop.circle"), QStringLiteral("ACCOUNT"), ink()));
    connected->addCard(new QuelboCloudSummaryCard(QuelboIcon("slider.horizontal.3"), QStringLiteral("CONFIGURATION"), ink()));
    auto *projectCard = new QuelboCloudSummaryCard(QuelboIcon("folder"), QStringLiteral("ACTIVE PROJECT"), ink(), nullptr, 5);
    auto *button = new QuelboCloudValueButton(QuelboIcon("magnifyingglass"), 9, true, ink());
    button->setToolTip(QStringLiteral("Select the active Google Cloud project"));
    connect(button, &QToolButton::clicked, this, &QuelboGCloudServicesSurface::openProjectPicker);
    projectCard->setValueWidget(button);
    projectButton_ = button;
    connected->addCard(projectCard);
    return connected;
}

void QuelboGCloudServicesSurface::refresh()
{
    const auto &state = cloud().googleCloud();
    showHeader({QuelboIcon("cloud.fill"), QStringLiteral("Google Cloud"), content::googleCloudStatusLine(state),
                state.error.has_value(), content::googleCloudBusy(state)});
    showFooter({content::googleCloudFooterCaption(state.status), content::googleCloudSignOutShown(state.status),
                !state.authInProgress});

    const Body body = content::googleCloudBody(state);
    const auto refresh = [this] { refreshAction(); };
    switch (body) {
    case Body::connecting:
        showBody(body, 0, [this] {
            return new QuelboCloudConnectingRow(QStringLiteral("Connecting to Google Cloud through Quelbo Helper\u2026"), ink());
        });
        break;
    case Body::connectionFailed:
        showBody(body, state.error, [&] {
            return new QuelboCloudConnectionFailedState(state.error, refresh, ink(), nullptr,
                                                        QStringLiteral("Google Cloud connection failed"));
        });
        break;
    case Body::cliRequired:
        showBody(body, 0, [&] {
            return new QuelboCloudMessageBlock(
                {QuelboIcon("icloud.slash"), content::errorRed(ink())}, QStringLiteral("Google Cloud CLI is required"),
                QStringLiteral("Install the official gcloud CLI, then click Check Again."),
                new QuelboCloudRetryActions(refresh, content::googleCloudInstallAddress(), QStringLiteral("Install gcloud CLI"), ink()),
                ink());
        });
        break;
    case Body::signIn:
        showBody(body, 0, [&] {
            auto *signIn = makeProminentCloudButton(QStringLiteral("Sign In"), ink(), nullptr);
            const QPointer<QuelboCloudController> controller(&cloud());
            connect(signIn, &QPushButton::clicked, signIn, [controller] {
                if (controller)
                    controller->signInToGoogleCloud();
            });
            signInButton_ = signIn;
            return new QuelboCloudMessageBlock(
                {QuelboIcon("person.crop.circle.badge.questionmark"), ink().palette.blue, 26},
                QStringLiteral("Sign in to Google Cloud"),
                QStringLiteral("The Helper opens Google's browser login. Quelbo never reads access tokens."), signIn, ink());
        });
        if (signInButton_)
            signInButton_->setEnabled(!state.authInProgress);
        break;
    case Body::connected: {
        showBody(body, 0, [this] { return makeConnected(); });
        auto *connected = connectedContent();
        connected->setError(state.error);
        const auto cards = connected->cards();
        cards[0]->setValue(content::googleCloudAccountValue(state.status));
        cards[1]->setValue(content::googleCloudConfigurationValue(state.status));
        if (projectButton_) {
            const QString project = content::googleCloudProjectValue(state.status);
            projectButton_->setText(project);
            projectButton_->setEnabled(content::googleCloudProjectButtonEnabled(state));
        }
        connected->setLists(content::googleCloudLists(state));
        break;
    }
    }
}
