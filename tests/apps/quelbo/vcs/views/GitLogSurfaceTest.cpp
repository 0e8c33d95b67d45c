#include "tests/apps/quelbo/workspace/services/ServicesFixture.h"

#include "apps/quelbo/vcs/views/QuelboGitLogSurface.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboSplitter.h"
#include "apps/quelbo/workspace/panels/QuelboPanelListView.h"
#include "apps/quelbo/workspace/services/QuelboGitController.h"

#include <QLabel>
#include <QPlainTextEdit>

#include <memory>

namespace {

using Widths = QuelboGitLogSurface::Widths;

TEST(GitLogSurfaceLayoutTest, TheListKeepsBetweenItsLimitsAndTheDetailTakesTheRest)
{
    const struct {
        double width, stored;
        Widths expected;
    } cases[] = {
        {1007, 300, {520, 300, 700}},
        {1007, 100, {520, 220, 780}}, // too narrow: the smallest list
        {1007, 900, {520, 520, 480}}, // too wide: the greatest list
        {400, 300, {220, 220, 173}},
        {200, 300, {220, 220, 0}},    // no room left for the detail
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboGitLogSurface::widths(c.width, c.stored), c.expected) << c.width << " " << c.stored;
}

TEST(GitLogSurfaceLayoutTest, TheEmptyStateOffersARepositoryOrAReload)
{
    const struct {
        const char *status, *branch, *message, *action;
    } cases[] = {
        {"Not a Git repository", "\u2014", "This project is not a Git repository.", "Start a local repository"},
        {"Working tree clean", "main", "No commits on main.", "Refresh history"},
        {"2 changed files", "", "No commits on .", "Refresh history"},
    };
    for (const auto &c : cases) {
        const auto texts = QuelboGitLogSurface::emptyStateTexts(QString::fromUtf8(c.status), QString::fromUtf8(c.branch));
        EXPECT_EQ(texts.first, QString::fromUtf8(c.message));
        EXPECT_EQ(texts.second, QString::fromUtf8(c.action));
    }
}

TEST(GitLogSurfaceLayoutTest, TheBylineGivesTheAuthorAndTheAge)
{
    const QDateTime now(QDate(2026, 5, 20), QTime(12, 0), Qt::UTC);
    const struct {
        qint64 secondsAgo;
        const char *age;
    } cases[] = {
        {10, "just now"},        {60, "1 minute ago"},   {150, "2 minutes ago"}, {3600, "1 hour ago"},
        {86400 * 2, "2 days ago"}, {86400 * 8, "1 week ago"}, {86400 * 65, "2 months ago"}, {86400 * 800, "2 years ago"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboGitLogSurface::relativeDate(now.addSecs(-c.secondsAgo), now), QString::fromLatin1(c.age)) << c.secondsAgo;
    QuelboHelperWire::GitCommit commit{QStringLiteral("abc"), QStringLiteral("a"), QStringLiteral("Dev"), std::nullopt, QStringLiteral("s")};
    EXPECT_EQ(QuelboGitLogSurface::bylineText(commit, now), QStringLiteral("Dev"));
    commit.date = now.addSecs(-7200);
    EXPECT_EQ(QuelboGitLogSurface::bylineText(commit, now), QStringLiteral("Dev \u00B7 2 hours ago"));
}

class GitLogSurfaceTest : public ServicesTest {
protected:
    void TearDown() override
    {
        surface.reset();
        ServicesTest::TearDown();
    }
    std::unique_ptr<QuelboGitLogSurface> surface;
};

TEST_F(GitLogSurfaceTest, ShowingTheSurfaceLoadsTheHistoryAndAPressedCommitShowsItsChanges)
{
    makeRepository({{QStringLiteral("app.py"), "value = 1\n"}});
    write(QStringLiteral("app.py"), "value = 2\n");
    git({QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("Raise the value")});
    openServices(true);
    auto &gitController = model.session->services().git();
    surface = std::make_unique<QuelboGitLogSurface>(*model.session);
    surface->resize(1007, 300);
    surface->show();
    ASSERT_TRUE(spinUntil([&] { return gitController.state().gitCommits.size() == 2; }));
    surface->refreshNow();
    EXPECT_EQ(surface->commitList()->rowCount(), 2);
    EXPECT_EQ(surface->commitList()->width(), 300);
    EXPECT_TRUE(surface->noSelectionState()->isVisible());

    const QRect first = surface->commitList()->rowRect(0);
    QTest::mouseClick(surface->commitList()->viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_TRUE(gitController.state().selectedGitCommit);
    EXPECT_EQ(gitController.state().selectedGitCommit->subject, QStringLiteral("Raise the value"));
    ASSERT_TRUE(spinUntil([&] { return gitController.state().selectedGitCommitDiff.contains(u"+value = 2"); }));
    surface->refreshNow();
    EXPECT_EQ(surface->detailSubject()->text(), QStringLiteral("Raise the value"));
    EXPECT_EQ(surface->detailHash()->text(), gitController.state().selectedGitCommit->shortHash);
    EXPECT_TRUE(surface->diffText()->toPlainText().contains(QStringLiteral("-value = 1")));

    // Dragging the divider keeps what it was given; the list shows it within its limits.
    Q_EMIT surface->splitter()->valueChanged(180);
    EXPECT_EQ(surface->commitListWidth(), 180);
    EXPECT_EQ(surface->commitList()->width(), 220);
}

TEST_F(GitLogSurfaceTest, AFolderWithoutRepositoryIsOfferedOne)
{
    openServices(true);
    surface = std::make_unique<QuelboGitLogSurface>(*model.session);
    surface->resize(800, 300);
    surface->show();
    surface->refreshNow();
    ASSERT_TRUE(surface->emptyState());
    EXPECT_EQ(surface->emptyState()->messageLabel()->text(), QStringLiteral("This project is not a Git repository."));
    ASSERT_EQ(surface->emptyState()->actionButtons().size(), 1);
    QTest::mouseClick(surface->emptyState()->actionButtons().first(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return QFileInfo::exists(file(QStringLiteral(".git"))); }));
    ASSERT_TRUE(spinUntil([&] { return !model->git().gitOperationInProgress && model->git().gitStatus != u"Not a Git repository"; }));
    surface->refreshNow();
    EXPECT_TRUE(surface->emptyState()->messageLabel()->text().startsWith(QStringLiteral("No commits on ")));
}

} // namespace
