// The Google Cloud, AWS and Azure panes photographed in each state: not yet
// checked (the failed block), connecting, connected (with a linked service and a failed
// list), signed out, the tool missing, a tool that hangs, the project
// picker and the sign-out confirmation.
#include "apps/quelbo/environment/services/QuelboAWSServicesSurface.h"
#include "apps/quelbo/environment/services/QuelboAzureServicesSurface.h"
#include "apps/quelbo/environment/services/QuelboCloudConnectedContent.h"
#include "apps/quelbo/environment/services/QuelboCloudResourceColumn.h"
#include "apps/quelbo/environment/services/QuelboGCloudProjectPicker.h"
#include "apps/quelbo/environment/services/QuelboGCloudServicesSurface.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/environment/services/model/QuelboCloudController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "tests/apps/helper/StandInHelper.h"
#include "tests/support/ShotSupport.h"

#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QTest>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

using ShotSupport::settle;
using ShotSupport::shot;
using ShotSupport::waitFor;
using ShotSupport::write;

int main(int argc, char **argv)
{
    // Set before the application object exists, so resource lookups see it from the start. A value
    // that is already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QUELBO_RESOURCES"))
        qputenv("QUELBO_RESOURCES", QByteArray(QUELBO_BINARY_DIR) + "/share/quelbo");
    QApplication app(argc, argv);
    // Declared after the application and therefore destroyed before it.
    const QuelboApplicationThreadPool threadPool;
    StandInHelper helper;
    const TempHome &home = helper.home;
    const ShotSupport::Options options = ShotSupport::prepare(app);

    // The recorded tools are the Helper's whole PATH; flags are files beside them.
    const QString tools = home.path() + QStringLiteral("/tools");
    const QString state = home.path() + QStringLiteral("/tool-state");
    QDir().mkpath(tools);
    QDir().mkpath(state);
    // Links the three recorded tools under the names by which the real ones are called. As they
    // are links, hiding one later moves the link and not the recorded tool.
    for (const char *tool : {"gcloud", "aws", "az"})
        QFile::link(QStringLiteral(QUELBO_CLOUD_TOOLS_DIR "/") + tool, tools + "/" + tool);
    // Starts from the real environment but replaces PATH with the one folder. A gcloud, aws or az
    // installed on the machine is thus not found through it, and removing a link makes the tool
    // truly missing.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), tools);
    environment.insert(QStringLiteral("FAKE_CLOUD_STATE"), state);
    // Has to come before helper.start(): a QProcess takes over its environment when it starts, and
    // later changes do not reach the running process.
    helper.process().setProcessEnvironment(environment);
    // A flag is on while an empty file of that name exists. The tools find the folder through
    // FAKE_CLOUD_STATE, so a tool's behaviour can be changed while the Helper runs, without a
    // restart.
    const auto flag = [&](const QString &name, bool on) {
        if (on)
            write(state + "/" + name, "");
        else
            QFile::remove(state + "/" + name);
    };
    // Moves a tool's link out of the PATH folder into the state folder, or back. Hiding must be
    // paired with a later call that restores it, as the blocks below do.
    const auto hideTool = [&](const QString &tool, bool hidden) {
        if (hidden)
            QFile::rename(tools + "/" + tool, state + "/" + tool);
        else
            QFile::rename(state + "/" + tool, tools + "/" + tool);
    };

    const QString project = home.path() + QStringLiteral("/Projects/shop-api");
    write(project + "/app.py", "print('hello')\n");
    // A Helper that fails to start gives a warning and the run goes on, so look for this message
    // when the pictures show unexpected states.
    if (!helper.start())
        qWarning("The stand-in Helper did not start");
    QuelboWorkspaceSession::Services services;
    services.model.helperClient = &helper.client();
    auto session = std::make_shared<QuelboWorkspaceSession>(QUrl::fromLocalFile(project), services);
    QuelboWorkspaceModel *model = &session->model();
    // One controller serves the three panes below. Each block therefore puts its flags and tools
    // back before it ends.
    QuelboCloudController &cloud = session->services().cloud();
    // Waits until the Helper's status is known, so the first pictures do not depend on how fast it
    // starts.
    waitFor([&] { return model->helper().helperStatusChecked; });

    const QString prefix = options.prefix();
    // Saves a view at its present size and then again 200 wide. "aws-connected" gives
    // aws-connected.png and column-aws-connected.png. The picker and the confirmation are windows
    // of their own, so their names skip the second picture.
    const auto snap = [&](QWidget &view, const QString &name) {
        settle(350);
        shot(view).save(prefix + name + ".png");
        // The pane as the window's side column shows it, about 200 wide.
        if (!name.contains(QLatin1String("picker")) && !name.contains(QLatin1String("confirmation"))) {
            // The size is kept and restored afterwards, so the next picture of the same view is
            // not taken at column width.
            const QSize size = view.size();
            view.resize(200, size.height());
            settle(350);
            shot(view).save(prefix + "column-" + name + ".png");
            view.resize(size);
        }
    };
    // Sizes and shows a view. Calling it again on a visible view just resizes it, which the narrow
    // Google Cloud picture uses.
    const auto pane = [&](QWidget *view, int width = 900, int height = 560) {
        view->resize(width, height);
        view->show();
        return view;
    };

    // ---- Google Cloud -------------------------------------------------------------------------
    {
        std::unique_ptr<QuelboGCloudServicesSurface> view(new QuelboGCloudServicesSurface({cloud, workspaceParts(*model).helperStatus}));
        pane(view.get());
        // Taken before any refresh, so the pane shows the state in which nothing has been checked.
        snap(*view, "gcloud-not-checked");
        cloud.refreshGoogleCloud();
        // There is no wait between the refresh and this picture, because the connecting state
        // lasts only while the check is running.
        snap(*view, "gcloud-connecting");
        waitFor([&] { return !cloud.googleCloud().refreshing; });
        // The first service linked to the project.
        auto *connected = view->connectedContent();
        // If the refresh did not lead to a connected pane with columns, the linking step is
        // skipped and the next picture shows the pane as it is.
        if (connected && !connected->columns().isEmpty()) {
            // The menu has no parent, so the unique_ptr owns it. Its first action is triggered
            // directly and the menu is never opened on screen.
            const std::unique_ptr<QMenu> menu(connected->columns()[0]->makeMenu(0, nullptr));
            if (menu)
                menu->actions().first()->trigger();
        }
        snap(*view, "gcloud-connected");
        view->openProjectPicker();
        settle(200);
        // The picker is fetched after the short settle and may be null, in which case its two
        // pictures are left out.
        if (auto *picker = view->projectPicker()) {
            snap(*picker, "gcloud-picker");
            // Types a search that is meant to match no project, for the picture of the empty
            // result.
            QTest::keyClicks(picker->searchField(), QStringLiteral("xyz"));
            snap(*picker, "gcloud-picker-empty");
            picker->reject();
        }
        pane(view.get(), 460, 560);
        snap(*view, "gcloud-connected-narrow");
        // Back to the full width, so the states that follow are pictured at the same size as the
        // earlier ones.
        pane(view.get());
        flag("gcloud-signed-out", true);
        cloud.refreshGoogleCloud();
        waitFor([&] { return !cloud.googleCloud().refreshing; });
        snap(*view, "gcloud-sign-in");
        // Signing out is undone before the tool is hidden, so the next picture shows the missing
        // tool alone and not a mix of the two causes.
        flag("gcloud-signed-out", false);
        hideTool("gcloud", true);
        cloud.refreshGoogleCloud();
        waitFor([&] { return !cloud.googleCloud().refreshing; });
        snap(*view, "gcloud-cli-required");
        hideTool("gcloud", false);
    }

    // ---- AWS ---------------------------------------------------------------------------------
    {
        std::unique_ptr<QuelboAWSServicesSurface> view(new QuelboAWSServicesSurface({cloud, workspaceParts(*model).helperStatus}));
        pane(view.get());
        snap(*view, "aws-not-checked");
        // A tool that hangs on the first check keeps the pane connecting
        // until the Helper gives up on it.
        flag("aws-hang", true);
        cloud.refreshAWS();
        snap(*view, "aws-connecting");
        // The hanging tool does not answer by itself, so refreshing ends only when the Helper
        // gives up. That takes longer than an ordinary check, hence the explicit 45 seconds.
        waitFor([&] { return !cloud.aws().refreshing; }, 45000);
        snap(*view, "aws-first-check-timeout");
        // Clearing the hang and refreshing again takes the same pane from the timeout to the
        // connected state.
        flag("aws-hang", false);
        cloud.refreshAWS();
        waitFor([&] { return !cloud.aws().refreshing; });
        snap(*view, "aws-connected");
        flag("aws-signed-out", true);
        cloud.refreshAWS();
        waitFor([&] { return !cloud.aws().refreshing; });
        snap(*view, "aws-credentials");
        flag("aws-signed-out", false);
        // The same hang as at the start, but now the pane has been connected before. This is a
        // different state from a timeout on the first check and has its own picture.
        flag("aws-hang", true);
        cloud.refreshAWS();
        waitFor([&] { return !cloud.aws().refreshing; }, 45000);
        snap(*view, "aws-timeout");
        flag("aws-hang", false);
        hideTool("aws", true);
        cloud.refreshAWS();
        waitFor([&] { return !cloud.aws().refreshing; });
        snap(*view, "aws-cli-required");
        hideTool("aws", false);
    }

    // ---- Azure -------------------------------------------------------------------------------
    {
        std::unique_ptr<QuelboAzureServicesSurface> view(new QuelboAzureServicesSurface({cloud, workspaceParts(*model).helperStatus}));
        pane(view.get());
        snap(*view, "azure-not-checked");
        cloud.refreshAzure();
        waitFor([&] { return !cloud.azure().refreshing; });
        snap(*view, "azure-connected");
        // The click asks for confirmation first, which is what is pictured. Rejecting the box
        // below leaves the account signed in.
        view->signOutButton()->click();
        settle(200);
        if (QMessageBox *box = view->signOutConfirmation()) {
            snap(*box, "azure-sign-out-confirmation");
            box->reject();
        }
        // The signed-out state comes from the flag and a refresh, not from the button, so it does
        // not depend on the confirmation box having appeared.
        flag("az-signed-out", true);
        cloud.refreshAzure();
        waitFor([&] { return !cloud.azure().refreshing; });
        snap(*view, "azure-sign-in");
        flag("az-signed-out", false);
        hideTool("az", true);
        cloud.refreshAzure();
        waitFor([&] { return !cloud.azure().refreshing; });
        snap(*view, "azure-cli-required");
        hideTool("az", false);
    }
    return 0;
}
