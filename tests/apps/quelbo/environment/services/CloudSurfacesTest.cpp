/*
 * Drives the Google Cloud, AWS and Azure panes as a user would, with clicks, keys and menus, and
 * checks what they show against the cloud controller, the stored project and the command lines the
 * tools logged. A fixture test calls openCloud(), or openServices() alone, then show() for a pane,
 * and settle() to wait for the controller and bring the pane up to date. The order matters, since
 * show() reads the model that opening the services creates. The plain tests at the end build
 * single widgets with no Helper and no controller.
 */
#include "tests/apps/quelbo/workspace/services/ServicesFixture.h"

#include "apps/quelbo/environment/services/QuelboAWSServicesSurface.h"
#include "apps/quelbo/environment/services/QuelboAzureServicesSurface.h"
#include "apps/quelbo/environment/services/QuelboCloudConnectedContent.h"
#include "apps/quelbo/environment/services/QuelboCloudResourceColumn.h"
#include "apps/quelbo/environment/services/QuelboCloudResourceDelegate.h"
#include "apps/quelbo/environment/services/QuelboCloudStatusViews.h"
#include "apps/quelbo/environment/services/QuelboGCloudProjectPicker.h"
#include "apps/quelbo/environment/services/QuelboGCloudServicesSurface.h"
#include "apps/quelbo/environment/services/QuelboServicesSurface.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/workspace/chrome/QuelboSpinner.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/environment/services/model/QuelboCloudController.h"
#include "apps/quelbo/environment/services/model/QuelboCloudResourcesModel.h"
#include "apps/quelbo/environment/services/model/QuelboGCloudProjectsModel.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace content = QuelboCloudSurfaceContent;
using Body = content::Body;

namespace {


// Keeps the menu's own order, so comparing the result with a whole list checks the order and the
// absence of further entries as well as the titles.
QStringList titles(const QMenu *menu)
{
    QStringList result;
    for (const QAction *action : menu->actions())
        result.append(action->text());
    return result;
}

// Compares the full button text and gives the first match, or null when the box has no such
// button. Callers assert on the result before they click it.
QAbstractButton *buttonTitled(const QMessageBox *box, const QString &title)
{
    for (QAbstractButton *button : box->buttons())
        if (button->text() == title)
            return button;
    return nullptr;
}

// Same rule as buttonTitled: an exact title, the first match, null when there is none. The action
// comes back non-const so that a test can trigger it.
QAction *item(const QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

// Counts the rows in the column's model, which can differ from the number in the header: a list
// with an error has no model rows, yet its count label still counts what was loaded.
int rowCount(const QuelboCloudResourceColumn *column) { return column->resources().rowCount(); }
// Reads the model anew on each call, so a check made after refreshNow() sees the row as it is
// then.
const QuelboCloudResource &resource(const QuelboCloudResourceColumn *column, int row) { return column->resources().rowAt(row); }

// Whether the row offers an actions menu: the column makes one only then.
bool offersActions(QuelboCloudResourceColumn *column, int row)
{
    // The menu is made without a parent, so the unique_ptr is its sole owner and deletes it on
    // return. Nothing is triggered.
    const std::unique_ptr<QMenu> menu(column->makeMenu(row, nullptr));
    return menu != nullptr;
}

// The rectangle is in the coordinates of the list's viewport, as visualRect gives it. Events aimed
// at a row therefore go to viewport(), not to the list itself.
QRect rowRect(const QuelboCloudResourceColumn *column, int row)
{
    return column->listView()->visualRect(column->resources().index(row));
}

// The popup that a click on the row's trailing actions glyph opens.
QMenu *clickActions(QuelboCloudResourceColumn *column, int row)
{
    // The delegate paints the glyph and no widget stands there, so the click point is worked out
    // from the same frame function the delegate offers, applied to the row's rectangle.
    const QPoint glyph = QuelboCloudResourceDelegate::actionsFrame(rowRect(column, row)).center().toPoint();
    QTest::mouseClick(column->listView()->viewport(), Qt::LeftButton, {}, glyph);
    // Null when no popup is open or the popup is no menu, since qobject_cast passes null through.
    // The menu has to be shown without a nested event loop, otherwise mouseClick would not return
    // while it is open.
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// The Helper with the recorded cloud tools it is given (all three unless
// told) as its whole PATH, a folder for their state, and a log of what
// they were asked.
class CloudSurfacesTest : public ServicesTest {
protected:
    // Links the tools, completes the environment and opens the services last, so that the Helper's
    // settings are in place before anything can run a tool. An empty tool list gives a PATH with
    // no tools in it, which is how the missing-tools test works.
    QuelboCloudController &openCloud(QMap<QString, QString> variables = {},
                                     const QStringList &tools = {QStringLiteral("gcloud"), QStringLiteral("aws"), QStringLiteral("az")})
    {
        for (const QString &tool : tools) {
            // A test may call this twice with the same folder. QFile::link fails when the name
            // already exists, so a link left by the first call is kept instead of made again.
            if (!QFileInfo::exists(toolsDir.filePath(tool))) {
                EXPECT_TRUE(QFile::link(QStringLiteral(QUELBO_CLOUD_TOOLS_DIR "/") + tool, toolsDir.filePath(tool)));
            }
        }
        // insert() overwrites, so these three values win over the same keys passed by a caller.
        // With toolsDir as the whole PATH, a cloud tool installed on the machine cannot be found
        // by name.
        variables.insert(QStringLiteral("PATH"), toolsDir.path());
        variables.insert(QStringLiteral("FAKE_CLOUD_STATE"), stateDir.path());
        variables.insert(QStringLiteral("FAKE_CLOUD_LOG"), stateDir.filePath(QStringLiteral("calls.log")));
        setHelperEnvironment(variables);
        return openServices(true).cloud();
    }

    // One entry per logged line. A log that cannot be opened, as before the first call, gives an
    // empty list, and SkipEmptyParts drops the piece after the last newline. contains() on the
    // result compares whole lines, so a test must spell out the full command.
    QStringList calls() const
    {
        QFile log(stateDir.filePath(QStringLiteral("calls.log")));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Builds the pane on the model's cloud controller, so a services call must have created the
    // model first. The fixture owns one pane at a time: the new one is shown and then replaces the
    // old, which is deleted. References and pointers into an earlier pane end there.
    template <class Surface>
    Surface &show()
    {
        auto *made = new Surface(QuelboServicesViewModels{model.session->services().cloud(), workspaceParts(*model).helperStatus});
        // Wide enough for the cards and columns to stand side by side; the Google Cloud test
        // narrows the pane to 420 to see them stack.
        made->resize(860, 560);
        made->show();
        surface.reset(made);
        return *made;
    }

    // Waits for the pane to settle after the controller has.
    template <class Surface, class Condition>
    bool settle(Surface &view, Condition condition)
    {
        // The pane is refreshed even when the wait ran out, and the result tells which it was.
        // Tests wrap the call in ASSERT_TRUE, because the checks that follow mean nothing on a
        // controller that is still busy.
        const bool done = spinUntil(condition);
        view.refreshNow();
        return done;
    }

    // Reads the project store rather than the pane, so a check on it shows that a link was really
    // stored. Each call returns a fresh copy.
    QList<QuelboCloudServiceLink> storedLinks() const { return model->projectStore().project.cloudServiceLinks; }

    // Holds links to the tools, not copies. Every test gets a fixture object of its own, so both
    // folders start empty and are removed with it.
    QTemporaryDir toolsDir;
    // Receives the call log, and the marker files by which a test tells the gcloud tool to let a
    // sign-in wait or fail.
    QTemporaryDir stateDir;
    // Declared last, so the pane is destroyed before the two folders and before the members of the
    // base fixture.
    std::unique_ptr<QWidget> surface;
};

} // namespace

// A pane that was never checked and one whose check was refused share the connectionFailed body.
// They differ in their words and in the error colour: the first has a neutral status line, the
// second names the Helper as the reason in both the header and the body.
TEST_F(CloudSurfacesTest, WithoutTheHelperEachPaneAsksToCheckItAndCheckAgainSaysWhy)
{
    auto &cloud = openServices(false).cloud();
    auto &google = show<QuelboGCloudServicesSurface>();
    ASSERT_EQ(google.shownBody(), Body::connectionFailed);
    // The static_cast is valid because shownBody() was asserted just before. With EXPECT in its
    // place the test would go on and cast a block of another type.
    auto *failed = static_cast<QuelboCloudConnectionFailedState *>(google.body());
    EXPECT_EQ(failed->titleLabel()->text(), QStringLiteral("Google Cloud connection failed"));
    EXPECT_EQ(failed->messageLabel()->text(), QStringLiteral("Check Quelbo Helper and try again."));
    EXPECT_EQ(google.title()->subtitleLabel()->text(), QStringLiteral("Google Cloud has not been checked yet."));
    EXPECT_FALSE(google.title()->isError());
    EXPECT_FALSE(google.footer()->isHelperConnected());
    EXPECT_EQ(google.footer()->captionLabel()->text(), QStringLiteral("Read-only GCP resources"));
    // isVisibleTo asks whether the button would show if the pane does, so the answer does not
    // depend on the window being on the screen.
    EXPECT_FALSE(google.signOutButton()->isVisibleTo(&google));

    // No wait follows the click: without a Helper there is no answer to wait for, so the reason
    // must be there as soon as the pane is refreshed.
    QTest::mouseClick(failed->checkAgainButton(), Qt::LeftButton);
    google.refreshNow();
    const QString required = QStringLiteral("Quelbo Helper is required to connect to Google Cloud: it runs the command-line tools for Quelbo.");
    EXPECT_EQ(google.title()->subtitleLabel()->text(), required);
    EXPECT_TRUE(google.title()->isError());
    // The expected colour comes from the pane's own ink, which keeps the check true in a light or
    // a dark theme.
    EXPECT_EQ(google.headerSymbol()->colour(), content::errorRed(google.ink()));
    // body() is asked again instead of reusing the earlier pointer, so the check holds even if the
    // refresh built a new block.
    ASSERT_EQ(google.shownBody(), Body::connectionFailed);
    EXPECT_EQ(static_cast<QuelboCloudConnectionFailedState *>(google.body())->messageLabel()->text(), required);

    // AWS and Azure share the generic block and say the same of their own.
    auto &aws = show<QuelboAWSServicesSurface>();
    // The Google Cloud pane was deleted when show() stored this one, so its reference and the
    // pointer to its failed block are not used from here on.
    ASSERT_EQ(aws.shownBody(), Body::connectionFailed);
    EXPECT_EQ(static_cast<QuelboCloudConnectionFailedState *>(aws.body())->titleLabel()->text(), QStringLiteral("Cloud connection failed"));
    EXPECT_EQ(aws.title()->subtitleLabel()->text(), QStringLiteral("AWS has not been checked yet."));
    aws.refreshButton()->click();
    aws.refreshNow();
    EXPECT_EQ(static_cast<QuelboCloudConnectionFailedState *>(aws.body())->messageLabel()->text(),
              QStringLiteral("Quelbo Helper is required to connect to AWS: it runs the command-line tools for Quelbo."));
    auto &azure = show<QuelboAzureServicesSurface>();
    EXPECT_EQ(azure.title()->subtitleLabel()->text(), QStringLiteral("Azure has not been checked yet."));
    EXPECT_EQ(azure.refreshButton()->toolTip(), QStringLiteral("Refresh Microsoft Azure"));
    // Showing a pane by itself starts no load; here only the refresh buttons and selectService do
    // that.
    EXPECT_FALSE(cloud.azure().refreshing);
}

// Follows one pane from the first load, through the connected content and the project picker, to
// the reload for the chosen project. Each stage uses what the one before left behind, so the steps
// cannot be reordered.
TEST_F(CloudSurfacesTest, GoogleCloudConnectsListsItsResourcesAndPicksAnotherProject)
{
    auto &cloud = openCloud();
    auto &view = show<QuelboGCloudServicesSurface>();
    // The click starts the load at once, and the event loop does not run before the next checks.
    // That is what lets the test see the connecting state before any tool has answered.
    view.refreshButton()->click();
    view.refreshNow();
    // The first load shows the connecting state and the busy header.
    EXPECT_EQ(view.shownBody(), Body::connecting);
    EXPECT_TRUE(view.progress()->isVisibleTo(&view));
    EXPECT_FALSE(view.refreshButton()->isEnabled());
    ASSERT_TRUE(settle(view, [&] { return !cloud.googleCloud().refreshing; }));

    ASSERT_EQ(view.shownBody(), Body::connected);
    EXPECT_FALSE(view.progress()->isVisibleTo(&view));
    EXPECT_EQ(view.title()->subtitleLabel()->text(), QStringLiteral("Connected \u00B7 quelbo-demo"));
    EXPECT_EQ(view.footer()->captionLabel()->text(), QStringLiteral("gcloud 498.0.0"));
    EXPECT_TRUE(view.footer()->isHelperConnected());
    EXPECT_TRUE(view.signOutButton()->isVisibleTo(&view));
    auto *connected = view.connectedContent();
    ASSERT_TRUE(connected);
    EXPECT_FALSE(connected->errorBanner()->isVisibleTo(connected));
    EXPECT_EQ(connected->cards()[0]->valueLabel()->text(), QStringLiteral("dev@example.com"));
    EXPECT_EQ(connected->cards()[1]->valueLabel()->text(), QStringLiteral("default"));
    EXPECT_EQ(view.projectButton()->text(), QStringLiteral("quelbo-demo"));
    EXPECT_TRUE(view.projectButton()->isEnabled());

    // The three columns are Cloud Run, Compute Engine and Cloud SQL. The size is asserted first
    // because the code below indexes all three.
    const auto columns = connected->columns();
    ASSERT_EQ(columns.size(), 3);
    EXPECT_EQ(columns[0]->titleLabel()->text(), QStringLiteral("CLOUD RUN"));
    ASSERT_EQ(rowCount(columns[0]), 2);
    EXPECT_EQ(resource(columns[0], 0).title, QStringLiteral("api"));
    EXPECT_EQ(resource(columns[0], 0).stateWord, QStringLiteral("Ready"));
    // The dot takes the healthy green for a ready service and the faint ink for one that is not
    // ready, so a stopped resource does not look like an error.
    EXPECT_EQ(columns[0]->delegate().dotColour(resource(columns[0], 0)), content::healthyGreen(view.ink()));
    EXPECT_EQ(resource(columns[0], 1).stateWord, QStringLiteral("Not ready"));
    EXPECT_EQ(columns[0]->delegate().dotColour(resource(columns[0], 1)), view.ink().colour(QuelboColourRole::faint));
    // The accessible text joins title, detail and state with commas, so a screen reader gets in
    // words what the dot tells by colour. For a linked row it ends with the link as well.
    EXPECT_EQ(columns[0]->resources().index(0).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("api, ") + resource(columns[0], 0).detail + QStringLiteral(", Ready"));
    ASSERT_EQ(rowCount(columns[1]), 2);
    EXPECT_EQ(resource(columns[1], 0).detail, QStringLiteral("europe-west1-b \u00B7 e2-standard-4"));
    EXPECT_EQ(resource(columns[1], 1).stateWord, QStringLiteral("Terminated"));
    EXPECT_FALSE(offersActions(columns[1], 0)) << "Compute Engine instances cannot be linked";
    // The failed list shows its own error; the others keep their rows.
    EXPECT_EQ(rowCount(columns[2]), 0);
    // The list gives way to the message label. The count is 0 here because the failed call brought
    // no rows; a list with both rows and an error still counts its rows.
    EXPECT_FALSE(columns[2]->listView()->isVisibleTo(columns[2]));
    ASSERT_TRUE(columns[2]->messageLabel());
    EXPECT_TRUE(columns[2]->messageLabel()->text().contains(QStringLiteral("Cloud SQL Admin API has not been used")));
    EXPECT_EQ(columns[2]->countLabel()->text(), QStringLiteral("0"));

    // In a pane as narrow as the right column the lists stack.
    EXPECT_TRUE(connected->columnsSideBySide());
    // The resize reaches the layout through events, so processEvents() must run before the
    // arrangement is read. The switch between stacked and side by side lies somewhere between 420
    // and 860.
    view.resize(420, 560);
    QApplication::processEvents();
    EXPECT_FALSE(connected->columnsSideBySide());
    EXPECT_FALSE(connected->cardsSideBySide());
    view.resize(860, 560);
    QApplication::processEvents();
    EXPECT_TRUE(connected->cardsSideBySide());

    // The picker lists the projects with the active one marked and narrows them.
    QTest::mouseClick(view.projectButton(), Qt::LeftButton);
    auto *picker = view.projectPicker();
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->projects().rowCount(), 3);
    // Collecting the marked projects, rather than looking for one, makes the check fail both when
    // none is marked and when more than one is.
    QStringList active;
    for (const auto &entry : picker->projects().rows())
        if (entry.active)
            active.append(entry.project.projectID);
    EXPECT_EQ(active, QStringList{QStringLiteral("quelbo-demo")});
    EXPECT_TRUE(picker->projects().index(picker->projects().rowOf(QStringLiteral("quelbo-demo")).value())
                    .data(Qt::AccessibleTextRole).toString().endsWith(QStringLiteral("active project")));
    // The capitals check that the filter ignores case: PROD-4 is found in billing-prod-42, and the
    // other two projects drop out.
    QTest::keyClicks(picker->searchField(), QStringLiteral("PROD-4"));
    ASSERT_EQ(picker->projects().rowCount(), 1);
    EXPECT_FALSE(picker->emptyLabel()->isVisibleTo(picker));
    // keyClicks types after the text already there, so the filter is now PROD-4zzz, which matches
    // nothing. The empty label then takes the place of the list.
    QTest::keyClicks(picker->searchField(), QStringLiteral("zzz"));
    EXPECT_EQ(picker->projects().rowCount(), 0);
    EXPECT_TRUE(picker->emptyLabel()->isVisibleTo(picker));
    EXPECT_FALSE(picker->listView()->isVisibleTo(picker));
    // setText replaces the whole filter, unlike the typing above, and brings the one matching
    // project back.
    picker->searchField()->setText(QStringLiteral("billing"));
    ASSERT_EQ(picker->projects().rowCount(), 1);
    // From the keyboard: the list takes the focus and Return picks its row.
    picker->listView()->setFocus();
    // Home makes the first row current, so Return has a row to pick even if filtering left none
    // current.
    QTest::keyClick(picker->listView(), Qt::Key_Home);
    QTest::keyClick(picker->listView(), Qt::Key_Return);
    EXPECT_FALSE(picker->isVisible()) << "choosing a project closes the sheet";

    // While the project changes the header is busy and the button is off.
    view.refreshNow();
    // A project change has its own flag, separate from refreshing. The header has to be busy for
    // either, and both buttons are off so that no second request starts meanwhile.
    EXPECT_TRUE(cloud.googleCloud().selectionInProgress);
    EXPECT_TRUE(view.progress()->isVisibleTo(&view));
    EXPECT_FALSE(view.projectButton()->isEnabled());
    EXPECT_FALSE(view.refreshButton()->isEnabled());
    ASSERT_TRUE(settle(view, [&] { return !cloud.googleCloud().selectionInProgress; }));
    EXPECT_EQ(view.title()->subtitleLabel()->text(), QStringLiteral("Connected \u00B7 billing-prod-42"));
    EXPECT_EQ(view.projectButton()->text(), QStringLiteral("billing-prod-42"));
    // The content is fetched from the pane again, because it may have been rebuilt for the new
    // project. One service named invoices, where there were two before, shows that the lists were
    // loaded again and not merely relabelled.
    ASSERT_EQ(rowCount(view.connectedContent()->columns()[0]), 1);
    EXPECT_EQ(resource(view.connectedContent()->columns()[0], 0).title, QStringLiteral("invoices"));
    EXPECT_TRUE(calls().contains(QStringLiteral("gcloud config set project billing-prod-42")));
}

// A project holds one link per provider: linking another Cloud Run service
// replaces the first, in the rows and in the stored project.
TEST_F(CloudSurfacesTest, LinkingOneServiceThenAnotherLeavesOnlyTheSecond)
{
    // Links the first service by the glyph and the second by the context menu, then unlinks the
    // second from the keyboard, so the three ways to open a row's menu are each used once.
    auto &cloud = openCloud();
    cloud.refreshGoogleCloud();
    auto &view = show<QuelboGCloudServicesSurface>();
    ASSERT_TRUE(settle(view, [&] { return !cloud.googleCloud().refreshing; }));
    auto *run = view.connectedContent()->columns()[0];
    ASSERT_EQ(rowCount(run), 2);
    EXPECT_FALSE(resource(run, 0).linked);
    QMenu *menu = clickActions(run, 0);
    ASSERT_TRUE(menu) << "the trailing glyph opens the row's actions";
    // Comparing the full list shows that an unlinked row offers linking and nothing else.
    EXPECT_EQ(titles(menu), QStringList{QStringLiteral("Link to This Project")});
    item(menu, QStringLiteral("Link to This Project"))->trigger();
    // trigger() runs the action without closing the popup. It is closed by hand, or
    // activePopupWidget() would find this menu again in a later step.
    menu->close();
    view.refreshNow();
    // Linking needs no tool call, so a refresh is enough and nothing is waited for.
    EXPECT_TRUE(resource(run, 0).linked);
    EXPECT_TRUE(run->resources().index(0).data(Qt::AccessibleTextRole).toString().endsWith(QStringLiteral("linked to this project")));
    ASSERT_EQ(storedLinks().size(), 1);
    // The identifier puts provider, product, region and name together, so equal names in two
    // regions stay apart. The project the service belongs to is kept separately, as the scope.
    EXPECT_EQ(storedLinks()[0].id(), QStringLiteral("googleCloud:cloudRun:europe-west1:api"));
    EXPECT_EQ(storedLinks()[0].scopeID, QStringLiteral("quelbo-demo"));

    // The second service's link comes from its context menu.
    const QPoint inSecond = rowRect(run, 1).center();
    // The event carries the point twice, in viewport coordinates to find the row and in global
    // ones to place the menu. sendEvent delivers it at once and does not take ownership, so it can
    // live on the stack.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, inSecond, run->listView()->viewport()->mapToGlobal(inSecond));
    QApplication::sendEvent(run->listView()->viewport(), &menuEvent);
    auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(popup);
    item(popup, QStringLiteral("Link to This Project"))->trigger();
    popup->close();
    view.refreshNow();
    EXPECT_FALSE(resource(run, 0).linked);
    EXPECT_TRUE(resource(run, 1).linked);
    // Still one link: had the second been added beside the first, the size would be 2.
    ASSERT_EQ(storedLinks().size(), 1);
    EXPECT_EQ(storedLinks()[0].displayName, QStringLiteral("worker"));

    // From the keyboard: Return on the current row opens its actions, and
    // the row stays current while the link change updates the list.
    run->listView()->setFocus();
    // End moves to the last of the two rows, row 1, which is the linked one. Its menu therefore
    // offers Unlink.
    QTest::keyClick(run->listView(), Qt::Key_End);
    EXPECT_EQ(run->listView()->currentRow(), 1);
    QTest::keyClick(run->listView(), Qt::Key_Return);
    popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(popup);
    EXPECT_EQ(titles(popup), QStringList{QStringLiteral("Unlink from This Project")});
    item(popup, QStringLiteral("Unlink from This Project"))->trigger();
    popup->close();
    view.refreshNow();
    EXPECT_TRUE(storedLinks().isEmpty());
    EXPECT_FALSE(resource(run, 1).linked);
    // Had the link change rebuilt the list, the current row would be lost and a keyboard user
    // would have to start again from the top.
    EXPECT_EQ(run->listView()->currentRow(), 1);

    // A Compute row opens no menu.
    auto *compute = view.connectedContent()->columns()[1];
    const QPoint inCompute = rowRect(compute, 0).center();
    QContextMenuEvent computeEvent(QContextMenuEvent::Mouse, inCompute, compute->listView()->viewport()->mapToGlobal(inCompute));
    QApplication::sendEvent(compute->listView()->viewport(), &computeEvent);
    // This check counts on the Unlink menu having been closed above; any popup still open would
    // make it fail.
    EXPECT_FALSE(QApplication::activePopupWidget());
}

namespace {
// Both sign-in tests compare this with the link the pane offers, character for character, so it
// must stay equal to what the gcloud tool in the tools folder prints.
const QString signInLink = QStringLiteral(
    "https://accounts.google.com/o/oauth2/auth?response_type=code&client_id=32555940559.apps.googleusercontent.com&state=quelbo");
} // namespace

// A sign-in whose browser does not open: the page gcloud printed can be
// opened or copied while it waits, and Cancel ends it with nothing changed.
TEST_F(CloudSurfacesTest, ASignInOffersItsLinkWhileItWaitsAndCancelEndsIt)
{
    // Opening for writing creates the empty marker, and the temporary QFile closes it at the end
    // of the statement. Only its presence counts, and it must exist before the sign-in starts.
    QFile(stateDir.filePath(QStringLiteral("gcloud-login-waits"))).open(QIODevice::WriteOnly);
    auto &cloud = openCloud({{QStringLiteral("FAKE_GCLOUD_SIGNED_OUT"), QStringLiteral("1")}});
    cloud.refreshGoogleCloud();
    auto &view = show<QuelboGCloudServicesSurface>();
    ASSERT_TRUE(settle(view, [&] { return !cloud.googleCloud().refreshing; }));
    ASSERT_TRUE(view.signInButton());
    QTest::mouseClick(view.signInButton(), Qt::LeftButton);
    // Waits for the link and not for the end of the sign-in, which does not come by itself here:
    // the tool waits until Cancel.
    ASSERT_TRUE(settle(view, [&] { return cloud.googleCloud().extra.link.has_value(); }));
    EXPECT_EQ(*cloud.googleCloud().extra.link, signInLink);
    ASSERT_TRUE(view.signInLinkButton());
    EXPECT_EQ(view.signInLinkButton()->toolTip(), signInLink);
    EXPECT_FALSE(view.signInButton()->isEnabled());
    // Nothing to refresh while it runs, and it looks so.
    EXPECT_FALSE(view.refreshButton()->isEnabled());
    ASSERT_TRUE(view.cancelSignInButton());

    QTest::mouseClick(view.cancelSignInButton(), Qt::LeftButton);
    ASSERT_TRUE(settle(view, [&] { return !cloud.googleCloud().authInProgress; }));
    EXPECT_EQ(view.shownBody(), Body::signIn);
    // The text after << is evaluated only when the check fails, which is when error holds a value,
    // so the dereference is never reached with an empty one.
    EXPECT_FALSE(cloud.googleCloud().error) << cloud.googleCloud().error->toStdString();
    EXPECT_FALSE(view.title()->isError());
    EXPECT_FALSE(view.signInFailureLabel());
    // The pane has this button only while a sign-in runs. Afterwards the accessor gives null,
    // whereas the sign-in button stays and is enabled again.
    EXPECT_FALSE(view.cancelSignInButton());
    ASSERT_TRUE(view.signInButton());
    EXPECT_TRUE(view.signInButton()->isEnabled());
}

// A sign-in that fails says why, whole and as plain text, where the user
// signed in, with the sign-in page to open or copy.
TEST_F(CloudSurfacesTest, AFailedSignInShowsItsCauseWholeWithTheSignInPage)
{
    // As in the test before, a marker file chooses how the login behaves; with this one the tool
    // ends with an error instead of waiting.
    QFile(stateDir.filePath(QStringLiteral("gcloud-login-fails"))).open(QIODevice::WriteOnly);
    auto &cloud = openCloud({{QStringLiteral("FAKE_GCLOUD_SIGNED_OUT"), QStringLiteral("1")}});
    cloud.refreshGoogleCloud();
    auto &view = show<QuelboGCloudServicesSurface>();
    ASSERT_TRUE(settle(view, [&] { return !cloud.googleCloud().refreshing; }));
    QTest::mouseClick(view.signInButton(), Qt::LeftButton);
    // The condition is also true before a sign-in begins, so this wait depends on the click
    // setting authInProgress at once.
    ASSERT_TRUE(settle(view, [&] { return !cloud.googleCloud().authInProgress; }));
    ASSERT_TRUE(view.signInFailureLabel());
    const QString shown = view.signInFailureLabel()->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("Operation not supported"))) << shown.toStdString();
    // The long address in the tool's message is replaced by these words, as the button below
    // already carries it. The rest of the message stays, so the user can read the cause.
    EXPECT_TRUE(shown.contains(QStringLiteral("(the link below)"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("https://")));
    // Plain text keeps Qt from reading angle brackets in the tool's output as markup, and wrapping
    // lets the whole message show instead of one cut line.
    EXPECT_EQ(view.signInFailureLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(view.signInFailureLabel()->wordWrap());
    ASSERT_TRUE(view.signInLinkButton());
    EXPECT_EQ(view.signInLinkButton()->toolTip(), signInLink);
    // The pane has no accessor for this button, so it is looked up by its caption among the
    // children of the widget that holds the link button.
    QPushButton *copy = nullptr;
    for (QPushButton *button : view.signInLinkButton()->parentWidget()->findChildren<QPushButton *>())
        if (button->text() == u"Copy Link")
            copy = button;
    ASSERT_TRUE(copy);
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), signInLink);
}

// Runs in two parts, first signed out and then signed in. The account state is fixed by the
// Helper's environment, so the second part needs a new Helper and a new model.
TEST_F(CloudSurfacesTest, GoogleCloudSignInFailureStaysOnSignInAndSignOutAsksFirst)
{
    {
        // The inner block ends the life of the names cloud and view before the objects they refer
        // to are destroyed, and lets the second part use the same names.
        auto &cloud = openCloud({{QStringLiteral("FAKE_GCLOUD_SIGNED_OUT"), QStringLiteral("1")}});
        cloud.refreshGoogleCloud();
        auto &view = show<QuelboGCloudServicesSurface>();
        ASSERT_TRUE(settle(view, [&] { return !cloud.googleCloud().refreshing; }));
        ASSERT_EQ(view.shownBody(), Body::signIn);
        EXPECT_EQ(view.title()->subtitleLabel()->text(), QStringLiteral("Sign in to inspect GCP resources."));
        EXPECT_FALSE(view.signOutButton()->isVisibleTo(&view)) << "nobody to sign out";
        ASSERT_TRUE(view.signInButton());
        QTest::mouseClick(view.signInButton(), Qt::LeftButton);
        view.refreshNow();
        EXPECT_FALSE(view.signInButton()->isEnabled()) << "disabled while the sign-in runs";
        // The login attempt fails quickly here, so the end of authInProgress is all there is to
        // wait for; the error is then read from the status line.
        ASSERT_TRUE(settle(view, [&] { return !cloud.googleCloud().authInProgress; }));
        // The stand-in tool has no browser sign-in: its error stands in the
        // status line and the sign-in state stays.
        EXPECT_TRUE(view.title()->isError());
        EXPECT_TRUE(view.title()->subtitleLabel()->text().contains(QStringLiteral("Invalid choice")));
        EXPECT_EQ(view.shownBody(), Body::signIn);
        EXPECT_TRUE(view.signInButton()->isEnabled());
        EXPECT_TRUE(calls().contains(QStringLiteral("gcloud auth login --brief")));
    }
    // The order matters: the Helper stops and its flag is cleared so that it can start with other
    // variables, then the pane goes, and the model last, because the pane refers to the model's
    // controller.
    helper.stop();
    helperStarted = false;
    surface.reset();
    model.reset();
    auto &cloud = openCloud();
    cloud.refreshGoogleCloud();
    auto &view = show<QuelboGCloudServicesSurface>();
    ASSERT_TRUE(settle(view, [&] { return !cloud.googleCloud().refreshing; }));
    QTest::mouseClick(view.signOutButton(), Qt::LeftButton);
    // The confirmation opens without blocking, so the click returns and the pane hands out the
    // open box. That is why the test can press its buttons from the same code.
    QMessageBox *confirmation = view.signOutConfirmation();
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(confirmation->text(), QStringLiteral("Sign out of Google Cloud?"));
    EXPECT_EQ(confirmation->informativeText(),
              QStringLiteral("This revokes the active gcloud account on this computer. Cloud resources are not changed."));
    ASSERT_TRUE(buttonTitled(confirmation, QStringLiteral("Cancel")));
    buttonTitled(confirmation, QStringLiteral("Cancel"))->click();
    EXPECT_FALSE(cloud.googleCloud().authInProgress) << "Cancel asks nothing";
    // The box may go a moment after its button is clicked. Waiting until the pane no longer holds
    // it makes sure the second Sign Out opens a new one.
    ASSERT_TRUE(spinUntil([&] { return !view.signOutConfirmation(); }));

    QTest::mouseClick(view.signOutButton(), Qt::LeftButton);
    ASSERT_TRUE(view.signOutConfirmation());
    ASSERT_TRUE(buttonTitled(view.signOutConfirmation(), QStringLiteral("Sign Out")));
    buttonTitled(view.signOutConfirmation(), QStringLiteral("Sign Out"))->click();
    // Read straight after the click, with no events processed between: the flag is set when the
    // user confirms, not when the tool starts.
    EXPECT_TRUE(cloud.googleCloud().authInProgress);
    ASSERT_TRUE(settle(view, [&] { return !cloud.googleCloud().authInProgress; }));
    EXPECT_TRUE(calls().contains(QStringLiteral("gcloud auth revoke --quiet")));
    // The failed sign-out keeps the connected state with its error above the cards.
    ASSERT_EQ(view.shownBody(), Body::connected);
    EXPECT_TRUE(view.connectedContent()->errorBanner()->isVisibleTo(view.connectedContent()));
    // Both places show the same message, so the banner cannot say something other than the status
    // line.
    EXPECT_EQ(view.connectedContent()->errorBanner()->text(), view.title()->subtitleLabel()->text());
}

// Covers the account cards, the profile menu, a link made from App Runner and a change of profile.
// That change empties the pane first, unlike the change of an Azure subscription, which keeps the
// content.
TEST_F(CloudSurfacesTest, AwsShowsItsAccountAndAProfileChangeSendsTheNewProfile)
{
    auto &cloud = openCloud();
    cloud.refreshAWS();
    auto &view = show<QuelboAWSServicesSurface>();
    ASSERT_TRUE(settle(view, [&] { return !cloud.aws().refreshing; }));
    ASSERT_EQ(view.shownBody(), Body::connected);
    EXPECT_EQ(view.title()->subtitleLabel()->text(), QStringLiteral("default \u00B7 us-east-1"));
    EXPECT_EQ(view.footer()->captionLabel()->text(), QStringLiteral("2.15.30"));
    // The accessor gives null here: the AWS pane has no such button at all, while the other two
    // panes have one and hide it when nobody is signed in.
    EXPECT_FALSE(view.signOutButton());
    auto *connected = view.connectedContent();
    EXPECT_EQ(connected->cards()[0]->valueLabel()->text(), QStringLiteral("123456789012"));
    EXPECT_EQ(connected->cards()[2]->valueLabel()->text(), QStringLiteral("us-east-1"));
    QToolButton *profiles = view.profileMenuButton();
    ASSERT_TRUE(profiles);
    EXPECT_EQ(profiles->text(), QStringLiteral("default"));
    EXPECT_EQ(profiles->toolTip(), QStringLiteral("Select the active AWS profile"));
    // The extra parentheses are needed because the preprocessor would otherwise split the braced
    // list at its comma into separate macro arguments.
    EXPECT_EQ(titles(profiles->menu()), (QStringList{QStringLiteral("default"), QStringLiteral("staging")}));

    const auto columns = connected->columns();
    EXPECT_EQ(columns[0]->titleLabel()->text(), QStringLiteral("EC2 INSTANCES"));
    ASSERT_EQ(rowCount(columns[0]), 2);
    EXPECT_EQ(resource(columns[0], 0).stateWord, QStringLiteral("Running"));
    EXPECT_FALSE(offersActions(columns[0], 0));
    ASSERT_EQ(rowCount(columns[1]), 2);
    ASSERT_TRUE(offersActions(columns[1], 0)) << "App Runner services can be linked";
    EXPECT_EQ(columns[2]->titleLabel()->text(), QStringLiteral("RDS"));
    ASSERT_TRUE(columns[2]->messageLabel());
    EXPECT_TRUE(columns[2]->messageLabel()->text().contains(QStringLiteral("AccessDenied")));

    {
        // Makes the menu without showing it, which spares closing a popup. The block deletes it
        // once the action has run.
        const std::unique_ptr<QMenu> menu(columns[1]->makeMenu(0, nullptr));
        item(menu.get(), QStringLiteral("Link to This Project"))->trigger();
    }
    ASSERT_EQ(storedLinks().size(), 1);
    EXPECT_EQ(storedLinks()[0].provider, QuelboCloudServiceLink::Provider::amazonWebServices);
    // For AWS the scope of a link is the account number, where Google Cloud has the project and
    // Azure the subscription. The link can so be told from one of the same name in another
    // account.
    EXPECT_EQ(storedLinks()[0].scopeID, QStringLiteral("123456789012"));
    EXPECT_EQ(storedLinks()[0].region, QStringLiteral("us-east-1"));
    // A link stores an address only when it can be opened as it stands. Without a scheme the field
    // stays empty, while the Azure test has an https address that is kept.
    EXPECT_FALSE(storedLinks()[0].url) << "the address the tool gave has no scheme";

    // Choosing the other profile drops the status at once and asks again with it.
    item(profiles->menu(), QStringLiteral("staging"))->trigger();
    view.refreshNow();
    // The old status belongs to another account, so the pane goes back to connecting instead of
    // showing the default profile's resources under the name staging.
    EXPECT_EQ(view.shownBody(), Body::connecting);
    ASSERT_TRUE(settle(view, [&] { return !cloud.aws().refreshing; }));
    // The region chosen before goes with the new profile.
    EXPECT_EQ(view.title()->subtitleLabel()->text(), QStringLiteral("staging \u00B7 us-east-1"));
    EXPECT_EQ(view.connectedContent()->cards()[0]->valueLabel()->text(), QStringLiteral("210987654321"));
    // The log puts the profile in front of the command, which shows that the tool ran under
    // staging and not merely that the menu text changed.
    EXPECT_TRUE(calls().contains(QStringLiteral("aws profile=staging sts get-caller-identity --output json")));
    EXPECT_EQ(storedLinks().size(), 1) << "the link stays with the project";
}

// Credentials missing from one profile may exist in another, so the profile menu has to stay
// usable on the sign-in body. The tool's advice appears in both the status line and the block.
TEST_F(CloudSurfacesTest, AwsWithoutCredentialsExplainsAndStillOffersTheProfiles)
{
    auto &cloud = openCloud({{QStringLiteral("FAKE_AWS_SIGNED_OUT"), QStringLiteral("1")}});
    cloud.refreshAWS();
    auto &view = show<QuelboAWSServicesSurface>();
    ASSERT_TRUE(settle(view, [&] { return !cloud.aws().refreshing; }));
    ASSERT_EQ(view.shownBody(), Body::signIn);
    const QString message =
        QStringLiteral("Unable to locate credentials. You can configure credentials by running \"aws configure\".");
    EXPECT_EQ(view.title()->subtitleLabel()->text(), message);
    EXPECT_FALSE(view.title()->isError()) << "missing credentials are no failure";
    // findChildren searches the whole tree under the body. Exactly one block is expected, so the
    // explanation is not shown twice.
    const auto blocks = view.body()->findChildren<QuelboCloudMessageBlock *>();
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks[0]->titleLabel()->text(), QStringLiteral("Configure AWS credentials"));
    EXPECT_EQ(blocks[0]->messageLabel()->text(), message);
    // The block holds its controls as a plain widget. The cast gives null if they are of another
    // kind, and the next line stops the test before they are used.
    auto *retry = qobject_cast<QuelboCloudRetryActions *>(blocks[0]->controls());
    ASSERT_TRUE(retry);
    ASSERT_TRUE(retry->linkButton());
    EXPECT_EQ(retry->linkButton()->text(), QStringLiteral("AWS CLI authentication"));
    ASSERT_TRUE(view.profileMenuButton());
    EXPECT_EQ(titles(view.profileMenuButton()->menu()), (QStringList{QStringLiteral("default"), QStringLiteral("staging")}));
}

// A tool that never answers is stopped by the Helper after its time limit;
// the pane says so instead of waiting for ever.
TEST_F(CloudSurfacesTest, AnAwsToolThatHangsEndsWithTheTimeOutMessage)
{
    // The wait in settle() has to outlast the Helper's time limit, otherwise the assertion fails
    // before the message can arrive.
    auto &cloud = openCloud({{QStringLiteral("FAKE_AWS_HANG"), QStringLiteral("1")}});
    auto &view = show<QuelboAWSServicesSurface>();
    view.refreshButton()->click();
    view.refreshNow();
    EXPECT_EQ(view.shownBody(), Body::connecting);
    ASSERT_TRUE(settle(view, [&] { return !cloud.aws().refreshing; }));
    // A time-out has no body of its own: it ends on the sign-in body, with the reason in the
    // status line and the refresh button enabled for another try.
    EXPECT_EQ(view.shownBody(), Body::signIn);
    EXPECT_EQ(view.title()->subtitleLabel()->text(), QStringLiteral("aws did not finish within 30 seconds and was stopped."));
    EXPECT_TRUE(view.refreshButton()->isEnabled());
}

// Loads the three clouds together on an empty PATH and then shows each pane in turn. One table
// holds the texts, as the structure of the block is the same for all.
TEST_F(CloudSurfacesTest, MissingToolsShowWhatToInstall)
{
    auto &cloud = openCloud({}, {});
    cloud.refreshGoogleCloud();
    cloud.refreshAWS();
    cloud.refreshAzure();
    ASSERT_TRUE(spinUntil([&] { return !cloud.googleCloud().refreshing && !cloud.aws().refreshing && !cloud.azure().refreshing; }));
    struct Case {
        // Each pane is a different template instance of show(), so the table stores a function
        // that returns the common base. The lambdas spell out the reference return type; a deduced
        // one would be a value, and widgets cannot be copied.
        std::function<QuelboCloudSurfaceBase &()> show;
        QString title;
        QString link;
        QString statusStart;
    };
    const QList<Case> cases{
        {[&]() -> QuelboCloudSurfaceBase & { return show<QuelboGCloudServicesSurface>(); }, QStringLiteral("Google Cloud CLI is required"),
         QStringLiteral("Install gcloud CLI"), QStringLiteral("Google Cloud CLI was not found")},
        {[&]() -> QuelboCloudSurfaceBase & { return show<QuelboAWSServicesSurface>(); }, QStringLiteral("AWS CLI is required"),
         QStringLiteral("Install AWS CLI"), QStringLiteral("AWS CLI is not installed.")},
        {[&]() -> QuelboCloudSurfaceBase & { return show<QuelboAzureServicesSurface>(); }, QStringLiteral("Azure CLI is required"),
         QStringLiteral("Install Azure CLI"), QStringLiteral("Azure CLI is not installed.")},
    };
    for (const auto &c : cases) {
        // Each turn replaces the pane of the turn before, so this reference is good until the next
        // call of show().
        QuelboCloudSurfaceBase &view = c.show();
        // The title is added to the failure text because the same line runs for three clouds, and
        // the line number alone would not tell which one failed.
        ASSERT_EQ(view.shownBody(), Body::cliRequired) << c.title.toStdString();
        auto *block = static_cast<QuelboCloudMessageBlock *>(view.body());
        EXPECT_EQ(block->titleLabel()->text(), c.title);
        auto *retry = qobject_cast<QuelboCloudRetryActions *>(block->controls());
        ASSERT_TRUE(retry && retry->linkButton());
        EXPECT_EQ(retry->linkButton()->text(), c.link);
        // Only the beginning is compared, which leaves the advice after it free to change.
        EXPECT_TRUE(view.title()->subtitleLabel()->text().startsWith(c.statusStart)) << view.title()->subtitleLabel()->text().toStdString();
    }
    // Check Again asks once more.
    auto &azure = show<QuelboAzureServicesSurface>();
    static_cast<QuelboCloudRetryActions *>(static_cast<QuelboCloudMessageBlock *>(azure.body())->controls())->checkAgainButton()->click();
    // Checked right after the click and not waited for: that a new check began is the point, and
    // its result would be the same as before.
    EXPECT_TRUE(cloud.azure().refreshing);
}

// Azure names the active subscription in its status line and button. The test links a container
// app first and then switches, so the link carries the subscription that was active when it was
// made.
TEST_F(CloudSurfacesTest, AzureSwitchesSubscriptionAndLinksAContainerApp)
{
    auto &cloud = openCloud();
    cloud.refreshAzure();
    auto &view = show<QuelboAzureServicesSurface>();
    ASSERT_TRUE(settle(view, [&] { return !cloud.azure().refreshing; }));
    ASSERT_EQ(view.shownBody(), Body::connected);
    EXPECT_EQ(view.title()->subtitleLabel()->text(), QStringLiteral("Production"));
    EXPECT_EQ(view.footer()->captionLabel()->text(), QStringLiteral("Azure CLI 2.64.0"));
    EXPECT_TRUE(view.signOutButton()->isVisibleTo(&view));
    auto *connected = view.connectedContent();
    EXPECT_EQ(connected->cards()[0]->valueLabel()->text(), QStringLiteral("dev@example.com"));
    QToolButton *subscriptions = view.subscriptionMenuButton();
    ASSERT_TRUE(subscriptions);
    EXPECT_EQ(subscriptions->text(), QStringLiteral("Production"));
    // The menu order does not depend on which entry is active: Production is in use, yet Dev/Test
    // comes first.
    EXPECT_EQ(titles(subscriptions->menu()), (QStringList{QStringLiteral("Dev/Test"), QStringLiteral("Production")}));
    const auto columns = connected->columns();
    EXPECT_EQ(rowCount(columns[0]), 1);
    EXPECT_FALSE(offersActions(columns[0], 0));
    ASSERT_EQ(rowCount(columns[1]), 2);
    // An empty list that loaded without an error says so in neutral words, unlike the failed lists
    // of the other clouds, which show the error text.
    EXPECT_EQ(columns[2]->messageLabel()->text(), QStringLiteral("No resources"));
    EXPECT_EQ(columns[2]->countLabel()->text(), QStringLiteral("0"));

    {
        const std::unique_ptr<QMenu> menu(columns[1]->makeMenu(0, nullptr));
        item(menu.get(), QStringLiteral("Link to This Project"))->trigger();
    }
    ASSERT_EQ(storedLinks().size(), 1);
    EXPECT_EQ(storedLinks()[0].scopeID, QStringLiteral("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"));
    // Asserted before the dereference below, because the address of a link is optional.
    ASSERT_TRUE(storedLinks()[0].url);
    EXPECT_TRUE(storedLinks()[0].url->startsWith(QStringLiteral("https://web.kindocean-12ab34cd.westeurope.azurecontainerapps.io")));

    item(subscriptions->menu(), QStringLiteral("Dev/Test"))->trigger();
    view.refreshNow();
    EXPECT_TRUE(view.progress()->isVisibleTo(&view));
    EXPECT_FALSE(view.subscriptionMenuButton()->isEnabled());
    EXPECT_EQ(view.shownBody(), Body::connected) << "the content stays while the subscription changes";
    // The switch is tracked by selectionInProgress, so waiting for refreshing, as the first load
    // does, would not cover it.
    ASSERT_TRUE(settle(view, [&] { return !cloud.azure().selectionInProgress; }));
    EXPECT_EQ(view.title()->subtitleLabel()->text(), QStringLiteral("Dev/Test"));
    EXPECT_EQ(view.subscriptionMenuButton()->text(), QStringLiteral("Dev/Test"));
    EXPECT_TRUE(calls().contains(QStringLiteral("az account set --subscription 11111111-2222-3333-4444-555555555555")));
}

// Also checks that the click marks the sign-in as running before the tool answers; the settle()
// that follows relies on this.
TEST_F(CloudSurfacesTest, AzureSignedOutOffersSignInAndNoSignOut)
{
    auto &cloud = openCloud({{QStringLiteral("FAKE_AZ_SIGNED_OUT"), QStringLiteral("1")}});
    cloud.refreshAzure();
    auto &view = show<QuelboAzureServicesSurface>();
    ASSERT_TRUE(settle(view, [&] { return !cloud.azure().refreshing; }));
    ASSERT_EQ(view.shownBody(), Body::signIn);
    EXPECT_EQ(view.title()->subtitleLabel()->text(), QStringLiteral("Sign in to inspect Azure resources."));
    EXPECT_FALSE(view.signOutButton()->isVisibleTo(&view));
    ASSERT_TRUE(view.signInButton());
    QTest::mouseClick(view.signInButton(), Qt::LeftButton);
    EXPECT_TRUE(cloud.azure().authInProgress);
    ASSERT_TRUE(settle(view, [&] { return !cloud.azure().authInProgress; }));
    EXPECT_TRUE(view.title()->isError()) << "the stand-in tool cannot sign in";
    EXPECT_TRUE(calls().contains(QStringLiteral("az login --output none")));
}

// The services surface shows each cloud's pane when its row is chosen and
// loads the cloud the first time; a project picked, a profile changed.
TEST_F(CloudSurfacesTest, TheServicesSurfaceShowsEachCloudPaneAndLoadsItOnce)
{
    // Here the panes are reached through the surface that holds them, not through show(), so the
    // loading has to come from choosing a service. The test never calls a refresh on the
    // controller.
    QuelboWorkspaceSurfaceFactories factories;
    registerServicesSurface(factories);
    auto &cloud = openCloud();
    // The window's own factory: the clouds' panes come with it.
    auto *made = qobject_cast<QuelboServicesSurface *>(factories.resultsSurfaces[QuelboResultsSurface::services](
        *model.session, QuelboChromeColors::current(nullptr), QuelboToolSurfaceLayout::horizontal, nullptr));
    // The cast gives null if the factory made another type. The new surface has no parent, so the
    // fixture takes ownership on the next line, and it is deleted with the test.
    ASSERT_TRUE(made);
    surface.reset(made);
    made->resize(1100, 600);
    made->show();
    made->selectService(QuelboServiceKind::gcp);
    made->refreshNow();
    auto *google = qobject_cast<QuelboGCloudServicesSurface *>(made->detailView());
    ASSERT_TRUE(google);
    // Both halves are needed: before the load starts refreshing is false as well, and the presence
    // of a status shows that an answer came.
    ASSERT_TRUE(spinUntil([&] { return cloud.googleCloud().status.has_value() && !cloud.googleCloud().refreshing; }));
    google->refreshNow();
    ASSERT_EQ(google->shownBody(), Body::connected);
    google->openProjectPicker();
    ASSERT_TRUE(google->projectPicker());
    google->projectPicker()->searchField()->setText(QStringLiteral("billing"));
    auto *projects = google->projectPicker()->listView();
    ASSERT_EQ(google->projectPicker()->projects().rowCount(), 1);
    // Picks by mouse, where the earlier test used the keyboard. After filtering, the project
    // wanted is row 0, and its rectangle is in viewport coordinates.
    QTest::mouseClick(projects->viewport(), Qt::LeftButton, {}, projects->visualRect(projects->model()->index(0, 0)).center());
    ASSERT_TRUE(spinUntil([&] { return !cloud.googleCloud().selectionInProgress; }));
    EXPECT_EQ(cloud.googleCloud().status->activeProject, QStringLiteral("billing-prod-42"));

    made->selectService(QuelboServiceKind::aws);
    made->refreshNow();
    auto *aws = qobject_cast<QuelboAWSServicesSurface *>(made->detailView());
    ASSERT_TRUE(aws);
    ASSERT_TRUE(spinUntil([&] { return cloud.aws().status.has_value() && !cloud.aws().refreshing; }));
    aws->refreshNow();
    item(aws->profileMenuButton()->menu(), QStringLiteral("staging"))->trigger();
    // Choosing a profile drops the old status, so has_value() cannot be satisfied by the answer
    // for the default profile.
    ASSERT_TRUE(spinUntil([&] { return cloud.aws().status.has_value() && !cloud.aws().refreshing; }));
    EXPECT_TRUE(calls().contains(QStringLiteral("aws profile=staging sts get-caller-identity --output json")));

    // Back to Google Cloud: a new pane, and no second load of a loaded cloud.
    const int statusReads = calls().filter(QStringLiteral("gcloud config list")).size();
    made->selectService(QuelboServiceKind::gcp);
    made->refreshNow();
    EXPECT_NE(made->detailView(), nullptr);
    EXPECT_TRUE(qobject_cast<QuelboGCloudServicesSurface *>(made->detailView()));
    // A load that should not happen gives no signal to wait for. The pause leaves an unwanted call
    // time to reach the log before the count is compared.
    QTest::qWait(300);
    EXPECT_EQ(calls().filter(QStringLiteral("gcloud config list")).size(), statusReads);
    made->selectService(QuelboServiceKind::azure);
    made->refreshNow();
    EXPECT_TRUE(qobject_cast<QuelboAzureServicesSurface *>(made->detailView()));
}

// ---- The shared pieces on their own ------------------------------------------------------------

TEST(CloudStatusViews, RetryLinksOnlyToWebAddressesAndTheBadgeFollowsTheHelper)
{
    // Default colours are enough: the checks compare each widget with the same ink it was given.
    const QuelboChromeColors ink;
    int asked = 0;
    // A null string, a text without a scheme and a file address each give no link button, so a
    // press can open nothing but a web page. Check Again still works every time, which brings the
    // count to 3.
    for (const QString &address : {QString(), QStringLiteral("not a web address"), QStringLiteral("file:///etc/passwd")}) {
        QuelboCloudRetryActions alone([&] { ++asked; }, address, QStringLiteral("Install"), ink);
        EXPECT_FALSE(alone.linkButton()) << address.toStdString();
        alone.checkAgainButton()->click();
    }
    EXPECT_EQ(asked, 3);
    // An empty callback is accepted as long as the button is not pressed; only the link is looked
    // at here.
    QuelboCloudRetryActions linked({}, QStringLiteral("https://cloud.google.com/sdk/docs/install"), QStringLiteral("Install gcloud CLI"), ink);
    ASSERT_TRUE(linked.linkButton());
    EXPECT_EQ(linked.linkButton()->text(), QStringLiteral("Install gcloud CLI"));

    // With no reason given, the block falls back to its general advice and to the title that names
    // no provider.
    QuelboCloudConnectionFailedState failed(std::nullopt, {}, ink);
    EXPECT_EQ(failed.messageLabel()->text(), QStringLiteral("Check Quelbo Helper and try again."));
    EXPECT_EQ(failed.titleLabel()->text(), QStringLiteral("Cloud connection failed"));

    QuelboCloudReadOnlyBadge badge;
    badge.setContent(QStringLiteral("Read-only AWS resources"), false, ink);
    EXPECT_EQ(badge.helperSymbol()->colour(), ink.colour(QuelboColourRole::faint));
    // The same badge is filled a second time, which shows that a changed Helper state recolours
    // what is already there and is not read just once at the start.
    badge.setContent(QStringLiteral("Read-only AWS resources"), true, ink);
    EXPECT_EQ(badge.helperSymbol()->colour(), content::healthyGreen(ink));
    EXPECT_EQ(badge.helperLabel()->palette().color(QPalette::WindowText), content::healthyGreen(ink));
    EXPECT_EQ(badge.captionLabel()->text(), QStringLiteral("Read-only AWS resources"));

    QuelboCloudSurfaceTitle title;
    // The width is set before the text, and 160 pixels cannot hold the long AWS message.
    // shownText() gives the cut text as painted, ending in the ellipsis.
    title.resize(160, 30);
    title.setContent(QStringLiteral("Amazon Web Services"),
                     QStringLiteral("An error occurred (ExpiredToken) when calling the GetCallerIdentity operation: the token is expired"),
                     true, ink);
    EXPECT_TRUE(title.subtitleLabel()->shownText().endsWith(QStringLiteral("\u2026"))) << "one line, cut at its end";
    EXPECT_EQ(title.subtitleLabel()->colour(), content::errorRed(ink));
}

TEST(CloudResourceColumn, AnErrorReplacesTheRowsButTheCountKeepsThem)
{
    const QuelboChromeColors ink;
    // A null controller is allowed: the column still shows its rows but makes no menu for them.
    QuelboCloudResourceColumn column(nullptr, ink);
    // The list carries one row and an error at the same time, a mix the cloud tests above do not
    // produce. The row has a link, so the missing menu further down is due to the controller
    // alone.
    content::ResourceList list{QStringLiteral("cloud"), QStringLiteral("APP RUNNER"),
                               {{QStringLiteral("a"), QStringLiteral("api"), QStringLiteral("a.example.com"), QStringLiteral("Running"), true,
                                 QuelboCloudServiceLink{}}},
                               QStringLiteral("AccessDenied")};
    column.setList(list);
    EXPECT_EQ(rowCount(&column), 0);
    EXPECT_EQ(column.messageLabel()->text(), QStringLiteral("AccessDenied"));
    EXPECT_EQ(column.countLabel()->text(), QStringLiteral("1"));
    // Clearing the error and setting the list again must bring the row back and remove the message
    // label altogether, not just empty it.
    list.error.reset();
    column.setList(list);
    ASSERT_EQ(rowCount(&column), 1);
    EXPECT_FALSE(column.messageLabel());
    EXPECT_FALSE(offersActions(&column, 0)) << "without the controller there is nothing to link with";
    list.rows.clear();
    column.setList(list);
    EXPECT_EQ(column.messageLabel()->text(), QStringLiteral("No resources"));
    EXPECT_EQ(column.countLabel()->text(), QStringLiteral("0"));
}

// A refresh that brings one more resource inserts its row: the list is not
// reset, and the row the user is on stays current and selected.
TEST(CloudResourceColumn, ARefreshInsertsTheNewRowAndKeepsTheCurrentOne)
{
    const QuelboChromeColors ink;
    QuelboCloudResourceColumn column(nullptr, ink);
    // Uses the id as the title too, so each row is known by one word. The id is what lets a
    // refresh recognise a row that has moved.
    const auto row = [](const QString &id) {
        return content::ResourceRow{id, id, id + QStringLiteral(".example.com"), QStringLiteral("Running"), true, std::nullopt};
    };
    content::ResourceList list{QStringLiteral("cloud"), QStringLiteral("APP RUNNER"), {row(QStringLiteral("api")), row(QStringLiteral("worker"))},
                               std::nullopt};
    column.setList(list);
    column.show();
    // Row 1 is worker. This sets the position whose shift the refresh below has to follow.
    column.listView()->setCurrentRow(1);
    // The spies are attached after the first setList, so they count only what the refresh does.
    QSignalSpy inserted(&column.resources(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&column.resources(), &QAbstractItemModel::modelReset);

    // With billing in front, api moves from 0 to 1 and worker from 1 to 2, so rows[2] on the next
    // line is worker. One refresh thus brings both a new row and a changed one.
    list.rows.prepend(row(QStringLiteral("billing")));
    list.rows[2].stateWord = QStringLiteral("Paused");
    column.setList(list);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(rowCount(&column), 3);
    // The current row went from 1 to 2 along with worker. Staying at 1 would mean that the
    // position was kept and the user now stood on api.
    EXPECT_EQ(column.listView()->currentRow(), 2);
    EXPECT_EQ(resource(&column, 2).stateWord, QStringLiteral("Paused"));
    // The empty braces are the root index, as the model is a flat list. Selection is checked apart
    // from the current row because Qt keeps the two separately.
    EXPECT_TRUE(column.listView()->selectionModel()->isRowSelected(2, {}));
    // Three rows at the delegate's fixed height: the list grows with its content instead of
    // scrolling inside the column.
    EXPECT_EQ(column.listView()->height(), 3 * QuelboCloudResourceDelegate::rowHeight) << "the list shows every row";

    // The arrows and Home move along the rows.
    column.listView()->setFocus();
    // Up goes from worker at 2 to api at 1, and Home then to billing at 0, so the inserted row can
    // be reached like the others.
    QTest::keyClick(column.listView(), Qt::Key_Up);
    EXPECT_EQ(column.listView()->currentRow(), 1);
    QTest::keyClick(column.listView(), Qt::Key_Home);
    EXPECT_EQ(column.listView()->currentRow(), 0);
}
