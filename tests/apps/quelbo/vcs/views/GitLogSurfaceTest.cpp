#include "tests/apps/quelbo/workspace/services/ServicesFixture.h"

#include "apps/quelbo/vcs/views/QuelboGitLogSurface.h"
#include "apps/quelbo/vcs/views/QuelboPatchHighlighter.h"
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
        {427, 300, {220, 220, 200}}, // the list and the detail's least side by side
        {426, 300, {220, 426, 426, true}}, // narrower: the detail goes under the list
        {200, 300, {220, 200, 200, true}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboGitLogSurface::widths(c.width, c.stored), c.expected) << c.width << " " << c.stored;

    // No commit chosen: the list takes the room, the detail keeps its hint.
    const struct {
        double width, stored;
        Widths expected;
    } unchosen[] = {
        {1007, 300, {520, 800, 200}},
        {600, 300, {313, 393, 200}},
        {427, 300, {220, 220, 200}},
        {426, 300, {220, 426, 0}}, // narrower than list and hint: the list alone
        {200, 300, {220, 200, 0}},
    };
    for (const auto &c : unchosen)
        EXPECT_EQ(QuelboGitLogSurface::widths(c.width, c.stored, false), c.expected) << c.width << " " << c.stored;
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

// The rows in view are asked for as whole pages of 100, in one run from the
// first page missing to the last, and none when all are loaded or on their way.
TEST(GitLogSurfaceLayoutTest, ThePatchIsColouredByWhatEachLineIs)
{
    using Kind = QuelboPatchHighlighter::LineKind;
    const struct {
        const char *line;
        Kind kind;
    } cases[] = {
        {"commit 3f2a9c1d", Kind::commit},
        {"diff --git a/app.py b/app.py", Kind::fileHeader},
        {"--- a/app.py", Kind::fileHeader},
        {"+++ b/app.py", Kind::fileHeader},
        {"@@ -1,3 +1,4 @@ def main():", Kind::hunk},
        {"+value = 2", Kind::added},
        {"-value = 1", Kind::removed},
        {"+", Kind::added},
        {" unchanged", Kind::plain},
        {"    Fix the -v flag", Kind::plain},
        {" app.py | 2 +-", Kind::plain},
        {"---", Kind::plain},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboPatchHighlighter::lineKind(QString::fromUtf8(c.line)), c.kind) << c.line;
}

TEST(GitLogSurfaceLayoutTest, TheRowsInViewAskForTheRunOfTheirMissingPages)
{
    using Run = std::optional<std::pair<qint64, qint64>>;
    const struct {
        qint64 first, last, count;
        QList<qint64> present;
        Run expected;
    } cases[] = {
        {0, 7, 10'000, {}, Run({0, 0})},
        {9'992, 9'999, 10'000, {0}, Run({99, 99})},
        {95, 104, 10'000, {}, Run({0, 1})},          // across a page boundary
        {95, 104, 10'000, {0}, Run({1, 1})},
        {95, 304, 10'000, {1, 2}, Run({0, 3})},      // one request for the run
        {0, 7, 10'000, {0}, Run()},                  // all loaded
        {440, 460, 450, {}, Run({4, 4})},            // the view reaches past the end
        {0, 7, 0, {}, Run()},                        // no history
        {450, 460, 450, {}, Run()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboGitController::gitHistoryPagesToAsk(c.first, c.last, c.count,
                                                            [&](qint64 page) { return c.present.contains(page); }),
                  c.expected)
            << c.first << "-" << c.last << " of " << c.count;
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
    ASSERT_TRUE(spinUntil([&] { return gitController.state().gitCommitCount == 2 && gitController.gitCommitAt(1); }));
    surface->refreshNow();
    EXPECT_EQ(surface->commitList()->model()->rowCount(), 2);
    // No commit chosen: the list takes the room beside the detail's hint.
    EXPECT_EQ(surface->commitList()->width(), 1007 - 7 - QuelboGitLogSurface::hintWidth);
    EXPECT_TRUE(surface->noSelectionState()->isVisible());

    const QRect first = surface->commitList()->visualRect(surface->commitList()->model()->index(0, 0));
    QTest::mouseClick(surface->commitList()->viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_TRUE(gitController.state().selectedGitCommit);
    EXPECT_EQ(gitController.state().selectedGitCommit->subject, QStringLiteral("Raise the value"));
    ASSERT_TRUE(spinUntil([&] { return gitController.state().selectedGitCommitDiff.contains(u"+value = 2"); }));
    surface->refreshNow();
    EXPECT_EQ(surface->commitList()->width(), 300) << "a chosen commit gives the list its own width back";
    EXPECT_EQ(surface->detailSubject()->text(), QStringLiteral("Raise the value"));
    EXPECT_EQ(surface->detailHash()->text(), gitController.state().selectedGitCommit->shortHash);
    EXPECT_TRUE(surface->diffText()->toPlainText().contains(QStringLiteral("-value = 1")));

    // Dragging the divider keeps what it was given; the list shows it within its limits.
    Q_EMIT surface->splitter()->valueChanged(180);
    EXPECT_EQ(surface->commitListWidth(), 180);
    EXPECT_EQ(surface->commitList()->width(), 220);

    // The ages move on while the rows are shown; a hidden surface wakes for nothing.
    EXPECT_TRUE(surface->keepsAgesCurrent());
    surface->hide();
    EXPECT_FALSE(surface->keepsAgesCurrent());
    surface->show();
    EXPECT_TRUE(surface->keepsAgesCurrent());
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

// The list is as long as the history at once; only the pages of the rows
// that scroll into view are read.
TEST_F(GitLogSurfaceTest, ScrollingLoadsOnlyThePagesThatComeIntoView)
{
    ASSERT_NO_FATAL_FAILURE(showLongHistory());
    auto &gitController = model.session->services().git();
    QuelboThemedListView *list = surface->commitList();
    ASSERT_TRUE(spinUntil([&] { return list->model()->rowCount() == 450 && gitController.loadedGitCommitCount() == 100; }));
    EXPECT_EQ(rowSubject(0), QStringLiteral("Step 450"));
    EXPECT_EQ(rowSubject(250), QString()); // not asked for: a placeholder

    // The end scrolled into view: its page, and the list stays where the user put it.
    QScrollBar *bar = list->verticalScrollBar();
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();
    ASSERT_TRUE(spinUntil([&] { return rowSubject(449) == u"Step 1"; }));
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_EQ(gitController.loadedGitCommitCount(), 150); // the first page and the last (of 50)
    EXPECT_EQ(rowSubject(250), QString());

    // The middle.
    bar->setValue(bar->maximum() / 2);
    const int middle = list->indexAt(list->viewport()->rect().center()).row();
    ASSERT_TRUE(spinUntil([&] { return !rowSubject(middle).isEmpty(); }));
    EXPECT_EQ(rowSubject(middle), QStringLiteral("Step %1").arg(450 - middle));
    EXPECT_EQ(gitController.loadedGitCommitCount(), 250);

    // Coming into view again reloads the history at the length it has, and
    // keeps the pages the unchanged history already gave.
    surface->hide();
    QSignalSpy answers(&gitController, &QuelboGitController::changed);
    surface->show();
    ASSERT_TRUE(spinUntil([&] { return answers.count() > 0; }));
    EXPECT_EQ(list->model()->rowCount(), 450);
    EXPECT_EQ(rowSubject(449), QStringLiteral("Step 1"));
}

// From the keyboard: the arrows choose commits one by one (the diff
// follows), End goes to the first commit of the whole history however
// little of it was loaded, Home back to the newest.
TEST_F(GitLogSurfaceTest, TheArrowsChooseCommitsAndEndReachesTheFirstCommit)
{
    ASSERT_NO_FATAL_FAILURE(showLongHistory());
    auto &gitController = model.session->services().git();
    QuelboThemedListView *list = surface->commitList();
    ASSERT_TRUE(spinUntil([&] { return list->model()->rowCount() == 450 && !rowSubject(0).isEmpty(); }));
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
    EXPECT_EQ(list->currentRow(), 449);
    const QRect last = list->visualRect(list->currentIndex());
    EXPECT_TRUE(list->viewport()->rect().intersects(last));

    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(selected(), QStringLiteral("Step 450"));
    EXPECT_EQ(list->currentRow(), 0);

    // Page Down moves by a screenful; Return opens the commit, whose changes then take the keys.
    QTest::keyClick(list, Qt::Key_PageDown);
    EXPECT_GT(list->currentRow(), 1);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(selected(), QStringLiteral("Step %1").arg(450 - list->currentRow()));
    EXPECT_EQ(surface->window()->focusWidget(), surface->diffText());
    // Escape goes back to the list, on the commit that was opened.
    const int opened = list->currentRow();
    QTest::keyClick(surface->window()->focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(surface->window()->focusWidget(), list);
    EXPECT_EQ(list->currentRow(), opened);
}

// End on a long history asks for the last page alone, not for what lies between.
TEST_F(GitLogSurfaceTest, EndOnTenThousandCommitsReadsOnlyThePagesInView)
{
    ASSERT_NO_FATAL_FAILURE(makeHistory(10'000));
    openServices(true);
    surface = std::make_unique<QuelboGitLogSurface>(gitLogSurfaceModels(*model.session));
    surface->resize(1007, 300);
    surface->show();
    auto &gitController = model.session->services().git();
    QuelboThemedListView *list = surface->commitList();
    ASSERT_TRUE(spinUntil([&] { return list->model()->rowCount() == 10'000 && !rowSubject(0).isEmpty(); }));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_End);
    ASSERT_TRUE(spinUntil([&] {
        const auto &commit = gitController.state().selectedGitCommit;
        return commit && commit->subject == u"Step 1";
    }));
    EXPECT_EQ(list->currentRow(), 9'999);
    EXPECT_EQ(gitController.loadedGitCommitCount(), 200);
    EXPECT_TRUE(gitController.gitCommitAt(0));
    EXPECT_TRUE(gitController.gitCommitAt(9'900));
    EXPECT_FALSE(gitController.gitCommitAt(5'000));
    ASSERT_TRUE(spinUntil([&] { return gitController.state().selectedGitCommitDiff.contains(u"+value = 1"); }));
}

// New commits on top move the chosen one down a row each; it stays chosen,
// and so does the list's current row.
TEST_F(GitLogSurfaceTest, AReloadWithNewCommitsKeepsTheSelection)
{
    ASSERT_NO_FATAL_FAILURE(showLongHistory());
    auto &gitController = model.session->services().git();
    QuelboThemedListView *list = surface->commitList();
    ASSERT_TRUE(spinUntil([&] { return list->model()->rowCount() == 450 && !rowSubject(0).isEmpty(); }));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentRow(), 1);
    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);

    git({QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("dev@example.com")});
    git({QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("Dev")});
    write(QStringLiteral("app.py"), "value = 451\n");
    git({QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("Step 451")});
    write(QStringLiteral("app.py"), "value = 452\n");
    git({QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("Step 452")});
    gitController.loadGitHistory();
    ASSERT_TRUE(spinUntil([&] { return list->model()->rowCount() == 452; }));
    surface->refreshNow();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(rowSubject(0), QStringLiteral("Step 452"));
    EXPECT_EQ(gitController.state().selectedGitCommit->subject, QStringLiteral("Step 449"));
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_TRUE(list->selectionModel()->isRowSelected(3));

    // A rewritten history starts again; the chosen commit, still in it, is found again.
    git({QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard"), QStringLiteral("HEAD~1")});
    write(QStringLiteral("app.py"), "value = 0\n");
    git({QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("Another step 452")});
    gitController.loadGitHistory();
    ASSERT_TRUE(spinUntil([&] { return resets.count() == 1 && !rowSubject(0).isEmpty(); }));
    surface->refreshNow();
    EXPECT_EQ(rowSubject(0), QStringLiteral("Another step 452"));
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_TRUE(list->selectionModel()->isRowSelected(3));
}

} // namespace
