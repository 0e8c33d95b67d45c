// The window refreshes its views on every change of the model, which during a
// run means every output chunk. The tool rail and the dock's Run, Debug and
// Python Console row keep their buttons through a refresh that changes
// nothing (rebuilding them each time made them flicker under the web editor)
// and still follow a change that matters.
#include "apps/quelbo/workspace/model/WorkspaceModelFixture.h"

#include "apps/quelbo/workspace/chrome/QuelboRailButton.h"
#include "apps/quelbo/workspace/chrome/QuelboUnderlineTabButton.h"
#include "apps/quelbo/workspace/window/QuelboResultsDock.h"
#include "apps/quelbo/workspace/window/QuelboToolRail.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// Counts the times a widget is hidden.
class HideCounter : public QObject {
public:
    int hides = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            ++hides;
        return false;
    }
};

QList<QPointer<QuelboUnderlineTabButton>> tabs(QWidget *dock)
{
    QList<QPointer<QuelboUnderlineTabButton>> found;
    for (QuelboUnderlineTabButton *tab : dock->findChildren<QuelboUnderlineTabButton *>())
        found << tab;
    return found;
}

} // namespace

TEST_F(WorkspaceModelTest, ARefreshThatChangesNothingKeepsTheRailAndTheExecutionTabs)
{
    auto model = makeModel();
    model->showResultsSurface(QuelboResultsSurface::run);
    QuelboToolRail rail(*model);
    QuelboResultsDock dock(*model, QuelboResultsSurface::run, QuelboPanelDisplayMode::docked, {});
    rail.show();
    dock.resize(800, 300);
    dock.show();
    rail.refreshNow();
    dock.refreshNow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QuelboRailButton *project = rail.button(QuelboToolWindowID::project);
    ASSERT_TRUE(project);
    HideCounter hidden;
    project->installEventFilter(&hidden);
    const auto before = tabs(&dock);
    ASSERT_EQ(before.size(), 3);

    // A run's output chunks: the model changes, nothing these views show does.
    for (int chunk = 0; chunk < 3; ++chunk) {
        model->runModel().appendOutput(QStringLiteral("tick\n"));
        rail.refreshNow();
        dock.refreshNow();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(hidden.hides, 0) << "the rail's buttons were hidden and shown again";
    EXPECT_EQ(tabs(&dock), before) << "the execution tabs were built anew";
    for (const auto &tab : before)
        EXPECT_TRUE(tab && tab->isVisible());

    // What they show changes: both follow.
    model->selectToolWindow(QuelboToolWindowID::search);
    model->showResultsSurface(QuelboResultsSurface::debug);
    rail.refreshNow();
    dock.refreshNow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(rail.button(QuelboToolWindowID::search));
    EXPECT_TRUE(rail.button(QuelboToolWindowID::search)->isOpen());
    EXPECT_FALSE(rail.button(QuelboToolWindowID::project)->isOpen());
    EXPECT_EQ(tabs(&dock).size(), 3);
    EXPECT_NE(tabs(&dock), before) << "the selected tab moved to Debug";
}
