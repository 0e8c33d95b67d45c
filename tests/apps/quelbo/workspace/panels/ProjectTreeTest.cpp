// The project tree panel over a real workspace model and real folders.
#include "PanelsFixture.h"

#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/model/QuelboProjectFileOperations.h"
#include "apps/quelbo/workspace/model/QuelboProjectTree.h"
#include "apps/quelbo/workspace/model/QuelboProjectTreeModel.h"
#include "apps/quelbo/workspace/panels/QuelboProjectTreeView.h"
#include "apps/quelbo/workspace/panels/QuelboProjectPanel.h"
#include "apps/quelbo/workspace/panels/QuelboWorkspacePanels.h"
#include "apps/quelbo/workspace/panels/QuelboProjectRow.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// Checks the project panel by driving it as a user would and reading its visible rows back as
// text. A test usually writes its files, builds the session model over them and only then makes
// the panel, because a later change on disk shows after a rescan. Clicks, keys or direct calls on
// the model's parts follow; settle then delivers pending events and refreshes the rows, and the
// result is compared with a list of expected lines. The model is declared before the panel in the
// tests, so the panel is destroyed first.
class ProjectTreeTest : public PanelsTest {
protected:
    // Each row shown as "depth name" ("Empty" for the placeholder), "+" open folders, "-" closed ones.
    static QStringList shown(const QuelboProjectPanel &panel)
    {
        // Only visible rows are walked, so the children of a closed folder are missing from the
        // result. An open pkg holding a.py gives "1 +pkg" and "2 a.py"; once closed it gives "1
        // -pkg" alone.
        QStringList lines;
        for (const QModelIndex &index : panel.tree()->visibleRows()) {
            const QString depth = QString::number(index.data(QuelboProjectTreeModel::DepthRole).toInt());
            const auto node = panel.nodeAt(index);
            // A placeholder row has no file node behind it, which is how it is told from a file or
            // folder. Its depth still comes from the model's role, read before this check.
            if (!node) {
                lines << depth + QStringLiteral(" Empty");
                continue;
            }
            const QString mark = node->isDirectory ? (panel.tree()->isExpanded(index) ? QStringLiteral("+") : QStringLiteral("-")) : QString();
            lines << depth + u' ' + mark + node->url.fileName();
        }
        return lines;
    }
    // The first visible row with this file name wins, so names looked up here should be unique
    // among the visible rows, the project folder included. The index is not persistent: look it up
    // again after a refresh instead of keeping it. A name that is hidden or absent gives an
    // invalid index.
    static QModelIndex rowOf(const QuelboProjectPanel &panel, const QString &name)
    {
        for (const QModelIndex &index : panel.tree()->visibleRows())
            if (const auto node = panel.nodeAt(index); node && node->url.fileName() == name)
                return index;
        return {};
    }
    // An absent row does not stop the test: the caller gets a default node with an empty URL. Use
    // it where the row is known to be visible.
    static QuelboFileNode nodeOf(const QuelboProjectPanel &panel, const QString &name)
    {
        return panel.nodeAt(rowOf(panel, name)).value_or(QuelboFileNode{});
    }
    // The fatal assertion needs a void function, and it leaves this helper only; the calling test
    // runs on after a missing row.
    static void click(QuelboProjectPanel &panel, const QString &name)
    {
        const QModelIndex row = rowOf(panel, name);
        ASSERT_TRUE(row.isValid()) << name.toStdString();
        // Scrolling comes before the rectangle is taken, because visualRect is in viewport
        // coordinates and changes with the scroll position. A row below the visible part would
        // otherwise be clicked outside the viewport.
        panel.tree()->scrollTo(row);
        QTest::mouseClick(panel.tree()->viewport(), Qt::LeftButton, {}, panel.tree()->visualRect(row).center());
    }
    std::unique_ptr<QuelboProjectPanel> makePanel(QuelboWorkspaceSession &model)
    {
        // The panel is shown at a fixed size so that rows have real rectangles for mouse events
        // and grabbed images, and it is refreshed at once so a test can read rows without waiting.
        auto panel = std::make_unique<QuelboProjectPanel>(projectPanelModels(model));
        panel->resize(260, 500);
        panel->show();
        panel->refreshNow();
        return panel;
    }
    // Events go first so that changes still queued reach the panel before it is refreshed; in the
    // other order the rows could be built from the state before them.
    static void settle(QuelboProjectPanel &panel)
    {
        QCoreApplication::processEvents();
        panel.refreshNow();
    }
    // Lazily listed folders arrive from a worker.
    static void waitForRow(QuelboProjectPanel &panel, const QString &name)
    {
        // The predicate settles the panel on each poll, since the row can only appear after a
        // refresh. The outcome of the wait is not returned: after a timeout it is the caller's
        // comparison of the rows that fails.
        QTest::qWaitFor([&] {
            settle(panel);
            return rowOf(panel, name).isValid();
        });
    }
    // Opens the file (holding "print(1)") and edits it in the editor without saving.
    template <typename Session>
    void editUnsaved(Session &model, const QString &name)
    {
        // The order matters: the file is opened, its loaded text is reported as the baseline, and
        // only then is a different text reported as typed. Callers write "print(1)\n" to disk
        // first so that the baseline equals the saved file, and the changed text is what makes the
        // document dirty.
        workspaceParts(*model).editorTabs.openFile(url(name));
        QCoreApplication::processEvents();
        workspaceParts(*model).documentState.documentDidLoad(QStringLiteral("print(1)\n"), url(name));
        attachEditor(*model, QStringLiteral("print(10)\n"));
        workspaceParts(*model).documentState.documentTextDidChange(QStringLiteral("print(10)\n"), url(name));
    }
    // Initialised while the fixture is constructed, so projectPath must hold its value by then;
    // setting it in SetUp would be too late. It is the name the rows at depth 0 are compared with.
    const QString projectName = QFileInfo(projectPath).fileName();
};

} // namespace

TEST_F(ProjectTreeTest, AFreshPanelOpensOnlyTheProjectFolderWithFoldersFirst)
{
    write("main.py", "print(1)\n");
    write("pkg/mod.py", "");
    write("docs/guide.md", "");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    // The files were written in another order, so this order is the tree's own: folders by name,
    // then files. The two folders are closed, which keeps guide.md and mod.py out.
    EXPECT_EQ(shown(*panel), (QStringList{"0 +" + projectName, "1 -docs", "1 -pkg", "1 main.py"}));
}

TEST_F(ProjectTreeTest, AnUnlistedFolderIsListedOnceAndAfreshAfterTheTreeIsRebuilt)
{
    write("node_modules/a.js", "");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    // The folder's content is not known when the panel is made; this click opens it and starts the
    // listing, so the test has to wait for a.js.
    click(*panel, "node_modules");
    waitForRow(*panel, "a.js");
    EXPECT_EQ(shown(*panel), (QStringList{"0 +" + projectName, "1 +node_modules", "2 a.js"}));

    // Closing and opening again reuses what was listed: a file added since does not show.
    write("node_modules/b.js", "");
    // The first click closes the folder and the second opens it again.
    click(*panel, "node_modules");
    click(*panel, "node_modules");
    // The pause gives a listing time to arrive if reopening had started one. Without it, b.js
    // could be missing merely because the worker was not finished.
    QTest::qWait(50);
    settle(*panel);
    EXPECT_EQ(shown(*panel), (QStringList{"0 +" + projectName, "1 +node_modules", "2 a.js"}));

    // A rebuilt tree drops the listing; the folder, still open, is listed again.
    model->refreshProjectTree();
    // The wait is for b.js because only a new listing can bring it; a.js was already there and
    // would prove nothing.
    waitForRow(*panel, "b.js");
    EXPECT_EQ(shown(*panel), (QStringList{"0 +" + projectName, "1 +node_modules", "2 a.js", "2 b.js"}));
}

TEST_F(ProjectTreeTest, AnOpenEmptyFolderShowsOneEmptyRowOneLevelDeeper)
{
    mkdir("empty");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    click(*panel, "empty");
    EXPECT_EQ(shown(*panel), (QStringList{"0 +" + projectName, "1 +empty", "2 Empty"}));
    // The placeholder has an id of its own, built from its folder's path: a folder at /p/empty
    // gives "/p/empty/·empty". The path is cleaned first because the two are compared as plain
    // strings.
    EXPECT_EQ(panel->tree()->visibleRows().last().data(QuelboProjectTreeModel::IdRole).toString(), QDir::cleanPath(file("empty")) + QStringLiteral("/\u00B7empty"));
}

TEST_F(ProjectTreeTest, AnEmptyProjectShowsItsFolderWithAnEmptyRow)
{
    auto model = makeListedModel();
    auto panel = makePanel(model);
    EXPECT_EQ(shown(*panel), (QStringList{"0 +" + projectName, "1 Empty"}));
    // The panel may not have made an empty state at all, so the pointer is tested first; both an
    // absent and a hidden one pass. An empty project is shown as a tree with a placeholder, not as
    // a message.
    EXPECT_FALSE(panel->emptyState() && panel->emptyState()->isVisible());
}

TEST_F(ProjectTreeTest, ASearchWithoutMatchesOffersToClearItOrReload)
{
    write("main.py", "");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    // The search is set on the model's tree, not typed into the panel, so the panel has to pick it
    // up on the next settle.
    workspaceParts(*model).projectTree.setSearchText(QStringLiteral("zzz"));
    settle(*panel);
    ASSERT_TRUE(panel->emptyState());
    EXPECT_TRUE(panel->emptyState()->isVisible());
    EXPECT_EQ(panel->emptyState()->messageLabel()->text(), QStringLiteral("No files match \u201Czzz\u201D."));
    QStringList titles;
    for (const auto &action : panel->emptyState()->actions())
        titles << action.title;
    EXPECT_EQ(titles, (QStringList{"Clear the search", "Reload the tree"}));
    // Running the first action relies on the order of titles checked just above, where clearing
    // comes before reloading.
    panel->emptyState()->actions().first().run();
    // The action clears the text held by the model itself. That is why the full tree is back after
    // the settle below.
    EXPECT_EQ(workspaceParts(*model).projectTree.searchText(), QString());
    settle(*panel);
    EXPECT_EQ(shown(*panel), (QStringList{"0 +" + projectName, "1 main.py"}));
}

TEST_F(ProjectTreeTest, ASearchOpensFoldersThatCarryMatchesUnlessClosedByHand)
{
    write("pkg/inner/target.py", "");
    write("pkg/other.py", "");
    write("lib/target.txt", "");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    // Two clicks are not the same as none: they leave lib closed by the user's choice, while pkg
    // and inner have never been touched. The search respects the first and opens the others.
    click(*panel, "lib"); // open by hand, then closed by hand
    click(*panel, "lib");
    workspaceParts(*model).projectTree.setSearchText(QStringLiteral("target"));
    settle(*panel);
    // lib holds a match and is listed, yet stays closed, so target.txt is not visible. other.py is
    // left out because its name does not match.
    EXPECT_EQ(shown(*panel), (QStringList{"0 +" + projectName, "1 -lib", "1 +pkg", "2 +inner", "3 target.py"}));
    workspaceParts(*model).projectTree.setSearchText(QString());
    settle(*panel);
    // With the search gone pkg is closed again, so being opened by a search does not count as
    // being opened by hand.
    EXPECT_EQ(shown(*panel), (QStringList{"0 +" + projectName, "1 -lib", "1 -pkg"}));
}

TEST_F(ProjectTreeTest, CollapseAllClosesEveryFolderButTheProject)
{
    write("pkg/a.py", "");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    click(*panel, "pkg");
    // The three rows are the project folder, pkg and a.py, which proves that pkg is open before it
    // is collapsed.
    ASSERT_EQ(shown(*panel).size(), 3);
    workspaceParts(*model).layoutModel.collapseProjectTree();
    settle(*panel);
    // Collapsing forgets the recorded choices instead of storing "closed" for each folder. With no
    // entries the defaults apply: the project folder open, the folders below it closed.
    EXPECT_TRUE(panel->openState().isEmpty());
    EXPECT_EQ(shown(*panel), (QStringList{"0 +" + projectName, "1 -pkg"}));
}

TEST_F(ProjectTreeTest, ClickingAFileOpensItInTheEditorAndMarksItsRow)
{
    write("a.py", "print(1)\n");
    write("b.py", "print(2)\n");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    click(*panel, "b.py");
    QCoreApplication::processEvents();
    ASSERT_TRUE(workspaceParts(*model).editorTabs.selectedFileURL());
    // The optional is dereferenced here, which the fatal assertion before it makes valid.
    EXPECT_EQ(*workspaceParts(*model).editorTabs.selectedFileURL(), url("b.py"));
    settle(*panel);
    EXPECT_TRUE(panel->isSelected(nodeOf(*panel, "b.py")));
    EXPECT_FALSE(panel->isSelected(nodeOf(*panel, "a.py")));
    // The open file's row is drawn chosen; its neighbour is not (the
    // pointer and the keyboard gone, which draw a fill of their own).
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(panel->tree()->viewport(), &leave);
    panel->tree()->clearFocus();
    // Both colours are read from one grabbed image, so they belong to the same painting of the
    // tree.
    const QImage drawn = panel->tree()->viewport()->grab().toImage();
    const auto fill = [&](const QString &name) {
        const QRect row = panel->tree()->visualRect(rowOf(*panel, name));
        // visualRect counts in logical pixels and the grabbed image in device pixels, hence the
        // factor: at a ratio of 2 the point (8, 30) is read at (16, 60). The sample is taken near
        // the left edge at half the row's height.
        return drawn.pixelColor(QPoint(row.left() + 8, row.center().y()) * drawn.devicePixelRatio());
    };
    EXPECT_NE(fill(QStringLiteral("b.py")), fill(QStringLiteral("a.py")));
}

// The tree's next command acts on the highlighted row: after a rename the
// highlight is on the renamed file, never on the row that took its place.
TEST_F(ProjectTreeTest, TheHighlightFollowsARenamedFile)
{
    // The names are chosen so that the rename changes the order. syntax_err.py starts as row 3,
    // counting the project folder as row 0; b_renamed.py sorts to row 2 and guess.py moves into
    // row 3. A highlight kept by row number would end up on guess.py.
    for (const char *name : {"app.py", "guess.py", "syntax_err.py", "zed.py"})
        write(name, "print(1)\n");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    click(*panel, "syntax_err.py");
    settle(*panel);
    QuelboProjectTreeView *tree = panel->tree();
    ASSERT_EQ(panel->nodeAt(tree->currentIndex()).value_or(QuelboFileNode{}).url, url("syntax_err.py"));

    QSignalSpy rescanned(&workspaceParts(*model).projectTree, &QuelboProjectTree::rootsChanged);
    workspaceParts(*model).fileOperations.renameProjectItem(url("syntax_err.py"), QStringLiteral("b_renamed.py"));
    // Both conditions are needed: the new name has to be visible and the old one gone, so that the
    // checks do not run on a half-updated tree.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        settle(*panel);
        return rowOf(*panel, QStringLiteral("b_renamed.py")).isValid() && !rowOf(*panel, QStringLiteral("syntax_err.py")).isValid();
    }));
    settle(*panel);
    ASSERT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), std::optional(url("b_renamed.py")));
    // Qt keeps the selected rows and the current index apart. Both are checked, because the
    // selection is what is marked and the current index is where the keyboard continues.
    const QModelIndexList chosen = tree->selectionModel()->selectedRows();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(panel->nodeAt(chosen.first()).value_or(QuelboFileNode{}).url, url("b_renamed.py"));
    EXPECT_EQ(panel->nodeAt(tree->currentIndex()).value_or(QuelboFileNode{}).url, url("b_renamed.py"));
}

TEST_F(ProjectTreeTest, ClickingAnotherFileWhileTheShownOneIsUnsavedAsksFirst)
{
    write("a.py", "print(1)\n");
    write("b.py", "print(2)\n");
    auto model = makeListedModel();
    // The edit is made before the panel exists, so the panel has to find the unsaved state in the
    // model and cannot rely on having seen the change happen.
    editUnsaved(model, "a.py");
    ASSERT_TRUE(workspaceParts(*model).documentState.isDirty());
    auto panel = makePanel(model);
    click(*panel, "a.py"); // the dirty file itself: no question
    QCoreApplication::processEvents();
    EXPECT_FALSE(workspaceParts(*model).editorTabs.unsavedChangesConfirmationURL());
    click(*panel, "b.py");
    QCoreApplication::processEvents();
    // The click leaves a pending question, and until it is answered a.py stays the selected file.
    EXPECT_TRUE(workspaceParts(*model).editorTabs.unsavedChangesConfirmationURL());
    EXPECT_EQ(*workspaceParts(*model).editorTabs.selectedFileURL(), url("a.py"));
}

TEST(ProjectRowTest, StatusBadgeAndColoursFollowTheFirstRuleThatApplies)
{
    const QuelboChromeColors ink = QuelboChromeColors::fromPalette(QuelboAppThemes::palette(QuelboAppTheme::obsidian));
    struct Case {
        // The failure messages below dereference this optional, so each case in the table has to
        // set it.
        std::optional<QString> status;
        bool unsaved;
        QString text, badge;
        QColor colour;
    };
    const QList<Case> cases{
        {QStringLiteral(" M"), false, "Modified, not committed", "M", ink.colour(QuelboColourRole::highlight)},
        {QStringLiteral("??"), false, "Untracked by Git", "U", QuelboProjectRow::green()},
        {QStringLiteral(" D"), false, "Deleted, not committed", "D", QuelboProjectRow::red()},
        {QStringLiteral("A "), false, "Added, not committed", "A", QuelboProjectRow::green()},
        {QStringLiteral("R "), false, "Renamed, not committed", "R", ink.colour(QuelboColourRole::highlight)},
        {QStringLiteral("UU"), false, "Modified, not committed", "M", ink.colour(QuelboColourRole::highlight)},
        {QStringLiteral("AD"), false, "Deleted, not committed", "D", QuelboProjectRow::red()},
        {QStringLiteral("??"), true, "Modified, not saved", "M*", ink.colour(QuelboColourRole::highlight)},
    };
    for (const Case &c : cases) {
        // The row is filled by position: the node, depth 1, the colours, two flags, the Git change
        // and then the unsaved flag. A new member in the middle of the struct would shift these
        // values.
        QuelboProjectRow row{{QUrl::fromLocalFile("/p/main.py"), false, std::nullopt}, 1, ink, false, false,
                             c.status ? std::optional(GitChange{*c.status, "main.py", std::nullopt}) : std::nullopt, c.unsaved, {}};
        EXPECT_EQ(row.statusText(), c.text) << c.status->toStdString();
        EXPECT_EQ(row.badgeText(), c.badge) << c.status->toStdString();
        EXPECT_EQ(*row.badgeColour(), c.colour) << c.status->toStdString();
        EXPECT_EQ(row.tooltip(), QStringLiteral("main.py \u2014 ") + c.text);
        EXPECT_EQ(row.accessibilityLabel(), QStringLiteral("main.py, ") + c.text);
        // The name has the same highlight colour in all these cases, even where the badge is green
        // or red.
        EXPECT_EQ(row.nameColour(), ink.colour(QuelboColourRole::highlight));
    }
    // Without a Git change or unsaved edit the tooltip is the bare name, with no dash after it. A
    // name without an extension gets the plain "doc" symbol.
    QuelboProjectRow clean{{QUrl::fromLocalFile("/p/README"), false, std::nullopt}, 2, ink, false, false, std::nullopt, false, {}};
    EXPECT_EQ(clean.tooltip(), QStringLiteral("README"));
    EXPECT_FALSE(clean.showsBadge());
    EXPECT_EQ(clean.fileSymbol(), QStringLiteral("doc"));
    EXPECT_EQ(clean.leadingPadding(), 42);
    QuelboProjectRow folder{{QUrl::fromLocalFile("/p/src"), true, std::nullopt}, 0, ink, false, true,
                            GitChange{" M", "src", std::nullopt}, false, {}};
    // A changed folder shows its state through the colour of its name alone; the badge is kept for
    // files.
    EXPECT_FALSE(folder.showsBadge());
    EXPECT_EQ(folder.nameColour(), ink.colour(QuelboColourRole::highlight));
    // The upper-case extension checks that the symbol is chosen without regard to case.
    EXPECT_EQ(QuelboProjectRow::fileSymbol(QUrl::fromLocalFile("/p/NOTES.MD")), QStringLiteral("doc.richtext"));
    // At the same depth of 2 the placeholder's text starts 18 further in than a file row: 60
    // against 42.
    EXPECT_EQ((QuelboProjectEmptyFolderRow{2, ink}.leadingPadding()), 60);
}

TEST_F(ProjectTreeTest, TheProjectFolderMenuLeavesOutItemsThatCannotApplyToIt)
{
    write("a.py", "");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    const auto titles = [](QMenu *menu) {
        QStringList list;
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                list << action->text();
        return list;
    };
    // The menu is made without a parent, so the unique_ptr is its only owner. The first visible
    // row is the project folder, whose menu lacks Cut, Copy, Rename, Duplicate and Delete.
    std::unique_ptr<QMenu> root(panel->contextMenu(*panel->nodeAt(panel->tree()->visibleRows().first()), nullptr));
    EXPECT_EQ(titles(root.get()), (QStringList{"New", "Copy Path/Reference\u2026", "Paste", "Open In", "Reload from Disk"}));
    std::unique_ptr<QMenu> item(panel->contextMenu(nodeOf(*panel, "a.py"), nullptr));
    EXPECT_EQ(titles(item.get()), (QStringList{"New", "Cut", "Copy", "Copy Path/Reference\u2026", "Paste", "Rename\u2026", "Duplicate",
                                               "Delete\u2026", "Open In", "Reload from Disk"}));
}

TEST_F(ProjectTreeTest, TheGitSubmenuOfACleanFileOffersOnlyARefresh)
{
    write("a.py", "");
    // An empty .git folder is enough for the menu to gain its Git submenu; the full list of titles
    // in the menu test above, made without that folder, has none.
    mkdir(".git");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    std::unique_ptr<QMenu> menu(panel->contextMenu(nodeOf(*panel, "a.py"), nullptr));
    QMenu *git = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == QStringLiteral("Git"))
            git = action->menu();
    ASSERT_TRUE(git);
    QStringList titles;
    for (QAction *action : git->actions())
        titles << (action->isSeparator() ? QStringLiteral("—") : action->text());
    EXPECT_EQ(titles, (QStringList{"No Uncommitted Changes", "—", "Refresh Git Status"}));
    std::unique_ptr<QMenu> folderMenu(panel->contextMenu(*panel->nodeAt(panel->tree()->visibleRows().first()), nullptr));
    // Even with .git present, the project folder's own menu has no Git entry.
    for (QAction *action : folderMenu->actions())
        EXPECT_NE(action->text(), QStringLiteral("Git"));
}

// Return answers a naming dialog with its action, but never a destructive
// one: in the Trash dialog it is the Cancel answer, whichever button the
// dialog gave the keyboard focus.
TEST_F(ProjectTreeTest, ReturnCreatesInANamingDialogButNeverMovesToTheTrash)
{
    write("a.py", "");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    using Kind = QuelboProjectPanel::ProjectDialog::Kind;
    const auto pressReturn = [&] {
        QDialog *dialog = panel->dialogWindow();
        // The application has a focus widget only while one of its windows is active, so the
        // dialog is activated and waited for before the key's target is chosen.
        dialog->activateWindow();
        QTRY_VERIFY(dialog->isActiveWindow());
        // The key goes where a real one would, to the focused widget, and to the dialog itself if
        // nothing has the focus.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
        QTest::keyClick(target, Qt::Key_Return);
    };
    panel->presentDialog({Kind::remove, url("a.py"), {}});
    ASSERT_TRUE(panel->dialogWindow());
    pressReturn();
    // An empty projectDialog means the dialog was answered and closed, so Return did have an
    // effect, and the file check shows it was the cancelling one.
    EXPECT_FALSE(panel->projectDialog());
    EXPECT_TRUE(QFileInfo(file("a.py")).isFile()) << "Return moved the file to the Trash";

    // For a new file the URL names the folder to create it in; for a removal, as above, it names
    // the item itself.
    panel->presentDialog({Kind::newFile, model->projectURL(), {}});
    ASSERT_TRUE(panel->dialogWindow());
    panel->dialogWindow()->findChild<QLineEdit *>(QStringLiteral("projectDialogName"))->setText(QStringLiteral("notes.txt"));
    pressReturn();
    // The file is looked for right after the key press, so it has to be created before the
    // dialog's handler returns.
    EXPECT_TRUE(QFileInfo(file("notes.txt")).isFile());
}

TEST_F(ProjectTreeTest, TheNewPythonFileDialogCreatesTheNameAsTypedAndCancelChangesNothing)
{
    write("a.py", "");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    using Kind = QuelboProjectPanel::ProjectDialog::Kind;
    // The panel bar's New reaches the panel by name and asks before making anything.
    ASSERT_TRUE(QMetaObject::invokeMethod(panel.get(), "askForNewPythonFile"));
    ASSERT_TRUE(panel->dialogWindow());
    EXPECT_EQ(panel->projectDialog()->kind, Kind::newPythonFile);
    EXPECT_EQ(panel->projectDialog()->url, model->projectURL());
    // Opening the dialog must leave the disk untouched, even though it already proposes this name.
    EXPECT_FALSE(QFileInfo::exists(file("untitled.py")));
    auto *field = panel->dialogWindow()->findChild<QLineEdit *>(QStringLiteral("projectDialogName"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("untitled.py"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Python file name"));
    field->setText(QStringLiteral("notes"));
    panel->dialogWindow()->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
    EXPECT_FALSE(panel->projectDialog());
    // The typed name is used as it is: "notes" becomes a file called notes, with no .py added.
    EXPECT_TRUE(QFileInfo(file("notes")).isFile());

    panel->presentDialog({Kind::remove, url("a.py"), {}});
    // The message is found by its position as the second label, so adding a label ahead of it to
    // the dialog breaks this lookup.
    EXPECT_EQ(panel->dialogWindow()->findChildren<QLabel *>().at(1)->text(),
              QStringLiteral("\u201Ca.py\u201D will be moved to the Trash."));
    panel->dialogWindow()->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    EXPECT_FALSE(panel->projectDialog());
    EXPECT_TRUE(QFileInfo(file("a.py")).isFile());
}

TEST_F(ProjectTreeTest, ARescanAfterFilesAppearAndGoKeepsOpenFoldersTheChosenFileAndTheScroll)
{
    // Numbers are padded to two digits, f00 to f39, so that the order by name equals the order by
    // number.
    for (int i = 0; i < 40; ++i)
        write(QStringLiteral("pkg/f%1.py").arg(i, 2, 10, QChar(u'0')), "");
    write("lib/x.py", "");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    // Both folders open make 44 rows: the project, lib, x.py, pkg and its 40 files. The low panel
    // cannot show them all, which gives the test a scroll range.
    panel->resize(260, 300);
    click(*panel, "pkg");
    click(*panel, "lib");
    workspaceParts(*model).editorTabs.openFile(url("pkg/f30.py"));
    settle(*panel);
    QuelboProjectTreeView *tree = panel->tree();
    ASSERT_EQ(panel->nodeAt(tree->currentIndex()).value_or(QuelboFileNode{}).url, url("pkg/f30.py"));
    // A position halfway down is away from both ends, so a jump to the top or the bottom would be
    // noticed.
    tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum() / 2);
    const int scroll = tree->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);

    // The spies are made only now, after the folders were opened, so they count just the changes
    // caused by the rescan.
    QSignalSpy inserted(tree->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(tree->model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(tree->model(), &QAbstractItemModel::modelReset);
    write("zz.py", "");
    // f00.py lies above the chosen f30.py, whose visible row moves from 34 to 33. The choice
    // therefore has to follow the file and not the row number.
    ASSERT_TRUE(QFile::remove(file("pkg/f00.py")));
    QSignalSpy rescanned(&workspaceParts(*model).projectTree, &QuelboProjectTree::rootsChanged);
    model->refreshProjectTree();
    ASSERT_TRUE(rescanned.wait(10000));
    settle(*panel);

    // One file came and one went, so exactly one insertion and one removal are expected. A model
    // reset would make the view lose its open folders and current row.
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    const QStringList rows = shown(*panel);
    EXPECT_EQ(rows.last(), QStringLiteral("1 zz.py"));
    EXPECT_FALSE(rows.contains(QStringLiteral("2 f00.py")));
    EXPECT_TRUE(rows.contains(QStringLiteral("1 +pkg")));
    EXPECT_TRUE(rows.contains(QStringLiteral("1 +lib")));
    EXPECT_EQ(panel->nodeAt(tree->currentIndex()).value_or(QuelboFileNode{}).url, url("pkg/f30.py"));
    EXPECT_TRUE(tree->selectionModel()->isSelected(tree->currentIndex()));
    EXPECT_EQ(tree->verticalScrollBar()->value(), scroll);
}

TEST_F(ProjectTreeTest, TheKeyboardMovesOpensClosesAndOpensFiles)
{
    write("pkg/a.py", "");
    write("main.py", "");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    QuelboProjectTreeView *tree = panel->tree();
    tree->setFocus();
    const auto current = [&] { return panel->nodeAt(tree->currentIndex()).value_or(QuelboFileNode{}).url.fileName(); };
    // Settling after each key lets the rows and the current index catch up before the next key is
    // interpreted.
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(tree, key);
        settle(*panel);
    };

    press(Qt::Key_Home);
    EXPECT_EQ(current(), projectName);
    press(Qt::Key_Down);
    EXPECT_EQ(current(), QStringLiteral("pkg"));
    press(Qt::Key_Right);
    EXPECT_EQ(shown(*panel), (QStringList{"0 +" + projectName, "1 +pkg", "2 a.py", "1 main.py"}));
    press(Qt::Key_Down);
    EXPECT_EQ(current(), QStringLiteral("a.py"));
    press(Qt::Key_Return);
    ASSERT_TRUE(workspaceParts(*model).editorTabs.selectedFileURL());
    EXPECT_EQ(*workspaceParts(*model).editorTabs.selectedFileURL(), url("pkg/a.py"));
    // Left has two meanings here: on a file it goes up to the parent folder, and on an open folder
    // it closes it. Hence the two presses.
    press(Qt::Key_Left);
    EXPECT_EQ(current(), QStringLiteral("pkg"));
    press(Qt::Key_Left);
    EXPECT_EQ(shown(*panel), (QStringList{"0 +" + projectName, "1 -pkg", "1 main.py"}));
    EXPECT_EQ(panel->openState().value(file("pkg")), false) << "a folder closed from the keyboard is remembered";
    press(Qt::Key_End);
    EXPECT_EQ(current(), QStringLiteral("main.py"));
    press(Qt::Key_Home);
    // Both letters are sent without settling in between, so that they are taken as one typed
    // prefix. The search starts from the project folder, which Home made current.
    QTest::keyClicks(tree, QStringLiteral("pk"));
    EXPECT_EQ(current(), QStringLiteral("pkg"));
    // Return on a folder opens it, as a click does.
    press(Qt::Key_Return);
    EXPECT_TRUE(tree->isExpanded(tree->currentIndex()));
}

TEST_F(ProjectTreeTest, RowsNameTheirStatusToAssistiveTechnology)
{
    write("a.py", "print(1)\n");
    mkdir("empty");
    auto model = makeListedModel();
    editUnsaved(model, "a.py");
    ASSERT_TRUE(workspaceParts(*model).documentState.isDirty());
    auto panel = makePanel(model);
    click(*panel, "empty");

    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(panel->tree());
    ASSERT_TRUE(tree);
    QStringList names;
    // The role check keeps children of the tree that are not rows out of the list.
    for (int i = 0; i < tree->childCount(); ++i)
        if (QAccessibleInterface *row = tree->child(i); row && row->role() == QAccessible::TreeItem)
            names << row->text(QAccessible::Name);
    // The placeholder is announced as "Empty folder", fuller than the "Empty" used in these tests'
    // row listings, and the unsaved state is part of the file's name. The tooltip below carries
    // the same status after a dash.
    EXPECT_EQ(names, (QStringList{projectName, "empty", "Empty folder", "a.py, Modified, not saved"}));
    EXPECT_EQ(panel->tree()->model()->data(rowOf(*panel, "a.py"), Qt::ToolTipRole).toString(),
              QStringLiteral("a.py \u2014 Modified, not saved"));
}

// A right-click moves the highlight to the row its menu acts on, away from
// the open file's row, so a Delete from the menu hits the row the user sees.
TEST_F(ProjectTreeTest, ARightClickHighlightsTheRowItsMenuActsOn)
{
    write("a.py", "print(1)\n");
    write("b.py", "print(2)\n");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    click(*panel, "b.py");
    settle(*panel);
    ASSERT_TRUE(panel->tree()->selectionModel()->isSelected(rowOf(*panel, "b.py")));

    const QRect row = panel->tree()->visualRect(rowOf(*panel, "a.py"));
    // The event needs its position twice: in viewport coordinates to find the row, and in screen
    // coordinates for placing the menu.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, row.center(), panel->tree()->viewport()->mapToGlobal(row.center()));
    QCoreApplication::sendEvent(panel->tree()->viewport(), &rightClick);
    QMenu *menu = nullptr;
    // The panel gives no handle to the menu it opened, so the test looks for a visible one among
    // the top-level windows. This works because sending the event returns while the menu is still
    // open.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<QMenu *>(widget); found && found->isVisible())
            menu = found;
    ASSERT_TRUE(menu) << "no menu";
    EXPECT_TRUE(panel->tree()->selectionModel()->isSelected(rowOf(*panel, "a.py")));
    EXPECT_FALSE(panel->tree()->selectionModel()->isSelected(rowOf(*panel, "b.py")));
    // The current index has to move along with the selection, so that the keyboard and the menu
    // agree on the row.
    EXPECT_EQ(panel->tree()->currentIndex(), rowOf(*panel, "a.py"));
    EXPECT_EQ(*workspaceParts(*model).editorTabs.selectedFileURL(), url("b.py")) << "the open file stays open";

    // The highlight is drawn: the right-clicked row is filled as chosen, the open file's is not.
    QEvent leave(QEvent::Leave);
    // The pointer is sent away first, so that a hover fill cannot be mistaken for the fill of the
    // chosen row.
    QCoreApplication::sendEvent(panel->tree()->viewport(), &leave);
    const QImage drawn = panel->tree()->viewport()->grab().toImage();
    const auto fill = [&](const QString &name) {
        const QRect at = panel->tree()->visualRect(rowOf(*panel, name));
        return drawn.pixelColor(QPoint(at.left() + 8, at.center().y()) * drawn.devicePixelRatio());
    };
    EXPECT_NE(fill(QStringLiteral("a.py")), fill(QStringLiteral("b.py")));
    menu->close();
}
