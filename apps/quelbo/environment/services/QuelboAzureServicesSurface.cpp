/*
 * Shows the Azure state held by the controller as one pane, with sign-in and sign-out handed to
 * controller methods. Each refresh() writes the header and footer, then shows a shared body
 * through the base class, a sign-in block, or the connected body with its cards and lists. The
 * subscription menu exists only in the connected body: makeConnected() creates it empty and
 * updateSubscriptionMenu() fills it from the state. Both widget pointers are guarded, so they turn
 * null when the body that holds them is deleted.
 */
#include "QuelboAzureServicesSurface.h"

#include "QuelboCloudConnectedContent.h"
#include "QuelboCloudStatusViews.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/environment/services/model/QuelboCloudController.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace content = QuelboCloudSurfaceContent;
using Body = content::Body;

namespace {
const QString providerTitle = QStringLiteral("Microsoft Azure");
}

QuelboAzureServicesSurface::QuelboAzureServicesSurface(QuelboServicesViewModels models, QWidget *parent)
    : QuelboCloudSurfaceBase(models, QStringLiteral("Refresh ") + providerTitle, &QuelboCloudController::refreshAzure,
                             SignOut{QStringLiteral("Sign out of Microsoft Azure?"),
                                     QStringLiteral("This clears the local Azure CLI session. Cloud resources are not changed."),
                                     &QuelboCloudController::signOutOfAzure},
                             parent)
{
    // Started here and not in the base constructor, where a virtual call would not yet reach this
    // class's refresh().
    refreshNow();
}

// The order of the addCard calls matters: refresh() writes the account to card 0, while card 1
// takes its value from the menu.
QuelboCloudConnectedContent *QuelboAzureServicesSurface::makeConnected()
{
    auto *connected = new QuelboCloudConnectedContent(cloud(), ink());
    connected->addCard(new QuelboCloudSummaryCard(QuelboIcon("person.crop.circle"), QStringLiteral("ACCOUNT"), ink()));
    auto *card = new QuelboCloudSummaryCard(QuelboIcon("rectangle.stack"), QStringLiteral("SUBSCRIPTION"), ink());
    auto *menu = makeCloudMenuButton(QStringLiteral("Select the active Azure subscription"), ink(), nullptr);
    card->setValueWidget(menu);
    subscriptionMenu_ = menu;
    // The new menu has no entries, so the remembered subscriptions are dropped with the old one
    // and the next update fills it.
    menuSubscriptions_.clear();
    connected->addCard(card);
    return connected;
}

void QuelboAzureServicesSurface::updateSubscriptionMenu()
{
    // Null until the connected body is first built, and after that body is deleted.
    if (!subscriptionMenu_)
        return;
    const auto &state = cloud().azure();
    subscriptionMenu_->setText(content::azureSubscriptionValue(state.status));
    subscriptionMenu_->setEnabled(content::azureSubscriptionMenuEnabled(state));
    const auto subscriptions = state.status ? state.status->subscriptions : QList<QuelboHelperWire::AzureSubscription>();
    // An unchanged list leaves the entries alone, so a refresh does not empty a menu the user has
    // open. The test for an empty menu lets a newly built one be filled. Text and enabled state
    // are set above this return because they can change while the list stays the same.
    if (subscriptions == menuSubscriptions_ && !subscriptionMenu_->menu()->isEmpty())
        return;
    menuSubscriptions_ = subscriptions;
    QMenu *menu = subscriptionMenu_->menu();
    // Clearing also deletes the actions the menu owns, and their connections go with them, so old
    // entries leave no handlers behind.
    menu->clear();
    const QPointer<QuelboCloudController> controller(&cloud());
    // The entry shows the name but sends the id, so two subscriptions with the same name would
    // still be told apart. The id is copied into the handler because the list may be replaced
    // before the click.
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
    // When the base class has shown the body, the sign-in and connected steps below are skipped.
    if (showSharedBody(body, state.error,
                       {.connectingMessage = QStringLiteral("Connecting to Azure through Quelbo Helper\u2026"),
                        .toolSymbol = QuelboIcon("wrench.and.screwdriver"),
                        .toolSymbolColour = ink().colour(QuelboColourRole::accent),
                        .toolTitle = QStringLiteral("Azure CLI is required"),
                        .toolMessage = QStringLiteral("Install the official Azure CLI, then click Check Again."),
                        .installAddress = content::azureInstallAddress(),
                        .installTitle = QStringLiteral("Install Azure CLI")}))
        return;
    if (body == Body::signIn) {
        // The block is built from fixed texts and nothing in the state, so a constant key is
        // enough.
        showBody(body, 0, [this] {
            auto *block = makeSignInBlock(0, QStringLiteral("Sign in to Microsoft Azure"),
                                          QStringLiteral("The Helper opens Microsoft's browser login. Quelbo never reads access tokens."),
                                          &QuelboCloudController::signInToAzure);
            // The cast is not checked at run time: makeSignInBlock must return a block whose
            // controls widget is a QPushButton.
            signInButton_ = static_cast<QPushButton *>(block->controls());
            return block;
        });
        return;
    }
    auto *connected = showConnectedBody(state.error, [this] { return makeConnected(); });
    connected->cards()[0]->setValue(content::azureAccountValue(state.status));
    // Must follow showConnectedBody, whose builder sets subscriptionMenu_; before it, the first
    // connected refresh would find no menu.
    updateSubscriptionMenu();
    connected->setLists(content::azureLists(state));
}
