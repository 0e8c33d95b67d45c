// The Git side's decisions that need no Helper: the commit selection a
// status reply leaves, the status sentence, the staging a commit does.
#include "apps/quelbo/vcs/QuelboGitStatusRules.h"

#include <gtest/gtest.h>

using namespace QuelboGitStatusRules;
using QuelboHelperWire::GitChange;

namespace {

TEST(GitStatusRules, TheSummaryCountsConflictsFirstThenChanges)
{
    // The first number counts conflicts and the second changes. A single conflict takes over the
    // sentence, and the total of 4 goes unmentioned.
    EXPECT_EQ(gitStatusSummary(1, 4), QStringLiteral("Resolve 1 conflicted file before committing"));
    EXPECT_EQ(gitStatusSummary(3, 3), QStringLiteral("Resolve 3 conflicted files before committing"));
    EXPECT_EQ(gitStatusSummary(0, 1), QStringLiteral("1 changed files"));
    EXPECT_EQ(gitStatusSummary(0, 12), QStringLiteral("12 changed files"));
    EXPECT_EQ(gitStatusSummary(0, 0), QStringLiteral("Working tree clean"));
    EXPECT_EQ(lastPathComponent(QStringLiteral("src/app/main.py")), QStringLiteral("main.py"));
    // A trailing slash is skipped, so a folder path gives the folder's name and not an empty one;
    // Git reports untracked folders in that form.
    EXPECT_EQ(lastPathComponent(QStringLiteral("src/app/")), QStringLiteral("app"));
}

TEST(GitStatusRules, ChangeClassesFollowThePorcelainColumns)
{
    struct Case {
        const char *code;
        bool conflicted;
        bool staged;
    };
    for (const Case &c : {Case{"UU", true, false}, Case{"AA", true, false}, Case{"DD", true, false}, Case{"AU", true, false},
                          Case{"UD", true, false}, Case{"A ", false, true}, Case{"R ", false, true}, Case{"MM", false, true},
                          Case{" D", false, false}, Case{"??", false, false}, Case{"", false, false}}) {
        const GitChange change{QString::fromUtf8(c.code), QStringLiteral("f.py"), std::nullopt};
        EXPECT_EQ(change.isConflicted(), c.conflicted) << c.code;
        EXPECT_EQ(isStagedChange(change), c.staged) << c.code;
    }
}

TEST(GitStatusRules, AReplyReselectsStagedPathsAndNeverAConflict)
{
    const QList<GitChange> reply{{QStringLiteral("UU"), QStringLiteral("a.py"), {}},
                                 {QStringLiteral("M "), QStringLiteral("b.py"), {}},
                                 {QStringLiteral(" M"), QStringLiteral("c.py"), {}},
                                 {QStringLiteral("??"), QStringLiteral("d.py"), {}},
                                 {QStringLiteral("UU"), QStringLiteral("0.py"), {}}};
    // A ticked path that is no longer changed leaves; a ticked conflict is dropped.
    const auto publication = gitStatusPublication(reply, {QStringLiteral("d.py"), QStringLiteral("gone.py"), QStringLiteral("a.py")});
    // b.py is selected because its index column is set, though it was not ticked, and d.py because
    // it was ticked and is still changed. c.py is changed but neither staged nor ticked, so it
    // stays out.
    EXPECT_EQ(publication.selectedPaths, (QSet<QString>{QStringLiteral("b.py"), QStringLiteral("d.py")}));
    // Conflicts come sorted by path: 0.py is last in the reply and first here.
    EXPECT_EQ(publication.conflictPaths, (QStringList{QStringLiteral("0.py"), QStringLiteral("a.py")}));
    EXPECT_EQ(publication.changedPaths.size(), 5);
}

TEST(GitStatusRules, SelectAllTicksEveryChangeButTheConflicts)
{
    const QList<GitChange> changes{{QStringLiteral(" M"), QStringLiteral("edited.py"), {}},
                                   {QStringLiteral("UU"), QStringLiteral("both.py"), {}},
                                   {QStringLiteral("AA"), QStringLiteral("added.py"), {}},
                                   {QStringLiteral("DD"), QStringLiteral("deleted.py"), {}},
                                   {QStringLiteral("??"), QStringLiteral("new.py"), {}}};
    // AA and DD have to be left out by their class as conflicts, as a search for the letter U
    // would miss them.
    EXPECT_EQ(selectableGitPaths(changes), (QSet<QString>{QStringLiteral("edited.py"), QStringLiteral("new.py")}));
}

TEST(GitStatusRules, TheCommitTakesTheChosenPathsAndBothSidesOfARename)
{
    const QList<GitChange> changes{{QStringLiteral("??"), QStringLiteral("new.py"), {}},
                                   {QStringLiteral(" M"), QStringLiteral("edited.py"), {}},
                                   {QStringLiteral("R "), QStringLiteral("moved.py"), QStringLiteral("was.py")},
                                   {QStringLiteral("A "), QStringLiteral("added.py"), {}},
                                   {QStringLiteral("UU"), QStringLiteral("conflict.py"), {}}};
    // was.py follows its new name though only moved.py was chosen; without it the commit would add
    // the new file and leave out the deletion of the old one. conflict.py is dropped although
    // chosen, and added.py stays out although staged.
    EXPECT_EQ(gitCommitPaths(changes, {QStringLiteral("new.py"), QStringLiteral("moved.py"), QStringLiteral("conflict.py")}),
              (QStringList{QStringLiteral("new.py"), QStringLiteral("moved.py"), QStringLiteral("was.py")}));
    EXPECT_TRUE(gitCommitPaths(changes, {}).isEmpty());
}

TEST(GitStatusRules, AnOperationInProgressIsNamedOnceItsConflictsAreResolved)
{
    using Op = QuelboGitConflictOperation;
    // Open conflicts come before the name of the operation.
    EXPECT_EQ(gitStatusSummary(2, 2, Op::merge), QStringLiteral("Resolve 2 conflicted files before committing"));
    // With no changes left the sentence must not fall back to "Working tree clean", as the merge
    // still waits for its commit.
    EXPECT_EQ(gitStatusSummary(0, 0, Op::merge),
              QStringLiteral("Merge in progress. Every conflict is resolved: commit the merge to finish it."));
    EXPECT_EQ(gitStatusSummary(0, 3, Op::rebase),
              QStringLiteral("Rebase in progress. Every conflict is resolved: continue the rebase to finish it."));
    // Only the first 22 characters are compared, which ends one letter short of "progress".
    EXPECT_EQ(gitStatusSummary(0, 1, Op::cherryPick).left(22), QStringLiteral("Cherry-Pick in progres"));
}

TEST(GitStatusRules, ConflictMarkersCountOnlyAtTheStartOfALine)
{
    struct Case {
        const char *name;
        const char *text;
        std::optional<qsizetype> line;
    };
    // A marker is seven equal characters at the start of a line, followed by a space or the line's
    // end, with or without a carriage return; six or eight do not count. One leftover marker is
    // enough, so a half-cleaned file is still found. Lines count from 1 and the first match wins:
    // the whole block gives 2, not the 4 of its separator.
    const Case cases[] = {
        {"resolved", "value = 1\nother = 2\n", std::nullopt},
        {"whole block", "a\n<<<<<<< HEAD\nvalue = 1\n=======\nvalue = 2\n>>>>>>> feature\n", 2},
        {"only the separator left", "a\nb\n=======\n", 3},
        {"only the closing marker left", ">>>>>>> feature", 1},
        {"inside a line", "x = '<<<<<<< not a marker'\n# =======\n", std::nullopt},
        {"indented", "    =======\n", std::nullopt},
        {"a short rule", "======\n", std::nullopt},
        {"a heading's longer underline", "Title\n========\n", std::nullopt},
        {"Windows line ends", "a\r\n=======\r\n", 2},
        {"the common ancestor of a three-way style", "|||||||\n", 1},
        {"empty", "", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(firstConflictMarkerLine(QString::fromUtf8(c.text)), c.line) << c.name;
}

TEST(GitStatusRules, AFileFindsItsChangeUnderEitherPathAndAnyCase)
{
    const QList<GitChange> changes{{QStringLiteral("R "), QStringLiteral("new/name.py"), QStringLiteral("old/name.py")},
                                   {QStringLiteral(" M"), QStringLiteral("src/app.py"), {}}};
    // A rename answers to its old path as well, and the change found carries the new one.
    EXPECT_EQ(gitChangeForPath(changes, QStringLiteral("old/name.py"))->path, QStringLiteral("new/name.py"));
    EXPECT_EQ(gitChangeForPath(changes, QStringLiteral("Src/App.py"))->path, QStringLiteral("src/app.py"));
    EXPECT_EQ(gitChangeForPath(changes, QStringLiteral("OLD/Name.py"))->path, QStringLiteral("new/name.py"));
    EXPECT_FALSE(gitChangeForPath(changes, QStringLiteral("other.py")));
}

} // namespace
