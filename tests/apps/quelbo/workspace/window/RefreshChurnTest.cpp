// A view refreshes only on the changes of the models it shows: a run's
// output reaches the Run surface's transcript and nothing else, so the
// toolbar, the tool rail and the dock's Run, Debug and Python Console row
// are not rebuilt while a program prints (rebuilding them made them flicker
// under the web editor); a keystroke reaches only the views that show the
// caret, the text or the unsaved-changes mark. A refresh that changes
// nothing keeps their buttons, and a change that matters still reaches them.
#include "tests/apps/quelbo/workspace/model/WorkspaceModelFixture.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"

#include "apps/quelbo/editor/native/QuelboCodeEditorView.h"
#include "apps/quelbo/editor/native/QuelboCodeEditorWidget.h"
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboProjectTree.h"
#include "apps/quelbo/workspace/window/QuelboDetachedPanelView.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceWindowSurfaces.h"
#include "apps/quelbo/workspace/window/QuelboEditorCard.h"
#include "apps/quelbo/workspace/chrome/QuelboRailButton.h"
#include "apps/quelbo/workspace/chrome/QuelboUnderlineTabButton.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/window/QuelboEditorTabBar.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"
#include "apps/quelbo/workspace/window/QuelboResultsDock.h"
#include "apps/quelbo/workspace/window/QuelboRightToolRail.h"
#include "apps/quelbo/workspace/window/QuelboStatusBar.h"
#include "apps/quelbo/workspace/window/QuelboToolRail.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeButton.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceCentreArea.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceToolbar.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// Counts the times a widget is hidden.
class HideCounter : public QObject {
public:
    int hides = 0;

protected:
    // A widget that is hidden and shown again within one refresh looks unchanged afterwards, but
    // it still receives a Hide event here. Returning false lets the event go on to the widget.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            ++hides;
        return false;
    }
};

QList<QPointer<QuelboUnderlineTabButton>> tabs(QWidget *dock)
{
    // Guarded pointers turn null when their tab is destroyed, so a list taken earlier no longer
    // equals a new one if the tabs were built again, even if a new tab got an old address.
    QList<QPointer<QuelboUnderlineTabButton>> found;
    for (QuelboUnderlineTabButton *tab : dock->findChildren<QuelboUnderlineTabButton *>())
        found << tab;
    return found;
}

// Counts the widgets made, taken away or painted under any of the roots while on.
class WidgetChurnCounter : public QObject {
public:
    explicit WidgetChurnCounter(QList<QPointer<QWidget>> roots)
        : roots_(std::move(roots))
    {
        // A filter on the application sees the events of all widgets, including ones made after
        // the counter, which filters on the roots alone would miss.
        qApp->installEventFilter(this);
    }
    ~WidgetChurnCounter() override { qApp->removeEventFilter(this); }

    // Off at first; the test switches it, so that changes outside the span it measures are not
    // counted.
    bool on = false;
    int added = 0;
    int removed = 0;
    int painted = 0;

protected:
    // Child events go to the parent, so a widget added or removed counts when its parent is a root
    // or lies under one. The filter never holds an event back.
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (!on)
            return false;
        auto *widget = qobject_cast<QWidget *>(receiver);
        if (!widget || !under(widget))
            return false;
        if (event->type() == QEvent::Paint)
            ++painted;
        else if ((event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)
                 && static_cast<QChildEvent *>(event)->child()->isWidgetType())
            ++(event->type() == QEvent::ChildAdded ? added : removed);
        return false;
    }

private:
    // A root that has been destroyed is passed over. The root itself is compared apart because
    // isAncestorOf() does not count a widget as its own ancestor.
    bool under(QWidget *widget) const
    {
        for (const QPointer<QWidget> &root : roots_)
            if (root && (root == widget || root->isAncestorOf(widget)))
                return true;
        return false;
    }

    QList<QPointer<QWidget>> roots_;
};

} // namespace

// Takes the widgets of a settled rail and dock, refreshes both after changes they do not show, and
// expects the same objects. It then changes what they show, so that a refresh doing nothing at all
// would fail too.
TEST_F(WorkspaceModelTest, ARefreshThatChangesNothingKeepsTheRailAndTheExecutionTabs)
{
    auto model = makeSession();
    workspaceParts(*model).layoutModel.showResultsSurface(QuelboResultsSurface::run);
    QuelboToolRail rail({workspaceParts(*model).layoutModel, workspaceParts(*model).projectSettingsModel});
    const auto parts = QuelboWorkspaceWindowParts::fromSession(model);
    QuelboResultsDock dock(QuelboResultsDock::Models::of(parts), QuelboResultsSurface::run,
                           QuelboPanelDisplayMode::docked, {});
    rail.show();
    dock.resize(800, 300);
    dock.show();
    rail.refreshNow();
    dock.refreshNow();
    // Widgets given to deleteLater() linger until this event is delivered. Sending it now keeps
    // dying tabs out of the list taken below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QuelboRailButton *project = rail.button(QuelboToolWindowID::project);
    ASSERT_TRUE(project);
    HideCounter hidden;
    // Installed after the first refreshes, so that building the rail is not counted.
    project->installEventFilter(&hidden);
    const auto before = tabs(&dock);
    ASSERT_EQ(before.size(), 3);

    // A run's output chunks: the model changes, nothing these views show does.
    for (int chunk = 0; chunk < 3; ++chunk) {
        // Output changes the run model without touching the layout, which is what the rail and the
        // dock's tabs show.
        workspaceParts(*model).runModel.appendOutput(QStringLiteral("tick\n"));
        rail.refreshNow();
        dock.refreshNow();
    }
    // Without this, tabs replaced by the refreshes could still be alive and the comparison would
    // prove less.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(hidden.hides, 0) << "the rail's buttons were hidden and shown again";
    EXPECT_EQ(tabs(&dock), before) << "the execution tabs were built anew";
    for (const auto &tab : before)
        EXPECT_TRUE(tab && tab->isVisible());

    // What they show changes: both follow.
    workspaceParts(*model).layoutModel.selectToolWindow(QuelboToolWindowID::search);
    // The layout changes twice, once for each view: the tool window for the rail, the results
    // surface for the dock.
    workspaceParts(*model).layoutModel.showResultsSurface(QuelboResultsSurface::debug);
    rail.refreshNow();
    dock.refreshNow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(rail.button(QuelboToolWindowID::search));
    EXPECT_TRUE(rail.button(QuelboToolWindowID::search)->isOpen());
    EXPECT_FALSE(rail.button(QuelboToolWindowID::project)->isOpen());
    // The same three tabs, the selection moved to Debug.
    EXPECT_EQ(tabs(&dock), before);
    // Collects all selected tabs, so a Run tab left selected beside Debug would fail as well.
    QStringList selected;
    for (const auto &tab : before)
        if (tab->isSelected())
            selected << tab->text();
    EXPECT_EQ(selected, QStringList{QStringLiteral("Debug")}) << "the selected tab moved to Debug";
}

namespace {

// The dock's own controls outside the surface it shows.
QList<QPointer<QuelboChromeButton>> dockControls(const QuelboResultsDock &dock)
{
    QList<QPointer<QuelboChromeButton>> found;
    // Controls inside the shown surface are left out because they belong to it and may go when
    // another surface takes its place.
    for (QuelboChromeButton *button : dock.findChildren<QuelboChromeButton *>())
        if (!dock.surfaceContent() || !dock.surfaceContent()->isAncestorOf(button))
            found << button;
    return found;
}

// The titles of the gutter's shown buttons, top to bottom.
QStringList shownGutterTitles(const QuelboResultsDock &dock)
{
    QList<QuelboWindowIconButton *> shown;
    // A gutter button is known by its hover title property. isHidden() asks about the button's own
    // state, so the answer does not depend on whether the dock is on screen.
    for (QuelboWindowIconButton *button : dock.findChildren<QuelboWindowIconButton *>())
        if (!button->isHidden() && button->property("hoverTitle").isValid()
            && !(dock.surfaceContent() && dock.surfaceContent()->isAncestorOf(button)))
            shown << button;
    // Children are found in the order of the object tree, which says nothing about their place
    // once buttons are reordered, so their positions decide.
    std::sort(shown.begin(), shown.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    QStringList titles;
    for (QuelboWindowIconButton *button : shown)
        titles << button->property("hoverTitle").toString();
    return titles;
}

// Dividers are skipped because they have no titled button to match in the list read from the
// widgets.
QStringList titlesOf(const QList<QuelboResultsGutter::Button> &buttons)
{
    QStringList titles;
    for (const auto &button : buttons)
        if (!button.isDivider())
            titles << button.title;
    return titles;
}

} // namespace

// Switching surfaces reorders and updates the dock's header and gutter; it
// makes none of their controls again, so a control under the pointer keeps it.
TEST_F(WorkspaceModelTest, SwitchingTheDocksSurfaceKeepsItsControlsAndShowsEachSurfacesButtons)
{
    auto model = makeSession();
    workspaceParts(*model).layoutModel.showResultsSurface(QuelboResultsSurface::run);
    const auto parts = QuelboWorkspaceWindowParts::fromSession(model);
    QuelboResultsDock dock(QuelboResultsDock::Models::of(parts), QuelboResultsSurface::run,
                           QuelboPanelDisplayMode::docked, {});
    dock.resize(900, 320);
    dock.show();
    dock.refreshNow();
    const auto before = dockControls(dock);
    ASSERT_FALSE(before.isEmpty());

    // The start surface comes last, so its controls must survive two other surfaces and come back
    // in their right order.
    for (const QuelboResultsSurface surface :
         {QuelboResultsSurface::problems, QuelboResultsSurface::terminal, QuelboResultsSurface::run}) {
        workspaceParts(*model).layoutModel.showResultsSurface(surface);
        dock.refreshNow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The titles are sorted by position, and a reordered layout moves its buttons only once it
        // is activated.
        dock.layout()->activate();
        // A null pointer here means the control was destroyed. Controls newly made for a surface
        // are no failure, as only the earlier ones are followed.
        for (const auto &control : before)
            EXPECT_TRUE(control) << "a control of the dock was made again for " << QuelboResultsSurfaces::title(surface).toStdString();
        // The expected titles come from the dock's own button list, so this checks that the
        // widgets on screen agree with it in content and order.
        EXPECT_EQ(shownGutterTitles(dock), titlesOf(dock.gutterButtons())) << QuelboResultsSurfaces::title(surface).toStdString();
        EXPECT_TRUE(dock.headerTabs().contains(surface == QuelboResultsSurface::run ? QuelboResultsSurface::run : surface));
    }
}

// A change of the gutter's buttons (here the soft-wrap toggle's) updates
// them where they stand: the button the user reached by keyboard keeps it.
TEST_F(WorkspaceModelTest, TheGutterButtonTheUserStandsOnKeepsTheKeyboardWhenTheGutterChanges)
{
    // Puts the focus on the gutter's run button, changes another button's state, and expects the
    // same object to hold the focus afterwards.
    auto model = makeSession();
    workspaceParts(*model).layoutModel.showResultsSurface(QuelboResultsSurface::run);
    const auto parts = QuelboWorkspaceWindowParts::fromSession(model);
    QuelboResultsDock dock(QuelboResultsDock::Models::of(parts), QuelboResultsSurface::run,
                           QuelboPanelDisplayMode::docked, {});
    dock.resize(900, 320);
    dock.show();
    dock.refreshNow();
    dock.activateWindow();
    // focusWidget() reports a widget of the active window, so the focus checks mean nothing until
    // the dock is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dock));
    QPointer<QuelboWindowIconButton> run;
    for (QuelboWindowIconButton *button : dock.findChildren<QuelboWindowIconButton *>())
        if (button->property("hoverTitle").toString() == u"Run active configuration")
            run = button;
    ASSERT_TRUE(run);
    run->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), run.data());
    // Kept to show that the toggle alters a button's state but neither the titles nor their order.
    const QStringList before = shownGutterTitles(dock);

    workspaceParts(*model).runModel.toggleSoftWrap();
    dock.refreshNow();
    // A button replaced by the refresh would go here, turn the guarded pointer null and fail the
    // next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(run);
    EXPECT_EQ(QApplication::focusWidget(), run.data());
    EXPECT_TRUE(run->isVisible());
    EXPECT_EQ(shownGutterTitles(dock), before);
}

namespace {

// Counts the paint events of a window's widgets, and of which kinds.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *window)
        : window_(window)
    {
        qApp->installEventFilter(this);
    }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    // Holds one class name per paint event, repeats included, so a failure can print which widgets
    // were redrawn.
    QStringList painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Checks for a widget first, because the filter sees all objects and the cast in the
        // second half is valid only for widgets.
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && (watched == window_ || window_->isAncestorOf(static_cast<QWidget *>(watched))))
            painted << QString::fromLatin1(watched->metaObject()->className());
        return false;
    }

private:
    // Not guarded, so the window must outlive the counter; the test declares the window first and
    // it is therefore destroyed last.
    QWidget *window_;
};

} // namespace

// Every redraw of a window holding the web editor composes the whole window
// again: the chrome redraws nothing for a change it does not show, and still
// redraws what a change it shows touches.
TEST_F(WorkspaceModelTest, ARefreshThatChangesNothingShownRedrawsNothing)
{
    // Places the tab bar, the right rail and the status bar in a plain window, with no editor
    // whose own painting would be counted.
    write("main.py", "print('hi')\n");
    auto model = makeSession();
    workspaceParts(*model).editorTabs.openFile(url("main.py"));
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *tabs = new QuelboEditorTabBar({workspaceParts(*model).editorTabs, workspaceParts(*model).documentState, workspaceParts(*model).gitModel, model.session->services().workingTree(),
                                         model->projectURL(), QuelboWorkspaceSurfaceFactories::of(*model.session)}, &window);
    const auto parts = QuelboWorkspaceWindowParts::fromSession(model);
    auto *status = new QuelboStatusBar({model->projectURL(), workspaceParts(*model).editorTabs, workspaceParts(*model).documentState, workspaceParts(*model).editorActions,
                                        workspaceParts(*model).runModel, workspaceParts(*model).checkerActivity, workspaceParts(*model).helperStatus, workspaceParts(*model).layoutModel,
                                        workspaceParts(*model).projectSettingsModel, parts.services.packages(), *parts.surfaces},
                                       &window);
    auto *rail = new QuelboRightToolRail(workspaceParts(*model).layoutModel, [] {}, &window);
    column->addWidget(tabs);
    column->addWidget(rail, 1);
    column->addWidget(status);
    window.resize(900, 500);
    window.show();
    // An unexposed window gets no paint events, and the check for no redraws would then pass
    // without proving anything.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Refreshes the views at once, lets the paints they asked for happen, then carries out
    // deferred deletions, whose own repaints are taken by the second round of events.
    const auto refreshAll = [&] {
        for (QuelboWorkspaceViewBase *view : std::initializer_list<QuelboWorkspaceViewBase *>{tabs, status, rail})
            view->refreshNow();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };
    refreshAll();
    // Late paints from showing the window must be over before the counter is made, or they would
    // be taken for redraws.
    QTest::qWait(50);

    PaintCounter counter(&window);
    for (int chunk = 0; chunk < 3; ++chunk) {
        // The status bar is given the run model and so may hear of this change, yet the text it
        // shows stays the same.
        workspaceParts(*model).runModel.appendOutput(QStringLiteral("tick\n"));
        refreshAll();
    }
    QTest::qWait(50);
    EXPECT_TRUE(counter.painted.isEmpty()) << counter.painted.join(u' ').toStdString();

    // Unsaved edits show in the tab and the status bar.
    workspaceParts(*model).documentState.documentDidLoad(QStringLiteral("print('hi')\n"), url("main.py"));
    // The document was loaded with 'hi'. The attached editor and the reported change both say
    // 'bye', so the state becomes dirty, which the next line makes sure of.
    attachEditor(*model, QStringLiteral("print('bye')\n"));
    workspaceParts(*model).documentState.documentTextDidChange(QStringLiteral("print('bye')\n"), url("main.py"));
    ASSERT_TRUE(workspaceParts(*model).documentState.isDirty());
    refreshAll();
    // Painting follows an update request through the event loop, hence the retry.
    QTRY_VERIFY(counter.painted.contains("QuelboStatusBar"));
    EXPECT_GT(counter.painted.size(), 1) << "the tab shows the unsaved edits too";
}

// Runs a real program with heavy output in a full window and counts the widgets made, removed or
// painted in the chrome between the first output and the end of the run.
TEST_F(WorkspaceModelTest, AHundredThousandLinesOfOutputRebuildNoToolbarRailOrDockRow)
{
    QuelboEmbeddedPython &runner = QuelboEmbeddedPython::shared();
    if (!runner.isInitialized())
        runner.initializePython();
    ASSERT_TRUE(runner.isInitialized());
    write("loud.py", "for i in range(100000):\n    print('line', i)\n");
    auto model = makeSession();
    workspaceParts(*model).layoutModel.showResultsSurface(QuelboResultsSurface::run);
    {
        QuelboWorkspaceView view(QuelboWorkspaceWindowParts::fromSession(model));
        view.resize(1200, 780);
        view.show();
        workspaceParts(*model).editorTabs.openFile(url("loud.py"));
        auto *dock = view.centreArea()->dock();
        ASSERT_TRUE(dock);
        // The dock's row must be built before the counter is made, because the tabs' parent widget
        // is one of its roots.
        QTRY_COMPARE(tabs(dock).size(), 3);
        WidgetChurnCounter churn({view.toolbar(), view.toolRail(), tabs(dock).first()->parentWidget()});
        // From the first line to the last: the run's end may change what they show.
        QObject::connect(&workspaceParts(*model).runModel, &QuelboRunModel::outputAppended, &churn, [&] { churn.on = true; });
        // Counting starts with the first output, after the start has changed the run button, and
        // stops at the change that reports the run over. A change during the run leaves it on.
        // With the counter as context, both connections end when it is destroyed.
        QObject::connect(&workspaceParts(*model).runModel, &QuelboRunModel::changed, &churn, [&] {
            if (!model->run().isRunning)
                churn.on = false;
        });
        model.session->execution().runCurrentFile();
        QTRY_VERIFY_WITH_TIMEOUT(!model->run().isRunning, 120000);
        EXPECT_TRUE(model->run().output.contains(QStringLiteral("line 99999\n")));
        // The output check above matters to these zeros: without any output, counting would never
        // have been switched on.
        EXPECT_EQ(churn.added, 0) << "widgets were made under the toolbar, the rail or the dock's row";
        EXPECT_EQ(churn.removed, 0) << "widgets were taken away under the toolbar, the rail or the dock's row";
        EXPECT_EQ(churn.painted, 0) << "the toolbar, the rail or the dock's row was painted again";
        // The window is told that it closes while it and the model still exist; the view is then
        // destroyed at the end of this scope, before the wait for the pool.
        view.windowWillClose();
    }
    QuelboApplicationThreadPool::waitForCurrentWork();
}

namespace {

// The refreshes of every window view of the application, by class.
QHash<QString, int> refreshesByView()
{
    QHash<QString, int> counts;
    // Detached panels are windows of their own, so all top-level widgets are searched. Views of
    // the same class add up under one name.
    for (QWidget *top : QApplication::topLevelWidgets())
        for (QuelboWorkspaceViewBase *view : top->findChildren<QuelboWorkspaceViewBase *>())
            counts[QString::fromLatin1(view->metaObject()->className())] += view->refreshCount();
    return counts;
}

// The views whose count grew between two counts.
QSet<QString> refreshedBetween(const QHash<QString, int> &before, const QHash<QString, int> &after)
{
    QSet<QString> grown;
    // A class missing from the earlier count is read as 0, so a view that was made and refreshed
    // in between is reported too.
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (it.value() > before.value(it.key()))
            grown.insert(it.key());
    return grown;
}

// Until the posted refreshes of a change have run, and those they posted.
void settleRefreshes()
{
    // A refresh may post another one, so one turn is not enough. The fixed number also keeps views
    // that go on refreshing each other from holding the test forever.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
}

} // namespace

// Compares refresh counts taken before and after single keystrokes with the whole window and all
// panels open. The first key changes the dirty mark as well as the text; the later ones change the
// text and caret alone and are held to a stricter result.
TEST_F(WorkspaceModelTest, AKeystrokeWithEveryPanelOpenRefreshesOnlyTheViewsOfTheCaretTextAndDirtyMark)
{
    QByteArray big;
    for (int line = 1; line <= 10000; ++line)
        big += "value_" + QByteArray::number(line) + " = " + QByteArray::number(line) + "\n";
    write("big.py", big);
    auto model = makeSession();
    // The native editor is a Qt widget in this process, so the test can send key events straight
    // to it.
    workspaceParts(*model).editorBridge.activeEngine = QuelboEditorEngine::native;
    workspaceParts(*model).layoutModel.showResultsSurface(QuelboResultsSurface::run);
    {
        QuelboWorkspaceView view(QuelboWorkspaceWindowParts::fromSession(model));
        view.resize(1400, 900);
        view.show();
        // Every panel beside the window, each in its own.
        for (QuelboWorkspacePanelID panel : QuelboWorkspacePanelIDs::allCases())
            ASSERT_TRUE(QuelboDetachedPanelView::openFor(panel, QuelboWorkspaceWindowParts::fromSession(*model.session)));
        auto *card = view.centreArea()->editorCard();
        // Besides the right file, the full length must be there. The text is plain ASCII, so its
        // bytes and characters number the same and the sizes can be compared.
        const auto shownEditor = [&] {
            auto *editor = qobject_cast<QuelboCodeEditorWidget *>(card->contentWidget());
            return editor && editor->isVisible() && editor->coordinator().loadedURL == url("big.py")
                           && editor->textView()->textLength() == big.size()
                       ? editor
                       : nullptr;
        };
        workspaceParts(*model).editorTabs.openFile(url("big.py"));
        ASSERT_TRUE(QTest::qWaitFor(shownEditor, 30000)) << "the native editor showed no big.py";
        QuelboCodeEditorView *text = shownEditor()->textView();
        text->setSelectedRange({big.indexOf("value_5000 "), 0});
        // A folder listing that ended later would refresh the project tree and be blamed on the
        // keystroke.
        QTRY_VERIFY_WITH_TIMEOUT(!workspaceParts(*model).projectTree.isListing() && !workspaceParts(*model).projectTree.roots().isEmpty(), 10000);
        settleRefreshes();

        // The first keystroke makes the file dirty: the tab, the status bar
        // and the project tree's row show it.
        auto before = refreshesByView();
        QTest::keyClick(text, Qt::Key_X);
        ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.isDirty(); }, 10000));
        settleRefreshes();
        // The views allowed to refresh at the first key. The status bar and the tab bar must do
        // so; the project panel may, but is not required to.
        const QSet<QString> dirtyMark{"QuelboStatusBar", "QuelboEditorTabBar", "QuelboProjectPanel"};
        auto refreshed = refreshedBetween(before, refreshesByView());
        EXPECT_TRUE(refreshed.contains("QuelboStatusBar")) << "the caret moved";
        EXPECT_TRUE(refreshed.contains("QuelboEditorTabBar")) << "the tab shows the unsaved edits";
        // Whatever remains after the allowed views are taken away had no reason to refresh, and
        // the message names it.
        EXPECT_TRUE((refreshed - dirtyMark).isEmpty()) << QStringList((refreshed - dirtyMark).values()).join(u' ').toStdString();

        // The next ones change only the text and the caret.
        for (int key = 0; key < 3; ++key) {
            before = refreshesByView();
            // Read before the key is sent, so the wait below ends only when the document state has
            // taken in this very keystroke.
            const qint64 revision = workspaceParts(*model).documentState.editorRevision();
            QTest::keyClick(text, Qt::Key_Y);
            ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.editorRevision() > revision; }, 10000));
            settleRefreshes();
            refreshed = refreshedBetween(before, refreshesByView());
            // The file is dirty already, so the tab has nothing new to show; an exact match also
            // demands that the status bar follows the caret.
            EXPECT_EQ(refreshed, QSet<QString>{"QuelboStatusBar"}) << QStringList(refreshed.values()).join(u' ').toStdString();
        }
        // The caret began in column 1; one x and three y move it to column 5.
        EXPECT_EQ(workspaceParts(*model).documentState.editorStatus().column, 5) << "four keys typed after the first column";
        // The detached windows stand apart from the view and would not go with it, so they are
        // closed while the model is still there.
        for (QuelboWorkspacePanelID panel : QuelboWorkspacePanelIDs::allCases())
            QuelboDetachedPanelView::closeFor(panel, *model);
        view.windowWillClose();
    }
    // Delivers deletions still pending from the closed panels and the view before the pool is
    // waited for and the model goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QuelboApplicationThreadPool::waitForCurrentWork();
}
