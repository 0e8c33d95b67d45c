#include "ShellFixture.h"

#include "apps/quelbo/shell/QuelboIntentShortcuts.h"
#include "apps/quelbo/shell/QuelboIntentCommand.h"
#include "apps/quelbo/shell/QuelboRecentProjectsIndexer.h"
#include "libs/platform/QuelboRecentProjectsIndex.h"

#include <QPromise>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// An index whose answers the test gives, one call at a time.
class ScriptedIndex : public QuelboRecentProjectsIndex {
public:
    ScriptedIndex()
        : QuelboRecentProjectsIndex(QStringLiteral("QuelboProjects"))
    {
    }
    QFuture<Outcome> deleteItems(const QString &type) override
    {
        calls.append("delete " + type);
        return pending();
    }
    QFuture<Outcome> indexItems(const QList<QuelboSearchableItem> &items, int priority) override
    {
        QStringList titles;
        for (const QuelboSearchableItem &item : items)
            titles.append(item.title);
        calls.append(QStringLiteral("index %1 at %2").arg(titles.join(','), QString::number(priority)));
        return pending();
    }
    bool waiting() const { return bool(promise); }
    // Answers the call that waits.
    void answer(Outcome outcome = {})
    {
        auto answering = std::move(promise);
        answering->addResult(std::move(outcome));
        answering->finish();
    }

    QStringList calls;
    std::unique_ptr<QPromise<Outcome>> promise;

private:
    QFuture<Outcome> pending()
    {
        promise = std::make_unique<QPromise<Outcome>>();
        promise->start();
        return promise->future();
    }
};

class RecentProjectsIndexerTest : public ShellTest {
protected:
    std::unique_ptr<QuelboRecentProjectsIndexer> coordinator(QList<QuelboProjectEntity> entities = {})
    {
        auto owned = std::make_unique<ScriptedIndex>();
        index = owned.get();
        QuelboRecentProjectsIndexer::Services services;
        services.index = std::move(owned);
        services.entities = [this] { return projects; };
        services.updateAppShortcutParameters = [this] { ++shortcutRefreshes; };
        projects = std::move(entities);
        auto made = std::make_unique<QuelboRecentProjectsIndexer>(std::move(services));
        spy = std::make_unique<QSignalSpy>(made.get(), &QuelboRecentProjectsIndexer::passFinished);
        return made;
    }
    static void notifyRecentProjectsChanged()
    {
        Q_EMIT QuelboRecentProjectStore::shared().changed();
    }
    void waitForCall(qsizetype count) { QTRY_COMPARE(index->calls.size(), count); }

    ScriptedIndex *index = nullptr;
    QList<QuelboProjectEntity> projects;
    int shortcutRefreshes = 0;
    std::unique_ptr<QSignalSpy> spy;
};

QuelboProjectEntity project(const QString &name) { return {name + "-id", name, QDateTime::currentDateTimeUtc()}; }

} // namespace

TEST_F(RecentProjectsIndexerTest, StartingWithoutProjectsOnlyEmptiesTheIndex)
{
    auto spotlight = coordinator();
    spotlight->start();
    EXPECT_EQ(shortcutRefreshes, 1);
    waitForCall(1);
    index->answer();
    QTRY_COMPARE(spy->count(), 1);
    EXPECT_EQ(spy->at(0).at(0).toBool(), true);
    EXPECT_EQ(index->calls, QStringList{"delete QuelboProjectEntity"});
    EXPECT_FALSE(spotlight->isRefreshing());
}

TEST_F(RecentProjectsIndexerTest, RequestsDuringAPassFoldIntoOneMorePass)
{
    auto spotlight = coordinator({project("alpha")});
    spotlight->start();
    waitForCall(1);
    projects = {project("alpha"), project("beta")};
    for (int i = 0; i < 3; ++i)
        notifyRecentProjectsChanged();
    EXPECT_EQ(shortcutRefreshes, 4);
    index->answer();
    waitForCall(2);
    index->answer();
    // The next pass takes the list of its own moment.
    waitForCall(3);
    index->answer();
    waitForCall(4);
    index->answer();
    QTRY_COMPARE(spy->count(), 2);
    EXPECT_EQ(index->calls, (QStringList{"delete QuelboProjectEntity", "index alpha at 0", "delete QuelboProjectEntity",
                                         "index alpha,beta at 0"}));
    QTest::qWait(50);
    EXPECT_EQ(index->calls.size(), 4);
    EXPECT_FALSE(spotlight->isRefreshing());
}

TEST_F(RecentProjectsIndexerTest, ASecondStartAddsNoObserverAndNoRequest)
{
    auto spotlight = coordinator();
    spotlight->start();
    spotlight->start();
    EXPECT_EQ(shortcutRefreshes, 1);
    waitForCall(1);
    index->answer();
    QTRY_COMPARE(spy->count(), 1);
    notifyRecentProjectsChanged();
    EXPECT_EQ(shortcutRefreshes, 2);
    waitForCall(2);
    index->answer();
    QTRY_COMPARE(spy->count(), 2);
    EXPECT_EQ(index->calls.size(), 2);
}

TEST_F(RecentProjectsIndexerTest, StoppingLetsThePassFinishAndIgnoresLaterChanges)
{
    auto spotlight = coordinator({project("alpha")});
    spotlight->start();
    waitForCall(1);
    spotlight->stop();
    EXPECT_FALSE(spotlight->isStarted());
    index->answer();
    waitForCall(2);
    index->answer();
    QTRY_COMPARE(spy->count(), 1);
    notifyRecentProjectsChanged();
    QTest::qWait(50);
    EXPECT_EQ(shortcutRefreshes, 1);
    EXPECT_EQ(index->calls.size(), 2);
}

TEST_F(RecentProjectsIndexerTest, ARejectedRemovalSkipsTheIndexingAndTheNextChangeTriesAgain)
{
    auto spotlight = coordinator({project("alpha")});
    spotlight->start();
    waitForCall(1);
    index->answer(std::unexpected(QStringLiteral("index unavailable")));
    QTRY_COMPARE(spy->count(), 1);
    EXPECT_EQ(spy->at(0).at(0).toBool(), false);
    EXPECT_EQ(index->calls, QStringList{"delete QuelboProjectEntity"});
    notifyRecentProjectsChanged();
    waitForCall(2);
    index->answer();
    waitForCall(3);
    index->answer();
    QTRY_COMPARE(spy->count(), 2);
    EXPECT_EQ(spy->at(1).at(0).toBool(), true);
}

TEST_F(RecentProjectsIndexerTest, TheStandardIndexHoldsTheRecentProjects)
{
    const QString alpha = makeFolder("code/alpha"), beta = makeFolder("code/beta");
    recent->noteOpened(alpha);
    recent->noteOpened(beta);
    QuelboRecentProjectsIndexer::Services services;
    services.entities = [this] { return QuelboProjectEntity::allEntities({recent.get(), catalog.get(), nullptr}); };
    services.updateAppShortcutParameters = [this] {
        QuelboIntentShortcuts::updateAppShortcutParameters({recent.get(), catalog.get(), nullptr});
    };
    services.recentProjects = [this]() -> QuelboRecentProjectStore & { return *recent; };
    QuelboRecentProjectsIndexer spotlight(std::move(services));
    QSignalSpy passes(&spotlight, &QuelboRecentProjectsIndexer::passFinished);
    spotlight.start();
    QTRY_COMPARE(passes.count(), 1);
    const QList<QuelboSearchableItem> items = spotlight.index().items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(spotlight.index().name(), "QuelboProjects");
    EXPECT_EQ(items.at(0).title, "beta");
    EXPECT_EQ(items.at(0).contentDescription, "Python project");
    EXPECT_EQ(items.at(0).contentModificationDate,
              QuelboProjectEntity::allEntities({recent.get(), catalog.get(), nullptr}).at(0).lastOpenedAt);
    EXPECT_EQ(QuelboIntentShortcuts::projectParameterValues().size(), 2);

    // The store announces its changes; a project that left the list leaves the index.
    recent->remove(recent->project(alpha + "/main.py")->bookmarkID);
    QTRY_COMPARE(passes.count(), 2);
    ASSERT_EQ(spotlight.index().items().size(), 1);
    EXPECT_EQ(spotlight.index().items().at(0).title, "beta");
    EXPECT_EQ(QuelboIntentShortcuts::projectParameterValues().size(), 1);
    spotlight.stop();
}

TEST_F(RecentProjectsIndexerTest, EveryIntentHasOneShortcutWithTheApplicationNameLast)
{
    const QList<QuelboAppShortcut> shortcuts = QuelboIntentShortcuts::appShortcuts();
    ASSERT_EQ(shortcuts.size(), QuelboIntentCommand::commands().size());
    for (qsizetype i = 0; i < shortcuts.size(); ++i) {
        const QuelboAppShortcut &shortcut = shortcuts.at(i);
        // In the order of the intents, each performed by its command.
        EXPECT_EQ(shortcut.intent, QuelboIntentCommand::commands().at(i).name);
        EXPECT_EQ(shortcut.phrase.count(QuelboIntentShortcuts::applicationNameToken), 1);
        EXPECT_TRUE(shortcut.phrase.endsWith(QuelboIntentShortcuts::applicationNameToken));
        EXPECT_EQ(shortcut.phrase.contains(QuelboIntentShortcuts::projectToken), i == 0) << shortcut.phrase.toStdString();
    }
    // With no recent projects the project phrase is still there, offering nothing.
    QuelboIntentShortcuts::updateAppShortcutParameters({recent.get(), catalog.get(), nullptr});
    EXPECT_TRUE(QuelboIntentShortcuts::projectParameterValues().isEmpty());
}
