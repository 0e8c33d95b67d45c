#include "QuelboAzureServicesSurface.h"

#include "QuelboCloudConnectedContent.h"
#include "QuelboCloudStatusViews.h"

#include "apps/quelbo/foundation/QuelboIcons.h"
#include "apps/quelbo/workspace/services/QuelboCloudController.h"

#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace content = QuelboCloudSurfaceContent;
using Body = content::Body;

namespace {
const QString providerTitle = QStringLiteral("Microsoft Azure");
}

QuelboAzureServicesSurface::QuelboAzureServicesSurface(QuelboWorkspaceSession &session, QWidget *parent)
    : QuelboCloudSurfaceBase(session, QStringLiteral("Refresh ") + providerTitle, true, parent)
{
    refreshNow();
}

QuelboCloudConnectedContent *QuelboAzureServicesSurface::connectedContent() const
{
    return shownBody() == Body::connected ? static_cast<QuelboCloudConnectedContent *>(body()) : nullptr;
}

void QuelboAzureServicesSurface::refreshAction() { cloud().refreshAzure(); }

void QuelboAzureServicesSurface::signOutRequested()
{
    const QPointer<QuelboCloudController> controller(&cloud());
    confirmSignOut(QStringLiteral("Sign out of Microsoft Azure?"),
                   QStringLiteral("This clears the local Azure CLI session. Cloud resources are not changed."), [controller] {
                       if (controller)
                           controller->signOutOfAzure();
                   });
}

QWidget *QuelboAzureServicesSurface::makeConnected()
{
    auto *connected = new QuelboCloudConnectedContent(cloud(), ink());
    connected->addCard(new QuelboCloudSummaryCard(QuelboIcon("person.crop.circle"), QStringLiteral("ACCOUNT"), ink()));
    auto *card = new QuelboCloudSummaryCard(QuelboIcon("rectangle.stack"), QStringLiteral("SUBSCRIPTION"), ink());
    auto *menu = makeCloudMenuButton(QStringLiteral("Select the active Azure subscription"), ink(), nullptr);
    card->setValueWidget(menu);
    subscriptionMenu_ = menu;
    menuSubscriptions_.clear();
    connected->addCard(card);
    return connected;
}

void QuelboAzureServicesSurface::updateSubscriptionMenu()
{
    if (!subscriptionMenu_)
        return;
    const auto &state = cloud().azure();
    subscriptionMenu_->setText(content::azureSubscriptionValue(state.status));
    subscriptionMenu_->setEnabled(content::azureSubscriptionMenuEnabled(state));
    const auto subscriptions = state.status ? state.status->subscriptions : QList<QuelboHelperWire::AzureSubscription>();
    if (subscriptions == menuSubscriptions_ && !subscriptionMenu_->menu()->isEmpty())
        return;
    menuSubscriptions_ = subscriptions;
    QMenu *menu = subscriptionMenu_->menu();
    menu->clear();
    const QPointer<QuelboCloudController> controller(&cloud());
    for (const auto &subscription : subscriptions)
        connect(menu->addAction(subscription.name), &QAction::triggered, this, [controller, id = subscription.id] {
            if (controller)
                controller->selectAzureSubscription(id);
        });
}

void QuelboAzureServicesSurface::refresh()
{
    const auto &state = cloud().azure();
    showHeader({QuelboIcon("square.stack.3d.up.fill"), providerTitle, content::azureStatusLine(state), state.error.has_value(),
                content::azureBusy(state)});
    // "Sign Out" stays on while a sign-in or sign-out runs; the controller
    // ignores a second one.
    showFooter({content::azureFooterCaption(state.status), content::azureSignOutShown(state.status), true});

    const Body body = content::azureBody(state);
    const auto refresh = [this] { refreshAction(); };
    switch (body) {
    case Body::connecting:
        showBody(body, 0, [this] {
            return new QuelboCloudConnectingRow(QStringLiteral("Connecting to Azure through Quelbo Helper\u2026"), ink());
        });
        break;
    case Body::connectionFailed:
        showBody(body, state.error, [&] { return new QuelboCloudConnectionFailedState(state.error, refresh, ink()); });
        break;
    case Body::cliRequired:
        showBody(body, 0, [&] {
            return new QuelboCloudMessageBlock(
                {QuelboIcon("wrench.and.screwdriver"), ink().palette.blue}, QStringLiteral("Azure CLI is required"),
                QStringLiteral("Install the official Azure CLI, then click Check Again."),
                new QuelboCloudRetryActions(refresh, content::azureInstallAddress(), QStringLiteral("Install Azure CLI"), ink()),
                ink());
        });
        break;
    case Body::signIn:
        showBody(body, 0, [&] {
            auto *signIn = makeProminentCloudButton(QStringLiteral("Sign In"), ink(), nullptr);
            const QPointer<QuelboCloudController> controller(&cloud());
            connect(signIn, &QPushButton::clicked, signIn, [controller] {
                if (controller)
                    controller->signInToAzure();
            });
            signInButton_ = signIn;
            return new QuelboCloudMessageBlock({QuelboIcon("person.crop.circle.badge.questionmark"), ink().palette.blue, 26, 0},
                                               QStringLiteral("Sign in to Microsoft Azure"),
                                               QStringLiteral("The Helper opens Microsoft's browser login. Quelbo never reads access tokens."),
                                               signIn, ink());
        });
        break;
    case Body::connected: {
        showBody(body, 0, [this] { return makeConnected(); });
        auto *connected = connectedContent();
        connected->setError(state.error);
        connected->cards()[0]->setValue(content::azureAccountValue(state.status));
        updateSubscriptionMenu();
        connected->setLists(content::azureLists(state));
        break;
    }
    }
}
