#include "tests/apps/quelbo/workspace/services/ServicesFixture.h"

#include "apps/quelbo/vcs/views/QuelboGitLogSurface.h"
#include "apps/quelbo/vcs/views/QuelboGitLogSurfaceRegistration.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/workspace/chrome/QuelboSplitter.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/vcs/model/QuelboGitController.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>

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

TEST(GitLogSurfaceLayoutTest, OlderCommitsAreWantedWithinTwoScreensOfTheEnd)
{
    const struct {
        int value, maximum, viewport;
        bool wanted;
    } cases[] = {
        {0, 0, 300, true},      // everything fits: the end is in view
        {0, 4000, 300, false},  // at the top of a long list
        {3400, 4000, 300, true}, // exactly two screens before the end
        {3399, 4000, 300, false},
        {4000, 4000, 300, true},
        {0, 500, 0, false},     // not laid out yet
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboGitLogSurface::wantsMoreCommits(c.value, c.maximum, c.viewport), c.wanted) << c.value << " of " << c.maximum;
}

TEST(GitLogSurfaceLayoutTest, EachFurtherPageAsksForTheLoadedCommitsAndAsManyAgain)
{
    const struct {
        qint64 loaded, limit;
    } cases[] = {{0, 100}, {60, 160}, {100, 200}, {200, 400}, {6400, 12800}};
    for (const auto &c : cases)
        EXPECT_EQ(QuelboGitController::nextGitHistoryLimit(c.loaded), c.limit) << c.loaded;
}

class GitLogSurfaceTest : public ServicesTest {
protected:
    void TearDown() override
    {
        surface.reset();
        ServicesTest::TearDown();
    }

    // A repository whose history is `count` commits, "Step 1" the oldest,
    // written in one go by git fast-import.
    void makeHistory(int count)
    {
        git({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
        QByteArray stream;
        for (int k = 1; k <= count; ++k) {
            const QByteArray message = "Step " + QByteArray::number(k) + '\n';
            const QByteArray content = "value = " + QByteArray::number(k) + '\n';
            stream += "commit refs/heads/main\ncommitter Dev <dev@example.com> " + QByteArray::number(1'700'000'000 + k * 60) + " +0000\n";
            stream += "data " + QByteArray::number(message.size()) + '\n' + message;
            stream += "M 100644 inline app.py\ndata " + QByteArray::number(content.size()) + '\n' + content + '\n';
        }
        QProcess importer;
        importer.setWorkingDirectory(projectPath);
        importer.start(QStringLiteral("git"), {QStringLiteral("fast-import"), QStringLiteral("--quiet")});
        ASSERT_TRUE(importer.waitForStarted());
        importer.write(stream);
        importer.closeWriteChannel();
        ASSERT_TRUE(importer.waitForFinished(60000));
        ASSERT_EQ(importer.exitCode(), 0) << importer.readAllStandardError().toStdString();
        git({QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard")});
    }

    // The surface shown on a history of 450 commits, "Step 1" the first.
    void showLongHistory()
    {
        ASSERT_NO_FATAL_FAILURE(makeHistory(450));
        openServices(true);
        surface = std::make_unique<QuelboGitLogSurface>(gitLogSurfaceModels(*model.session));
        surface->resize(1007, 300);
        surface->show();
    }

    QString rowSubject(int row) const
    {
        return surface->commitList()->model()->index(row, 0).data(Qt::DisplayRole).toString();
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
    surface = std::make_unique<QuelboGitLogSurface>(gitLogSurfaceModels(*model.session));
    surface->resize(1007, 300);
    surface->show();
    ASSERT_TRUE(spinUntil([&] { return gitController.state().gitCommits.size() == 2; }));
    surface->refreshNow();
    EXPECT_EQ(surface->commitList()->model()->rowCount(), 2);
    EXPECT_EQ(surface->commitList()->width(), 300);
    EXPECT_TRUE(surface->noSelectionState()->isVisible());

    const QRect first = surface->commitList()->visualRect(surface->commitList()->model()->index(0, 0));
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
    surface = std::make_unique<QuelboGitLogSurface>(gitLogSurfaceModels(*model.session));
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

TEST_F(GitLogSurfaceTest, ScrollingTowardsTheEndLoadsOlderPagesUntilTheFirstCommit)
{
    ASSERT_NO_FATAL_FAILURE(showLongHistory());
    auto &gitController = model.session->services().git();
    QuelboThemedListView *list = surface->commitList();
    const auto rowCount = [&] { return list->model()->rowCount(); };
    // The first page at once, and nothing more while its top is in view.
    ASSERT_TRUE(spinUntil([&] { return rowCount() == 100; }));
    QTest::qWait(200);
    EXPECT_EQ(rowCount(), 100);
    EXPECT_TRUE(gitController.state().gitHistoryContinues);
    EXPECT_EQ(rowSubject(0), QStringLiteral("Step 450"));

    // Near the end of the first page the next arrives, and the list stays
    // where the user scrolled it.
    QScrollBar *bar = list->verticalScrollBar();
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();
    ASSERT_TRUE(spinUntil([&] { return rowCount() == 200; }));
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_EQ(rowSubject(199), QStringLiteral("Step 251"));

    // On to the first commit; there the loading stops.
    ASSERT_TRUE(spinUntil([&] {
        bar->setValue(bar->maximum());
        return rowCount() == 450;
    }));
    EXPECT_EQ(rowSubject(449), QStringLiteral("Step 1"));
    ASSERT_TRUE(spinUntil([&] { return !gitController.state().gitHistoryContinues; }));
    QStringList subjects;
    for (int row = 0; row < rowCount(); ++row)
        subjects << rowSubject(row);
    EXPECT_EQ(subjects.removeDuplicates(), 0);

    // Coming into view again reloads the history at the length it had.
    surface->hide();
    QSignalSpy answers(&gitController, &QuelboGitController::changed);
    surface->show();
    ASSERT_TRUE(spinUntil([&] { return answers.count() > 0 && !gitController.state().gitHistoryContinues; }));
    EXPECT_EQ(rowCount(), 450);
}

// From the keyboard: the arrows choose commits one by one (the diff
// follows), End goes to the first commit of the whole history however
// little of it was loaded, Home back to the newest.
TEST_F(GitLogSurfaceTest, TheArrowsChooseCommitsAndEndReachesTheFirstCommit)
{
    ASSERT_NO_FATAL_FAILURE(showLongHistory());
    auto &gitController = model.session->services().git();
    QuelboThemedListView *list = surface->commitList();
    ASSERT_TRUE(spinUntil([&] { return list->model()->rowCount() == 100; }));
    EXPECT_EQ(list->accessibleName(), QStringLiteral("Commits"));
    const auto selected = [&] {
        const auto &commit = gitController.state().selectedGitCommit;
        return commit ? commit->subject : QString();
    };
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(selected(), QStringLiteral("Step 450"));
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(selected(), QStringLiteral("Step 449"));

    QTest::keyClick(list, Qt::Key_End);
    ASSERT_TRUE(spinUntil([&] { return selected() == u"Step 1"; })) << selected().toStdString();
    EXPECT_EQ(list->model()->rowCount(), 450);
    EXPECT_EQ(list->currentRow(), 449);
    EXPECT_FALSE(gitController.state().gitHistoryContinues);
    const QRect last = list->visualRect(list->currentIndex());
    EXPECT_TRUE(list->viewport()->rect().intersects(last));

    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(selected(), QStringLiteral("Step 450"));
    EXPECT_EQ(list->currentRow(), 0);
}

} // namespace
