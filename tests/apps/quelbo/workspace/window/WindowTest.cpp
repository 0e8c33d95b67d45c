// The window's views over a real workspace model on a temporary project.
#include "tests/apps/quelbo/workspace/model/WorkspaceModelFixture.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"

#include "apps/quelbo/workspace/chrome/QuelboChromeButton.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboRailButton.h"
#include "apps/quelbo/workspace/chrome/QuelboSplitter.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspacePanelVisibilityStore.h"
#include "apps/quelbo/workspace/model/QuelboDetachedPanelManager.h"
#include "apps/quelbo/workspace/model/QuelboRecoveryCopyStore.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceOperations.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"
#include "apps/quelbo/workspace/viewkit/QuelboProjectOverviewOpener.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "apps/quelbo/workspace/window/QuelboDetachedPanelView.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceWindowSurfaces.h"
#include "apps/quelbo/workspace/window/QuelboEditorCard.h"
#include "apps/quelbo/workspace/window/QuelboEditorTabBar.h"
#include "apps/quelbo/vcs/model/QuelboGitWorkingTreeController.h"
#include "apps/quelbo/workspace/window/QuelboGitActionsController.h"
#include "apps/quelbo/workspace/window/QuelboLeftColumn.h"
#include "apps/quelbo/workspace/window/QuelboPanelOptionsMenu.h"
#include "apps/quelbo/workspace/window/QuelboProjectSettingsDialog.h"
#include "apps/quelbo/workspace/window/QuelboProjectWindow.h"
#include "libs/language_server/QuelboLanguageServerPool.h"
#include "apps/quelbo/workspace/window/QuelboResultsDock.h"
#include "apps/quelbo/workspace/window/QuelboRightColumn.h"
#include "apps/quelbo/workspace/window/QuelboStatusBar.h"
#include "apps/quelbo/workspace/window/QuelboRightToolRail.h"
#include "apps/quelbo/workspace/window/QuelboToolRail.h"
#include "apps/quelbo/workspace/window/QuelboWelcomeView.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceCentreArea.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceConfirmations.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceToolbar.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceView.h"
#include "libs/platform/QuelboProjectTrust.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QPlainTextEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QVBoxLayout>
#include <QTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QScopeGuard>

#include <atomic>
#include <functional>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

using Alert = QuelboWorkspaceConfirmations::Alert;
using Dialog = QuelboWorkspaceConfirmations::Dialog;

// Stands in for the project settings view in the windows' places: records
// what the sheet built it from.
struct SettingsViewDouble {
    // Grows by one entry per view built, so its size counts the builds and its last entry names
    // the page asked for most recently.
    QList<QuelboProjectSettingsSection> sections;
    // What the sheet handed over at the latest build; calling one of these makes sense only once
    // `sections` has an entry, since until then they are as default-constructed.
    QuelboProjectSettingsDialogActions actions;

    // The installed factory keeps `this`, so the double must stay at its address for as long as a
    // window may ask for the view. The tests declare it before the session and the view, which
    // makes it the last of the three to be destroyed.
    explicit SettingsViewDouble(QuelboWorkspaceSurfaceFactories &surfaces)
    {
        surfaces.projectSettingsView =
            [this](QuelboWorkspaceSession &, const QuelboChromeColors &, const QuelboProjectSnapshot &, QuelboProjectSettingsSection section,
                   const QuelboProjectSettingsDialogActions &given, QWidget *parent) -> QWidget * {
            sections.append(section);
            actions = given;
            // As large as the real view asks to be, larger than the waiting view.
            auto *view = new QLabel(QStringLiteral("settings"), parent);
            // The sheet test measures against these numbers: the sheet has to be at least 720 by
            // 500 once this view replaces the waiting one, where before that it is only held to
            // 560 by 460.
            view->setMinimumSize(720, 500);
            return view;
        };
    }
};

// Puts the fixture's editor stand-in where the windows build their web
// editor, so the editor the window shows after any tab switch answers with
// the text the test typed.
struct WebEditorDouble {
    WebEditorDouble(QuelboWorkspaceSurfaceFactories &surfaces, FakeWebCoordinator &editor)
    {
        surfaces.webEditor = [&editor](QuelboWorkspaceSession &session, const QuelboChromeColors &,
                                                                         QWidget *parent) -> QWidget * {
            workspaceParts(session.model()).editorBridge.attach(&editor);
            return new QLabel(QStringLiteral("editor"), parent);
        };
    }
};

// Adds to the model fixture a fresh set of view factories, four small Python files and a
// process-wide panel store with nothing hidden. Sessions come from the base class; makeView puts a
// window on one, and type plays the part of the user in the editor.
class WorkspaceWindowTest : public WorkspaceModelTest {
protected:
    // The base runs first, and what is set here is laid over it: the factories replace whatever
    // `surfaces` held, so a test that wants a view in some place assigns it to this object.
    void SetUp() override
    {
        WorkspaceModelTest::SetUp();
        // The windows' places, as the application gives them: the editors only.
        surfaces = std::make_shared<QuelboWorkspaceSurfaceFactories>();
        // The process-wide panel store starts with nothing hidden.
        QuelboWorkspacePanelVisibilityStore::shared().setHiddenPanels({});
        // Each file holds a line with its own name, so a.py reads print('a.py') and a newline.
        // Tests compare with exactly these bytes to show that nothing was written to disk.
        for (const char *name : {"a.py", "b.py", "c.py", "d.py"})
            write(name, QByteArray("print('") + name + "')\n");
    }
    // Hidden panels belong to the process, not to this fixture. A test that hid one and stopped
    // early at a failed assertion would otherwise pass that state on to the next test.
    void TearDown() override
    {
        QuelboWorkspacePanelVisibilityStore::shared().setHiddenPanels({});
        WorkspaceModelTest::TearDown();
    }
    // Returns the view already laid out: it is shown at 1200 by 780 and one pass of the event loop
    // runs, so geometry can be read straight away. The view works on parts of the session, so the
    // session has to outlive it; declaring the view after the session gives that order.
    std::unique_ptr<QuelboWorkspaceView> makeView(QuelboWorkspaceSession &model)
    {
        auto view = std::make_unique<QuelboWorkspaceView>(QuelboWorkspaceWindowParts::fromSession(model));
        view->resize(1200, 780);
        view->show();
        QCoreApplication::processEvents();
        return view;
    }
    // A session whose web editor is a plain text field named "editorDouble".
    TestSession sessionWithAnEditorDouble()
    {
        // Replaces the web editor for every session that uses these factories. The object name is
        // how the focus tests recognise the field through QApplication::focusWidget().
        surfaces->webEditor = [](QuelboWorkspaceSession &, const QuelboChromeColors &, QWidget *parent) -> QWidget * {
            auto *editor = new QPlainTextEdit(parent);
            editor->setObjectName(QStringLiteral("editorDouble"));
            return editor;
        };
        auto model = makeSession();
        // The factory above gives back a plain field and leaves the bridge alone, so the engine is
        // named here by hand.
        workspaceParts(*model).editorBridge.activeEngine = QuelboEditorEngine::ace;
        return model;
    }
    // Types into the selected document: the editor holds `text` and the model hears of it.
    void type(QuelboWorkspaceModel &model, const QString &relative, const QString &text)
    {
        workspaceParts(model).documentState.documentDidLoad(QString::fromUtf8(read(relative)), url(relative));
        attachEditor(model, text);
        workspaceParts(model).documentState.documentTextDidChange(text, url(relative));
    }
};

} // namespace

// With a, b, c and d open and b both selected and closed, the selection goes to d at the end of
// the strip, not to the neighbour c, and the remaining tabs keep their order.
TEST_F(WorkspaceWindowTest, ClosingTheSelectedMiddleTabSelectsTheLast)
{
    auto model = makeSession();
    for (const char *name : {"a.py", "b.py", "c.py", "d.py"})
        workspaceParts(*model).editorTabs.openFile(url(name));
    auto view = makeView(model);
    auto *tabs = view->centreArea()->editorCard()->tabBar();
    // Brings the bar up to date in this same turn, so its tabs can be read without waiting for the
    // event loop. The tests here call it after changing the model directly and before reading a
    // widget.
    tabs->refreshNow();
    ASSERT_EQ(tabs->tabURLs().size(), 4);
    tabs->selectTab(url("b.py"));
    tabs->closeTab(url("b.py"));
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), url("d.py"));
    tabs->refreshNow();
    EXPECT_EQ(tabs->tabURLs(), (QList<QUrl>{url("a.py"), url("c.py"), url("d.py")}));
}

// A name that occurs once is shown bare. The two termui.py files differ first in their nearest
// folder, so they become "termui.py — click" and "termui.py — rich"; the shared parent "vendor"
// tells nothing and is left out.
TEST_F(WorkspaceWindowTest, TabsOfTheSameNameShowTheFolderThatTellsThemApart)
{
    auto model = makeSession();
    for (const char *name : {"vendor/click/termui.py", "vendor/rich/termui.py", "main.py"}) {
        write(name, "x = 1\n");
        workspaceParts(*model).editorTabs.openFile(url(name));
    }
    auto view = makeView(model);
    auto *tabs = view->centreArea()->editorCard()->tabBar();
    tabs->refreshNow();
    ASSERT_EQ(tabs->tabURLs().size(), 3);
    EXPECT_EQ(tabs->tabWidget(0)->accessibleName(), QStringLiteral("termui.py \u2014 click"));
    EXPECT_EQ(tabs->tabWidget(1)->accessibleName(), QStringLiteral("termui.py \u2014 rich"));
    EXPECT_EQ(tabs->tabWidget(2)->accessibleName(), QStringLiteral("main.py"));
    // The folder takes room of its own: the tab is wider than one of the bare name.
    EXPECT_GT(tabs->tabWidget(0)->width(), tabs->tabWidget(2)->width() + 20);

    // Closing one leaves a name that no longer clashes.
    tabs->closeTab(url("vendor/rich/termui.py"));
    // The label depends on the other open tabs, so the remaining termui.py has to be renamed
    // although nothing about that file itself changed.
    tabs->refreshNow();
    EXPECT_EQ(tabs->tabWidget(0)->accessibleName(), QStringLiteral("termui.py"));
}

// A name longer than the whole strip is elided inside its tab, which keeps
// to the strip with its close button in sight; a wider window gives it back.
TEST_F(WorkspaceWindowTest, ATabWithALongNameKeepsToTheStrip)
{
    auto model = makeSession();
    const char *name = "L01_Output_and_Variables_with_a_name_longer_than_any_tab_strip.py";
    write(name, "x = 1\n");
    workspaceParts(*model).editorTabs.openFile(url(name));
    auto view = makeView(model);
    auto *tabs = view->centreArea()->editorCard()->tabBar();
    // One narrow and one wide window on the same view, so the second round also shows that an
    // elided tab grows back rather than keeping its old width.
    for (const int width : {700, 2400}) {
        view->resize(width, 780);
        // The new size has to pass through the layouts before the bar is refreshed; without this
        // pass the strip's width read below could still be that of the round before.
        QCoreApplication::processEvents();
        tabs->refreshNow();
        QWidget *tab = tabs->tabWidget(0);
        ASSERT_TRUE(tab);
        EXPECT_EQ(tab->accessibleName(), QString::fromLatin1(name)) << "the whole name, whatever is shown";
        const int strip = tabs->tabStrip()->viewport()->width();
        const int whole = QFontMetrics(QuelboStyle::font(QuelboTextSize::body)).horizontalAdvance(QString::fromLatin1(name));
        // How wide the name is depends on the machine's fonts, so the expected result is worked
        // out from measured widths. If the text takes 450 pixels and the strip has 300, the tab
        // may be 300 at most; if the strip has 1000, the tab must exceed 450, because the close
        // button and margins come on top of the text.
        if (strip < whole)
            EXPECT_LE(tab->width(), strip) << "at " << width;
        else
            EXPECT_GT(tab->width(), whole) << "at " << width << ": the name whole";
    }
}

// Overflow is handled by scrolling, not by squeezing: all 18 tabs keep the width they ask for, and
// the strip moves so that the selected one is visible from edge to edge.
TEST_F(WorkspaceWindowTest, ManyTabsKeepTheirTitlesAndTheSelectedOneIsScrolledIntoView)
{
    auto model = makeSession();
    QStringList names;
    for (int i = 0; i < 18; ++i) {
        names << QStringLiteral("module_number_%1.py").arg(i);
        write(names.last(), "x = 1\n");
        workspaceParts(*model).editorTabs.openFile(url(names.last()));
    }
    auto view = makeView(model);
    auto *tabs = view->centreArea()->editorCard()->tabBar();
    tabs->refreshNow();
    ASSERT_EQ(tabs->tabURLs().size(), names.size());
    QWidget *viewport = tabs->tabStrip()->viewport();
    // Maps the tab into the viewport's coordinates, which take the scrolling into account. With
    // the strip scrolled by 900 pixels the first tab lies at x = -900, so its rectangle is not
    // contained and the answer is false. A tab that is only partly visible counts as not shown
    // too.
    const auto shownWhole = [&](int index) {
        QWidget *tab = tabs->tabWidget(index);
        const QRect place(tab->mapTo(viewport, QPoint(0, 0)), tab->size());
        return viewport->rect().contains(place);
    };
    // Every tab is as wide as its title asks, far more than the strip holds.
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(tabs->tabWidget(i)->width(), tabs->tabWidget(i)->sizeHint().width()) << names[i].toStdString();
    EXPECT_TRUE(shownWhole(names.size() - 1)) << "the last opened, selected tab is in view";
    EXPECT_FALSE(shownWhole(0));

    // This file is already open, so opening it again selects its tab; the strip then has to travel
    // from its far end back to the start.
    workspaceParts(*model).editorTabs.openFile(url(names.first()));
    tabs->refreshNow();
    EXPECT_TRUE(shownWhole(0));

    // A plain mouse wheel moves the strip sideways.
    QWheelEvent wheel(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // The event carries a vertical turn only, an angle delta of (0, -120), which is one notch in
    // Qt's units. A larger horizontal value afterwards therefore proves that the strip translated
    // the direction. The strip stands at its first tab here, so there is room to move to the
    // right.
    const int before = tabs->tabStrip()->horizontalScrollBar()->value();
    QCoreApplication::sendEvent(viewport, &wheel);
    EXPECT_GT(tabs->tabStrip()->horizontalScrollBar()->value(), before);
}

// However narrow the window gets, the selected tab stays whole in the strip,
// clear of the buttons after it; while the tabs overflow, a list beside the
// strip names every tab and opens the one chosen.
TEST_F(WorkspaceWindowTest, ANarrowWindowKeepsTheSelectedTabInViewAndListsEveryTab)
{
    auto model = makeSession();
    QStringList names;
    for (int i = 0; i < 18; ++i) {
        names << QStringLiteral("module_number_%1.py").arg(i);
        write(names.last(), "x = 1\n");
        workspaceParts(*model).editorTabs.openFile(url(names.last()));
    }
    auto view = makeView(model);
    auto *tabs = view->centreArea()->editorCard()->tabBar();
    QWidget *viewport = tabs->tabStrip()->viewport();
    // Both rectangles are taken in the bar's coordinates so they can be compared directly. Lying
    // inside the viewport is not enough: the tab's right edge must also end before the list
    // button, which would otherwise cover the end of the tab and its close button.
    const auto selectedClear = [&](int index) {
        QWidget *tab = tabs->tabWidget(index);
        const QRect inBar(tab->mapTo(tabs, QPoint(0, 0)), tab->size());
        const QRect shown(viewport->mapTo(tabs, QPoint(0, 0)), viewport->size());
        return shown.contains(inBar) && inBar.right() < tabs->tabListButton()->geometry().left();
    };
    // The widths shrink and then grow again, and refreshNow is deliberately absent from the loop:
    // a resize alone has to bring the selected tab back into view.
    for (const int width : {1200, 900, 760, 1000}) {
        view->resize(width, 780);
        QCoreApplication::processEvents();
        EXPECT_TRUE(tabs->tabListButton()->isVisible()) << width;
        EXPECT_TRUE(selectedClear(names.size() - 1)) << "the selected last tab at width " << width;
    }
    workspaceParts(*model).editorTabs.openFile(url(names[7]));
    tabs->refreshNow();
    EXPECT_TRUE(selectedClear(7));

    // popup() returns at once, unlike exec(), so the test can read the entries while the menu is
    // open and close it itself.
    QMenu *list = tabs->tabListMenu();
    list->popup(tabs->tabListButton()->mapToGlobal(QPoint(0, tabs->tabListButton()->height())));
    QCoreApplication::processEvents();
    QStringList listed, checked;
    for (QAction *action : list->actions()) {
        listed << action->text();
        if (action->isChecked())
            checked << action->text();
    }
    // The menu lists the tabs in the order of the strip and ticks the selected one, so the entry
    // at index 2 triggered next stands for module_number_2.py.
    EXPECT_EQ(listed, names);
    EXPECT_EQ(checked, QStringList{names[7]});
    list->actions().at(2)->trigger();
    list->close();
    // The selection may follow the trigger in a later turn of the event loop, hence the retrying
    // comparison. It needs the same type on both sides, which is why the expected address is
    // wrapped in std::optional.
    QTRY_COMPARE(workspaceParts(*model).editorTabs.selectedFileURL(), std::optional(url(names[2])));
    tabs->refreshNow();
    EXPECT_TRUE(selectedClear(2));

    // Leaves just the selected file open. With one tab the strip has nothing to scroll, so the
    // list button goes away and the scroll position must return to 0 instead of keeping an offset
    // from the overflowing state.
    for (int i = 0; i < names.size(); ++i) {
        if (i != 2)
            workspaceParts(*model).editorTabs.closeFileWithoutSaving(url(names[i]));
    }
    tabs->refreshNow();
    EXPECT_FALSE(tabs->tabListButton()->isVisible()) << "one tab fits: no list";
    EXPECT_EQ(tabs->tabStrip()->horizontalScrollBar()->value(), 0);
}

// The tab's menu offers the history pane only while a view can show it.
TEST_F(WorkspaceWindowTest, TabMenuOffersLocalHistoryOnlyWithAViewForIt)
{
    auto model = makeSession();
    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    auto view = makeView(model);
    auto *tabs = view->centreArea()->editorCard()->tabBar();
    tabs->refreshNow();
    // Opens the tab's menu and returns the texts of its entries. The timer is armed before the
    // event is sent, so that it can fire inside the menu's own event loop, collect the texts and
    // close the menu; sendEvent then returns with `items` filled. A separator has an empty text,
    // which explains the empty QString in the expected list.
    const auto menuItems = [&] {
        QStringList items;
        QTimer::singleShot(0, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *action : menu->actions())
                    items << action->text();
                menu->close();
            }
        });
        QWidget *tab = tabs->tabWidget(0);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), tab->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(tab, &event);
        return items;
    };
    // The view already exists when the place is emptied here and filled below, so the menu has to
    // look at the factories each time it opens, not once when the window is built.
    surfaces->localHistory = {};
    EXPECT_EQ(menuItems(), QStringList{QStringLiteral("Close Tab")});
    surfaces->localHistory = [](QuelboWorkspaceSession &, const QuelboChromeColors &, QWidget *parent) {
        return new QWidget(parent);
    };
    EXPECT_EQ(menuItems(), (QStringList{QStringLiteral("Show Local History"), QString(), QStringLiteral("Close Tab")}));
}

// Opening the history is not a switch to another file, so neither of the ways to deal with unsaved
// text may run: the file keeps its bytes, the document stays dirty and no question appears, with
// autosave off and on.
TEST_F(WorkspaceWindowTest, LocalHistoryOfTheEditedFileNeitherSavesNorAsks)
{
    WebEditorDouble editorView(*surfaces, editor);
    auto model = makeSession();
    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    auto view = makeView(model);
    auto *confirmations = view->confirmations();
    auto *tabs = view->centreArea()->editorCard()->tabBar();
    for (const bool saveByItself : {false, true}) {
        SCOPED_TRACE(saveByItself ? "autosave" : "no autosave");
        autoSave = saveByItself;
        // Puts the pane away between the rounds. Without this the second round would find it open
        // from the first, and waiting for it to appear would prove nothing.
        model.session->services().workingTree().hideLocalHistory();
        type(*model, "a.py", QStringLiteral("typed, not saved\n"));
        tabs->showLocalHistory(url("a.py"));
        // The history compares its versions with the unsaved text as it stands.
        QTRY_VERIFY(!model->git().localHistoryState.isHidden());
        QCoreApplication::processEvents();
        EXPECT_FALSE(confirmations->shown(Alert::saveChanges));
        EXPECT_EQ(read("a.py"), QByteArray("print('a.py')\n"));
        EXPECT_TRUE(workspaceParts(*model).documentState.isDirty());
    }
}

// Walks one session through all answers in turn, each step starting from the state the step before
// left: Don't Save, Cancel, Save, and at last autosave, where no question is expected.
TEST_F(WorkspaceWindowTest, SaveChangesAsksOnlyWithoutAutoSave)
{
    WebEditorDouble editorView(*surfaces, editor);
    auto model = makeSession();
    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    auto view = makeView(model);
    auto *confirmations = view->confirmations();
    auto *tabs = view->centreArea()->editorCard()->tabBar();

    // Without autosave: the question, then "Don't Save" switches and keeps the disk.
    type(*model, "a.py", QStringLiteral("changed\n"));
    tabs->selectTab(url("b.py"));
    QTRY_VERIFY(confirmations->shown(Alert::saveChanges));
    // The question comes before the switch: while it is open a.py is still the selected file, so
    // an answer of Cancel has nothing to undo.
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), url("a.py"));
    ASSERT_TRUE(confirmations->press(Alert::saveChanges, QStringLiteral("Don't Save")));
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), url("b.py"));
    EXPECT_EQ(read("a.py"), QByteArray("print('a.py')\n"));
    QTRY_VERIFY(!confirmations->shown(Alert::saveChanges));

    // "Cancel" stays on the file, still dirty.
    type(*model, "b.py", QStringLiteral("mine\n"));
    tabs->selectTab(url("a.py"));
    QTRY_VERIFY(confirmations->shown(Alert::saveChanges));
    ASSERT_TRUE(confirmations->press(Alert::saveChanges, QStringLiteral("Cancel")));
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), url("b.py"));
    EXPECT_TRUE(workspaceParts(*model).documentState.isDirty());

    // "Save" writes, then switches.
    tabs->selectTab(url("a.py"));
    // Nothing was typed since the Cancel above; the question returns because b.py is still dirty
    // with "mine", and that is the text Save then has to write.
    QTRY_VERIFY(confirmations->shown(Alert::saveChanges));
    ASSERT_TRUE(confirmations->press(Alert::saveChanges, QStringLiteral("Save")));
    QTRY_COMPARE(workspaceParts(*model).editorTabs.selectedFileURL(), std::optional(url("a.py")));
    EXPECT_EQ(read("b.py"), QByteArray("mine\n"));

    // With autosave: no question, saved and switched.
    autoSave = true;
    type(*model, "a.py", QStringLiteral("auto\n"));
    ASSERT_TRUE(workspaceParts(*model).documentState.isDirty());
    tabs->selectTab(url("c.py"));
    QTRY_COMPARE(workspaceParts(*model).editorTabs.selectedFileURL(), std::optional(url("c.py")));
    EXPECT_EQ(read("a.py"), QByteArray("auto\n"));
    // One more pass of the event loop, so that a question raised late would be there to be seen by
    // the checks that follow.
    QCoreApplication::processEvents();
    EXPECT_FALSE(confirmations->shown(Alert::saveChanges));
    EXPECT_FALSE(model->errorMessage());
}

// A save that finds the file altered by somebody else writes nothing until the user chooses.
// Overwrite then puts the editor's text on disk; reloading puts the disk's text in the editor.
TEST_F(WorkspaceWindowTest, FileChangedOnDiskOverwriteWritesTheBufferReloadDiscardsIt)
{
    auto model = makeSession();
    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    auto view = makeView(model);
    auto *confirmations = view->confirmations();
    // Rewrites the file as another program would and stamps its modification time with the current
    // time, while UTIME_OMIT leaves the access time alone. The ASSERT inside ends only this
    // lambda, not the test, because it returns from the function it stands in.
    auto changeOnDisk = [&](const QByteArray &bytes) {
        write("a.py", bytes);
        struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file("a.py")).constData(), times, 0), 0);
    };

    // Typing comes before the change on disk. type() takes the file's present bytes as the loaded
    // version, so in the other order "theirs" would count as already known and there would be no
    // conflict to ask about.
    type(*model, "a.py", QStringLiteral("mine\n"));
    changeOnDisk("theirs\n");
    workspaceParts(*model).documentSaving.saveSelectedFile();
    QTRY_VERIFY(confirmations->shown(Alert::fileChangedOnDisk));
    EXPECT_EQ(read("a.py"), QByteArray("theirs\n"));
    auto *box = confirmations->shown(Alert::fileChangedOnDisk);
    EXPECT_TRUE(box->findChild<QLabel *>() != nullptr);
    ASSERT_TRUE(confirmations->press(Alert::fileChangedOnDisk, QStringLiteral("Overwrite")));
    QTRY_COMPARE(read("a.py"), QByteArray("mine\n"));
    // The bytes can be on disk before the save has been concluded, so the dirty flag is read only
    // after saving has ended.
    QTRY_VERIFY(!workspaceParts(*model).documentSaving.isSaving());
    EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());
    // Written once: no second prompt about the same change.
    QCoreApplication::processEvents();
    // The window's own write changes the file as well. It must be taken up as the new known
    // version; otherwise it would look like another change from outside and be asked about again.
    EXPECT_FALSE(workspaceParts(*model).documentSaving.externalChangeConfirmationURL());
    EXPECT_FALSE(confirmations->shown(Alert::fileChangedOnDisk));

    // Reload keeps the disk and drops the typing.
    type(*model, "a.py", QStringLiteral("typed again\n"));
    changeOnDisk("theirs again\n");
    workspaceParts(*model).documentSaving.saveSelectedFile();
    QTRY_VERIFY(confirmations->shown(Alert::fileChangedOnDisk));
    ASSERT_TRUE(confirmations->press(Alert::fileChangedOnDisk, QStringLiteral("Reload from Disk")));
    EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());
    QTRY_VERIFY(!workspaceParts(*model).documentSaving.isSaving());
    EXPECT_EQ(read("a.py"), QByteArray("theirs again\n"));
    EXPECT_EQ(editor.calls.last(), QStringLiteral("replace"));
    EXPECT_EQ(editor.content, QStringLiteral("theirs again\n"));
}

// A read-only file says so above the editor; Save leaves the file and its
// mode alone and asks where to save instead.
TEST_F(WorkspaceWindowTest, AReadOnlyFileShowsItAndSaveAsksInstead)
{
    // Takes away the write permission for owner, group and others before the session exists, so
    // the file is read-only from the first time the window looks at it.
    ASSERT_EQ(::chmod(QFile::encodeName(file("c.py")).constData(), 0444), 0);
    auto model = makeSession();
    auto view = makeView(model);
    auto *card = view->centreArea()->editorCard();
    auto *confirmations = view->confirmations();
    workspaceParts(*model).editorTabs.openFile(url("b.py"));
    card->refreshNow();
    EXPECT_TRUE(card->documentNotice()->isHidden()) << "a file the window writes as usual has no sign";

    workspaceParts(*model).editorTabs.openFile(url("c.py"));
    card->refreshNow();
    EXPECT_FALSE(card->documentNotice()->isHidden());
    EXPECT_TRUE(card->documentNotice()->text().startsWith(QStringLiteral("Read-only")));

    // Unchanged, it needs no save: nothing is asked, nothing written.
    workspaceParts(*model).documentSaving.saveSelectedFile();
    // Waiting for the save to end and then for one more turn makes the two negative checks below
    // meaningful: they run when a question would have had its chance to appear.
    QTRY_VERIFY(!workspaceParts(*model).documentSaving.isSaving());
    QCoreApplication::processEvents();
    EXPECT_FALSE(workspaceParts(*model).documentSaving.readOnlySaveConfirmationURL());
    EXPECT_FALSE(confirmations->shown(Alert::saveReadOnly));

    type(*model, "c.py", QStringLiteral("mine\n"));
    workspaceParts(*model).documentSaving.saveSelectedFile();
    QTRY_VERIFY(confirmations->shown(Alert::saveReadOnly));
    EXPECT_EQ(read("c.py"), QByteArray("print('c.py')\n"));
    // Masks the three write bits and expects none to be set, so a save that quietly made the file
    // writable first would be noticed, even if it left the text alone.
    EXPECT_EQ(QFileInfo(file("c.py")).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther), 0);
    ASSERT_TRUE(confirmations->press(Alert::saveReadOnly, QStringLiteral("Cancel")));
    EXPECT_FALSE(workspaceParts(*model).documentSaving.readOnlySaveConfirmationURL());
    EXPECT_TRUE(workspaceParts(*model).documentState.isDirty()) << "the edit is kept for a save elsewhere";
}

// A file over the large-file size is asked about; opened, it says it is read-only.
// A recovery offer found while the window is still being built is asked once
// the window is on screen, modal to that window, never before it (where it
// would stand behind the window and the window would ignore every click),
// and questions come one at a time.
TEST_F(WorkspaceWindowTest, TheRecoveryQuestionWaitsForItsWindowAndIsModalToIt)
{
    // The copy has to be in the store before the session is made, because the session's offers are
    // checked right after its construction; flush() comes before that so that the copy is not
    // still waiting to be written.
    QuelboRecoveryCopyStore::shared().write(file("a.py"), QStringLiteral("kept edits\n"), std::nullopt);
    QuelboRecoveryCopyStore::shared().flush();
    auto model = makeSession();
    ASSERT_FALSE(workspaceParts(*model).documentSaving.recoveryOffers().isEmpty());
    // A plain widget plays the project window. Adding the view to its layout makes this window the
    // view's parent and so its owner, and since it is declared after the session it is destroyed
    // before it, taking the view along.
    QWidget window;
    // Made before it is put into its window, as a project window makes it.
    auto *view = new QuelboWorkspaceView(QuelboWorkspaceWindowParts::fromSession(model));
    (new QVBoxLayout(&window))->addWidget(view);
    auto *confirmations = view->confirmations();
    // Several passes, not one, because a queued step may itself queue another; a question that did
    // not wait for its window would have appeared by the end.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(confirmations->shown(Alert::recoverUnsavedChanges), nullptr) << "asked before its window is shown";

    window.resize(1200, 780);
    window.show();
    QTRY_VERIFY(confirmations->shown(Alert::recoverUnsavedChanges));
    auto *box = qobject_cast<QMessageBox *>(confirmations->shown(Alert::recoverUnsavedChanges));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("Restore Unsaved Changes?"));
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    // A window-modal box blocks the window it belongs to, so being parented to the right window
    // matters as much as the modality checked above.
    EXPECT_EQ(box->parentWidget()->window(), &window);
    EXPECT_EQ(QApplication::activeModalWidget(), box);

    // A second question waits until the first is answered: never two stacked.
    model->setErrorMessage(QStringLiteral("Something else to say."));
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    // The error is already set in the model at this point but has no box yet. It must not be lost
    // either: answering the first question is what lets it appear below.
    EXPECT_EQ(confirmations->shown(Alert::error), nullptr);
    ASSERT_TRUE(confirmations->press(Alert::recoverUnsavedChanges, QStringLiteral("Later")));
    QTRY_VERIFY(confirmations->shown(Alert::error));
    EXPECT_EQ(confirmations->shown(Alert::recoverUnsavedChanges), nullptr);
}

// The trust question says where the folder's interpreter really is when a
// link on the way leads elsewhere: the program, its bin folder or .venv.
TEST_F(WorkspaceWindowTest, TheTrustQuestionShowsWhereTheInterpreterLinkLeads)
{
    // Lies beside the project in the temporary home, so a link that leads here leaves the project
    // folder.
    const QString elsewhere = home.path() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere + "/venv/bin"));
    // Each case builds a .venv at the path it is given, and `leadsTo` is the path the question
    // must then name. The expected path of the third case goes through canonicalFilePath() because
    // the temporary folder may itself be reached through a link, while the question shows the
    // resolved place.
    const struct {
        const char *name;
        std::function<void(const QString &venv)> plant;
        QString leadsTo; // empty: no note
    } cases[] = {
        {"its own program", [&](const QString &venv) { QDir().mkpath(venv + "/bin"); QFile(venv + "/bin/python").open(QIODevice::WriteOnly); }, {}},
        {"a link to the system's", [&](const QString &venv) { QDir().mkpath(venv + "/bin"); QFile::link("/usr/bin/python3.11", venv + "/bin/python"); },
         "/usr/bin/python3.11"},
        {"a .venv that is a link", [&](const QString &venv) { QFile(elsewhere + "/venv/bin/python").open(QIODevice::WriteOnly); QFile::link(elsewhere + "/venv", venv); },
         QFileInfo(elsewhere).canonicalFilePath() + "/venv/bin/python"},
    };
    for (const auto &c : cases) {
        const QString venv = file(".venv");
        // Clears whatever the case before planted, and the order counts. QFile::remove takes away
        // a .venv that is a link, leaving its target alone, and does nothing to a real folder; the
        // recursive removal then deals with the folder. Recursing first could delete the contents
        // of the linked place instead.
        QFile::remove(venv);
        QDir(venv).removeRecursively();
        c.plant(venv);
        // The wording can be had without a session or a window, since message() is static and
        // reads the folder at the time of the call. The text is therefore different in each round
        // for the same project path.
        const QString text = QuelboWorkspaceConfirmations::message(Alert::trustFolder, QUrl::fromLocalFile(projectPath));
        EXPECT_TRUE(text.startsWith(QuelboPackagesController::folderTrustQuestion(projectPath))) << c.name;
        if (c.leadsTo.isEmpty())
            EXPECT_FALSE(text.contains("is a link to")) << c.name << ": " << text.toStdString();
        else
            EXPECT_TRUE(text.contains(QStringLiteral("Its .venv/bin/python is a link to \u201C%1\u201D").arg(c.leadsTo)))
                << c.name << ": " << text.toStdString();
    }
}

TEST_F(WorkspaceWindowTest, ALargeFileIsAskedAboutThenShownReadOnly)
{
    {
        // Makes a file of 60 MiB, 60 × 1,048,576 = 62,914,560 bytes, by setting its length alone,
        // which on file systems with sparse files takes hardly any space or time. The block ends
        // the QFile's life, so the file is closed before the session opens it.
        QFile sparse(file("big.log"));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sparse.resize(qint64(60) << 20));
    }
    auto model = makeSession();
    auto view = makeView(model);
    auto *card = view->centreArea()->editorCard();
    auto *confirmations = view->confirmations();
    workspaceParts(*model).editorTabs.openFile(url("big.log"));
    QTRY_VERIFY(confirmations->shown(Alert::openLargeFile));
    ASSERT_TRUE(confirmations->press(Alert::openLargeFile, QStringLiteral("Open Read-Only")));
    // The file becomes the selected one only after the answer, and it may take a few turns of the
    // event loop to get there.
    QTRY_COMPARE(workspaceParts(*model).editorTabs.selectedFileURL(), std::optional(url("big.log")));
    card->refreshNow();
    EXPECT_FALSE(card->documentNotice()->isHidden());
    EXPECT_EQ(card->documentNotice()->text(),
              QuelboDocumentStateModel::readOnlyNotice(QuelboDocumentStateModel::ReadOnlyReason::tooLarge));
}

// The markup in the message comes back from the box letter for letter. OK has to clear the error
// in the model too, since the model's message is what the alert stands for.
TEST_F(WorkspaceWindowTest, ErrorAlertShowsTheMessageAndOkClearsIt)
{
    auto model = makeSession();
    auto view = makeView(model);
    model->setErrorMessage(QStringLiteral("Something <b>broke</b>"));
    QTRY_VERIFY(view->confirmations()->shown(Alert::error));
    auto *box = qobject_cast<QMessageBox *>(view->confirmations()->shown(Alert::error));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("Something <b>broke</b>"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Quelbo"));
    ASSERT_TRUE(view->confirmations()->press(Alert::error, QStringLiteral("OK")));
    EXPECT_FALSE(model->errorMessage());
    // Without a file address the text speaks of "the open file", so the question still reads
    // properly when there is no name to put in.
    EXPECT_EQ(QuelboWorkspaceConfirmations::message(Alert::saveChanges, std::nullopt),
              QStringLiteral("The open file has unsaved changes. If you don't save, your changes will be lost."));
}

// Creating the .venv is asked about first, with what it will install; Cancel
// leaves everything as it was.
TEST_F(WorkspaceWindowTest, CreatingTheVenvIsAskedAboutAndCancelLeavesItUndone)
{
    auto model = makeSession();
    auto view = makeView(model);
    // The packages controller belongs to the session's services; the test raises the request
    // there, and the view turns it into a question by watching that state.
    auto &packages = model.session->services().packages();
    packages.askToPrepareProjectEnvironment();
    QTRY_VERIFY(view->confirmations()->shown(Alert::createEnvironment));
    auto *box = qobject_cast<QMessageBox *>(view->confirmations()->shown(Alert::createEnvironment));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("Create the Project .venv?"));
    EXPECT_TRUE(box->informativeText().contains(QStringLiteral("pytest")));
    EXPECT_TRUE(box->informativeText().contains(QStringLiteral("package index")));
    // Asking and doing are separate steps: while the question is open, no preparation has begun.
    // Cancel below then clears the request itself, and the box goes away as a result of that.
    EXPECT_FALSE(packages.environmentPreparing());
    ASSERT_TRUE(view->confirmations()->press(Alert::createEnvironment, QStringLiteral("Cancel")));
    EXPECT_FALSE(packages.state().environmentCreationAsked);
    EXPECT_FALSE(packages.environmentPreparing());
    QTRY_VERIFY(!view->confirmations()->shown(Alert::createEnvironment));
}

// After "Don't Trust" the environment shows as not trusted; clicking it
// asks the trust question again rather than opening the settings, which
// cannot use the folder's .venv until it is trusted.
TEST_F(WorkspaceWindowTest, TheNotTrustedEnvironmentAsksTheTrustQuestionAgain)
{
    auto model = makeSession();
    auto view = makeView(model);
    auto &packages = model.session->services().packages();
    // The Helper's first status check reports on the environment too. Waiting until it has been
    // made keeps its result from replacing the text set on the next line.
    QTRY_VERIFY(model->helper().helperStatusChecked);
    workspaceParts(*model).helperStatus.setEnvironmentStatus(QStringLiteral("Project .venv not trusted"));
    auto *status = view->statusBar();
    status->refreshNow();
    // The button is found by its "status" property, which holds the whole status text, so the
    // search does not depend on how much of the text fits on the button.
    QuelboChromeButton *environment = nullptr;
    for (auto *button : status->findChildren<QuelboChromeButton *>())
        if (button->property("status").toString() == u"Project .venv not trusted")
            environment = button;
    ASSERT_TRUE(environment);
    EXPECT_EQ(environment->toolTip(), QStringLiteral("Trust the project folder to use its .venv"));

    environment->click();
    QTRY_VERIFY(view->confirmations()->shown(Alert::trustFolder));
    // A click has two possible outcomes, the trust question or the project settings; this makes
    // sure the second did not happen along with the first.
    EXPECT_FALSE(workspaceParts(*model).projectSettingsModel.state().projectSettingsPresented);
    ASSERT_TRUE(view->confirmations()->press(Alert::trustFolder, QStringLiteral("Don't Trust")));
    EXPECT_FALSE(packages.state().folderTrustAsked);

    // Asked as often as the user clicks.
    environment->click();
    // A refusal is not kept as a final answer: the flag was cleared by "Don't Trust", and the next
    // click raises the question anew. Only "Trust" records the folder, which is then looked up by
    // the project's path.
    QTRY_VERIFY(view->confirmations()->shown(Alert::trustFolder));
    ASSERT_TRUE(view->confirmations()->press(Alert::trustFolder, QStringLiteral("Trust")));
    EXPECT_TRUE(QuelboProjectTrust::isTrusted(model->projectURL().toLocalFile()));
}

// Follows one sheet from its waiting state through the arrival of a snapshot to its closing, then
// a second opening. The count of views built tells when a new one was really made and when the old
// one was kept.
TEST_F(WorkspaceWindowTest, ProjectSettingsDialogWaitsForItsSnapshotThenHostsTheSettingsView)
{
    SettingsViewDouble settingsView(*surfaces);
    // The sheet's own read starts with the Helper's status: held unanswered
    // here, so the sheet waits until the test hands the model a snapshot.
    std::atomic<bool> answerStatus{false};
    // Lets the handler below go however the test ends, also when an ASSERT returns early. Without
    // it the handler would go on looping, with nobody left to change the flag.
    const auto release = qScopeGuard([&] { answerStatus = true; });
    auto model = makeSession();
    // Holds the request in steps of 10 milliseconds until the flag is set and answers 404 after
    // that, so no snapshot can come from this route while the test is looking at the waiting
    // sheet.
    fake.route(QStringLiteral("GET"), QStringLiteral("/v1/status"), [&answerStatus](const FakeHelper::Request &) {
        while (!answerStatus)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return FakeHelper::Response{404, QByteArrayLiteral(R"({"ok":false,"stderr":"unknown route"})")};
    });
    auto view = makeView(model);
    workspaceParts(*model).projectSettingsModel.editRunConfigurations();
    QTRY_VERIFY(view->confirmations()->shown(Dialog::projectSettings));
    auto *sheet = qobject_cast<QuelboProjectSettingsDialog *>(view->confirmations()->shown(Dialog::projectSettings));
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->waitingView()->isVisible());
    EXPECT_TRUE(sheet->waitingView()->findChild<QLabel *>());
    EXPECT_EQ(sheet->waitingView()->findChild<QLabel *>()->text(), QStringLiteral("Reading project interpreter and environment\u2026"));
    EXPECT_GE(sheet->width(), 560);
    EXPECT_GE(sheet->height(), 460);
    EXPECT_TRUE(settingsView.sections.isEmpty());

    workspaceParts(*model).helperStatus.setSettingsSnapshot(QuelboProjectSnapshot{});
    // No waiting here: handing the model a snapshot replaces the waiting view within the same
    // call.
    ASSERT_TRUE(sheet->settingsView());
    EXPECT_TRUE(sheet->settingsView()->isVisible());
    EXPECT_FALSE(sheet->waitingView()->isVisible());
    // The sheet grows to the settings view: nothing of it (its Save button
    // last of all) is cut off.
    EXPECT_GE(sheet->width(), 720);
    EXPECT_GE(sheet->height(), 500);
    EXPECT_EQ(sheet->settingsView()->size(), sheet->size());
    EXPECT_EQ(settingsView.sections, QList{QuelboProjectSettingsSection::run});
    // Later changes keep the one view and whatever was typed into it.
    Q_EMIT workspaceParts(*model).helperStatus.changed();
    EXPECT_EQ(settingsView.sections.size(), 1);

    // The sheet's own close keeps the snapshot.
    sheet->reject();
    // Closing by reject() ends the request to show the sheet but leaves the snapshot in the model.
    // Cancel at the end of the test differs in just this: it drops the snapshot as well.
    QTRY_VERIFY(!view->confirmations()->shown(Dialog::projectSettings));
    EXPECT_FALSE(workspaceParts(*model).projectSettingsModel.state().projectSettingsPresented);
    EXPECT_TRUE(model->helper().projectSettingsSnapshot);

    // Every opening reads afresh: the sheet waits again until a snapshot comes.
    QuelboWorkspaceOperations::showProjectSettings(workspaceParts(*model).projectSettingsModel);
    QTRY_VERIFY(view->confirmations()->shown(Dialog::projectSettings));
    // The earlier pointer belongs to the sheet that was closed, so the new one is fetched before
    // anything is read from it.
    sheet = qobject_cast<QuelboProjectSettingsDialog *>(view->confirmations()->shown(Dialog::projectSettings));
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(model->helper().projectSettingsSnapshot);
    EXPECT_TRUE(sheet->waitingView()->isVisible());
    EXPECT_EQ(settingsView.sections.size(), 1);
    workspaceParts(*model).helperStatus.setSettingsSnapshot(QuelboProjectSnapshot{});
    // The second opening named no page, and the view starts at the interpreter page. A count of
    // two shows that the view was built anew for the fresh snapshot.
    QTRY_COMPARE(settingsView.sections.size(), 2);
    EXPECT_EQ(settingsView.sections.last(), QuelboProjectSettingsSection::interpreter);

    // Cancel closes it and forgets the snapshot.
    settingsView.actions.cancel();
    QTRY_VERIFY(!view->confirmations()->shown(Dialog::projectSettings));
    EXPECT_FALSE(workspaceParts(*model).projectSettingsModel.state().projectSettingsPresented);
    EXPECT_FALSE(model->helper().projectSettingsSnapshot);
    EXPECT_FALSE(settingsView.actions.openHelperDownload) << "no installer download to offer here";
}

// The same opening with nothing held back: no snapshot is handed over by the test, so the view can
// appear only if the sheet's own reading goes all the way through the model.
TEST_F(WorkspaceWindowTest, ProjectSettingsDialogReadsTheSnapshotThroughTheModelWhenShown)
{
    SettingsViewDouble settingsView(*surfaces);
    auto model = makeSession();
    auto view = makeView(model);
    QuelboWorkspaceOperations::showProjectSettings(workspaceParts(*model).projectSettingsModel);
    // Reading the project's interpreter and environment can take much longer than a step inside
    // the window, so this wait has 30 seconds in place of the macro's usual limit.
    QTRY_VERIFY_WITH_TIMEOUT(!settingsView.sections.isEmpty(), 30000);
    EXPECT_TRUE(model->helper().projectSettingsSnapshot);
    auto *sheet = qobject_cast<QuelboProjectSettingsDialog *>(view->confirmations()->shown(Dialog::projectSettings));
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->settingsView()->isVisible());
}

TEST_F(WorkspaceWindowTest, ProjectSettingsRequestWithoutASettingsViewShowsNothing)
{
    surfaces->projectSettingsView = nullptr;
    auto model = makeSession();
    auto view = makeView(model);
    QuelboWorkspaceOperations::showProjectSettings(workspaceParts(*model).projectSettingsModel);
    // The request has to be taken back when there is no view to meet it. If it stayed set, the
    // model would go on saying that settings are being shown while nothing is on screen.
    QTRY_VERIFY(!workspaceParts(*model).projectSettingsModel.state().projectSettingsPresented);
    EXPECT_FALSE(view->confirmations()->shown(Dialog::projectSettings));
}

// The two windows belong to different sessions on different folders, so what one rail does can
// reach the other only through the panel store they share.
TEST_F(WorkspaceWindowTest, HidingAToolWindowHidesItInEveryWindow)
{
    auto first = makeSession();
    const QString secondPath = home.path() + QStringLiteral("/second");
    QDir().mkpath(secondPath);
    // Built by hand because the project folder is another one; the services and the registry are
    // the same as those of the fixture's own sessions.
    TestSession second{std::make_unique<QuelboWorkspaceSession>(
        QUrl::fromLocalFile(secondPath), QuelboWorkspaceSession::Services{services(), {}, &registry})};
    auto one = makeView(first);
    auto two = makeView(second);
    ASSERT_TRUE(two->toolRail()->button(QuelboToolWindowID::search));

    one->toolRail()->toggleVisibility(QuelboWorkspacePanelID::search);
    QTRY_VERIFY(!two->toolRail()->button(QuelboToolWindowID::search));
    EXPECT_FALSE(one->toolRail()->button(QuelboToolWindowID::search));
    // Un-hiding brings the button back without opening the panel.
    two->toolRail()->toggleVisibility(QuelboWorkspacePanelID::search);
    QTRY_VERIFY(one->toolRail()->button(QuelboToolWindowID::search));
    // The button's return changes which tools are on offer, not which one is open: the project
    // panel still holds the upper left slot.
    EXPECT_EQ(first->layout().leftTopTool, QuelboToolWindowID::project);
}

// Moves the docked terminal into a window of its own and asks for that window a second time. One
// window per panel and session is the rule, so the second request gets the existing window back.
TEST_F(WorkspaceWindowTest, DetachedTerminalOpenedTwiceIsOneWindow)
{
    auto model = makeSession();
    // The terminal session's start and stop are recorded, not sent to a Helper.
    workspaceParts(*model).terminalsModel.setSessionDriver(&terminals);
    auto view = makeView(model);
    workspaceParts(*model).layoutModel.dockPanel(QuelboResultsSurface::terminal);
    auto *dock = view->centreArea()->dock();
    dock->refreshNow();
    ASSERT_EQ(dock->surface(), QuelboResultsSurface::terminal);
    // Detaching is a move, not a copy: the panel enters the detached set and the bottom dock gives
    // up its surface, so the terminal is not shown in two places at once.
    dock->movePanel();
    auto *window = QuelboDetachedPanelView::find(QuelboWorkspacePanelID::terminal, *model);
    ASSERT_TRUE(window);
    EXPECT_TRUE(model->layout().detachedPanels.contains(QuelboWorkspacePanelID::terminal));
    EXPECT_FALSE(model->layout().resultsSurface);
    EXPECT_EQ(QuelboDetachedPanelView::openFor(QuelboWorkspacePanelID::terminal, QuelboWorkspaceWindowParts::fromSession(model)), window);
    EXPECT_EQ(QuelboDetachedPanelManager::shared().entries.size(), 1);
    EXPECT_EQ(window->size(), QSize(760, 420));

    // Its own close button tells the model; the frame is remembered.
    window->move(40, 50);
    // Closing the window is how the user ends the panel here, so it leaves the detached set, its
    // terminal is stopped, and the window's frame goes into the settings under the panel's own
    // key.
    window->close();
    QTRY_VERIFY(!QuelboDetachedPanelView::find(QuelboWorkspacePanelID::terminal, *model));
    EXPECT_FALSE(model->layout().detachedPanels.contains(QuelboWorkspacePanelID::terminal));
    EXPECT_TRUE(terminals.calls.contains(QStringLiteral("stop terminal")));
    EXPECT_TRUE(QuelboSettingsStore::standard().contains(QuelboDetachedPanelView::frameKey(QuelboWorkspacePanelID::terminal)));
}

// The way back from a detached window. The same dock class fills that window, but without header
// tabs and with "Dock in Workspace" in its menu, because it holds a single panel.
TEST_F(WorkspaceWindowTest, DockingADetachedPanelClosesItsWindowAndShowsItDocked)
{
    auto model = makeSession();
    auto view = makeView(model);
    workspaceParts(*model).layoutModel.dockPanel(QuelboResultsSurface::tests);
    view->centreArea()->dock()->refreshNow();
    view->centreArea()->dock()->movePanel();
    auto *window = QuelboDetachedPanelView::find(QuelboWorkspacePanelID::tests, *model);
    ASSERT_TRUE(window);
    auto *detachedDock = qobject_cast<QuelboResultsDock *>(window->content());
    ASSERT_TRUE(detachedDock);
    EXPECT_TRUE(detachedDock->headerTabs().isEmpty());
    // The empty string in the list is a separator between the commands that move the panel and the
    // one that takes it off the toolbar.
    EXPECT_EQ(detachedDock->options()->itemTitles(),
              (QStringList{"Dock in Workspace", "Minimize", QString(), "Remove from Toolbar"}));
    // The window's dock no longer offers the detached panel.
    view->centreArea()->dock()->refreshNow();
    EXPECT_FALSE(view->centreArea()->dock()->headerTabs().contains(QuelboResultsSurface::tests));

    ASSERT_TRUE(detachedDock->options()->trigger(QStringLiteral("Dock in Workspace")));
    // The window may close in a later turn, so the test waits for that first; by then the panel
    // must be the dock's surface and no longer count as detached.
    QTRY_VERIFY(!QuelboDetachedPanelView::find(QuelboWorkspacePanelID::tests, *model));
    EXPECT_EQ(model->layout().resultsSurface, QuelboResultsSurface::tests);
    EXPECT_FALSE(model->layout().detachedPanels.contains(QuelboWorkspacePanelID::tests));
}

// The list of commands is worked out afresh at each call from two things, whether the project is a
// repository and which version the Helper reports, so one controller passes through all the forms
// without being rebuilt.
TEST_F(WorkspaceWindowTest, GitMenuFormFollowsTheRepositoryAndHelperVersion)
{
    auto model = makeSession();
    QuelboGitActionsController git(
        {model->gitWindow(), workspaceParts(*model).layoutModel, model.session->services().git(), model.session->services().workingTree()});
    EXPECT_EQ(git.itemTitles(), QStringList{QStringLiteral("Create Local Git Repository\u2026")});

    // An empty .git folder is enough for the menu to treat the project as a repository. No Helper
    // version has been reported yet, so the branch commands are replaced by the update entry,
    // while Push stays.
    QDir().mkpath(file(".git"));
    auto titles = git.itemTitles();
    EXPECT_EQ(titles.first(), QStringLiteral("Update Helper for Branches and Pull\u2026"));
    EXPECT_FALSE(titles.contains(QStringLiteral("Fetch")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Push\u2026")));

    // Versions are compared number by number. 0.10.0 is newer than the required 0.5.0 because 10
    // is more than 5, although as plain text "0.10.0" would sort before "0.5.0".
    workspaceParts(*model).helperStatus.reportStatus(true, QStringLiteral("0.10.0"));
    titles = git.itemTitles();
    EXPECT_EQ(titles.mid(0, 3), (QStringList{"Switch Branch", "Merge Branch", QStringLiteral("New Branch\u2026")}));
    EXPECT_TRUE(titles.contains(QStringLiteral("Pull with Rebase")));
    EXPECT_FALSE(titles.contains(QStringLiteral("Update Helper for Branches and Pull\u2026")));

    // The opposite case: 0.4.12 is older than 0.5.0, since 4 against 5 decides before the 12 is
    // looked at.
    workspaceParts(*model).helperStatus.reportStatus(true, QStringLiteral("0.4.12"));
    EXPECT_EQ(git.itemTitles().first(), QStringLiteral("Update Helper for Branches and Pull\u2026"));
    git.updateHelperForBranches();
    EXPECT_TRUE(model->helper().helperSetupPresented);
    EXPECT_EQ(model->helper().helperRequiredVersion, QStringLiteral("0.5.0"));
}

// While a splitter is dragged only the live sizes of the view change; the commit at the end of the
// drag carries them into the stored layout in one go.
TEST_F(WorkspaceWindowTest, SplitterDragEndStoresAllFourSizes)
{
    auto model = makeSession();
    auto view = makeView(model);
    // Starts from the view's present sizes and changes three of them. The left split keeps its
    // value of 0, which stands for a split the user has not moved, and the commit must not turn
    // that into a fixed size.
    QuelboLiveSizes dragged = view->liveSizes();
    dragged.leftColumnWidth = 300;
    dragged.dockHeight = 500;
    dragged.aiColumnWidth = 250;
    view->setLiveSizes(dragged);
    view->commitPanelSizes();
    EXPECT_EQ(model->layout().leftColumnWidth, 300);
    EXPECT_EQ(model->layout().dockHeight, 500);
    EXPECT_EQ(model->layout().aiColumnWidth, 250);
    EXPECT_EQ(model->layout().leftSlotSplit, 0) << "a split never dragged keeps its share";
    // A new window over the same project restores them.
    view.reset();
    // View first, then session, as the view works on the session's parts. Both have to be gone so
    // that the next model takes its sizes from what was stored, not from memory.
    model.reset();
    auto again = makeModel();
    EXPECT_EQ(again->layout().leftColumnWidth, 300);
    EXPECT_EQ(again->layout().dockHeight, 500);
}

TEST_F(WorkspaceWindowTest, ANarrowWindowKeepsTheEditorUsable)
{
    auto model = makeSession();
    workspaceParts(*model).layoutModel.dockPanel(QuelboResultsSurface::run);
    auto view = makeView(model);
    // The table below assumes that both side columns are wanted, so this is checked before any
    // width is.
    ASSERT_TRUE(model->layout().sidebarVisible && model->layout().aiVisible);
    QuelboWorkspaceCentreArea *centre = view->centreArea();
    // Widths are in pixels, and 0 means the column is hidden. Side columns and editor leave the
    // same rest in each case: 800 - (200 + 180 + 280) = 140 and 1000 - (216 + 206 + 438) = 140
    // with both columns, 640 - (216 + 291) = 133 with one. The first size comes again at the end,
    // to show that widening in between changes nothing in the outcome.
    const struct {
        QSize size;
        int left; // 0: given way
        int right;
        int editor;
    } rows[] = {
        {{640, 600}, 216, 0, 291},    // the smallest window: the right column gives way
        {{800, 700}, 200, 180, 280},  // both narrowed
        {{1000, 700}, 216, 206, 438}, // both at their own widths
        {{640, 600}, 216, 0, 291},
    };
    for (const auto &row : rows) {
        view->resize(row.size);
        QCoreApplication::processEvents();
        const std::string at = std::to_string(row.size.width()) + "x" + std::to_string(row.size.height());
        EXPECT_EQ(centre->topPanel()->isVisible(), row.left > 0) << at;
        // Measured only for a column that is shown, since a hidden widget can keep the size it had
        // before.
        if (row.left) {
            EXPECT_EQ(centre->topPanel()->width(), row.left) << at;
        }
        EXPECT_EQ(view->rightColumn()->isVisible(), row.right > 0) << at;
        if (row.right) {
            EXPECT_EQ(view->rightColumn()->width(), row.right) << at;
        }
        EXPECT_EQ(centre->editorCard()->width(), row.editor) << at;
        EXPECT_EQ(centre->dock()->width(), row.editor) << at;
        // Nothing of the dock is cut off at the window's edge or below it,
        // and no control of its header lies over another or is squeezed.
        const QRect dock(centre->dock()->mapTo(view.get(), QPoint()), centre->dock()->size());
        EXPECT_TRUE(view->rect().contains(dock)) << at;
        QList<QRect> header;
        for (QWidget *control : centre->dock()->findChildren<QWidget *>()) {
            // Looks at buttons that would be visible with the dock, at whatever depth they sit,
            // and leaves out those that are hidden by the current surface.
            if (!control->isVisibleTo(centre->dock()) || !qobject_cast<QAbstractButton *>(control))
                continue;
            const QRect rect(control->mapTo(centre->dock(), QPoint()), control->size());
            EXPECT_TRUE(centre->dock()->rect().contains(rect)) << at << " " << control->toolTip().toStdString();
            // Controls that start less than 34 pixels below the dock's top are treated as its
            // header. Each is compared with those collected before it, so every pair is compared
            // once.
            if (rect.top() < 34) {
                EXPECT_GE(control->width(), control->sizeHint().width()) << at << " " << control->toolTip().toStdString();
                for (const QRect &other : std::as_const(header))
                    EXPECT_FALSE(rect.intersects(other)) << at << " " << control->toolTip().toStdString();
                header << rect;
            }
        }
        for (QLabel *label : centre->dock()->findChildren<QLabel *>())
            if (label->isVisibleTo(centre->dock()) && label->mapTo(centre->dock(), QPoint()).y() < 34) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << at << " " << label->text().toStdString();
            }
    }
    // Giving way changes nothing stored: the live widths come back as the window widens.
    EXPECT_EQ(view->liveSizes().leftColumnWidth, 216);
    EXPECT_EQ(view->liveSizes().aiColumnWidth, 206);
    EXPECT_EQ(model->layout().aiColumnWidth, 206);
    EXPECT_TRUE(model->layout().aiVisible);

    // At the smallest size a column chosen from the menu is shown: the other
    // gives way to it, and back when that one is chosen again.
    view->resize(640, 600);
    // The assistant's column gave way: its rail button says so, and a click
    // on it shows the column rather than closing what is not seen.
    QuelboRailButton *assistant = view->rightRail()->button(QuelboRightColumnSurface::assistant);
    ASSERT_TRUE(assistant);
    ASSERT_FALSE(view->rightColumn()->isVisible());
    // What the layout wants and what is on screen differ here: the assistant is still wanted, but
    // there is no room for it. The button has to follow the screen, or the click below would be
    // taken as a wish to close.
    EXPECT_FALSE(assistant->isOpen());
    QTest::mouseClick(assistant, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->rightColumn()->isVisible(); }, 2000));
    EXPECT_TRUE(assistant->isOpen());
    EXPECT_TRUE(model->layout().aiVisible);
    workspaceParts(*model).layoutModel.showRightColumn(QuelboRightColumnSurface::services);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->rightColumn()->isVisible());
    EXPECT_FALSE(centre->topPanel()->isVisible());
    // The counterpart of the first row with the other column shown: 640 - 133 - 206 = 301 pixels
    // are left for the editor.
    EXPECT_EQ(centre->editorCard()->width(), 301);
    // The rail says what shows: the Project button is not open while its column gave way.
    QuelboRailButton *project = view->toolRail()->button(QuelboToolWindowID::project);
    ASSERT_TRUE(project);
    EXPECT_FALSE(project->isOpen());
    workspaceParts(*model).layoutModel.showToolWindow(QuelboToolWindowID::project);
    EXPECT_TRUE(QTest::qWaitFor([&] { return centre->topPanel()->isVisible(); }, 2000));
    EXPECT_FALSE(view->rightColumn()->isVisible());
    EXPECT_TRUE(project->isOpen());

    // A bottom tool shown in a column that gave way comes back with it on a
    // click, rather than the click closing its slot unseen.
    workspaceParts(*model).layoutModel.showInBottomSlot(QuelboToolWindowID::structure);
    workspaceParts(*model).layoutModel.showRightColumn(QuelboRightColumnSurface::services);
    // The structure tool is still assigned to its slot here; only its column is out of sight. The
    // check after the click makes sure that the slot was not emptied.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !centre->topPanel()->isVisible(); }, 2000));
    QuelboRailButton *structure = view->toolRail()->button(QuelboToolWindowID::structure);
    ASSERT_TRUE(structure);
    EXPECT_FALSE(structure->isOpen());
    QTest::mouseClick(structure, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return centre->topPanel()->isVisible(); }, 2000));
    EXPECT_EQ(model->layout().leftBottomTool, std::optional(QuelboToolWindowID::structure));
    EXPECT_TRUE(structure->isOpen());
}

TEST_F(WorkspaceWindowTest, EditorCardShowsWelcomeImageAndNotices)
{
    write("logo.png", QByteArray());
    auto model = makeSession();
    auto view = makeView(model);
    auto *card = view->centreArea()->editorCard();
    // Walks over a copy, because closing a file changes the list of open files, and a loop over
    // the model's own list would have it altered underneath.
    for (const QUrl &open : QList<QUrl>(workspaceParts(*model).editorTabs.openFiles()))
        workspaceParts(*model).editorTabs.closeFileWithoutSaving(open);
    card->refreshNow();
    EXPECT_TRUE(qobject_cast<QuelboWelcomeView *>(card->contentWidget()));
    // "Create New File" makes untitled.py and opens it.
    qobject_cast<QuelboWelcomeView *>(card->contentWidget())->createFileButton()->click();
    // The file is made and opened as a result of the click and may arrive a little later. The two
    // files after it need no such step, as they exist already.
    QTRY_COMPARE(workspaceParts(*model).editorTabs.selectedFileURL(), std::optional(url("untitled.py")));

    workspaceParts(*model).editorTabs.openFile(url("b.py"));
    workspaceParts(*model).editorTabs.setEditorViewMode(QuelboEditorViewMode::preview, url("b.py"));
    card->refreshNow();
    EXPECT_EQ(card->content().kind, QuelboEditorAreaContent::Kind::editor); // a .py file has no preview mode
}

// The keyboard follows what the user opened: the editor takes it from the
// welcome page it replaces (so Space writes no file), and after each file
// opened from a list or a tab; typing in a text field elsewhere keeps it.
TEST_F(WorkspaceWindowTest, TheKeyboardFollowsTheOpenedFileAndNeverStaysOnAHiddenPage)
{
    auto model = sessionWithAnEditorDouble();
    auto view = makeView(model);
    auto *card = view->centreArea()->editorCard();
    for (const QUrl &open : QList<QUrl>(workspaceParts(*model).editorTabs.openFiles()))
        workspaceParts(*model).editorTabs.closeFileWithoutSaving(open);
    card->refreshNow();
    auto *welcome = qobject_cast<QuelboWelcomeView *>(card->contentWidget());
    ASSERT_TRUE(welcome);
    view->activateWindow();
    // Keyboard focus in Qt goes to the active window, so hasFocus() would say nothing reliable
    // before the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // Sets up the risky state: the focused button belongs to the page that the next opened file
    // will replace.
    welcome->createFileButton()->setFocus();
    ASSERT_TRUE(welcome->createFileButton()->hasFocus());
    const auto editorHasFocus = [&] {
        QWidget *focused = QApplication::focusWidget();
        return focused && focused->objectName() == QStringLiteral("editorDouble");
    };

    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    card->refreshNow();
    EXPECT_TRUE(QTest::qWaitFor(editorHasFocus, 5000)) << "the editor took the keyboard from the welcome page";
    // Space presses a focused button. Sent to whatever has the keyboard now, it would make
    // untitled.py if the welcome page's button still had it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(file("untitled.py"))) << "Space reached a hidden button";

    // From a list (here the tab bar) to the next file opened.
    card->tabBar()->setFocusPolicy(Qt::StrongFocus);
    card->tabBar()->setFocus();
    // Makes sure that the editor really lost the keyboard; otherwise the wait after the next file
    // would succeed at once without any move of the focus.
    ASSERT_FALSE(editorHasFocus());
    workspaceParts(*model).editorTabs.openFile(url("b.py"));
    card->refreshNow();
    EXPECT_TRUE(QTest::qWaitFor(editorHasFocus, 5000)) << "the editor took the keyboard for the opened file";

    // A file opened while the user types elsewhere leaves the keyboard there.
    auto *field = new QLineEdit(view.get());
    field->show();
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    workspaceParts(*model).editorTabs.openFile(url("c.py"));
    card->refreshNow();
    // The expected outcome is that nothing happens, which cannot be waited for. A short fixed
    // pause gives a late focus change the time to show itself.
    QTest::qWait(50);
    EXPECT_TRUE(field->hasFocus());
}

// Covers the two ends of the focus rule: at the start the editor gets the keyboard although
// another control comes earlier in the chain, and later a tree the user clicked in keeps it
// although a file was opened.
TEST_F(WorkspaceWindowTest, TheWindowStartsWithTheKeyboardInTheEditorAndARowClickedInATreeKeepsIt)
{
    auto model = sessionWithAnEditorDouble();
    // A control that would come first in the window's focus chain.
    auto view = std::make_unique<QuelboWorkspaceView>(QuelboWorkspaceWindowParts::fromSession(model));
    // Added by hand, and the view is set up without makeView, so that this field is in place
    // before the window is first shown and windowDidAppear decides on the focus.
    auto *first = new QLineEdit(view.get());
    first->setObjectName(QStringLiteral("firstInChain"));
    view->resize(1200, 780);
    view->show();
    view->windowDidAppear();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    auto *card = view->centreArea()->editorCard();
    QWidget *focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_TRUE(focused == card || card->isAncestorOf(focused)) << qPrintable(focused->objectName());

    // A row of a tree takes the keyboard with the click that opens its file.
    auto *tree = new QTreeWidget(view.get());
    tree->addTopLevelItems({new QTreeWidgetItem({QStringLiteral("a.py")}), new QTreeWidgetItem({QStringLiteral("b.py")})});
    // The tree is in no layout, so it needs a place of its own and has to be raised above the
    // view's other children.
    tree->setGeometry(0, 0, 300, 200);
    tree->raise();
    tree->show();
    // visualItemRect gives coordinates of the viewport, so the click goes to the viewport rather
    // than to the tree, whose frame would shift the point.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(1)).center());
    ASSERT_TRUE(tree->hasFocus());
    workspaceParts(*model).editorTabs.openFile(url("b.py"));
    card->refreshNow();
    QTest::qWait(50);
    EXPECT_TRUE(tree->hasFocus()) << "the opened file left the arrows to the tree";
    // The click made row 1 current, so one step up has to reach row 0; this shows the tree still
    // acts on the keys, not just that it holds the focus.
    QTest::keyClick(tree, Qt::Key_Up);
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
}

// Opening a panel from the rail is usually followed by typing, so the first text field in it gets
// the keyboard, with its old text selected.
TEST_F(WorkspaceWindowTest, ARailButtonOpeningAPanelWithAFieldPutsTheCaretInIt)
{
    // The search panel as a field under a label; the project panel has none.
    surfaces->leftPanels[QuelboToolWindowID::search] = [](QuelboWorkspaceSession &, const QuelboChromeColors &, QWidget *parent) {
        auto *panel = new QWidget(parent);
        auto *column = new QVBoxLayout(panel);
        column->addWidget(new QLabel(QStringLiteral("Search"), panel));
        auto *field = new QLineEdit(panel);
        field->setObjectName(QStringLiteral("query"));
        field->setText(QStringLiteral("last query"));
        column->addWidget(field);
        return panel;
    };
    auto model = makeSession();
    auto view = makeView(model);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    auto *search = view->toolRail()->button(QuelboToolWindowID::search);
    ASSERT_TRUE(search);
    QTest::mouseClick(search, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([] {
        const QWidget *focused = QApplication::focusWidget();
        return focused && focused->objectName() == QStringLiteral("query");
    }, 5000));
    auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(field);
    EXPECT_EQ(field->selectedText(), QStringLiteral("last query")) << "typing replaces the last query";
    // With the old text selected the first letter replaces it, giving "needle"; a caret merely
    // placed at the end would give "last queryneedle".
    QTest::keyClicks(field, QStringLiteral("needle"));
    EXPECT_EQ(field->text(), QStringLiteral("needle"));
}

// The welcome page is tested alone, without a window around it, at heights from ample to far too
// small for its content. Its buttons must keep their height and order, and the excess goes into
// scrolling.
TEST_F(WorkspaceWindowTest, AShortEditorAreaScrollsTheWelcomeInsteadOfPilingItsButtons)
{
    // A tall results dock leaves the editor area a few rows high.
    for (const int height : {700, 260, 140}) {
        SCOPED_TRACE(height);
        QuelboWelcomeView welcome({}, {});
        welcome.resize(700, height);
        welcome.show();
        QApplication::processEvents();
        // Gives a button's place within the page. It is worked out anew at each call, so after the
        // scrolling below it returns the moved position.
        const auto inWelcome = [&](const QWidget *widget) {
            return QRect(widget->mapTo(&welcome, QPoint(0, 0)), widget->size());
        };
        const QRect create = inWelcome(welcome.createFileButton());
        const QRect select = inWelcome(welcome.selectFolderButton());
        EXPECT_GE(create.height(), 30);
        EXPECT_GE(select.height(), 30);
        // QRect::bottom() is the last row inside the rectangle, so buttons that just touch pass
        // and any deeper overlap fails.
        EXPECT_GE(select.top(), create.bottom()) << "the buttons overlap";
        // What does not fit is reached by scrolling.
        auto *scroll = welcome.findChild<QScrollArea *>();
        ASSERT_TRUE(scroll);
        scroll->ensureWidgetVisible(welcome.selectFolderButton());
        QApplication::processEvents();
        EXPECT_TRUE(QRect(QPoint(0, 0), welcome.size()).contains(inWelcome(welcome.selectFolderButton())));
    }
}

// Takes one bar through the kinds of text it shows: the Helper's state, then the edited document,
// then a passing message from an editor action.
TEST_F(WorkspaceWindowTest, StatusBarFollowsTheModel)
{
    auto model = makeSession();
    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    auto view = makeView(model);
    auto *status = view->statusBar();
    // The bar offers its results button only while the dock is put away, so the dock is minimised
    // first and opened again further down to see the button go.
    view->centreArea()->dock()->minimizePanel();
    status->refreshNow();
    EXPECT_EQ(status->shownStatusText(), QStringLiteral("Quelbo Helper is not running"));
    EXPECT_TRUE(status->resultsButtonShown());
    type(*model, "a.py", QStringLiteral("x = 1\n"));
    status->refreshNow();
    EXPECT_EQ(status->shownStatusText(), QStringLiteral("a.py \u2014 modified"));
    workspaceParts(*model).layoutModel.dockPanel(QuelboResultsSurface::run);
    status->refreshNow();
    EXPECT_FALSE(status->resultsButtonShown());
    // An editor action's status shows without any change of the window
    // model, and goes again 4 seconds later.
    workspaceParts(*model).editorActions.setStatus(QStringLiteral("Formatted"));
    QTRY_COMPARE(status->shownStatusText(), QStringLiteral("Formatted"));
    // Two things are awaited together: the message has left the state, and the text on screen is
    // again what that state gives. The limit is far above the 4 seconds so that a slow machine
    // does not fail the test.
    QTRY_VERIFY_WITH_TIMEOUT(!status->state().editorActionStatus
                                 && status->shownStatusText() == QuelboStatusBar::statusText(status->state()),
                             20000);
}

// A narrow window's bar leaves its least needed items out instead of
// cutting every one: what it shows is whole, and the status text's tooltip
// names what was left out.
TEST_F(WorkspaceWindowTest, ANarrowStatusBarLeavesItemsOutAndShowsTheRestWhole)
{
    using Item = QuelboStatusBarLayout::Item;
    auto model = makeSession();
    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    auto view = makeView(model);
    auto *status = view->statusBar();
    // As the status check also fills the environment item, it has to be over before the test puts
    // its own text there.
    QTRY_VERIFY(model->helper().helperStatusChecked);
    workspaceParts(*model).helperStatus.setEnvironmentStatus(QStringLiteral("Project .venv not created"));
    view->centreArea()->dock()->minimizePanel();
    status->refreshNow();
    // Collects the bar's visible direct children that got less width than they ask for. It returns
    // their names instead of a yes or no, so a failure tells which item was cut.
    const auto wholeWidths = [&] {
        QStringList cut;
        for (QWidget *item : status->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (item->isVisible() && item->width() < item->sizeHint().width())
                cut << QString::fromLatin1(item->metaObject()->className()) + u' ' + item->accessibleName();
        return cut;
    };
    view->resize(1200, 780);
    QCoreApplication::processEvents();
    EXPECT_EQ(status->droppedItems(), QList<Item>());
    EXPECT_EQ(wholeWidths(), QStringList());

    view->resize(640, 600); // the project window's least size
    QCoreApplication::processEvents();
    // Makes sure the bar really became narrow; in a wider one nothing would have to be left out
    // and the checks below would lose their point.
    ASSERT_LE(status->width(), 700);
    EXPECT_EQ(wholeWidths(), QStringList()) << status->width();
    // The document's line endings give way before the caret and the project.
    EXPECT_TRUE(status->droppedItems().contains(Item::lineEndings)) << status->width();
    for (const Item kept : {Item::status, Item::results, Item::environment})
        EXPECT_TRUE(status->shownItems().contains(kept));
    // Measures the text in the bar's own font size; a place narrower than this would mean the text
    // is cut or elided.
    EXPECT_GE(status->statusTextGeometry().width(),
              QFontMetrics(QuelboStyle::font(QuelboTextSize::footnote)).horizontalAdvance(status->shownStatusText()));
    EXPECT_TRUE(status->statusToolTip().contains(QStringLiteral("Line endings \u00b7 ") + workspaceParts(*model).documentState.editorStatus().lineEnding))
        << status->statusToolTip().toStdString();

    // Wide again, every item is back.
    view->resize(1200, 780);
    QCoreApplication::processEvents();
    EXPECT_EQ(status->droppedItems(), QList<Item>());

    // An environment that only repeats the status text is not said twice.
    ASSERT_EQ(status->shownStatusText(), QStringLiteral("Quelbo Helper is not running"));
    workspaceParts(*model).helperStatus.setEnvironmentStatus(QStringLiteral("Quelbo Helper is not running"));
    status->refreshNow();
    EXPECT_FALSE(status->shownItems().contains(Item::environment));
}

// A long environment status (a package listing that failed with a tool's
// output) is elided; the status text at the left keeps its full width.
TEST_F(WorkspaceWindowTest, ALongEnvironmentStatusLeavesTheStatusTextItsRoom)
{
    auto model = makeSession();
    auto view = makeView(model);
    auto *status = view->statusBar();
    QTRY_VERIFY(model->helper().helperStatusChecked);
    // Long on purpose, with the home path in it twice and a line break near the end, so it asks
    // for far more room than the bar can give.
    workspaceParts(*model).helperStatus.setEnvironmentStatus(
        QStringLiteral("3.11.7 \u00b7 ") + home.path() + QStringLiteral("/.venv \u00b7 Package versions unavailable: ")
        + home.path() + QStringLiteral("/.venv/bin/python: No module named pip\nSee the log for the whole output of the tool."));
    status->refreshNow();
    QCoreApplication::processEvents();
    const QString shown = status->shownStatusText();
    // The shown text is measured as it stands, so the check does not depend on which status the
    // Helper has at that moment, only on its having full room.
    EXPECT_GE(status->statusTextGeometry().width(),
              QFontMetrics(QuelboStyle::font(QuelboTextSize::footnote)).horizontalAdvance(shown)) << shown.toStdString();
}

// The project's name in the status bar opens the project overview above
// the window it belongs to; without an overview to open it is not offered.
TEST_F(WorkspaceWindowTest, TheProjectSummaryOpensTheProjectOverview)
{
    // The opener is registered once for the whole process. The present one is kept aside and put
    // back at the end, so that later tests find it as it was.
    const auto registered = QuelboProjectOverviewOpener::registered();
    QList<QPair<QuelboWorkspaceSession *, QWidget *>> shown;
    QuelboProjectOverviewOpener::registered() = [&shown](QuelboWorkspaceSession &session, QWidget *window) { shown.append({&session, window}); };
    auto model = makeSession();
    auto view = makeView(model);
    QuelboChromeButton *summary = view->statusBar()->projectSummaryButton();
    ASSERT_TRUE(summary->isVisible());
    EXPECT_EQ(summary->text(), QFileInfo(model->projectURL().toLocalFile()).fileName());
    EXPECT_EQ(summary->toolTip(), QStringLiteral("Project Overview"));
    QTest::mouseClick(summary, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1);
    // The session passed on must be the very one the window shows, and the second value its
    // top-level window, over which the overview is to appear.
    EXPECT_EQ(shown[0].first, model.session.get());
    EXPECT_EQ(shown[0].second, view->window());

    QuelboProjectOverviewOpener::registered() = nullptr;
    // A second view is made after the opener was taken away, so its bar starts out without an
    // overview to offer.
    auto without = makeView(model);
    EXPECT_FALSE(without->statusBar()->projectSummaryButton()->isVisible());
    QuelboProjectOverviewOpener::registered() = registered;
}

// A folder name longer than the toolbar has room for is truncated in its
// chip; it never runs under the run configuration chip beside it.
TEST_F(WorkspaceWindowTest, ALongProjectNameGivesWayToTheRunControls)
{
    // Long enough to need more than its share of the toolbar, with accented and Chinese characters
    // that take other widths and fonts than plain letters.
    const QString longName = QStringLiteral("A very long project name that keeps going and going \u00dc\u00f1\u00ed \u9879\u76ee");
    const QString folder = home.path() + u'/' + longName;
    QDir().mkpath(folder);
    QuelboWorkspaceSession model(QUrl::fromLocalFile(folder), QuelboWorkspaceSession::Services{services(), {}, &registry});
    // The session is built directly, not through makeSession, because the folder's name is what is
    // under test; its first status check is awaited before the toolbar is made.
    QTRY_VERIFY(model.model().helper().helperStatusChecked);
    QuelboWorkspaceModel &workspace = model.model();
    QuelboGitActionsController git({workspace.gitWindow(), workspaceParts(workspace).layoutModel, model.services().git(), model.services().workingTree()});
    // Placed by the window as a child, so narrower than its ideal width.
    QWidget window;
    window.resize(1400, 100);
    QuelboWorkspaceWindowSurfaces surfaces(model);
    auto &toolbar =
        *new QuelboWorkspaceToolbar({workspace.projectURL(), workspaceParts(workspace).editorTabs, workspaceParts(workspace).runModel, workspaceParts(workspace).terminalsModel,
                                     workspaceParts(workspace).gitModel, workspaceParts(workspace).helperStatus, workspaceParts(workspace).projectSettingsModel, workspaceParts(workspace).layoutModel,
                                     workspaceParts(workspace).project.projectStore(), model.execution(), model.services().workingTree(), git, surfaces},
                                    &window);
    window.show();
    for (const int width : {1400, 700, 640}) {
        // Sets the width directly, with no layout in between that would hold the toolbar to the
        // size it would like.
        toolbar.setGeometry(0, 0, width, toolbar.height());
        QCoreApplication::processEvents();
        const QRect project = toolbar.projectChip()->geometry(), run = toolbar.runMenuChip()->geometry();
        // The project chip has to end before the run chip begins. Together with the two checks
        // below, both chips lie inside the toolbar, so the shortening is borne by the project's
        // name.
        EXPECT_LE(project.right(), run.left()) << width;
        EXPECT_GE(project.left(), 0) << width;
        EXPECT_LE(run.right(), toolbar.width()) << width;
        // The visible text may be shortened, but the accessible name keeps the whole folder name
        // at every width.
        EXPECT_EQ(toolbar.projectChip()->accessibleName(), "Project actions for " + longName) << width;
    }
    // With room enough the whole name shows.
    toolbar.setGeometry(0, 0, 1400, toolbar.height());
    QCoreApplication::processEvents();
    EXPECT_EQ(toolbar.projectChip()->width(), toolbar.projectChip()->sizeHint().width());
    // Background work started by the session or toolbar may still be running; it is allowed to end
    // before the local objects go out of scope.
    QuelboApplicationThreadPool::waitForCurrentWork();
}

// In a window of the size a new project window opens at, every surface's
// gutter buttons, the debugger's nine the longest, lie inside the dock.
TEST_F(WorkspaceWindowTest, EveryGutterButtonFitsTheDockOfANewWindow)
{
    auto model = makeSession();
    auto view = makeView(model);
    view->resize(1060, 760);
    for (const QuelboResultsSurface surface : {QuelboResultsSurface::debug, QuelboResultsSurface::console, QuelboResultsSurface::run}) {
        workspaceParts(*model).layoutModel.dockPanel(surface);
        QCoreApplication::processEvents();
        auto *dock = view->findChild<QuelboResultsDock *>();
        ASSERT_TRUE(dock && dock->isVisible());
        int shown = 0;
        for (const QuelboWindowIconButton *button : dock->findChildren<QuelboWindowIconButton *>()) {
            // Counts only buttons that are visible for the current surface and carry a hover
            // title, the mark by which this test picks its buttons out of the dock's other
            // controls.
            if (!button->isVisibleTo(dock) || !button->property("hoverTitle").isValid())
                continue;
            ++shown;
            const QRect inDock(button->mapTo(dock, QPoint(0, 0)), button->size());
            EXPECT_TRUE(dock->rect().contains(inDock))
                << button->property("hoverTitle").toString().toStdString() << " lies outside a dock " << dock->height() << " high";
        }
        // Guards the loop above, which would pass without checking anything if no button matched.
        EXPECT_GT(shown, 0);
    }
}

// A project window starts its checker ahead of the first request, unless
// the project has its language server turned off: then no server runs.
TEST_F(WorkspaceWindowTest, TheCheckerStartsAheadOnlyForAProjectThatUsesIt)
{
    // The pool is shared by the whole process, so its list of server processes covers every
    // window. That is why each round first makes sure it is empty: a server left over would look
    // like one started here.
    QuelboLanguageServerPool &pool = QuelboLanguageServerPool::shared();
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "turned on" : "turned off");
        ASSERT_TRUE(pool.serverProcessIds().isEmpty());
        // Takes the session out of the fixture's wrapper and makes it shared, as the project
        // window takes part in owning it.
        const std::shared_ptr<QuelboWorkspaceSession> session(makeSession().session.release());
        // Set before the window is made, since the window decides on an early start when it opens.
        session->parts().project.projectStore().project.languageServerEnabled = enabled;
        auto window = std::make_unique<QuelboProjectWindow>(session);
        window->show();
        workspaceParts(session->model()).editorTabs.openFile(url("a.py"));
        // The two limits differ because the waits mean different things. A start ends the wait as
        // soon as it is seen, so 30 seconds cost nothing on a fast machine; an absence always uses
        // up its whole time, so 3 seconds have to do.
        const bool started = QTest::qWaitFor([&] { return !pool.serverProcessIds().isEmpty(); }, enabled ? 30000 : 3000);
        EXPECT_EQ(started, enabled);
        window->close();
        // The window object and the session both still exist here, so it is the closing that has
        // to stop the server, not the destruction of either.
        EXPECT_TRUE(QTest::qWaitFor([&] { return pool.serverProcessIds().isEmpty(); }, 10000)) << "the closed window's server outlived it";
        window.reset();
    }
}
