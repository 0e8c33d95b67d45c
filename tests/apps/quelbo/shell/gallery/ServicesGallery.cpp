// The services surface's Docker and cloud states in the project window's
// side column, where it is shown: a Docker engine of the test's own
// (containers, one with an 81-character name, and a start it refuses at
// length), the engine stopped, and the recorded gcloud and aws tools
// without credentials, after a failed sign-in, during a sign-in whose
// browser did not open, and signed in to an account whose projects cannot
// be listed.
#include "GallerySupport.h"

#include "apps/quelbo/environment/services/QuelboDockerContainerDetails.h"
#include "apps/quelbo/environment/services/QuelboDockerDetailCard.h"
#include "apps/quelbo/environment/services/QuelboDockerSection.h"
#include "apps/quelbo/environment/services/QuelboGCloudServicesSurface.h"
#include "apps/quelbo/environment/services/QuelboServicesSidebar.h"
#include "apps/quelbo/environment/services/QuelboServicesSurface.h"
#include "apps/quelbo/environment/services/QuelboWholeText.h"
#include "apps/quelbo/environment/services/model/QuelboCloudController.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "support/TestDockerEngine.h"

#include <QScrollBar>

#include <QTemporaryDir>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

const QString longName = QStringLiteral("nightly-analytics-backfill-worker-for-the-regional-sales-dashboard-eu-west-000001");

class ServicesGallery : public ViewsGallery {
protected:
    static void SetUpTestSuite()
    {
        engine = new TestDockerEngine;
        tools = new QTemporaryDir;
        state = new QTemporaryDir;
        for (const char *tool : {"gcloud", "aws", "az"})
            QFile::link(QStringLiteral(QUELBO_CLOUD_TOOLS_DIR "/") + QLatin1String(tool), tools->filePath(QLatin1String(tool)));
        // Signed out of both clouds: the states a new user meets.
        for (const char *mark : {"gcloud-signed-out", "aws-signed-out"})
            QFile(state->filePath(QLatin1String(mark))).open(QIODevice::WriteOnly);
        QMap<QString, QString> variables;
        QString path = qEnvironmentVariable("PATH");
        if (engine->ready()) {
            variables = engine->clientEnvironment();
            path = engine->clientEnvironment().value(QStringLiteral("PATH")).section(u':', 0, 0) + u':' + path;
            engine->runSleeping(longName);
            engine->runSleeping(QStringLiteral("web"));
            engine->docker({QStringLiteral("create"), QStringLiteral("--network"), QStringLiteral("none"), QStringLiteral("--name"),
                            QStringLiteral("badcmd2"), TestDockerEngine::image(), QStringLiteral("/nonexistent")});
        }
        // The recorded cloud tools come first, before any real ones.
        variables.insert(QStringLiteral("PATH"), tools->path() + u':' + path);
        variables.insert(QStringLiteral("FAKE_CLOUD_STATE"), state->path());
        openWindow(variables);
    }

    static void TearDownTestSuite()
    {
        ViewsGallery::TearDownTestSuite();
        delete engine;
        engine = nullptr;
        delete tools;
        delete state;
    }

    QuelboCloudController &cloud() { return session->services().cloud(); }

    // The services surface shown in the side column.
    QuelboServicesSurface *showServices()
    {
        workspaceParts(model()).layoutModel.showRightColumn(QuelboRightColumnSurface::services);
        QuelboServicesSurface *found = nullptr;
        QTest::qWaitFor([&] {
            for (auto *surface : window->findChildren<QuelboServicesSurface *>())
                if (surface->isVisible())
                    found = surface;
            return found != nullptr;
        }, 10000);
        settle(500);
        return found;
    }

    bool dockerRead()
    {
        return QTest::qWaitFor([&] { return !cloud().docker().refreshing && !cloud().docker().extra.operationContainerID; }, 60000);
    }

    QString idOf(const QString &name)
    {
        for (const auto &container : cloud().docker().lists.containers)
            if (container.name == name)
                return container.id;
        return {};
    }

    static inline TestDockerEngine *engine = nullptr;
    static inline QTemporaryDir *tools = nullptr;
    static inline QTemporaryDir *state = nullptr;
};

TEST_F(ServicesGallery, DockerContainersARefusalAndTheEngineGone)
{
    if (!engine->ready())
        GTEST_SKIP() << engine->reason().toStdString();
    QuelboServicesSurface *services = showServices();
    ASSERT_TRUE(services);
    cloud().refreshDocker();
    ASSERT_TRUE(dockerRead());
    ASSERT_FALSE(idOf(longName).isEmpty()) << cloud().docker().extra.statusText.toStdString();
    judgeAtBothSizes(*window, QStringLiteral("docker-dashboard"), firstSize);

    services->selectDockerItem({QuelboDockerSelection::Kind::container, idOf(longName)});
    judgeAtBothSizes(*window, QStringLiteral("docker-long-name"), firstSize);

    // Another theme makes the surface again; what it showed stays shown.
    const QuelboAppTheme theme = QuelboThemeManager::shared().selectedTheme();
    QuelboThemeManager::shared().applyTheme(theme == QuelboAppTheme::obsidian ? QuelboAppTheme::midnight : QuelboAppTheme::obsidian);
    settle(500);
    services = showServices();
    ASSERT_TRUE(services && services->dockerSection());
    auto *shown = qobject_cast<QuelboDockerContainerDetails *>(services->dockerSection()->bodyView());
    ASSERT_TRUE(shown) << "the theme change dropped the selection";
    EXPECT_EQ(shown->container().name, longName);
    QuelboThemeManager::shared().applyTheme(theme);
    settle(500);
    services = showServices();
    ASSERT_TRUE(services);

    // A reload keeps the shown row in sight, though the list was scrolled away from it.
    QuelboThemedListView *list = services->sidebar()->list();
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    cloud().refreshDocker();
    ASSERT_TRUE(dockerRead());
    settle(300);
    const auto row = services->sidebar()->rows().selectedRow();
    ASSERT_TRUE(row);
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(services->sidebar()->rows().index(*row))))
        << "row " << *row << " at " << list->visualRect(services->sidebar()->rows().index(*row)).y();
    // Opening a group leaves the list where the user scrolled it.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    const int scrolled = list->verticalScrollBar()->value();
    services->toggleDockerGroup(QuelboDockerGroup::networks);
    settle(300);
    EXPECT_GE(list->verticalScrollBar()->value(), scrolled);
    services->toggleDockerGroup(QuelboDockerGroup::networks);

    services->selectDockerItem({QuelboDockerSelection::Kind::container, idOf(QStringLiteral("badcmd2"))});
    settle(300);
    auto *details = qobject_cast<QuelboDockerContainerDetails *>(services->dockerSection()->bodyView());
    ASSERT_TRUE(details);
    ASSERT_FALSE(details->buttons().isEmpty());
    details->buttons().constFirst()->click();
    ASSERT_TRUE(dockerRead());
    settle(300);
    details = qobject_cast<QuelboDockerContainerDetails *>(services->dockerSection()->bodyView());
    ASSERT_TRUE(details && details->refusalText());
    judgeAtBothSizes(*window, QStringLiteral("docker-refusal"), firstSize);
    // The whole refusal takes its own room: the card below it starts under
    // its last line, and the page scrolls to both.
    const QWidget *text = details->refusalText();
    const QWidget *card = details->detailCard();
    EXPECT_GE(text->height(), details->refusalText()->wholeHeight(text->width()));
    // Nothing in it to scroll: the wheel over it scrolls the page.
    EXPECT_EQ(details->refusalText()->verticalScrollBar()->maximum(), 0);
    EXPECT_LE(details->refusalText()->document()->size().height(), details->refusalText()->viewport()->height());
    EXPECT_GT(card->y(), text->geometry().bottom()) << "the refusal ends at " << text->geometry().bottom() << ", the card starts at " << card->y();
    EXPECT_GE(card->parentWidget()->height(), card->geometry().bottom());

    // The engine stops under the open section.
    delete engine;
    engine = nullptr;
    cloud().refreshDocker();
    ASSERT_TRUE(dockerRead());
    settle(300);
    ASSERT_TRUE(services->dockerSection());
    ASSERT_EQ(services->dockerSection()->bodyKind(), QuelboDockerRules::Body::failure);
    judgeAtBothSizes(*window, QStringLiteral("docker-not-connected"), firstSize);
}

TEST_F(ServicesGallery, CloudsSignedOutAndSigningIn)
{
    QuelboServicesSurface *services = showServices();
    ASSERT_TRUE(services);

    services->selectService(QuelboServiceKind::aws);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (cloud().aws().status || cloud().aws().error) && !cloud().aws().refreshing; }, 30000));
    judgeAtBothSizes(*window, QStringLiteral("aws-configure-credentials"), firstSize);

    services->selectService(QuelboServiceKind::gcp);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return (cloud().googleCloud().status || cloud().googleCloud().error) && !cloud().googleCloud().refreshing;
    }, 30000));
    settle(300);
    QFile(state->filePath(QStringLiteral("gcloud-login-fails"))).open(QIODevice::WriteOnly);
    auto *gcloud = qobject_cast<QuelboGCloudServicesSurface *>(services->detailView());
    ASSERT_TRUE(gcloud && gcloud->signInButton());
    gcloud->signInButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gcloud->signInFailureLabel() != nullptr; }, 30000));
    judgeAtBothSizes(*window, QStringLiteral("gcloud-failed-sign-in"), firstSize);

    QFile::remove(state->filePath(QStringLiteral("gcloud-login-fails")));
    QFile(state->filePath(QStringLiteral("gcloud-login-waits"))).open(QIODevice::WriteOnly);
    gcloud->signInButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gcloud->cancelSignInButton() && gcloud->signInLinkButton(); }, 30000));
    judgeAtBothSizes(*window, QStringLiteral("gcloud-sign-in-link"), firstSize);
    gcloud->cancelSignInButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cloud().googleCloud().authInProgress; }, 30000));
    QFile::remove(state->filePath(QStringLiteral("gcloud-login-waits")));

    // Signed in, with projects the account may not list: why the Active
    // Project button is off stands under it, inside its card.
    QFile::remove(state->filePath(QStringLiteral("gcloud-signed-out")));
    QFile(state->filePath(QStringLiteral("gcloud-projects-fail"))).open(QIODevice::WriteOnly);
    cloud().refreshGoogleCloud();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gcloud->projectReasonLabel() && gcloud->projectReasonLabel()->isVisible(); }, 30000));
    judgeAtBothSizes(*window, QStringLiteral("gcloud-project-reason"), firstSize);
    const QWidget *reason = gcloud->projectReasonLabel();
    const QWidget *button = gcloud->projectButton();
    EXPECT_GT(reason->mapTo(window, QPoint(0, 0)).y(), button->mapTo(window, QPoint(0, button->height() - 1)).y());
}

} // namespace
