/*
 * Shows the AWS state held by the controller as one pane. Each refresh() writes the header and
 * footer, then lets content::awsBody choose the body: the base class takes the shared ones and
 * ends the refresh there, sign-in gives a credentials message, and the rest is the connected body
 * with cards and lists. The profile menu can stand in either of the last two, so both build it
 * with makeProfileCard() and updateProfileMenu() fills it afterwards. A chosen profile goes to the
 * controller, and the pane changes only when the controller's state is read again.
 */
#include "QuelboAWSServicesSurface.h"

#include "QuelboCloudConnectedContent.h"
#include "QuelboCloudStatusViews.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/environment/services/model/QuelboCloudController.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace content = QuelboCloudSurfaceContent;
using Body = content::Body;

namespace {
const QString providerTitle = QStringLiteral("Amazon Web Services");

// What the credentials state shows besides the profile menu.
struct CredentialsKey {
    QString message;
    // True when at least one profile is known. The names are not part of the key: going from two
    // profiles to three leaves it equal, and updateProfileMenu() brings in the new name.
    bool profileCard;
    // The body is built from both fields, so one built for an earlier key still fits only when
    // both are equal.
    bool operator==(const CredentialsKey &) const = default;
};
} // namespace

QuelboAWSServicesSurface::QuelboAWSServicesSurface(QuelboServicesViewModels models, QWidget *parent)
    : QuelboCloudSurfaceBase(models, QStringLiteral("Refresh ") + providerTitle, &QuelboCloudController::refreshAWS, std::nullopt, parent)
{
    // A virtual refresh() reaches this class's override only after the base constructor has ended,
    // so the first fill starts here.
    refreshNow();
}

QuelboCloudSummaryCard *QuelboAWSServicesSurface::makeProfileCard()
{
    auto *card = new QuelboCloudSummaryCard(QuelboIcon("person.text.rectangle"), QStringLiteral("PROFILE"), ink());
    auto *menu = makeCloudMenuButton(QStringLiteral("Select the active AWS profile"), ink(), nullptr);
    card->setValueWidget(menu);
    profileMenu_ = menu;
    // The remembered names and the entries are cleared together, so the next updateProfileMenu()
    // fills this menu even when the profiles are the same as in the card before it.
    menuProfiles_.clear();
    menu->menu()->clear();
    return card;
}

void QuelboAWSServicesSurface::updateProfileMenu()
{
    // The guarded pointer is null before the first card is made and again once the body that held
    // the menu is deleted.
    if (!profileMenu_)
        return;
    const auto &state = cloud().aws();
    profileMenu_->setText(content::awsProfileValue(state.status));
    profileMenu_->setEnabled(content::awsProfileMenuEnabled(state));
    const QStringList profiles = state.status ? state.status->profiles : QStringList();
    // With "default" and "work" in the menu and the same two names in the state, the call ends
    // here and an open menu keeps its entries. A menu just made is empty and is filled whatever
    // the remembered names are.
    if (profiles == menuProfiles_ && !profileMenu_->menu()->isEmpty())
        return;
    menuProfiles_ = profiles;
    QMenu *menu = profileMenu_->menu();
    menu->clear();
    // The actions hold a guarded pointer and their own copy of the name, so a choice made after
    // the controller is gone does nothing.
    const QPointer<QuelboCloudController> controller(&cloud());
    for (const QString &profile : profiles)
        connect(menu->addAction(profile), &QAction::triggered, this, [controller, profile] {
            if (controller)
                controller->selectAWSProfile(profile);
        });
}

void QuelboAWSServicesSurface::refresh()
{
    const auto &state = cloud().aws();
    showHeader({QuelboIcon("server.rack"), providerTitle, content::awsStatusLine(state), state.error.has_value(), content::awsBusy(state)});
    showFooter({content::awsFooterCaption(state.status)});

    const Body body = content::awsBody(state);
    // True means that the base class has shown this body, so the code below must not replace it.
    if (showSharedBody(body, state.error,
                       {.connectingMessage = QStringLiteral("Connecting to AWS through Quelbo Helper\u2026"),
                        .toolSymbol = QuelboIcon("wrench.and.screwdriver"),
                        .toolSymbolColour = ink().colour(QuelboColourRole::accent),
                        .toolTitle = QStringLiteral("AWS CLI is required"),
                        .toolMessage = QStringLiteral("Install and configure the official AWS CLI, then click Check Again."),
                        .installAddress = content::awsInstallAddress(),
                        .installTitle = QStringLiteral("Install AWS CLI")}))
        return;
    if (body == Body::signIn) {
        // The status is dereferenced here, so awsBody may give signIn only when there is one.
        const CredentialsKey key{content::awsCredentialsMessage(state.status), !state.status->profiles.isEmpty()};
        // The builder captures locals by reference, key among them, so it must run before showBody
        // returns and must not be stored.
        showBody(body, key, [&] {
            auto *column = new QWidget;
            auto *layout = new QVBoxLayout(column);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(QuelboSpacing::wide);
            layout->addWidget(new QuelboCloudMessageBlock(
                                  {QuelboIcon("wrench.and.screwdriver"), ink().colour(QuelboColourRole::accent)}, QStringLiteral("Configure AWS credentials"),
                                  key.message,
                                  new QuelboCloudRetryActions([this] { refreshAction(); }, content::awsAuthenticationAddress(),
                                                              QStringLiteral("AWS CLI authentication"), ink()),
                                  ink()),
                              1);
            // Reset before the optional card: without profiles, updateProfileMenu() then returns
            // early instead of writing to the menu of an earlier body.
            profileMenu_ = nullptr;
            if (key.profileCard) {
                auto *cardRow = new QVBoxLayout;
                cardRow->setContentsMargins(QuelboSpacing::wide, 0, QuelboSpacing::wide, QuelboSpacing::wide);
                cardRow->addWidget(makeProfileCard());
                layout->addLayout(cardRow);
            }
            return column;
        });
        // Called outside the builder, so text and entries are renewed on each refresh that ends in
        // this state, not just when the body is built.
        updateProfileMenu();
        return;
    }
    auto *connected = showConnectedBody(state.error, [this] {
        auto *connected = new QuelboCloudConnectedContent(cloud(), ink());
        connected->addCard(new QuelboCloudSummaryCard(QuelboIcon("person.crop.circle"), QStringLiteral("ACCOUNT"), ink()));
        connected->addCard(makeProfileCard());
        connected->addCard(new QuelboCloudSummaryCard(QuelboIcon("globe"), QStringLiteral("REGION"), ink()));
        return connected;
    });
    // The indexes follow the addCard order above: 0 is the account, 1 the profile, 2 the region.
    // Card 1 is left out because its value is the menu.
    connected->cards()[0]->setValue(content::awsAccountValue(state.status));
    connected->cards()[2]->setValue(content::awsRegionValue(state.status));
    updateProfileMenu();
    connected->setLists(content::awsLists(state));
}
