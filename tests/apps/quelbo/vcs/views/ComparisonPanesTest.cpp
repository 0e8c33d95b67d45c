// The comparison panes in a project window's editor area, over a real
// workspace model of a temporary project: the working-tree diff of a git
// repository through the stand-in Helper, and the local history of a file
// saved several times.
#include "tests/apps/quelbo/workspace/services/ServicesFixture.h"

#include "apps/quelbo/vcs/views/QuelboComparisonPanesRegistration.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceWindowSurfaces.h"
#include "apps/quelbo/vcs/views/QuelboGitWorkingTreeDiffPane.h"
#include "apps/quelbo/vcs/views/QuelboGitWorkingTreeDiffView.h"
#include "apps/quelbo/vcs/views/QuelboLocalHistoryPane.h"
#include "apps/quelbo/vcs/views/QuelboLocalHistoryView.h"
#include "apps/quelbo/vcs/views/QuelboVcsStatusPanel.h"

#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "apps/quelbo/vcs/model/QuelboGitModel.h"
#include "apps/quelbo/vcs/model/QuelboGitWorkingTreeController.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "apps/quelbo/workspace/window/QuelboEditorCard.h"

#include <QPushButton>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// Drives the diff and local history panes with real mouse clicks inside an editor card, checking
// both the models' state and what is on screen. A test writes its files, opens the services, which
// fills in the model, asks the working tree for a pane and then looks for that pane in the card.
// Because states and widgets change while events are processed, the steps are joined by spinUntil
// waits, and pointers into them are fetched again inside the waits. The history tests attach a
// fake editor whose content stands for the typed text and detach it at the end.
class ComparisonPanesTest : public ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        surfaces = std::make_shared<QuelboWorkspaceSurfaceFactories>();
        registerComparisonPanes(*surfaces);
    }

    // Needs an open session, since it dereferences model.session. It also replaces surfaces_,
    // which the card was given by reference, so a test shows one card at a time.
    std::unique_ptr<QuelboEditorCard> showCard()
    {
        surfaces_ = std::make_shared<QuelboWorkspaceWindowSurfaces>(*model.session);
        auto card = std::make_unique<QuelboEditorCard>(
            QuelboEditorCard::Models{workspaceParts(*model).editorTabs, workspaceParts(*model).documentState, workspaceParts(*model).editorBridge, workspaceParts(*model).gitModel,
                                     model.session->services().workingTree(), model->projectURL(), {}, *surfaces_});
        // The size leaves room for all three snapshot rows, because snapshotRows counts just those
        // that meet the viewport.
        card->resize(1100, 600);
        card->show();
        return card;
    }

    // The places the card fills, kept as long as the card.
    std::shared_ptr<QuelboWorkspaceWindowSurfaces> surfaces_;

    // Gives null both when the card holds some other widget and when the pane is there but hidden,
    // so the same call serves to wait for a pane to appear and, negated, for it to go.
    template <class Pane>
    static Pane *shownPane(const QuelboEditorCard &card)
    {
        auto *pane = qobject_cast<Pane *>(card.contentWidget());
        return pane && pane->isVisible() ? pane : nullptr;
    }

    QUrl fileURL(const QString &name) const { return QUrl::fromLocalFile(model->projectURL().toLocalFile() + u'/' + name); }

    // Saves the editor's text as the window does, and waits until the file
    // and its local history have it.
    void save(FakeWebCoordinator &editor, const QString &text, const QString &name)
    {
        // The text has to be in the fake before the save starts, as that is what gets written.
        editor.content = text;
        workspaceParts(*model).documentSaving.saveSelectedFile();
        // Matching bytes alone are not enough: the save may still be finishing after the file is
        // written, and the next save must not begin inside it. A failed assertion here leaves this
        // helper only, not the calling test.
        ASSERT_TRUE(spinUntil([&] { return read(name) == text.toUtf8() && !workspaceParts(*model).documentSaving.isSaving(); }));
    }

    // The versions the history list shows, top to bottom.
    static QStringList snapshotRows(const QuelboLocalHistoryPane &pane)
    {
        QStringList ids;
        QuelboThemedListView *list = pane.view()->snapshotList();
        if (!list || !list->isVisible())
            return ids;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            // Rows without a snapshot and rows scrolled out of view are skipped, so the result is
            // what a user could see and click.
            if (const auto snapshot = pane.view()->snapshotAt(row); snapshot && list->visualRect(list->model()->index(row, 0)).intersects(list->viewport()->rect()))
                ids << snapshot->contentHash;
        }
        return ids;
    }

    static void clickSnapshot(const QuelboLocalHistoryPane &pane, const QString &id)
    {
        QuelboThemedListView *list = pane.view()->snapshotList();
        // The position among the visible ids is used as the model row, which holds as long as no
        // row above was skipped. An unknown id, or a missing or hidden list, gives -1 and stops at
        // the assertion before the list is used.
        const int row = snapshotRows(pane).indexOf(id);
        ASSERT_GE(row, 0) << id.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    }
};

} // namespace

TEST_F(ComparisonPanesTest, WorkingTreeDiffShowsHeadBesideTheFileAndClosesBackToTheEditor)
{
    makeRepository({{QStringLiteral("main.py"), "import os\nprint(1)\n"}});
    write(QStringLiteral("main.py"), "import os\nprint(2)\nprint(3)\n");
    auto &services = openServices(true);
    // The change is found asynchronously, and first() below needs a list that is not empty.
    ASSERT_TRUE(spinUntil([&] { return services.workingTree().gitChanges().size() == 1; }));
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).editorTabs.selectedFileURL().has_value(); }));
    auto card = showCard();

    services.workingTree().showWorkingTreeDiff(services.workingTree().gitChanges().first());
    QuelboGitWorkingTreeDiffView *view = nullptr;
    // The pane can be on screen before its diff is loaded or its widths are laid out, so all three
    // are awaited; the checks below dereference both the diff and the layout.
    ASSERT_TRUE(spinUntil([&] {
        auto *pane = shownPane<QuelboGitWorkingTreeDiffPane>(*card);
        view = pane ? pane->view() : nullptr;
        return view && view->state().as<QuelboGitWorkingTreeDiff>() && view->paneLayout();
    }));
    const QuelboGitWorkingTreeDiff &diff = *view->state().as<QuelboGitWorkingTreeDiff>();
    // The size is asserted first because the rows are then indexed. The replaced line pairs
    // print(1) with print(2) in row 1, while print(3) has no counterpart and takes row 2. That
    // makes one line removed and two added, the counts in the labels.
    ASSERT_EQ(diff.rows.size(), 4);
    EXPECT_EQ(diff.rows[1].originalText, QStringLiteral("print(1)"));
    EXPECT_EQ(diff.rows[1].workingText, QStringLiteral("print(2)"));
    EXPECT_EQ(diff.rows[2].workingText, QStringLiteral("print(3)"));
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("removedCount"))->text(), QStringLiteral("\u22121"));
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("addedCount"))->text(), QStringLiteral("+2"));
    // The panes start evenly split.
    EXPECT_DOUBLE_EQ(view->leftPaneWidth(), view->paneLayout()->usableWidth / 2);

    auto *close = view->findChild<QuelboWindowIconButton *>(QStringLiteral("closeDiff"));
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton);
    // The state is hidden within the click itself, but the card may drop the pane later, hence the
    // wait. The view and the diff reference are not used past this point.
    EXPECT_TRUE(model->git().gitWorkingTreeDiffState.isHidden());
    ASSERT_TRUE(spinUntil([&] { return !shownPane<QuelboGitWorkingTreeDiffPane>(*card); }));
}

TEST_F(ComparisonPanesTest, ThreeSavesListNewestFirstAndRestoringTheOldestWritesItBack)
{
    write(QStringLiteral("main.py"), "v0\n");
    openServices(false);
    auto &services = model.session->services();
    FakeWebCoordinator editor;
    editor.content = QStringLiteral("v0\n");
    workspaceParts(*model).editorBridge.attach(&editor);
    const QUrl main = fileURL(QStringLiteral("main.py"));
    // saveSelectedFile works on the selected file, so the tab must be selected before the first
    // save.
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).editorTabs.selectedFileURL().has_value(); }));
    for (const char *version : {"first = 1\n", "second = 2\n", "third = 3\n"})
        save(editor, QString::fromLatin1(version), QStringLiteral("main.py"));

    // The history takes the editor's place, so the card builds no editor
    // that would take the fake one's text.
    services.workingTree().showLocalHistory(main);
    // Reads the state afresh at each call, since a pointer kept across a wait could outlive the
    // listing it came from.
    const auto listing = [this] { return model->git().localHistoryState.as<QuelboLocalHistoryListing>(); };
    ASSERT_TRUE(spinUntil([&] { return listing() != nullptr; }));
    auto card = showCard();
    QuelboLocalHistoryPane *pane = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        pane = shownPane<QuelboLocalHistoryPane>(*card);
        return pane && listing() && listing()->diff && snapshotRows(*pane).size() == 3 && pane->view()->comparison()->isVisible();
    }));
    QStringList listed;
    for (const auto &snapshot : listing()->snapshots)
        listed << snapshot.contentHash;
    // The listing's own order is the expectation; the text checks that follow establish that its
    // first entry is the newest and its last the oldest.
    EXPECT_EQ(snapshotRows(*pane), listed);
    // The newest is the saved text itself: nothing differs from the editor.
    const auto *shown = pane->view()->comparison()->state().as<QuelboGitWorkingTreeDiff>();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->rows.first().originalText, QStringLiteral("third = 3"));
    EXPECT_EQ(shown->addedLines + shown->removedLines, 0);

    // The oldest, compared with the editor's text.
    const QString oldest = listed.last();
    clickSnapshot(*pane, oldest);
    // The selection and the diff are checked together, because the comparison can still hold the
    // previous version's rows once the new id is selected.
    ASSERT_TRUE(spinUntil([&] {
        const auto *diff = pane->view()->comparison()->state().as<QuelboGitWorkingTreeDiff>();
        return listing() && listing()->selectedID == oldest && diff && diff->rows.first().originalText == u"first = 1";
    }));
    auto *restore = pane->findChild<QPushButton *>(QStringLiteral("restoreSnapshot"));
    // A click on a disabled button does nothing, so the test waits until restoring is possible.
    ASSERT_TRUE(spinUntil([&] { return restore->isEnabled(); }));

    // Unsaved edits are asked about before anything is written.
    editor.content = QStringLiteral("typed but not saved\n");
    // Assigning the fake's content tells the model nothing, so the dirty mark is set by hand; it
    // is what makes restoring ask first.
    workspaceParts(*model).documentState.setSelectedDocumentDirty(true);
    QTest::mouseClick(restore, Qt::LeftButton);
    EXPECT_EQ(workspaceParts(*model).editorTabs.unsavedChangesConfirmationURL(), workspaceParts(*model).editorTabs.selectedFileURL());
    EXPECT_EQ(read(QStringLiteral("main.py")), QByteArray("third = 3\n"));

    // "Don't Save": the version goes back into the file through the
    // window's save, and the editor returns.
    workspaceParts(*model).editorTabs.discardUnsavedChangesAndContinue();
    // The file is read right after this wait with no further spinning, so the history may close
    // only once the restored text is written.
    ASSERT_TRUE(spinUntil([&] { return model->git().localHistoryState.isHidden(); }));
    EXPECT_EQ(read(QStringLiteral("main.py")), QByteArray("first = 1\n"));
    EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());
    EXPECT_FALSE(workspaceParts(*model).documentSaving.isSaving());
    ASSERT_TRUE(spinUntil([&] { return !shownPane<QuelboLocalHistoryPane>(*card); }));
    workspaceParts(*model).editorBridge.detach(&editor);
}

TEST_F(ComparisonPanesTest, ClosingTheHistoryReturnsToTheEditorWithoutTouchingTheFile)
{
    write(QStringLiteral("main.py"), "v0\n");
    openServices(false);
    FakeWebCoordinator editor;
    editor.content = QStringLiteral("v0\n");
    workspaceParts(*model).editorBridge.attach(&editor);
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).editorTabs.selectedFileURL().has_value(); }));

    // A file never saved in this window has no versions yet.
    model.session->services().workingTree().showLocalHistory(fileURL(QStringLiteral("main.py")));
    // No versions still gives a listing, an empty one, which is different from the hidden state
    // expected after closing.
    ASSERT_TRUE(spinUntil([&] { return model->git().localHistoryState.as<QuelboLocalHistoryListing>() != nullptr; }));
    auto card = showCard();
    QuelboLocalHistoryPane *pane = nullptr;
    // With nothing to list, the view shows a status panel in place of rows, and its presence tells
    // that the pane has settled.
    ASSERT_TRUE(spinUntil([&] {
        pane = shownPane<QuelboLocalHistoryPane>(*card);
        return pane && pane->view()->findChild<QuelboVcsStatusPanel *>();
    }));
    EXPECT_EQ(pane->view()->findChild<QuelboVcsStatusPanel *>()->title(), QStringLiteral("No saved snapshots"));
    QTest::mouseClick(pane->findChild<QuelboWindowIconButton *>(QStringLiteral("closeHistory")), Qt::LeftButton);
    EXPECT_TRUE(model->git().localHistoryState.isHidden());
    ASSERT_TRUE(spinUntil([&] { return !shownPane<QuelboLocalHistoryPane>(*card); }));
    EXPECT_EQ(read(QStringLiteral("main.py")), QByteArray("v0\n"));
    workspaceParts(*model).editorBridge.detach(&editor);
}
