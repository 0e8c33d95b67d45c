// The window's concern models on their own: what each operation keeps
// together, and the answers it refuses once they are stale.
#include "apps/quelbo/vcs/model/QuelboGitModel.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "apps/quelbo/workspace/model/QuelboRunModel.h"
#include "apps/quelbo/workspace/model/QuelboToolResultsModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// beginStatusRefresh hands out a token to the first caller and nothing to callers who come while
// that load runs. finishStatusRefresh takes the token back and returns whether another load is
// due, so many requests during one load cost a single extra load.
TEST(GitModelTest, RefreshRequestsDuringALoadCollapseIntoOneMore)
{
    QuelboGitModel git(QUrl::fromLocalFile(QStringLiteral("/p")));
    const auto first = git.beginStatusRefresh();
    ASSERT_TRUE(first);
    EXPECT_FALSE(git.beginStatusRefresh());
    EXPECT_FALSE(git.beginStatusRefresh());
    // The tree changed meanwhile: the load that ends answers for an older picture.
    git.invalidateStatus();
    // Two refused requests and one invalidation came in since the first token was given, yet they
    // add up to one true here. The flag gitStatusNeedsRefresh stays set until the next load has
    // begun and ended.
    EXPECT_TRUE(git.finishStatusRefresh(*first)) << "one further load, not two";
    EXPECT_TRUE(git.state().gitStatusNeedsRefresh);
    const auto second = git.beginStatusRefresh();
    ASSERT_TRUE(second);
    // Nothing was asked or invalidated during the second load, so it ends with false and the chain
    // of loads stops.
    EXPECT_FALSE(git.finishStatusRefresh(*second));
    EXPECT_FALSE(git.state().gitStatusNeedsRefresh);
    EXPECT_FALSE(git.state().gitStatusRefreshing);
}

// Each begin returns a number that its finish must bring back. An answer is shown only if its
// number still belongs to the newest request and the comparison has not been hidden since.
TEST(GitModelTest, ADiffThatArrivesAfterANewerRequestOrAHideIsDropped)
{
    QuelboGitModel git(QUrl::fromLocalFile(QStringLiteral("/p")));
    const QUrl a = QUrl::fromLocalFile(QStringLiteral("/p/a.py"));
    const QUrl b = QUrl::fromLocalFile(QStringLiteral("/p/b.py"));
    const qint64 older = git.beginWorkingTreeDiff(a, QStringLiteral("a.py"));
    const qint64 newer = git.beginWorkingTreeDiff(b, QStringLiteral("b.py"));
    // The failed states stand in for real diffs: they carry the file's URL, which is enough to
    // tell whose answer was taken. Were the late answer for a.py accepted, fileURL would turn from
    // b back to a.
    git.finishWorkingTreeDiff(older, QuelboGitWorkingTreeDiffState::failed(a, QStringLiteral("a.py"), QStringLiteral("late")));
    EXPECT_EQ(git.state().gitWorkingTreeDiffState.fileURL(), b);
    git.hideComparisons();
    // This number was still the newest one until hideComparisons. Without that call ending it, a
    // slow answer would open the comparison again after the user had closed it.
    git.finishWorkingTreeDiff(newer, QuelboGitWorkingTreeDiffState::failed(b, QStringLiteral("b.py"), QStringLiteral("late")));
    EXPECT_FALSE(git.state().gitWorkingTreeDiffState.fileURL());
}

TEST(GitModelTest, OneOperationAtATimeAndACommitEmptiesTheForm)
{
    QuelboGitModel git(QUrl::fromLocalFile(QStringLiteral("/p")));
    QSignalSpy changed(&git, &QuelboGitModel::changed);
    EXPECT_TRUE(git.beginOperation(QStringLiteral("Creating commit\u2026")));
    EXPECT_FALSE(git.beginOperation(QStringLiteral("Pushing\u2026")));
    EXPECT_EQ(git.state().gitStatus, QStringLiteral("Creating commit\u2026"));
    git.setCommitMessage(QStringLiteral("Fix"));
    git.setAmend(true);
    git.togglePathSelected(QStringLiteral("a.py"));
    // finishCommit empties the message, the amend mark and the selected paths, and puts its text
    // in the status line. endOperation, which follows, has to leave that text standing.
    git.finishCommit(QStringLiteral("[main 1a2b3c] Fix"));
    git.endOperation();
    EXPECT_TRUE(git.state().gitCommitMessage.isEmpty());
    EXPECT_FALSE(git.state().gitAmend);
    EXPECT_TRUE(git.state().selectedGitPaths.isEmpty());
    EXPECT_EQ(git.state().gitStatus, QStringLiteral("[main 1a2b3c] Fix"));
    EXPECT_TRUE(git.beginOperation(QStringLiteral("Pushing\u2026")));
    // Seven accepted calls were made since the spy was attached. The count is a lower bound, so
    // the test does not fix how many signals a call sends.
    EXPECT_GE(changed.count(), 6);
}

// One model goes through all three rounds, so a version asked for in one round must be gone after
// dismissSetup. No version and an empty one both fall back to baseRequiredVersion; "0.5.0" is
// taken as given.
TEST(HelperStatusModelTest, TheSetUpDialogAsksForTheNewerVersionOnlyWhileItShows)
{
    QuelboHelperClient client;
    QuelboHelperStatusModel helper(client);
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
        // The round with "0.5.0" is the last, so this line, and not a later round, is what catches
        // a version that outlives its dialog.
        EXPECT_EQ(helper.state().helperRequiredVersion, QuelboHelperStatusModel::baseRequiredVersion);
        EXPECT_FALSE(helper.state().helperStatusChecked) << "closing the dialog reads the status again";
    }
}

TEST(HelperStatusModelTest, TheEnvironmentLineAndPackagesFollowWhatTheHelperReported)
{
    QuelboHelperClient client;
    QuelboHelperStatusModel helper(client);
    QuelboHelperWire::ProjectEnvironment environment;
    environment.venvExists = true;
    environment.pythonVersion = QStringLiteral("Python 3.11.7");
    environment.virtualEnvironment = QStringLiteral("/p/.venv");
    environment.installedPackages = QStringList{QStringLiteral("rich")};
    helper.setEnvironment(environment);
    // The line joins the Python version and the environment's path with a middle dot. The packages
    // are bare names until setPackages brings their versions.
    EXPECT_EQ(helper.state().environmentStatus, QStringLiteral("Python 3.11.7 \u00B7 /p/.venv"));
    EXPECT_EQ(helper.state().installedPackages, QStringList{QStringLiteral("rich")});

    QuelboHelperWire::PythonPackage rich;
    rich.name = QStringLiteral("rich");
    rich.version = QStringLiteral("13.7.1");
    // The detailed list replaces the bare names: "rich" becomes "rich 13.7.1" and is not listed
    // twice.
    helper.setPackages({rich});
    EXPECT_EQ(helper.state().installedPackages, QStringList{QStringLiteral("rich 13.7.1")});
    // A failed package query adds its reason to the end of the environment line and keeps the
    // version and path, which are still true. The packages read earlier are dropped.
    helper.failPackages(QStringLiteral("No module named pip"));
    EXPECT_EQ(helper.state().environmentStatus,
              QStringLiteral("Python 3.11.7 \u00B7 /p/.venv \u00B7 Package versions unavailable: No module named pip"));
    EXPECT_TRUE(helper.state().pythonPackages.isEmpty());

    // The version and path are still filled in here, so this shows that venvExists decides: when
    // it is false the line says so, whatever the other fields hold.
    environment.venvExists = false;
    helper.setEnvironment(environment);
    EXPECT_EQ(helper.state().environmentStatus, QStringLiteral("Project .venv not created"));
    helper.clearEnvironment(QStringLiteral("Quelbo Helper is not running"));
    EXPECT_TRUE(helper.state().installedPackages.isEmpty());
}

// beginRun gives each run an id, and finishRun acts only on the id of the current run. This keeps
// the end of a stopped program from ending the one started after it.
TEST(RunModelTest, AnAnswerOfAnEarlierProgramChangesNothing)
{
    QuelboRunModel run;
    const QUuid first = run.beginRun(QStringLiteral("Running a.py\u2026\n"));
    run.abandonRun(); // Stop
    run.markStopped();
    const QUuid second = run.beginRun(QStringLiteral("Running b.py\u2026\n"));
    EXPECT_FALSE(run.isCurrent(first));
    // Had this been accepted, b.py would show as finished after 9 seconds while it still runs.
    run.finishRun(first, 9.0);
    EXPECT_TRUE(run.state().isRunning);
    EXPECT_FALSE(run.state().lastRunDuration);
    run.finishRun(second, 0.25);
    EXPECT_FALSE(run.state().isRunning);
    // 0.25 has an exact binary form, so comparing the doubles for equality is sound.
    EXPECT_EQ(run.state().lastRunDuration, 0.25);
}

// takeInput needs a prompt set by askForInput; text alone is not enough. A refused take leaves the
// field as it was, which is why "Lisbon", typed before the prompt, can still be taken after it.
TEST(RunModelTest, InputIsTakenOnlyWhileTheProgramAsksForIt)
{
    QuelboRunModel run;
    run.setInput(QStringLiteral("early"));
    EXPECT_FALSE(run.takeInput());
    run.beginRun(QStringLiteral("Running a.py\u2026\n"));
    EXPECT_TRUE(run.state().runInput.isEmpty()) << "a new program starts with an empty field";
    run.setInput(QStringLiteral("Lisbon"));
    EXPECT_FALSE(run.takeInput()) << "no prompt yet";
    run.askForInput(QStringLiteral("City?"));
    // A successful take uses up both the text and the prompt, so one prompt gets one answer and
    // the second take finds nothing.
    EXPECT_EQ(run.takeInput(), QStringLiteral("Lisbon"));
    EXPECT_TRUE(run.state().runInput.isEmpty());
    EXPECT_FALSE(run.state().runInputPrompt);
    EXPECT_FALSE(run.takeInput());
}

// Views add the announced text to what they already show, so a signal is right only when the
// transcript grew at its end and lost nothing at its front.
TEST(RunModelTest, OnlyAPlainAppendIsAnnouncedAsOne)
{
    QuelboRunModel run;
    QSignalSpy appended(&run, &QuelboRunModel::outputAppended);
    run.beginRun(QStringLiteral("Running a.py\u2026\n"));
    run.appendOutput(QStringLiteral("one\n"));
    run.appendOutput(QString());
    // The one signal is for "one\n". The first line written by beginRun and the empty append are
    // not announced.
    ASSERT_EQ(appended.count(), 1);
    EXPECT_EQ(appended.at(0).at(0).toString(), QStringLiteral("one\n"));
    // Past the cap the front is cut: the views redraw instead of appending.
    const QString chunk(1024 * 1024, u'x');
    for (int i = 0; i < 8; ++i)
        run.appendOutput(chunk);
    // One signal came before the loop, so eight more plain appends would make 9. Fewer means that
    // at least one append cut the front and was not announced as an append.
    EXPECT_LT(appended.count(), 9);
    EXPECT_LT(run.state().output.size(), 8 * chunk.size()) << "the transcript is bounded";
    // The cut takes the oldest text: the newest chunk is still there whole.
    EXPECT_TRUE(run.state().output.endsWith(chunk));
}

// startTests(true) keeps the earlier results on show while a selection runs. finishTests then
// keeps the reported results whose ids are in the given set; without a set, as in the first run,
// it keeps them all.
TEST(ToolResultsModelTest, ARunOfSelectedTestsLeavesOnlyTheirResults)
{
    QuelboToolResultsModel results;
    const QuelboTestCaseResult a{"t.py::test_a", "test_a", "t.py", "FAILED", 0.5, 3};
    const QuelboTestCaseResult b{"t.py::test_b", "test_b", "t.py", "PASSED", 0.1, 7};
    results.startTests(false);
    results.finishTests(1, QStringLiteral("F."), {a, b}, std::nullopt);
    QuelboTestCaseResult fixed = a;
    fixed.status = QStringLiteral("PASSED");
    const QuelboTestCaseResult c{"t.py::test_c", "test_c", "t.py", "PASSED", 0.2, 9};
    results.startTests(true);
    EXPECT_EQ(results.state().testResults.size(), 2) << "the others stay while the selection runs";
    // pytest reports b as well (a parametrised id matching), but only a and c were asked for.
    QuelboTestCaseResult bAgain = b;
    // The status of b is changed so that its new result, if let through, could not pass for the
    // old one. The final list holds neither.
    bAgain.status = QStringLiteral("FAILED");
    results.finishTests(0, QStringLiteral("..."), {fixed, bAgain, c}, QSet<QString>{a.id, c.id});
    EXPECT_EQ(results.state().testResults, (QList<QuelboTestCaseResult>{fixed, c}));
    EXPECT_EQ(results.state().lastTestRunResults, results.state().testResults);
    EXPECT_FALSE(results.state().testsRunning);
    EXPECT_EQ(results.state().testExitCode, 0);
}

// A refused begin leaves the running task's name in place. finishProjectTask takes no task, so it
// ends whichever one is running.
TEST(ToolResultsModelTest, OneProjectTaskAtATime)
{
    QuelboToolResultsModel results;
    EXPECT_TRUE(results.beginProjectTask(QuelboProjectTask::analyze));
    EXPECT_FALSE(results.beginProjectTask(QuelboProjectTask::test));
    EXPECT_EQ(results.state().runningProjectTask, QuelboProjectTask::analyze);
    results.finishProjectTask();
    EXPECT_TRUE(results.beginProjectTask(QuelboProjectTask::test));
}

} // namespace
