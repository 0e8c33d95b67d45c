/*
 * Runs the strip's real widgets and checks what they show, how wide they are and which handlers
 * they call. A recorder supplies the handlers, content is set from a snapshot, an activity and a
 * toolchain, and the test then clicks buttons or triggers menu actions and compares the recorded
 * names. Tests that read visibility or send clicks show the widget and wait for its window first.
 * Boundary widths are taken from the widgets' own measurements, so they hold for whatever font is
 * in use.
 */
#include "StatusStripFixtures.h"
#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/project/status/views/QuelboProjectStatusActionSection.h"
#include "apps/quelbo/project/status/views/QuelboProjectStatusIconButton.h"
#include "apps/quelbo/project/status/views/QuelboProjectStatusInfoSection.h"
#include "apps/quelbo/project/status/views/QuelboProjectStatusLabel.h"
#include "apps/quelbo/project/status/views/QuelboProjectStatusStripView.h"
#include "apps/quelbo/project/status/views/QuelboProjectStatusTaskButtons.h"
#include "apps/quelbo/workspace/chrome/QuelboSpinner.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

// The strip's widgets over real snapshots: which labels a width leaves,
// that the actions keep their width, and which handler each control calls.

namespace {

using Layout = QuelboProjectStatusInfoLayout;
using Task = QuelboProjectTask;
namespace StripLayout = QuelboProjectStatusStripLayout;

using StatusStripFixtures::readyProject;
using StatusStripFixtures::toolchain;

// Every handler of the strip, counting its calls by name.
struct Recorder {
    // Names in the order of the calls, so a comparison with a full list also catches a handler
    // that was called twice or by the wrong control.
    QStringList calls;
    // Kept apart from the names because this handler receives a value, and the tests check which
    // task arrived.
    QList<Task> tasks;

    // The handlers hold a pointer to this recorder, so it must stay where it is and outlive the
    // widgets that use them. The tests declare it before the widget, which makes it the last to be
    // destroyed.
    QuelboProjectStatusCallbacks callbacks()
    {
        // Just the pointer to the name is captured; that works because every name is a string
        // literal, which lives as long as the program.
        const auto named = [this](const char *name) { return [this, name] { calls << name; }; };
        QuelboProjectStatusCallbacks c;
        c.openSettings = named("openSettings");
        c.openOverview = named("openOverview");
        c.createVirtualEnvironment = named("createVirtualEnvironment");
        c.installProjectDependencies = named("installProjectDependencies");
        c.runProjectTask = [this](Task task) { tasks << task; };
        c.stopProjectTask = named("stopProjectTask");
        c.stopRunConfiguration = named("stopRunConfiguration");
        c.refreshStatus = named("refreshStatus");
        c.openProject = named("openProject");
        c.revealVirtualEnvironment = named("revealVirtualEnvironment");
        c.openHelperDownload = named("openHelperDownload");
        return c;
    }
};

QStringList labelValues(const QuelboProjectStatusInfoSection &info)
{
    QStringList values;
    // Asks both the section and the widgets: a label the section counts as shown but which is
    // hidden on screen fails here, and its text names it.
    for (const QuelboProjectStatusLabel *label : info.shownLabels()) {
        EXPECT_TRUE(label->isVisible()) << label->value().toStdString();
        values << label->value();
    }
    return values;
}

// Returns nothing because ASSERT needs a void function; a failure leaves this helper, not the
// calling test. The window is shown and awaited the first time only, and later calls just resize
// it.
void showAt(QWidget &widget, int width)
{
    widget.resize(width, widget.sizeHint().height());
    if (!widget.isVisible()) {
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    }
    // Lets pending layout work finish, so that sizes read afterwards belong to the new width.
    QApplication::processEvents();
}

} // namespace

TEST(StatusStripWidgetsTest, LabelsGiveWayAsTheStripNarrowsWhileTheActionsKeepTheirWidth)
{
    Recorder recorder;
    QuelboProjectStatusStripView strip(recorder.callbacks());
    // The loading content stays for the whole test, so the widths measured below hold for every
    // row.
    strip.setContent(std::nullopt, {}, toolchain(true));
    showAt(strip, 1400);
    const QuelboProjectStatusInfoSection &info = *strip.infoSection();
    const int actionsWidth = strip.actionSection()->sizeHint().width();
    const int fullNeeds = info.fullWidth();
    const int compactNeeds = info.compactWidth();
    // Without this gap the widths chosen below would not separate the full row from the compact
    // one.
    ASSERT_GT(fullNeeds, compactNeeds);
    // The strip widths at which the labels just fit, from what the labels
    // and the actions measure.
    const int overhead = 2 * StripLayout::horizontalPadding + actionsWidth + StripLayout::minimumSpacer + 2 * StripLayout::itemSpacing;

    struct Case {
        int width;
        Layout layout;
        QStringList labels;
    };
    const QStringList five = {"Project: Loading", "Health: Loading", "Interpreter: Loading", "LSP: Loading", "Packages: Loading"};
    // The compact row is not a shortened full row: it drops project, language server and packages,
    // and brings in the run label, which the full row does not show.
    const QStringList three = {"Health: Loading", "Interpreter: Loading", "Run: Loading"};
    // Each limit is tested at the exact fit and one pixel below it. The last row leaves 40 for the
    // labels, and the health label is still shown there.
    const Case cases[] = {
        {1400, Layout::full, five},
        {overhead + fullNeeds, Layout::full, five},
        {overhead + fullNeeds - 1, Layout::compact, three},
        {overhead + compactNeeds, Layout::compact, three},
        {overhead + compactNeeds - 1, Layout::healthOnly, {"Health: Loading"}},
        {overhead + 40, Layout::healthOnly, {"Health: Loading"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        showAt(strip, c.width);
        EXPECT_EQ(strip.height(), 33);
        EXPECT_EQ(info.layoutShown(), c.layout);
        EXPECT_EQ(info.width(), StripLayout::infoWidthOffered(c.width, actionsWidth));
        // Ties the widget to the plain rule: given the same measured widths, the function must
        // choose the layout the section really shows.
        EXPECT_EQ(info.layoutShown(), StripLayout::chooseInfoLayout(fullNeeds, compactNeeds,
                                                                      StripLayout::infoWidthOffered(c.width, actionsWidth)));
        EXPECT_EQ(labelValues(info), c.labels);
        // The actions keep their natural width, right against the padding.
        EXPECT_EQ(strip.actionSection()->width(), actionsWidth);
        // A QRect's right edge is x + width - 1, hence the extra 1. With a padding of 10, a strip
        // of 1400 has its actions end at 1389.
        EXPECT_EQ(strip.actionSection()->geometry().right(), c.width - StripLayout::horizontalPadding - 1);
        // The labels never run under the actions.
        EXPECT_LE(info.geometry().right() + StripLayout::minimumSpacer, strip.actionSection()->x());
    }
}

TEST(StatusStripWidgetsTest, ALabelTooLongForItsRoomIsCutInTheMiddle)
{
    QuelboProjectStatusLabel label;
    const QString value = "Interpreter: /home/someone/projects/a-rather-long-project-name/.venv/bin/python3.12";
    label.setContent(value, QuelboProjectStatusColor::orange, "help text");
    // At its own preferred size the label must show the whole text, which proves that the cut
    // below comes from the narrower width.
    label.resize(label.sizeHint());
    EXPECT_EQ(label.shownText(), value);
    label.resize(140, label.sizeHint().height());
    const QString shown = label.shownText();
    // If nothing was cut there is no ellipsis to look for, so the test ends here.
    ASSERT_NE(shown, value);
    // The character is the single ellipsis "…", so the text after it starts one position further
    // on.
    const qsizetype cut = shown.indexOf(QChar(0x2026));
    ASSERT_GT(cut, 0);
    EXPECT_LT(cut, shown.size() - 1) << "the end of the text stays visible";
    // Whatever surrounds the cut must come from the value itself. A text such as "Int…3.12"
    // passes, since the value starts with "Int" and ends with "3.12".
    EXPECT_TRUE(value.startsWith(shown.left(cut)));
    EXPECT_TRUE(value.endsWith(shown.mid(cut + 1)));
    EXPECT_FALSE(shown.contains('\n'));
    EXPECT_EQ(label.toolTip(), "help text");
    // The preferred height stays one line of the font, however long the value is.
    EXPECT_EQ(label.sizeHint().height(), label.fontMetrics().height());
}

TEST(StatusStripWidgetsTest, IconButtonsKeepOneFrameAndADisabledOneIgnoresClicks)
{
    int clicks = 0;
    // Declared before the buttons, so it is destroyed after them. A Qt parent deletes the children
    // it still has, which must not happen to objects on the stack.
    QWidget row;
    QuelboProjectStatusIconButton info("info.circle", "Project Overview", [&clicks] { ++clicks; }, &row);
    QuelboProjectStatusIconButton wide("arrow.clockwise", "Refresh Project Status", [&clicks] { ++clicks; }, &row);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    // Two different symbols have to end up in the same frame, so the icon's shape must not
    // influence the size.
    EXPECT_EQ(info.size(), QSize(20, 20));
    EXPECT_EQ(wide.size(), QSize(20, 20));

    QTest::mouseClick(&info, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    info.setEnabled(false);
    // The click is sent as before, and the counter staying at 1 shows that the disabled button
    // swallowed it.
    QTest::mouseClick(&info, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(info.toolTip(), "Project Overview");
    EXPECT_EQ(info.symbol(), "info.circle");
    EXPECT_FALSE(info.icon().isNull());
}

TEST(StatusStripWidgetsTest, ButtonsCallTheirHandlersOncePerClick)
{
    Recorder recorder;
    QuelboProjectStatusActivity activity;
    // Both a run and a task are active, so that both stop buttons are there to be clicked.
    activity.isRunningRunConfiguration = true;
    activity.runningProjectTask = Task::test;
    QuelboProjectStatusActionSection section(recorder.callbacks());
    section.setContent(readyProject(), activity, toolchain(true));
    section.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&section));

    EXPECT_TRUE(section.busyIndicator()->isVisible());
    EXPECT_TRUE(section.stopRunButton()->isVisible());
    EXPECT_TRUE(section.stopTaskButton()->isVisible());
    // Both stop buttons, the run's first.
    EXPECT_LT(section.stopRunButton()->x(), section.stopTaskButton()->x());
    QTest::mouseClick(section.stopRunButton(), Qt::LeftButton);
    QTest::mouseClick(section.stopTaskButton(), Qt::LeftButton);
    QTest::mouseClick(section.overviewButton(), Qt::LeftButton);
    QTest::mouseClick(section.refreshButton(), Qt::LeftButton);
    QTest::mouseClick(section.settingsButton(), Qt::LeftButton);
    // One comparison covers all five clicks: every handler once, in the order clicked, and nothing
    // else.
    EXPECT_EQ(recorder.calls,
              QStringList({"stopRunConfiguration", "stopProjectTask", "openOverview", "refreshStatus", "openSettings"}));

    // While stopping, the stop button stays, disabled, saying so.
    activity.isStoppingRunConfiguration = true;
    section.setContent(readyProject(), activity, toolchain(true));
    EXPECT_TRUE(section.stopRunButton()->isVisible());
    EXPECT_FALSE(section.stopRunButton()->isEnabled());
    EXPECT_EQ(section.stopRunButton()->toolTip(), "Stopping run configuration");
    QTest::mouseClick(section.stopRunButton(), Qt::LeftButton);
    // Counts over the whole test, so the one call is the click made before stopping began.
    EXPECT_EQ(recorder.calls.count("stopRunConfiguration"), 1);

    // Nothing running: no busy indicator, no stop buttons, and the section
    // narrows by exactly what they took.
    const int busyWidth = section.sizeHint().width();
    section.setContent(readyProject(), {}, toolchain(true));
    QApplication::processEvents();
    EXPECT_FALSE(section.busyIndicator()->isVisible());
    EXPECT_FALSE(section.stopRunButton()->isVisible());
    EXPECT_FALSE(section.stopTaskButton()->isVisible());
    // The indicator takes 16 and each button 20, each with a spacing of 10: 26 + 60 = 86 less.
    // Hidden widgets must give up their spacing as well, or the section would stay too wide.
    EXPECT_EQ(section.sizeHint().width(), busyWidth - (16 + 10) - 2 * (20 + 10));
}

TEST(StatusStripWidgetsTest, MoreActionsEntriesReachTheirHandlers)
{
    QuelboProjectSnapshot noFolder;
    noFolder.projectName = "No Project";
    noFolder.helperAvailable = false;

    QuelboProjectSnapshot missingVenv = readyProject();
    missingVenv.virtualEnvironmentExists = false;
    missingVenv.canCreateVirtualEnvironment = true;
    missingVenv.canInstallProjectDependencies = true;
    missingVenv.dependencyInstallDisplayName = "requirements.txt";

    // The .venv is still there, so it can be revealed while the Helper is offered next to it.
    QuelboProjectSnapshot helperMissing = readyProject();
    helperMissing.helperAvailable = false;
    helperMissing.helperStatus = "Off";

    struct Case {
        const char *name;
        std::optional<QuelboProjectSnapshot> snapshot;
        QuelboProjectStatusActivity activity;
        QStringList entries;       // title, " (off)" when disabled
        QStringList clickedCalls;  // clicking every entry in order
    };
    QuelboProjectStatusActivity creating;
    creating.isCreatingVirtualEnvironment = true;
    // In the "creating" row the disabled entry is listed but missing from the calls, because
    // triggering a disabled action does nothing.
    const Case cases[] = {
        {"no snapshot", std::nullopt, {}, {}, {}},
        {"no folder", noFolder, {}, {"Open Project"}, {"openProject"}},
        {"ready", readyProject(), {}, {".venv"}, {"revealVirtualEnvironment"}},
        {"venv missing", missingVenv, {}, {"Install Dependencies", "Create .venv"},
         {"installProjectDependencies", "createVirtualEnvironment"}},
        {"creating", missingVenv, creating, {"Install Dependencies", "Create .venv (off)"}, {"installProjectDependencies"}},
        {"helper missing", helperMissing, {}, {".venv", "Get Helper"}, {"revealVirtualEnvironment", "openHelperDownload"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each row, since calls left from the previous one would spoil the
        // comparison.
        Recorder recorder;
        QuelboProjectStatusActionSection section(recorder.callbacks());
        section.setContent(c.snapshot, c.activity, toolchain(true));
        QStringList entries;
        for (QAction *action : section.moreActionsMenu()->actions()) {
            entries << action->text() + (action->isEnabled() ? "" : " (off)");
            EXPECT_FALSE(action->icon().isNull());
            action->trigger();
        }
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(recorder.calls, c.clickedCalls);
        // A menu with nothing in it is not offered.
        EXPECT_EQ(section.moreActionsButton()->isEnabled(), !c.entries.isEmpty());
        EXPECT_EQ(section.moreActionsButton()->toolTip(), c.entries.isEmpty()
                                                              ? "More Project Actions: none apply to this project now"
                                                              : "More Project Actions");
    }
}

TEST(StatusStripWidgetsTest, TaskMenuOffersWhatCanRunAndHandsTheTaskOver)
{
    Recorder recorder;
    QuelboProjectStatusTaskButtons menu(recorder.callbacks().runProjectTask);
    // Before the first snapshot the menu already holds all its entries, disabled, so it does not
    // change its length when the project arrives.
    menu.setContent(std::nullopt, {}, toolchain(true));
    QStringList offered;
    for (QAction *action : menu.taskMenu()->actions()) {
        offered << action->text();
        EXPECT_FALSE(action->isEnabled());
    }
    EXPECT_EQ(offered, QStringList({"Build", "Test", "Ruff", "Mypy", "Analyze"}));
    EXPECT_EQ(menu.toolTip(), "Loading project task status.");
    // This task exists but is not on offer, so asking for its entry gives null. The loop below may
    // dereference its entries because it names offered tasks only.
    EXPECT_EQ(menu.entry(Task::package), nullptr);

    // Tools inspected, only Ruff installed: Build and Ruff can start.
    QuelboProjectSnapshot snapshot = readyProject();
    snapshot.projectToolStatus.toolsInspected = true;
    snapshot.projectToolStatus.ruffAvailable = true;
    menu.setContent(snapshot, {}, toolchain(true));
    QStringList enabled;
    for (const Task task : {Task::compile, Task::test, Task::ruff, Task::mypy, Task::analyze})
        if (menu.entry(task)->isEnabled())
            enabled << quelboProjectTaskShortTitle(task);
    EXPECT_EQ(enabled, QStringList({"Build", "Ruff"}));
    EXPECT_EQ(menu.toolTip(), "Project Tasks");
    // All five are triggered, but the three disabled ones stay silent, so the handler receives the
    // two enabled tasks in menu order.
    for (QAction *action : menu.taskMenu()->actions())
        action->trigger();
    EXPECT_EQ(recorder.tasks, QList<Task>({Task::compile, Task::ruff}));

    // While a task runs nothing else starts.
    QuelboProjectStatusActivity running;
    running.runningProjectTask = Task::test;
    // The snapshot is the same one that had just allowed Build and Ruff, so the running task alone
    // is what disables them.
    menu.setContent(snapshot, running, toolchain(true));
    for (QAction *action : menu.taskMenu()->actions())
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    EXPECT_EQ(menu.toolTip(), "Run Tests is running");
}
