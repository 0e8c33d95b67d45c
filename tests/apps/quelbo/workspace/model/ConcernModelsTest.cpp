// The window's concern models on their own: what each operation keeps
// together, and the answers it refuses once they are stale.
#include "apps/quelbo/workspace/model/QuelboGitModel.h"
#include "apps/quelbo/workspace/model/QuelboHelperStatusModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(GitModelTest, RefreshRequestsDuringALoadCollapseIntoOneMore)
{
    QuelboGitModel git;
    const auto first = git.beginStatusRefresh();
    ASSERT_TRUE(first);
    EXPECT_FALSE(git.beginStatusRefresh());
    EXPECT_FALSE(git.beginStatusRefresh());
    // The tree changed meanwhile: the load that ends answers for an older picture.
    git.invalidateStatus();
    EXPECT_TRUE(git.finishStatusRefresh(*first)) << "one further load, not two";
    EXPECT_TRUE(git.state().gitStatusNeedsRefresh);
    const auto second = git.beginStatusRefresh();
    ASSERT_TRUE(second);
    EXPECT_FALSE(git.finishStatusRefresh(*second));
    EXPECT_FALSE(git.state().gitStatusNeedsRefresh);
    EXPECT_FALSE(git.state().gitStatusRefreshing);
}

TEST(GitModelTest, ADiffThatArrivesAfterANewerRequestOrAHideIsDropped)
{
    QuelboGitModel git;
    const QUrl a = QUrl::fromLocalFile(QStringLiteral("/p/a.py"));
    const QUrl b = QUrl::fromLocalFile(QStringLiteral("/p/b.py"));
    const qint64 older = git.beginWorkingTreeDiff(a, QStringLiteral("a.py"));
    const qint64 newer = git.beginWorkingTreeDiff(b, QStringLiteral("b.py"));
    git.finishWorkingTreeDiff(older, QuelboGitWorkingTreeDiffState::failed(a, QStringLiteral("a.py"), QStringLiteral("late")));
    EXPECT_EQ(git.state().gitWorkingTreeDiffState.fileURL(), b);
    git.hideComparisons();
    git.finishWorkingTreeDiff(newer, QuelboGitWorkingTreeDiffState::failed(b, QStringLiteral("b.py"), QStringLiteral("late")));
    EXPECT_FALSE(git.state().gitWorkingTreeDiffState.fileURL());
}

TEST(GitModelTest, OneOperationAtATimeAndACommitEmptiesTheForm)
{
    QuelboGitModel git;
    QSignalSpy changed(&git, &QuelboGitModel::changed);
    EXPECT_TRUE(git.beginOperation(QStringLiteral("Creating commit\u2026")));
    EXPECT_FALSE(git.beginOperation(QStringLiteral("Pushing\u2026")));
    EXPECT_EQ(git.state().gitStatus, QStringLiteral("Creating commit\u2026"));
    git.setCommitMessage(QStringLiteral("Fix"));
    git.setAmend(true);
    git.togglePathSelected(QStringLiteral("a.py"));
    git.finishCommit(QStringLiteral("[main 1a2b3c] Fix"));
    git.endOperation();
    EXPECT_TRUE(git.state().gitCommitMessage.isEmpty());
    EXPECT_FALSE(git.state().gitAmend);
    EXPECT_TRUE(git.state().selectedGitPaths.isEmpty());
    EXPECT_EQ(git.state().gitStatus, QStringLiteral("[main 1a2b3c] Fix"));
    EXPECT_TRUE(git.beginOperation(QStringLiteral("Pushing\u2026")));
    EXPECT_GE(changed.count(), 6);
}

TEST(HelperStatusModelTest, TheSetUpDialogAsksForTheNewerVersionOnlyWhileItShows)
{
    QuelboHelperStatusModel helper;
    helper.reportStatus(true, QStringLiteral("0.4.2"));
    struct Case {
        std::optional<QString> asked;
        QString expected;
    };
    for (const Case &c : {Case{std::nullopt, QuelboHelperStatusModel::baseRequiredVersion},
                          Case{QString(), QuelboHelperStatusModel::baseRequiredVersion},
                          Case{QStringLiteral("0.5.0"), QStringLiteral("0.5.0")}}) {
        helper.presentSetup(c.asked);
        EXPECT_TRUE(helper.state().helperSetupPresented);
        EXPECT_EQ(helper.state().helperRequiredVersion, c.expected);
        helper.dismissSetup();
        EXPECT_FALSE(helper.state().helperSetupPresented);
        EXPECT_EQ(helper.state().helperRequiredVersion, QuelboHelperStatusModel::baseRequiredVersion);
        EXPECT_FALSE(helper.state().helperStatusChecked) << "closing the dialog reads the status again";
    }
}

TEST(HelperStatusModelTest, TheEnvironmentLineAndPackagesFollowWhatTheHelperReported)
{
    QuelboHelperStatusModel helper;
    QuelboHelperWire::ProjectEnvironment environment;
    environment.venvExists = true;
    environment.pythonVersion = QStringLiteral("Python 3.11.7");
    environment.virtualEnvironment = QStringLiteral("/p/.venv");
    environment.installedPackages = QStringList{QStringLiteral("rich")};
    helper.setEnvironment(environment);
    EXPECT_EQ(helper.state().environmentStatus, QStringLiteral("Python 3.11.7 \u00B7 /p/.venv"));
    EXPECT_EQ(helper.state().installedPackages, QStringList{QStringLiteral("rich")});

    QuelboHelperWire::PythonPackage rich;
    rich.name = QStringLiteral("rich");
    rich.version = QStringLiteral("13.7.1");
    helper.setPackages({rich});
    EXPECT_EQ(helper.state().installedPackages, QStringList{QStringLiteral("rich 13.7.1")});
    helper.failPackages(QStringLiteral("No module named pip"));
    EXPECT_EQ(helper.state().environmentStatus,
              QStringLiteral("Python 3.11.7 \u00B7 /p/.venv \u00B7 Package versions unavailable: No module named pip"));
    EXPECT_TRUE(helper.state().pythonPackages.isEmpty());

    environment.venvExists = false;
    helper.setEnvironment(environment);
    EXPECT_EQ(helper.state().environmentStatus, QStringLiteral("Project .venv not created"));
    helper.clearEnvironment(QStringLiteral("Quelbo Helper is not running"));
    EXPECT_TRUE(helper.state().installedPackages.isEmpty());
}

} // namespace
