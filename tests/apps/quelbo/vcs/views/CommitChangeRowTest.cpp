/*
 * Checks the text, geometry and yes-or-no decisions behind a commit view by calling static
 * functions with plain values, so no test body builds a widget or opens a repository. Most tests
 * walk a table of inputs and expected results with EXPECT macros, so one failing row does not stop
 * the rows after it, and the streamed text tells which row failed. The tests share no state and
 * can run in any order. The row-height test at the end measures real fonts, which in Qt requires a
 * running QGuiApplication.
 */
#include "apps/quelbo/vcs/views/QuelboCommitChangeRow.h"
#include "apps/quelbo/vcs/views/QuelboGitCommitDelegate.h"
#include "apps/quelbo/vcs/views/QuelboCommitPanel.h"
#include "apps/quelbo/vcs/views/QuelboConflictBanner.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

using Change = QuelboCommitChangeRow::GitChange;
using Row = QuelboCommitChangeRow;

// The order of the rules is what is tested here. "AA" and "AU" also contain an A and "DD" also
// contains a D, so the conflict rule has to be tried before the added and deleted rules, or a
// conflict would read as an ordinary change.
TEST(CommitChangeRowTest, StatusCodesReadAsTheirWords)
{
    // Git's short status has two columns, index first and work tree second, so the spaces inside
    // these literals count: "M " is a staged edit and " M" an unstaged one.
    const struct {
        const char *status;
        const char *label;
    } cases[] = {
        {"??", "Untracked"}, {"UU", "Conflict"}, {"AU", "Conflict"}, {"AA", "Conflict"}, {"DD", "Conflict"},
        {"A ", "Added"},     {"AM", "Added"},    // added wins over modified
        {" D", "Deleted"},   {"RD", "Deleted"},  // the deletion rule comes before the rename rule
        {"R ", "Renamed"},   {"M ", "Modified"}, {" M", "Modified"}, {"MM", "Modified"},
        {" T", "T"},         // a type change matches no rule: shown trimmed
    };
    for (const auto &c : cases)
        EXPECT_EQ(Row::gitStatusLabel(QString::fromLatin1(c.status)), QString::fromLatin1(c.label)) << c.status;
}

TEST(CommitChangeRowTest, SymbolNameAndIconToneFollowTheFile)
{
    // "MAIN.PY" and "index.HTM" pin matching that ignores case, and "notes.mdx" pins matching on
    // the whole suffix, since a prefix test for "md" would give it the README symbol. The trailing
    // slash marks a folder and is checked before the suffix, as "scripts.py/" shows.
    const struct {
        const char *path;
        const char *symbol;
        Row::IconTone tone;
    } cases[] = {
        {"app.py", "chevron.left.forwardslash.chevron.right", Row::IconTone::softGold},
        {"pkg/MAIN.PY", "chevron.left.forwardslash.chevron.right", Row::IconTone::softGold},
        {"README.md", "doc.richtext", Row::IconTone::secondary},
        {"notes.mdx", "doc.text", Row::IconTone::secondary},
        {"Makefile", "doc.text", Row::IconTone::secondary},
        {"site/index.HTM", "globe", Row::IconTone::secondary},
        {"config.yml", "curlybraces", Row::IconTone::secondary},
        {"build/", "folder", Row::IconTone::secondary},
        {"scripts.py/", "folder", Row::IconTone::secondary}, // a folder never takes the Python tone
    };
    for (const auto &c : cases) {
        const Change change{QStringLiteral(" M"), QString::fromLatin1(c.path), std::nullopt};
        EXPECT_EQ(Row::symbolName(change), QString::fromLatin1(c.symbol)) << c.path;
        EXPECT_EQ(Row::iconTone(change, false), c.tone) << c.path;
        // With the flag set, gold replaces the file's own tone in all the cases, folders included.
        EXPECT_EQ(Row::iconTone(change, true), Row::IconTone::gold) << c.path;
    }
    // The trailing slash has to go before the last path part is taken; splitting "data/raw/" as it
    // stands would leave an empty name.
    EXPECT_EQ(Row::displayName(Change{QStringLiteral("??"), QStringLiteral("data/raw/"), std::nullopt}), QStringLiteral("raw"));
    EXPECT_EQ(Row::displayName(Change{QStringLiteral(" M"), QStringLiteral("a b/c d.py"), std::nullopt}), QStringLiteral("c d.py"));
}

TEST(CommitChangeRowTest, HelpTextJoinsStatusPathOriginAndWhatStandsInTheWay)
{
    // The status goes into the help text untrimmed, so "R " gives two spaces before the middle
    // dot. The third member of a change is the path it was renamed from and adds the "(from
    // old.py)" part only when set.
    const struct {
        Change change;
        bool exists;
        QString help;
    } cases[] = {
        {{QStringLiteral(" M"), QStringLiteral("src/app.py"), std::nullopt}, true, QStringLiteral(" M \u00B7 src/app.py")},
        {{QStringLiteral("R "), QStringLiteral("new.py"), QStringLiteral("old.py")}, true,
         QStringLiteral("R  \u00B7 new.py (from old.py)")},
        {{QStringLiteral("UU"), QStringLiteral("app.py"), std::nullopt}, true,
         QStringLiteral("UU \u00B7 app.py \u00B7 resolve before committing")},
        {{QStringLiteral(" D"), QStringLiteral("gone.py"), std::nullopt}, false, QStringLiteral(" D \u00B7 gone.py \u00B7 deleted")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Row::helpText(c.change, c.exists), c.help) << c.change.path.toStdString();
}

TEST(CommitChangeRowTest, TheBoxInFrontSaysWhatItDoesAndTheRestTheDetails)
{
    const QRectF row(0, 0, 240, 21);
    // Both points come from the row's own geometry functions, so moving the box or the label does
    // not break this test; exact positions are pinned in a separate one.
    const QPointF onBox = Row::leadingBox(row).center();
    const QPointF onName = Row::labelArea(row).center();
    const Change edited{QStringLiteral(" M"), QStringLiteral("src/app.py"), std::nullopt};
    const Change conflict{QStringLiteral("UU"), QStringLiteral("app.py"), std::nullopt};
    // Changed in both columns, so part of the file is staged and part is not. The "Partly
    // included" wording needs this status and the included flag together; without the flag the box
    // offers the plain "Include in commit".
    const Change partly{QStringLiteral("MM"), QStringLiteral("src/app.py"), std::nullopt};
    const struct {
        Change change;
        bool included;
        QPointF at;
        QString help;
    } cases[] = {
        {edited, false, onBox, QStringLiteral("Include in commit")},
        {edited, true, onBox, QStringLiteral("Remove from commit")},
        {conflict, false, onBox, QStringLiteral("Resolve this conflict before staging or committing")},
        {partly, true, onBox, QStringLiteral("Partly included: only the staged part is committed. Remove from commit")},
        {partly, false, onBox, QStringLiteral("Include in commit")},
        {edited, true, onName, QStringLiteral(" M \u00B7 src/app.py")},
    };
    // The expected text labels a failure because the same change appears in several rows and its
    // path would not tell them apart.
    for (const auto &c : cases)
        EXPECT_EQ(Row::helpTextAt(row, c.at, c.change, c.included, true), c.help) << c.help.toStdString();
}

TEST(CommitChangeRowTest, OnlyTheOpenFileIsHighlightedNeverAFolder)
{
    const QUrl project = QUrl::fromLocalFile(QStringLiteral("/work/project"));
    const Change file{QStringLiteral(" M"), QStringLiteral("src/app.py"), std::nullopt};
    const Change folder{QStringLiteral("??"), QStringLiteral("src/"), std::nullopt};
    const QUrl fileURL = Row::fileURL(project, file);
    // The "./" segment must not matter: both URLs name the same file once the path is normalised.
    EXPECT_TRUE(Row::isSelectedDocument(file, fileURL, QUrl::fromLocalFile(QStringLiteral("/work/project/src/./app.py"))));
    // The same relative path under another root must not match, so the comparison has to use the
    // full location.
    EXPECT_FALSE(Row::isSelectedDocument(file, fileURL, QUrl::fromLocalFile(QStringLiteral("/elsewhere/src/app.py"))));
    EXPECT_FALSE(Row::isSelectedDocument(file, fileURL, std::nullopt));
    // The open URL lacks the folder's trailing slash, so the two could compare equal after
    // normalising; the result must still be false because the change is a folder.
    EXPECT_FALSE(Row::isSelectedDocument(folder, Row::fileURL(project, folder), QUrl::fromLocalFile(QStringLiteral("/work/project/src"))));
}

TEST(CommitChangeRowTest, TheCheckboxAndTheLabelSplitTheRow)
{
    // A top edge of 42 instead of 0 catches geometry that forgets the row's offset within the
    // list.
    const QRectF row(0, 42, 240, 21);
    const QRectF box = Row::leadingBox(row);
    const QRectF label = Row::labelArea(row);
    EXPECT_EQ(box.left(), 11);   // 5 in the list, 6 in the row
    EXPECT_EQ(box.width(), 14);
    // The box ends at 11 + 14 = 25, and the gap of 5 puts the label at 30.
    EXPECT_EQ(label.left(), 30); // 5 apart
    // The right margin mirrors the left one: 240 - 11 = 229. QRectF::right() is left plus width,
    // without the one-pixel difference QRect has.
    EXPECT_EQ(label.right(), 229);
    EXPECT_EQ(box.top(), 42);
    EXPECT_FALSE(box.intersects(label));
}

// Changes or an amend lead to the form whatever the status says. The status text decides only when
// both are absent, and then a message such as a rejected push still counts as clean.
TEST(CommitPanelDecisionsTest, TheMainAreaFollowsChangesAmendAndStatus)
{
    using Area = QuelboCommitPanel::MainArea;
    const struct {
        bool changes;
        bool amend;
        const char *status;
        Area area;
    } cases[] = {
        {true, false, "2 changed files", Area::commitForm},
        {false, true, "Working tree clean", Area::commitForm},
        {false, true, "Not a Git repository", Area::commitForm},
        {false, false, "Not a Git repository", Area::notARepository},
        {false, false, "Working tree clean", Area::clean},
        {false, false, "Push rejected: fetch first", Area::clean},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboCommitPanel::mainArea(c.changes, c.amend, QString::fromUtf8(c.status)), c.area) << c.status;
}

TEST(CommitPanelDecisionsTest, IncludeAllCountsOnlyStageableChanges)
{
    const QList<Change> changes{{QStringLiteral(" M"), QStringLiteral("a.py"), std::nullopt},
                                {QStringLiteral("UU"), QStringLiteral("b.py"), std::nullopt},
                                {QStringLiteral("??"), QStringLiteral("c.py"), std::nullopt}};
    EXPECT_EQ(QuelboCommitPanel::stageableChanges(changes).size(), 2);
    // True although b.py is not in the set: a conflicted file cannot be staged, so it must not
    // keep the list from counting as fully included.
    EXPECT_TRUE(QuelboCommitPanel::allIncluded(changes, {QStringLiteral("a.py"), QStringLiteral("c.py")}));
    EXPECT_FALSE(QuelboCommitPanel::allIncluded(changes, {QStringLiteral("a.py")}));
    const QList<Change> onlyConflicts{{QStringLiteral("AA"), QStringLiteral("b.py"), std::nullopt}};
    // With nothing stageable the answer is false, where a bare "all of them" check over an empty
    // list would say true.
    EXPECT_FALSE(QuelboCommitPanel::allIncluded(onlyConflicts, {}));
    EXPECT_FALSE(QuelboCommitPanel::allIncluded({}, {}));
    EXPECT_EQ(QuelboCommitPanel::counterText(2, 5), QStringLiteral("2/5"));
}

// A selection and an amend can stand in for each other, but neither makes up for a blank message,
// a running operation or open conflicts. The last row has a message, an amend and a selected file
// and is still refused.
TEST(CommitPanelDecisionsTest, CommitNeedsAMessageASelectionOrAmendAndNoConflicts)
{
    const struct {
        bool busy, conflicts;
        const char *message;
        bool amend;
        int selected;
        bool can;
    } cases[] = {
        {false, false, "Fix", false, 1, true},
        {false, false, "Fix", true, 0, true},     // a message-only amend
        {false, false, "Fix", false, 0, false},   // nothing chosen
        {false, false, " \n\t ", false, 2, false}, // blank message
        {true, false, "Fix", false, 1, false},
        {false, true, "Fix", true, 1, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboCommitPanel::canCommit(c.busy, c.conflicts, QString::fromLatin1(c.message), c.amend, c.selected), c.can)
            << c.message << " busy=" << c.busy << " conflicts=" << c.conflicts << " amend=" << c.amend << " selected=" << c.selected;
}

// The second argument is the text's width and the third, 240, the room in the header. Either a
// second line or too great a width calls for the box: the push output fits at 200 but has two
// lines, while the long line fails on 400 > 240. A line break at the very end does not count as a
// second line.
TEST(CommitPanelDecisionsTest, GitsWordsGoWholeIntoTheBoxWhenTheHeaderCannotHoldThem)
{
    const struct {
        const char *status;
        qreal width;
        bool whole;
        const char *header;
    } cases[] = {
        {"Working tree clean", 90, false, "Working tree clean"},
        {"To /tmp/remote.git\n   1a2b3c4..5d6e7f8  main -> main", 200, true, "To /tmp/remote.git"},
        {"One long line that does not fit", 400, true, "One long line that does not fit"},
        {"Trailing line break only\n", 100, false, "Trailing line break only"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(QuelboCommitPanel::showsWholeMessage(QString::fromUtf8(c.status), c.width, 240), c.whole) << c.status;
        EXPECT_EQ(QuelboCommitPanel::firstLine(QString::fromUtf8(c.status)), QString::fromUtf8(c.header)) << c.status;
    }
}

TEST(ConflictBannerDecisionsTest, TitleAndAbortFollowTheOperation)
{
    EXPECT_EQ(QuelboConflictBanner::title(QuelboGitConflictOperation::rebase), QStringLiteral("Rebase conflicts"));
    EXPECT_EQ(QuelboConflictBanner::title(QuelboGitConflictOperation::merge), QStringLiteral("Merge conflicts"));
    // An unknown operation borrows the merge wording for its title, yet gets no abort title at all
    // in the last check of this test.
    EXPECT_EQ(QuelboConflictBanner::title(std::nullopt), QStringLiteral("Merge conflicts"));
    // The second argument says whether conflicts remain; the calls that leave it out get the
    // conflict wording.
    EXPECT_EQ(QuelboConflictBanner::title(QuelboGitConflictOperation::merge, false), QStringLiteral("Merge in progress"));
    EXPECT_EQ(QuelboConflictBanner::title(QuelboGitConflictOperation::cherryPick), QStringLiteral("Cherry-Pick conflicts"));
    // A merge is finished by a commit, so its button differs from the "Continue" wording of rebase
    // and revert.
    EXPECT_EQ(QuelboConflictBanner::continueTitle(QuelboGitConflictOperation::merge), QStringLiteral("Commit Merge"));
    EXPECT_EQ(QuelboConflictBanner::continueTitle(QuelboGitConflictOperation::rebase), QStringLiteral("Continue Rebase"));
    EXPECT_EQ(QuelboConflictBanner::continueTitle(QuelboGitConflictOperation::revert), QStringLiteral("Continue Revert"));
    EXPECT_EQ(QuelboConflictBanner::abortTitle(QuelboGitConflictOperation::rebase), QStringLiteral("Abort Rebase"));
    EXPECT_EQ(QuelboConflictBanner::abortTitle(QuelboGitConflictOperation::merge), QStringLiteral("Abort Merge"));
    EXPECT_FALSE(QuelboConflictBanner::abortTitle(std::nullopt));
}

} // namespace

namespace {

// A changed file's row and a commit's row hold their lines whole: each line
// box at least its font's height and the antialiased pixel below it.
TEST(CommitChangeRowTest, RowsAreAsHighAsTheirFontsNeed)
{
    const int nameFont = QFontMetrics(Row::nameFont()).height();
    // Strictly greater, so at least one whole pixel is left beyond the font's height.
    EXPECT_GT(Row::height(), nameFont);
    const int subject = QFontMetrics(QuelboGitCommitDelegate::subjectFont()).height();
    const int byline = QFontMetrics(QuelboGitCommitDelegate::bylineFont()).height();
    // Heights are measured at run time, so the bound follows the fonts of the machine. With line
    // heights of 16 and 13, for example, the row would need at least 16 + 1 + 13 + 1 = 31 pixels.
    EXPECT_GE(QuelboGitCommitDelegate::rowHeight(), subject + 1 + byline + 1);
}

} // namespace
