#include "QuelboGCloudServicesSurface.h"

#include "QuelboCloudConnectedContent.h"
#include "QuelboCloudStatusViews.h"
#include "QuelboGCloudProjectPicker.h"

#include "apps/quelbo/foundation/QuelboIcons.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/environment/services/model/QuelboCloudController.h"

#include <QPushButton>
#include <QToolButton>

namespace content = QuelboCloudSurfaceContent;
using Body = content::Body;

QuelboGCloudServicesSurface::QuelboGCloudServicesSurface(QuelboServicesViewModels models, QWidget *parent)
    : QuelboCloudSurfaceBase(models, QStringLiteral("Refresh GCP services"), &QuelboCloudController::refreshGoogleCloud,
                             SignOut{QStringLiteral("Sign out of Google Cloud?"),
                                     QStringLiteral("This revokes the active gcloud account on this Mac. Cloud resources are not changed."),
                                     &QuelboCloudController::signOutOfGoogleCloud},
                             parent)
{
    refreshNow();
}

void QuelboGCloudServicesSurface::openProjectPicker()
{
    if (picker_)
        return;
    picker_ = new QuelboGCloudProjectPicker(cloud(), ink(), window());
    picker_->setAttribute(Qt::WA_DeleteOnClose);
    picker_->open();
}

QuelboCloudConnectedContent *QuelboGCloudServicesSurface::makeConnected()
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
        showBody(body, 0, [this] {
            auto *block = makeSignInBlock(22, QStringLiteral("Sign in to Google Cloud"),
                                          QStringLiteral("The Helper opens Google's browser login. Quelbo never reads access tokens."),
                                          &QuelboCloudController::signInToGoogleCloud);
            signInButton_ = static_cast<QPushButton *>(block->controls());
            return block;
        });
        if (signInButton_)
            signInButton_->setEnabled(!state.authInProgress);
        return;
    }
    auto *connected = showConnectedBody(state.error, [this] { return makeConnected(); });
    const auto cards = connected->cards();
    cards[0]->setValue(content::googleCloudAccountValue(state.status));
    cards[1]->setValue(content::googleCloudConfigurationValue(state.status));
    if (projectButton_) {
        const QString project = content::googleCloudProjectValue(state.status);
        projectButton_->setText(project);
        projectButton_->setEnabled(content::googleCloudProjectButtonEnabled(state));
    }
    connected->setLists(content::googleCloudLists(state));
}
