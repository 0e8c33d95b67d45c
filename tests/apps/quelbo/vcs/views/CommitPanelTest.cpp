/*
 * Drives the commit panel and its conflict banner with simulated clicks and keys, then checks the
 * result in three places: the widgets, the Git state of the model, and the repository on disk as
 * git itself reports it. A test first prepares the project folder, then opens the services, waits
 * until the model lists the expected changes or conflicts, and builds the panel last, because the
 * panel is made from the open session. Git work runs asynchronously, so an action is followed by a
 * wait for its effect, and a refreshNow() brings the widgets up to date before they are read. The
 * fixture holds the helpers these steps share, and a real merge stopped on two files serves as the
 * common start of the conflict tests.
 */
#include "tests/apps/quelbo/workspace/services/ServicesFixture.h"
#include "tests/apps/quelbo/workspace/model/FakeEditorCoordinators.h"

#include "apps/quelbo/vcs/views/QuelboCommitChangeRow.h"
#include "apps/quelbo/vcs/views/QuelboCommitPanel.h"
#include "apps/quelbo/vcs/views/QuelboCommitPanelRegistration.h"
#include "apps/quelbo/vcs/views/QuelboConflictBanner.h"
#include "apps/quelbo/workspace/chrome/QuelboKeymap.h"
#include "apps/quelbo/vcs/model/QuelboGitConflictsModel.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "apps/quelbo/vcs/model/QuelboGitModel.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/vcs/model/QuelboGitChangesModel.h"
#include "apps/quelbo/vcs/model/QuelboGitController.h"
#include "apps/quelbo/vcs/model/QuelboGitWorkingTreeController.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>

#include <memory>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// A press on a conflicted row's path, and on its "Mark Resolved" button.
void clickPath(QuelboConflictBanner &banner, int row)
{
    // visualRect() gives viewport coordinates, which is why the press goes to viewport() and not
    // to the list. The point lies 30 pixels in from the left edge, on the path and away from the
    // resolve button.
    const QRect rect = banner.conflictList()->visualRect(banner.conflicts().index(row));
    QTest::mouseClick(banner.conflictList()->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 30, rect.center().y()));
}

void clickResolve(QuelboConflictBanner &banner, int row)
{
    // The banner works out the button's place for the row, so the row must exist and be up to
    // date: after a conflict has gone, refresh the banner before clicking again.
    QTest::mouseClick(banner.conflictList()->viewport(), Qt::LeftButton, {}, banner.resolveButtonRect(row).center());
}

// The commit panel over a real repository in a temporary project, with the
// stand-in Helper doing the Git work, used through its controls.
class CommitPanelTest : public ServicesTest {
protected:
    // The panel was built from the models of the session, so it is destroyed before the base
    // fixture takes its own parts down.
    void TearDown() override
    {
        panel.reset();
        ServicesTest::TearDown();
    }
    // Needs openServices() to have run, since it dereferences model.session. The refresh at the
    // end lets a test read labels and buttons at once, without waiting for an update of the
    // panel's own. A second call replaces the panel, and references to the former one then dangle.
    QuelboCommitPanel &openPanel()
    {
        panel = std::make_unique<QuelboCommitPanel>(commitPanelModels(*model.session));
        panel->resize(320, 520);
        panel->show();
        panel->refreshNow();
        return *panel;
    }
    // Waits until neither a status refresh nor a Git operation is running and returns false if
    // that doesn't come about. It also succeeds at once when nothing has started yet, so it proves
    // no particular result: tests pair it with a wait for the effect they expect. The panel, if
    // there is one, is refreshed in either case.
    bool settled()
    {
        const bool done = spinUntil([this] { return !model->git().gitStatusRefreshing && !model->git().gitOperationInProgress; });
        if (panel)
            panel->refreshNow();
        return done;
    }
    // Keeps the order of gitChanges(). clickRow() uses a position in this list as a row number of
    // the change list, so the two must stay in the same order.
    QStringList changedPaths() const
    {
        QStringList paths;
        for (const auto &change : model.session->services().workingTree().gitChanges())
            paths << change.path;
        return paths;
    }
    // Clicks the row of `path` at the checkbox, or at its label.
    void clickRow(const QString &path, bool checkbox)
    {
        // indexOf() gives -1 for a path that isn't listed, which the next assertion catches. A
        // fatal assertion leaves this helper but not the test that called it; the test goes on
        // with its own checks.
        const int row = changedPaths().indexOf(path);
        ASSERT_GE(row, 0) << path.toStdString();
        QuelboThemedListView *list = panel->changeList();
        const QRectF rect = list->visualRect(list->model()->index(row, 0));
        // The row's own drawing code supplies both areas, so the click follows the layout of the
        // row instead of repeating its measures here.
        const QRectF part = checkbox ? QuelboCommitChangeRow::leadingBox(rect) : QuelboCommitChangeRow::labelArea(rect);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, part.center().toPoint());
        panel->refreshNow();
    }
    // The empty --format= suppresses the commit header, leaving the names of the files the last
    // commit touched, one to a line. Skipping empty parts drops the piece after the final line
    // break.
    QStringList headFiles() const
    {
        return git({QStringLiteral("show"), QStringLiteral("--name-only"), QStringLiteral("--format="), QStringLiteral("HEAD")})
            .split(u'\n', Qt::SkipEmptyParts);
    }
    // A file that can't be opened reads as empty, the same as an empty file. Comparisons should
    // therefore be against content that isn't empty, as they are in the tests below.
    QByteArray read(const QString &relative) const
    {
        QFile f(file(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A merge of "feature" into "main" stopped on app.py and lib.py, both
    // changed on each side; the services are open once they list both.
    void makeMergeConflict()
    {
        // Both branches start from this commit and rewrite the same single line in both files:
        // app.py goes from 1 to 2 on feature and from 1 to 3 on main. Git can't merge that by
        // itself. The versions from main are the ones an aborted merge must bring back.
        makeRepository({{QStringLiteral("app.py"), "value = 1\n"}, {QStringLiteral("lib.py"), "name = 'a'\n"}});
        git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("feature")});
        write(QStringLiteral("app.py"), "value = 2\n");
        write(QStringLiteral("lib.py"), "name = 'feature'\n");
        git({QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("feature")});
        git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
        write(QStringLiteral("app.py"), "value = 3\n");
        write(QStringLiteral("lib.py"), "name = 'main'\n");
        git({QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("main")});
        int code = 0;
        git({QStringLiteral("merge"), QStringLiteral("feature")}, &code);
        // The merge has to fail for the fixture to be of use. As this is a fatal assertion inside
        // a helper, callers wrap the call in ASSERT_NO_FATAL_FAILURE so that the test stops too.
        ASSERT_NE(code, 0); // stopped on the conflicts

        // The services open after the merge has stopped, so they meet the conflict as an existing
        // state of the repository and not as the result of a command of their own.
        openServices(true);
        ASSERT_TRUE(spinUntil([&] { return model->git().gitConflictPaths.size() == 2; }));
    }

    // Null until openPanel() is called, and it stays null in the layout test, which gives its
    // panel a parent widget instead. settled() checks for this.
    std::unique_ptr<QuelboCommitPanel> panel;
};

// Follows the counter through a partial commit: 0/2 with two edited files, 1/2 once one.py is
// ticked, and 0/1 afterwards, when two.py is the one change left. The later steps build on that
// remaining change.
TEST_F(CommitPanelTest, IncludingOneOfTwoEditedFilesCommitsOnlyIt)
{
    makeRepository({{QStringLiteral("one.py"), "1\n"}, {QStringLiteral("two.py"), "2\n"}});
    write(QStringLiteral("one.py"), "one\n");
    write(QStringLiteral("two.py"), "two\n");
    openServices(true);
    ASSERT_TRUE(spinUntil([&] { return changedPaths().size() == 2; }));
    auto &p = openPanel();
    EXPECT_EQ(p.shownArea(), QuelboCommitPanel::MainArea::commitForm);
    EXPECT_EQ(p.counterLabel()->text(), QStringLiteral("0/2"));
    EXPECT_EQ(p.statusLabel()->text(), QStringLiteral("2 changed files"));
    EXPECT_FALSE(p.includeAllBox()->isChecked());
    EXPECT_EQ(p.includeAllBox()->toolTip(), QStringLiteral("Select all"));

    clickRow(QStringLiteral("one.py"), true);
    EXPECT_EQ(model->git().selectedGitPaths, QSet<QString>{QStringLiteral("one.py")});
    EXPECT_EQ(p.counterLabel()->text(), QStringLiteral("1/2"));
    EXPECT_EQ(p.includeAllBox()->toolTip(), QStringLiteral("Clear selection"));
    EXPECT_FALSE(p.commitButton()->isEnabled()); // no message yet

    EXPECT_TRUE(p.placeholderLabel()->isVisible());
    p.messageEditor()->setFocus();
    QTest::keyClicks(p.messageEditor(), QStringLiteral("Change one"));
    // Typing reaches the editor directly; the refresh makes the placeholder and the commit button
    // catch up with the new text before they are checked.
    p.refreshNow();
    EXPECT_FALSE(p.placeholderLabel()->isVisible());
    EXPECT_EQ(model->git().gitCommitMessage, QStringLiteral("Change one"));
    ASSERT_TRUE(p.commitButton()->isEnabled());
    QTest::mouseClick(p.commitButton(), Qt::LeftButton);
    // makeRepository() leaves one commit, so a count of 2 means the new one exists. Git is asked
    // directly because this can be true before the model has reloaded its list.
    ASSERT_TRUE(spinUntil([&] { return git({QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("HEAD")}).trimmed() == u"2"; }));
    ASSERT_TRUE(settled());
    // The commit being there doesn't mean the change list has been read again, so the shorter list
    // gets a wait of its own.
    ASSERT_TRUE(spinUntil([&] { return changedPaths().size() == 1; }));
    p.refreshNow();

    EXPECT_EQ(headFiles(), QStringList{QStringLiteral("one.py")});
    EXPECT_EQ(git({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")}).trimmed(), QStringLiteral("Change one"));
    EXPECT_EQ(changedPaths(), QStringList{QStringLiteral("two.py")});
    EXPECT_TRUE(p.messageEditor()->toPlainText().isEmpty());
    EXPECT_EQ(p.counterLabel()->text(), QStringLiteral("0/1"));
    // What git says (here: a push without a remote) has a line of its own;
    // the header keeps the count.
    QTest::mouseClick(p.pushButton(), Qt::LeftButton);
    // Waits for the interim status to be replaced as well as for the operation to end, since the
    // text that replaces it is what the message box is compared with.
    ASSERT_TRUE(spinUntil([&] { return model->git().gitStatus != QStringLiteral("Pushing\u2026") && !model->git().gitOperationInProgress; }));
    p.refreshNow();
    EXPECT_EQ(p.statusLabel()->text(), QStringLiteral("1 changed files"));
    EXPECT_TRUE(p.messageBox()->isVisible());
    EXPECT_EQ(p.messageBox()->toPlainText(), model->git().gitStatus.trimmed());
    EXPECT_NE(p.messageBox()->toPlainText(), QStringLiteral("1 changed files"));

    // The include-all box takes every stageable change, and gives them back.
    QTest::mouseClick(p.includeAllBox(), Qt::LeftButton);
    p.refreshNow();
    // With one change left, ticking the box selects exactly two.py. The second click finds the box
    // checked and therefore empties the selection.
    EXPECT_EQ(model->git().selectedGitPaths, QSet<QString>{QStringLiteral("two.py")});
    EXPECT_TRUE(p.includeAllBox()->isChecked());
    QTest::mouseClick(p.includeAllBox(), Qt::LeftButton);
    p.refreshNow();
    EXPECT_TRUE(model->git().selectedGitPaths.isEmpty());
}

// Ctrl+Return in the message commits, as the button does; with nothing to
// commit it does nothing and the message stays as typed.
TEST_F(CommitPanelTest, CtrlReturnInTheMessageCommits)
{
    makeRepository({{QStringLiteral("one.py"), "1\n"}});
    write(QStringLiteral("one.py"), "one\n");
    openServices(true);
    ASSERT_TRUE(spinUntil([&] { return changedPaths().size() == 1; }));
    auto &p = openPanel();
    // Qt gives keyboard focus to widgets of the active window, so the panel's window is activated
    // before the shortcut is tried.
    p.activateWindow();
    // The keys come from the keymap, so the test keeps to whatever sequence the command is bound
    // to.
    const QKeySequence key = QuelboKeymap::sequence(QuelboShortcutID::commitFromMessage);
    QPlainTextEdit *message = p.messageEditor();
    message->setFocus();
    QTest::keyClicks(message, QStringLiteral("Change one"));
    // First press: there is a message but no included file. The commit count must stay at 1 and
    // the text must not gain a line break from the Return key.
    QTest::keySequence(message, key);
    EXPECT_EQ(message->toPlainText(), QStringLiteral("Change one")) << "nothing is included yet: no commit, no line break";
    EXPECT_EQ(git({QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("HEAD")}).trimmed(), QStringLiteral("1"));

    clickRow(QStringLiteral("one.py"), true);
    p.refreshNow();
    ASSERT_TRUE(p.commitButton()->isEnabled());
    // The row was clicked in between, so the focus goes back to the message, where this shortcut
    // belongs.
    message->setFocus();
    QTest::keySequence(message, key);
    ASSERT_TRUE(spinUntil([&] { return git({QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("HEAD")}).trimmed() == u"2"; }));
    EXPECT_EQ(git({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")}).trimmed(), QStringLiteral("Change one"));
    ASSERT_TRUE(settled());
}

// The deleted file is pressed first, while the diff state is still Hidden. In the opposite order
// the diff of kept.py would already be open, and the check on gone.py could no longer show that
// its press opened nothing.
TEST_F(CommitPanelTest, PressingARowsLabelOpensItsDiffButNotForADeletedFile)
{
    makeRepository({{QStringLiteral("kept.py"), "a = 1\n"}, {QStringLiteral("gone.py"), "b = 1\n"}});
    write(QStringLiteral("kept.py"), "a = 2\n");
    QFile::remove(file(QStringLiteral("gone.py")));
    openServices(true);
    ASSERT_TRUE(spinUntil([&] { return changedPaths().size() == 2; }));
    openPanel();
    clickRow(QStringLiteral("gone.py"), false);
    EXPECT_TRUE(std::holds_alternative<QuelboGitWorkingTreeDiffState::Hidden>(model->git().gitWorkingTreeDiffState.value));
    EXPECT_TRUE(model->git().selectedGitPaths.isEmpty()); // the label is no checkbox
    clickRow(QStringLiteral("kept.py"), false);
    EXPECT_FALSE(std::holds_alternative<QuelboGitWorkingTreeDiffState::Hidden>(model->git().gitWorkingTreeDiffState.value));
}

TEST_F(CommitPanelTest, AFolderWithoutRepositoryOffersOneThenTheCleanTreeOffersAmend)
{
    // A plain file and no makeRepository(): the folder has no .git, which is what leads to the
    // offer to create one.
    write(QStringLiteral("main.py"), "print(1)\n");
    openServices(true);
    auto &p = openPanel();
    ASSERT_EQ(p.shownArea(), QuelboCommitPanel::MainArea::notARepository);
    ASSERT_TRUE(p.emptyState());
    EXPECT_EQ(p.emptyState()->messageLabel()->text(), QStringLiteral("Not a Git repository"));
    ASSERT_EQ(p.emptyState()->actionButtons().size(), 1);
    EXPECT_EQ(p.emptyState()->actions().first().title, QStringLiteral("Start a local repository"));
    EXPECT_FALSE(p.emptyState()->footnoteLabel());

    QTest::mouseClick(p.emptyState()->actionButtons().first(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return QFileInfo::exists(file(QStringLiteral(".git"))); }));
    ASSERT_TRUE(settled());
    // The new repository lists the untracked file; commit it from the panel.
    ASSERT_TRUE(spinUntil([&] { return !changedPaths().isEmpty(); }));
    // Git refuses to commit without an author identity. This repository was created through the
    // panel, so the test gives it one in its local configuration.
    git({QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("dev@example.com")});
    git({QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("Dev")});
    p.refreshNow();
    QTest::mouseClick(p.includeAllBox(), Qt::LeftButton);
    // The message is set through the controller this time, and the refresh below carries it to the
    // panel, which enables the commit button.
    model.session->services().workingTree().setGitCommitMessage(QStringLiteral("First"));
    p.refreshNow();
    QTest::mouseClick(p.commitButton(), Qt::LeftButton);
    // An empty change list together with an idle Git state marks the end of the commit; the panel
    // can then move on to its clean view.
    ASSERT_TRUE(spinUntil([&] { return changedPaths().isEmpty() && !model->git().gitOperationInProgress; }));
    ASSERT_TRUE(settled());

    ASSERT_EQ(p.shownArea(), QuelboCommitPanel::MainArea::clean);
    QStringList titles;
    for (const auto &action : p.emptyState()->actions())
        titles << action.title;
    // The order matters as well as the titles: the click below takes the button at position 1,
    // which is the amend action.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Push"), QStringLiteral("Amend last commit")}));
    ASSERT_TRUE(p.emptyState()->footnoteLabel());
    EXPECT_EQ(p.emptyState()->footnoteLabel()->text(), QStringLiteral("Files you change appear here, ready to be committed."));

    // Amending the last commit with a new message alone.
    QTest::mouseClick(p.emptyState()->actionButtons().at(1), Qt::LeftButton);
    p.refreshNow();
    ASSERT_EQ(p.shownArea(), QuelboCommitPanel::MainArea::commitForm);
    // The form is shown although nothing has changed, because an amend can alter the message
    // alone. With 0 of 0 files the include-all box must stay unchecked, even though no file is
    // left out.
    EXPECT_EQ(p.counterLabel()->text(), QStringLiteral("0/0"));
    EXPECT_FALSE(p.includeAllBox()->isChecked());
    EXPECT_EQ(p.commitButton()->text(), QStringLiteral("Amend"));
    EXPECT_TRUE(p.amendBox()->isChecked());
    // The message field counts as empty until something is typed, so choosing to amend isn't
    // enough to enable the button.
    EXPECT_FALSE(p.commitButton()->isEnabled());
    QTest::keyClicks(p.messageEditor(), QStringLiteral("First, reworded"));
    p.refreshNow();
    ASSERT_TRUE(p.commitButton()->isEnabled());
    QTest::mouseClick(p.commitButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] {
        return git({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")}).trimmed() == u"First, reworded";
    }));
    ASSERT_TRUE(settled());
    // Still one commit: amending replaced the first one. A second commit on top would have made
    // the count 2, with the same subject line at its head.
    EXPECT_EQ(git({QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("HEAD")}).trimmed(), QStringLiteral("1"));
    EXPECT_EQ(p.shownArea(), QuelboCommitPanel::MainArea::clean);
}

// In a clean tree there is no commit form, so the outcome of the push has to appear in the message
// of the empty state. The counterpart with changes present is checked in the first test, where it
// goes to the message box.
TEST_F(CommitPanelTest, PushWithoutARemoteShowsGitsOwnMessage)
{
    makeRepository({{QStringLiteral("a.py"), "1\n"}});
    openServices(true);
    auto &p = openPanel();
    ASSERT_EQ(p.shownArea(), QuelboCommitPanel::MainArea::clean);
    QTest::mouseClick(p.emptyState()->actionButtons().first(), Qt::LeftButton); // Push
    ASSERT_TRUE(settled());
    ASSERT_TRUE(spinUntil([&] { return model->git().gitStatus != QStringLiteral("Pushing\u2026"); }));
    p.refreshNow();
    const QString message = p.emptyState()->messageLabel()->text();
    // This check has to accompany the next one: "Push completed" also contains the word "push" and
    // would satisfy it. The wording of git's own message varies, which is why the next check
    // accepts either of two words in any letter case.
    EXPECT_NE(message, QStringLiteral("Push completed"));
    EXPECT_TRUE(message.contains(QStringLiteral("remote"), Qt::CaseInsensitive) || message.contains(QStringLiteral("push"), Qt::CaseInsensitive))
        << message.toStdString();
}

// One path has a space in its folder name, so the discard also shows that such a path reaches git
// in one piece. The second edited file is there to show that a discard touches nothing else.
TEST_F(CommitPanelTest, DiscardAsksFirstAndACancelledAlertDiscardsNothing)
{
    makeRepository({{QStringLiteral("my notes/app.py"), "original\n"}, {QStringLiteral("b.py"), "b\n"}});
    write(QStringLiteral("my notes/app.py"), "edited\n");
    write(QStringLiteral("b.py"), "edited b\n");
    openServices(true);
    ASSERT_TRUE(spinUntil([&] { return changedPaths().size() == 2; }));
    auto &p = openPanel();
    // This is a copy of the list, so the iterators below stay valid whatever the model reloads.
    // The search result is dereferenced unchecked because both edited files are known to be listed
    // by now.
    const auto changes = model.session->services().workingTree().gitChanges();
    const auto change = *std::find_if(changes.cbegin(), changes.cend(), [](const auto &c) { return c.path == u"my notes/app.py"; });

    p.askToDiscard(change);
    ASSERT_TRUE(p.discardConfirmation());
    EXPECT_EQ(p.discardConfirmation()->informativeText(),
              QStringLiteral("Discard all local changes to my notes/app.py? This action cannot be undone."));
    EXPECT_EQ(p.discardCandidate(), change);
    p.discardConfirmation()->reject();
    // The confirmation goes away a little after it is rejected, so its disappearance is waited
    // for; the candidate must be forgotten by then and the edit still on disk.
    ASSERT_TRUE(spinUntil([&] { return !p.discardConfirmation(); }));
    EXPECT_FALSE(p.discardCandidate());
    EXPECT_EQ(read(QStringLiteral("my notes/app.py")), QByteArray("edited\n"));

    p.askToDiscard(change);
    QPushButton *discard = nullptr;
    // The button is found by its caption. If no button carries it, the pointer stays null and the
    // assertion below ends the test before the click.
    for (QAbstractButton *button : p.discardConfirmation()->buttons())
        if (button->text() == u"Discard Changes")
            discard = qobject_cast<QPushButton *>(button);
    ASSERT_TRUE(discard);
    discard->click();
    // The candidate is cleared as soon as the button is pressed, while the file itself is restored
    // later by git; hence a direct check here and a wait on the next line.
    EXPECT_FALSE(p.discardCandidate());
    ASSERT_TRUE(spinUntil([&] { return read(QStringLiteral("my notes/app.py")) == QByteArray("original\n"); }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(read(QStringLiteral("b.py")), QByteArray("edited b\n"));
}

// Goes through both ways out of a conflict in one merge: app.py is resolved and staged, then the
// whole merge is aborted with lib.py still open.
TEST_F(CommitPanelTest, AMergeConflictShowsTheBannerMarkResolvedStagesAndAbortRestoresTheTree)
{
    ASSERT_NO_FATAL_FAILURE(makeMergeConflict());
    auto &p = openPanel();
    QuelboConflictBanner *banner = p.conflictBanner();
    // The banner has a refresh of its own, called before its labels, its rows or its button
    // positions are used.
    banner->refreshNow();
    ASSERT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->titleLabel()->text(), QStringLiteral("Merge conflicts"));
    EXPECT_EQ(banner->countLabel()->text(), QStringLiteral("2"));
    EXPECT_TRUE(banner->abortButton()->isVisible());
    EXPECT_EQ(banner->abortButton()->text(), QStringLiteral("Abort Merge"));
    ASSERT_EQ(banner->conflicts().rowCount(), 2);
    EXPECT_EQ(banner->conflicts().index(0).data().toString(), QStringLiteral("app.py"));
    EXPECT_EQ(banner->conflicts().index(0).data(Qt::ToolTipRole).toString(), QStringLiteral("Open conflict markers in app.py"));
    EXPECT_TRUE(p.conflictNote()->isVisible());
    // Conflicted files don't count as changes that could be included, so the counter reads 0/0
    // although two files are listed in the banner. That also keeps the commit button disabled
    // below, in spite of the message.
    EXPECT_EQ(p.counterLabel()->text(), QStringLiteral("0/0"));
    QTest::mouseClick(p.includeAllBox(), Qt::LeftButton); // conflicts are never included
    EXPECT_TRUE(model->git().selectedGitPaths.isEmpty());
    model.session->services().workingTree().setGitCommitMessage(QStringLiteral("Merge"));
    p.refreshNow();
    EXPECT_FALSE(p.commitButton()->isEnabled());

    // Replaces the whole file, conflict markers included, so that marking it resolved is accepted.
    write(QStringLiteral("app.py"), "value = 23\n");
    clickResolve(*banner, 0);
    ASSERT_TRUE(spinUntil([&] { return model->git().gitConflictPaths == QStringList{QStringLiteral("lib.py")}; }));
    ASSERT_TRUE(settled());
    banner->refreshNow();
    // The filter U lists unmerged paths, so git agrees that lib.py alone is left. The next check
    // finds app.py staged: its 23 differs from the 3 in HEAD, and a resolution equal to HEAD would
    // not be listed there.
    EXPECT_EQ(git({QStringLiteral("diff"), QStringLiteral("--name-only"), QStringLiteral("--diff-filter=U")}).trimmed(), QStringLiteral("lib.py"));
    EXPECT_EQ(git({QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("--name-only"), QStringLiteral("--"), QStringLiteral("app.py")}).trimmed(),
              QStringLiteral("app.py"));
    EXPECT_EQ(banner->countLabel()->text(), QStringLiteral("1"));
    EXPECT_EQ(banner->conflicts().rowCount(), 1);

    QTest::mouseClick(banner->abortButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return model->git().gitConflictPaths.isEmpty(); }));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(banner->isVisible());
    // Git keeps MERGE_HEAD for as long as a merge is under way, so its absence proves that the
    // abort went through and not merely that the list was emptied.
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral(".git/MERGE_HEAD"))));
    EXPECT_TRUE(git({QStringLiteral("status"), QStringLiteral("--porcelain")}).trimmed().isEmpty());
    // The abort also drops the resolution that was already staged: app.py goes from 23 back to the
    // 3 committed on main.
    EXPECT_EQ(read(QStringLiteral("app.py")), QByteArray("value = 3\n"));
    EXPECT_EQ(read(QStringLiteral("lib.py")), QByteArray("name = 'main'\n"));
}

TEST_F(CommitPanelTest, TheBannerStaysUntilTheMergeIsCommittedAndSaysWhyAStepIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(makeMergeConflict());
    auto &p = openPanel();
    QuelboConflictBanner *banner = p.conflictBanner();
    banner->refreshNow();
    EXPECT_EQ(banner->continueButton()->text(), QStringLiteral("Commit Merge"));
    // The merge can't be committed while paths are in conflict. There is nothing to skip either:
    // skipping belongs to operations that replay commits one by one, such as a rebase.
    EXPECT_FALSE(banner->continueButton()->isEnabled());
    EXPECT_FALSE(banner->skipButton()->isVisible());

    // A file still holding markers is refused, and the banner says why.
    clickResolve(*banner, 0);
    ASSERT_TRUE(settled());
    banner->refreshNow();
    EXPECT_TRUE(banner->messageLabel()->text().startsWith(QStringLiteral("app.py still has conflict markers")))
        << banner->messageLabel()->text().toStdString();
    // The refused file keeps its place, so both rows are still there.
    EXPECT_EQ(banner->conflicts().rowCount(), 2);

    // Both kept on one's own side: no change is left, yet git is merging.
    write(QStringLiteral("app.py"), "value = 3\n");
    // These are the contents already committed on main, so resolving leaves the index equal to
    // HEAD. The banner must therefore go by the merge being in progress and not by the presence of
    // changes.
    write(QStringLiteral("lib.py"), "name = 'main'\n");
    // Row 0 is clicked both times: once app.py is resolved its row goes, and lib.py moves up from
    // row 1 to row 0. The wait and the refresh in the loop make sure this has happened before the
    // second click.
    for (int k = 0; k < 2; ++k) {
        clickResolve(*banner, 0);
        ASSERT_TRUE(settled());
        banner->refreshNow();
    }
    ASSERT_TRUE(model->git().gitConflictPaths.isEmpty());
    p.refreshNow();
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->titleLabel()->text(), QStringLiteral("Merge in progress"));
    EXPECT_TRUE(banner->abortButton()->isEnabled());
    ASSERT_TRUE(banner->continueButton()->isEnabled());
    QTest::mouseClick(banner->continueButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !QFileInfo::exists(file(QStringLiteral(".git/MERGE_HEAD"))); }));
    ASSERT_TRUE(settled());
    p.refreshNow();
    EXPECT_FALSE(banner->isVisible());
    // The format %P prints the parents' hashes separated by spaces. Two of them show that a true
    // merge commit was made, and not an ordinary commit with one parent.
    EXPECT_EQ(git({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%P")}).trimmed().split(u' ').size(), 2);
}

TEST_F(CommitPanelTest, AConflictedPathOpensAtItsFirstLineEvenWhenTheEditorIsFurtherDown)
{
    ASSERT_NO_FATAL_FAILURE(makeMergeConflict());
    FakeWebCoordinator editor;
    workspaceParts(*model).editorBridge.attach(&editor);
    // The file is already open, the editor somewhere further down.
    workspaceParts(*model).editorTabs.openFile(QUrl::fromLocalFile(file(QStringLiteral("app.py"))), 40);
    ASSERT_TRUE(spinUntil([&] { return editor.calls.contains(QStringLiteral("reveal app.py:40:1")); }));
    // The record is emptied before each new step, so the filtered list holds the reveals of that
    // step alone. Comparing it with a list of one entry also rules out a second jump.
    editor.calls.clear();

    auto &p = openPanel();
    QuelboConflictBanner *banner = p.conflictBanner();
    banner->refreshNow();
    ASSERT_EQ(banner->conflicts().rowCount(), 2);
    clickPath(*banner, 0);
    ASSERT_TRUE(spinUntil([&] { return !editor.calls.filter(QStringLiteral("reveal")).isEmpty(); }));
    EXPECT_EQ(editor.calls.filter(QStringLiteral("reveal")), QStringList{QStringLiteral("reveal app.py:1:1")});
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL()->toLocalFile(), file(QStringLiteral("app.py")));

    // The second path opens in its turn, at its first line too.
    editor.calls.clear();
    clickPath(*banner, 1);
    ASSERT_TRUE(spinUntil([&] { return !editor.calls.filter(QStringLiteral("reveal")).isEmpty(); }));
    EXPECT_EQ(editor.calls.filter(QStringLiteral("reveal")), QStringList{QStringLiteral("reveal lib.py:1:1")});

    // From the keyboard: Home goes back to the first path, Return opens it.
    editor.calls.clear();
    banner->conflictList()->setFocus();
    QTest::keyClick(banner->conflictList(), Qt::Key_Home);
    QTest::keyClick(banner->conflictList(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return !editor.calls.filter(QStringLiteral("reveal")).isEmpty(); }));
    EXPECT_EQ(editor.calls.filter(QStringLiteral("reveal")), QStringList{QStringLiteral("reveal app.py:1:1")});
    workspaceParts(*model).editorBridge.detach(&editor);
}

// From the keyboard alone: Return opens the conflicted file, Space marks
// the row resolved, as the menu item beside it says.
TEST_F(CommitPanelTest, SpaceMarksAConflictedRowResolved)
{
    ASSERT_NO_FATAL_FAILURE(makeMergeConflict());
    auto &p = openPanel();
    QuelboConflictBanner *banner = p.conflictBanner();
    banner->refreshNow();
    ASSERT_EQ(banner->conflicts().rowCount(), 2);
    // Resolves lib.py on disk beforehand, as a file with markers in it would be refused. app.py
    // stays in conflict and is what must remain at the end.
    write(QStringLiteral("lib.py"), "name = 'both'\n");
    QuelboThemedListView *list = banner->conflictList();
    list->setFocus();
    // End moves to the last of the two rows, lib.py, so the test can tell the current row from the
    // first one.
    QTest::keyClick(list, Qt::Key_End);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).editorTabs.selectedFileURL().has_value(); }));
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL()->toLocalFile(), file(QStringLiteral("lib.py")));
    // Opening and resolving are separate keys: after Return both conflicts must still be listed,
    // and Space below removes just the current one.
    EXPECT_EQ(model->git().gitConflictPaths.size(), 2) << "Return only opens";
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return model->git().gitConflictPaths == QStringList{QStringLiteral("app.py")}; }))
        << model->git().gitStatus.toStdString();
    ASSERT_TRUE(settled());
}

// The order under test is save, then check and stage. On disk app.py still has its markers, so
// staging without saving first would either be refused or put the markers into the index. Reading
// ":app.py" at the end asks git for the staged content itself.
TEST_F(CommitPanelTest, MarkResolvedSavesTheOpenDocumentsUnsavedResolutionBeforeStagingIt)
{
    ASSERT_NO_FATAL_FAILURE(makeMergeConflict());
    FakeWebCoordinator editor;
    workspaceParts(*model).editorBridge.attach(&editor);
    auto &p = openPanel();
    QuelboConflictBanner *banner = p.conflictBanner();
    banner->refreshNow();
    clickPath(*banner, 0);
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).editorTabs.selectedFileURL().has_value(); }));
    // Makes sure of the starting point: opening the file has not altered it, and the markers are
    // still on disk.
    ASSERT_TRUE(read(QStringLiteral("app.py")).contains("<<<<<<<"));

    // The user resolves the conflict in the editor and does not save.
    editor.content = QStringLiteral("value = 23\n");
    // Together with the content set above, this flag stands for typing without saving. Disk and
    // editor now differ, and the save has to bring "value = 23" across.
    workspaceParts(*model).documentState.setSelectedDocumentDirty(true);
    ASSERT_TRUE(settled());
    banner->refreshNow();
    ASSERT_FALSE(model->git().gitOperationInProgress);
    clickResolve(*banner, 0);
    ASSERT_TRUE(spinUntil([&] { return model->git().gitConflictPaths == QStringList{QStringLiteral("lib.py")}; }))
        << model->git().gitStatus.toStdString();
    ASSERT_TRUE(settled());

    EXPECT_EQ(read(QStringLiteral("app.py")), QByteArray("value = 23\n"));
    // The save must also clear the unsaved mark, not just write the file.
    EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());
    // What was staged is the typed resolution, not the conflict markers.
    EXPECT_EQ(git({QStringLiteral("show"), QStringLiteral(":app.py")}), QStringLiteral("value = 23\n"));
    workspaceParts(*model).editorBridge.detach(&editor);
}

TEST_F(CommitPanelTest, AShortPanelScrollsRatherThanLayingItsPartsOverEachOther)
{
    ASSERT_NO_FATAL_FAILURE(makeMergeConflict());
    // In a sidebar that gives it the height it shares with the structure
    // panel below, whatever the panel would like to have.
    QWidget sidebar;
    // The sidebar owns this panel as its child and destroys it at the end of the test, so it isn't
    // kept in the fixture's member.
    auto *p = new QuelboCommitPanel(commitPanelModels(*model.session), &sidebar);
    p->setGeometry(0, 0, 220, 200);
    sidebar.resize(220, 200);
    sidebar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
    p->refreshNow();
    // Lets pending layout events run, so that the positions measured below are the final ones.
    QApplication::processEvents();
    // Qt holds a widget to its minimum size even when setGeometry() asks for less. A height of
    // exactly 200 thus shows that the panel doesn't demand more room than it is given.
    ASSERT_EQ(p->height(), 200);
    // The parts may sit at different depths of the widget tree, so their rectangles are mapped to
    // the panel before they are compared.
    const auto placed = [p](const QWidget *widget) { return QRect(widget->mapTo(p, QPoint()), widget->size()); };
    const QList<const QWidget *> parts{p->conflictBanner(), p->changeList(),   p->messageEditor(),
                                       p->amendBox(),       p->pushButton(),   p->commitButton(), p->conflictNote()};
    // Starting b after a compares each pair once and no part with itself: seven parts make 21
    // pairs.
    for (int a = 0; a < parts.size(); ++a) {
        ASSERT_TRUE(parts[a]->isVisible()) << a;
        EXPECT_GT(parts[a]->height(), 0) << a;
        for (int b = a + 1; b < parts.size(); ++b)
            EXPECT_FALSE(placed(parts[a]).intersects(placed(parts[b]))) << a << " overlaps " << b;
    }
    // Two rows of the list stay in view.
    EXPECT_GE(p->changeList()->height(), 2 * QuelboCommitChangeRow::height());
}

} // namespace

// The change list from the keyboard: arrows and type-ahead move through it,
// Space ticks and unticks "Include in commit" of the current row, Return
// opens its diff; a new change that comes in keeps the current row and
// the scroll place.
TEST_F(CommitPanelTest, ChangesOfTheSameNameShowTheFolderThatTellsThemApart)
{
    makeRepository({{QStringLiteral("src/core/__init__.py"), "1\n"},
                    {QStringLiteral("src/ui/__init__.py"), "1\n"},
                    {QStringLiteral("tests/ui/__init__.py"), "1\n"},
                    {QStringLiteral("setup.py"), "1\n"}});
    for (const char *name : {"src/core/__init__.py", "src/ui/__init__.py", "tests/ui/__init__.py", "setup.py"})
        write(QString::fromUtf8(name), "2\n");
    openServices(true);
    ASSERT_TRUE(spinUntil([&] { return changedPaths().size() == 4; }));
    auto &p = openPanel();
    QAbstractItemModel *rows = p.changeList()->model();
    QMap<QString, QString> folders;
    // The result is keyed by path, so the expectation doesn't depend on the order of the rows.
    for (int row = 0; row < rows->rowCount(); ++row)
        folders.insert(rows->index(row, 0).data(QuelboGitChangesModel::PathRole).toString(),
                       rows->index(row, 0).data(QuelboGitChangesModel::FolderRole).toString());
    // A name that occurs once gets no folder, as with setup.py. Among the three files called
    // __init__.py, "core" is enough for the first, while the other two both lie in a folder "ui"
    // and need one level more: "src/ui" and "tests/ui".
    EXPECT_EQ(folders, (QMap<QString, QString>{{"src/core/__init__.py", "core"},
                                               {"src/ui/__init__.py", "src/ui"},
                                               {"tests/ui/__init__.py", "tests/ui"},
                                               {"setup.py", ""}}));
}

TEST_F(CommitPanelTest, SpaceIncludesTheCurrentChangeAndANewChangeKeepsThePlace)
{
    // Forty files, m00.py to m39.py, are more than the list can show at this height, so it has to
    // scroll. The two-digit numbers make the sorted order the numeric one.
    QMap<QString, QByteArray> files;
    for (int k = 0; k < 40; ++k)
        files.insert(QStringLiteral("m%1.py").arg(k, 2, 10, QLatin1Char('0')), "1\n");
    makeRepository(files);
    for (int k = 0; k < 40; ++k)
        write(QStringLiteral("m%1.py").arg(k, 2, 10, QLatin1Char('0')), "2\n");
    openServices(true);
    ASSERT_TRUE(spinUntil([&] { return changedPaths().size() == 40; }));
    auto &p = openPanel();
    p.resize(320, 420);
    QuelboThemedListView *list = p.changeList();
    EXPECT_EQ(list->accessibleName(), QStringLiteral("Changes"));
    list->setFocus();

    QTest::keyClick(list, Qt::Key_Down);
    // With no current row at first, one press of Down arrives at row 0, which is m00.py.
    ASSERT_EQ(list->currentRow(), 0);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(model->git().selectedGitPaths, QSet<QString>{QStringLiteral("m00.py")});
    EXPECT_EQ(list->currentIndex().data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_EQ(list->currentIndex().data(Qt::AccessibleTextRole).toString(), QStringLiteral("m00.py, Modified, included in commit"));
    // Unticks m00.py again, so that m31.py is the sole selection later and the counter reads 1/40.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(model->git().selectedGitPaths.isEmpty());

    // Typed in quick succession, the three characters are searched for as one prefix, which fits
    // m31.py alone.
    QTest::keyClicks(list, QStringLiteral("m31"));
    ASSERT_EQ(list->currentIndex().data(QuelboGitChangesModel::PathRole).toString(), QStringLiteral("m31.py"));
    QTest::keyClick(list, Qt::Key_Space);
    p.refreshNow();
    EXPECT_EQ(model->git().selectedGitPaths, QSet<QString>{QStringLiteral("m31.py")});
    EXPECT_EQ(p.counterLabel()->text(), QStringLiteral("1/40"));
    const int scrolled = list->verticalScrollBar()->value();
    // Guards the later comparison: if the list had not scrolled, finding the same position again
    // would prove nothing.
    ASSERT_GT(scrolled, 0);

    // A file that appears sorts first; the list inserts its row and stays put.
    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
    write(QStringLiteral("a_new.py"), "new\n");
    // The file was written behind the model's back, so a reload is asked for. The callback is
    // empty because the wait below looks at the list itself.
    model.session->services().git().reloadGitStatus([] {});
    ASSERT_TRUE(spinUntil([&] { return changedPaths().size() == 41; }));
    p.refreshNow();
    // A model reset would make the view drop its current row. No reset means the new row was
    // inserted among the existing ones, which is how m31.py can stay current although its row
    // number went from 31 to 32.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(list->currentIndex().data(QuelboGitChangesModel::PathRole).toString(), QStringLiteral("m31.py"));
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(model->git().selectedGitPaths, QSet<QString>{QStringLiteral("m31.py")});

    // Neither moving through the list nor ticking rows has opened a diff so far; Return is what
    // does.
    EXPECT_TRUE(std::holds_alternative<QuelboGitWorkingTreeDiffState::Hidden>(model->git().gitWorkingTreeDiffState.value));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return !std::holds_alternative<QuelboGitWorkingTreeDiffState::Hidden>(model->git().gitWorkingTreeDiffState.value); }));
}

// A file with one of its two edits staged goes into the commit in part, and
// its row says so; one staged whole shows a plain tick; and from a detached
// HEAD there is no Push, with the reason in its place.
TEST_F(CommitPanelTest, APartlyStagedFileShowsItIsPartlyIncludedAndADetachedHeadOffersNoPush)
{
    // The thirty empty lines keep the edits of a and b far enough apart for git to treat them as
    // two separate hunks.
    makeRepository({{QStringLiteral("part.py"), "a = 1\n" + QByteArray(30, '\n') + "b = 1\n"}, {QStringLiteral("whole.py"), "1\n"}});
    write(QStringLiteral("part.py"), "a = 2\n" + QByteArray(30, '\n') + "b = 1\n");
    write(QStringLiteral("whole.py"), "2\n");
    // Staged between the two writes of part.py: the index gets a = 2 with the old b, and the edit
    // of b that follows stays in the working tree. whole.py isn't touched again, so it is staged
    // in full.
    git({QStringLiteral("add"), QStringLiteral("part.py"), QStringLiteral("whole.py")});
    write(QStringLiteral("part.py"), "a = 2\n" + QByteArray(30, '\n') + "b = 2\n");
    openServices(true);
    ASSERT_TRUE(spinUntil([&] { return changedPaths().size() == 2; }));
    auto &p = openPanel();
    QAbstractItemModel *rows = p.changeList()->model();
    // Looks the row up afresh at each call, relying like clickRow() on the list and gitChanges()
    // having the same order.
    const auto rowOf = [&](const QString &path) { return rows->index(int(changedPaths().indexOf(path)), 0); };
    EXPECT_EQ(rowOf(QStringLiteral("part.py")).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::PartiallyChecked);
    EXPECT_EQ(rowOf(QStringLiteral("part.py")).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("part.py, Modified, partly included in commit: the staged part"));
    EXPECT_EQ(rowOf(QStringLiteral("whole.py")).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_TRUE(p.pushButton()->isVisible());
    EXPECT_FALSE(p.pushNote()->isVisible());

    const QString head = git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
    git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("--detach")});
    // The checkout was run directly with git, so the model has to be told to read the status again
    // before it can notice the detached HEAD.
    workspaceParts(*model).gitModel.refreshStatus();
    ASSERT_TRUE(spinUntil([&] { return model->git().gitHeadDetached; }));
    ASSERT_TRUE(settled());
    // The first seven characters of the commit hash stand for the position, both here and in the
    // note that takes the place of the Push button.
    EXPECT_EQ(model->git().gitBranch, QStringLiteral("detached at ") + head.left(7));
    EXPECT_FALSE(p.pushButton()->isVisible());
    ASSERT_TRUE(p.pushNote()->isVisible());
    EXPECT_EQ(p.pushNote()->text(), QStringLiteral("HEAD is detached at %1: switch to a branch, or create one, to push.").arg(head.left(7)));
    // Asked anyway (the menu bar, a shortcut), the push is refused with the same words and git is not run.
    model.session->services().git().pushGit();
    // Checked without any wait: the refusal is there when pushGit() returns, and no operation has
    // been started.
    EXPECT_EQ(model->git().gitStatus, p.pushNote()->text());
    EXPECT_FALSE(model->git().gitOperationInProgress);
}
