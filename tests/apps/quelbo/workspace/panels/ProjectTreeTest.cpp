// The project tree panel over a real workspace model and real folders.
#include "PanelsFixture.h"

#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/panels/QuelboPanelListView.h"
#include "apps/quelbo/workspace/panels/QuelboProjectPanel.h"
#include "apps/quelbo/workspace/panels/QuelboWorkspacePanels.h"
#include "apps/quelbo/workspace/panels/QuelboProjectRow.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

class ProjectTreeTest : public PanelsTest {
protected:
    // Each row as "depth name" ("·" for the placeholder), "+" open folders, "-" closed ones.
    static QStringList shown(const QuelboProjectPanel &panel)
    {
        QStringList lines;
        for (const auto &row : panel.rows()) {
            if (row.kind == QuelboProjectTreeRow::Kind::empty) {
                lines << QString::number(row.depth) + QStringLiteral(" Empty");
                continue;
            }
            const QString mark = row.node.isDirectory ? (row.isOpen ? QStringLiteral("+") : QStringLiteral("-")) : QString();
            lines << QString::number(row.depth) + u' ' + mark + row.node.url.fileName();
        }
        return lines;
    }
    static int rowOf(const QuelboProjectPanel &panel, const QString &name)
    {
        for (int i = 0; i < panel.rows().size(); ++i)
            if (panel.rows()[i].kind == QuelboProjectTreeRow::Kind::node && panel.rows()[i].node.url.fileName() == name)
                return i;
        return -1;
    }
    static void click(QuelboProjectPanel &panel, const QString &name)
    {
        const int row = rowOf(panel, name);
        ASSERT_GE(row, 0) << name.toStdString();
        panel.list()->centreRow(row);
        QTest::mouseClick(panel.list()->viewport(), Qt::LeftButton, {}, panel.list()->rowRect(row).center());
    }
    std::unique_ptr<QuelboProjectPanel> makePanel(QuelboWorkspaceSession &model)
    {
        auto panel = std::make_unique<QuelboProjectPanel>(projectPanelModels(model));
        panel->resize(260, 500);
        panel->show();
        panel->refreshNow();
        return panel;
    }
    static void settle(QuelboProjectPanel &panel)
    {
        QCoreApplication::processEvents();
        panel.refreshNow();
    }
    // Lazily listed folders arrive from a worker.
    static void waitForRow(QuelboProjectPanel &panel, const QString &name)
    {
        for (int i = 0; i < 1000 && rowOf(panel, name) < 0; ++i) {
            QTest::qWait(5);
            settle(panel);
        }
    }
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
    EXPECT_EQ(shown(*panel), (QStringList{"0 +" + projectName, "1 -docs", "1 -pkg", "1 main.py"}));
}

TEST_F(ProjectTreeTest, AnUnlistedFolderIsListedOnceAndAfreshAfterTheTreeIsRebuilt)
{
    write("node_modules/a.js", "");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    click(*panel, "node_modules");
    waitForRow(*panel, "a.js");
    EXPECT_EQ(shown(*panel), (QStringList{"0 +" + projectName, "1 +node_modules", "2 a.js"}));

    // Closing and opening again reuses what was listed: a file added since does not show.
    write("node_modules/b.js", "");
    click(*panel, "node_modules");
    click(*panel, "node_modules");
    QTest::qWait(50);
    settle(*panel);
    EXPECT_EQ(shown(*panel), (QStringList{"0 +" + projectName, "1 +node_modules", "2 a.js"}));

    // A rebuilt tree drops the listing; the folder, still open, is listed again.
    model->refreshProjectTree();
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
    EXPECT_EQ(panel->rows().last().id(), QDir::cleanPath(file("empty")) + QStringLiteral("/\u00B7empty"));
}

TEST_F(ProjectTreeTest, AnEmptyProjectShowsItsFolderWithAnEmptyRow)
{
    auto model = makeListedModel();
    auto panel = makePanel(model);
    EXPECT_EQ(shown(*panel), (QStringList{"0 +" + projectName, "1 Empty"}));
    EXPECT_FALSE(panel->emptyState() && panel->emptyState()->isVisible());
}

TEST_F(ProjectTreeTest, ASearchWithoutMatchesOffersToClearItOrReload)
{
    write("main.py", "");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    model->projectTree().setSearchText(QStringLiteral("zzz"));
    settle(*panel);
    ASSERT_TRUE(panel->emptyState());
    EXPECT_TRUE(panel->emptyState()->isVisible());
    EXPECT_EQ(panel->emptyState()->messageLabel()->text(), QStringLiteral("No files match \u201Czzz\u201D."));
    QStringList titles;
    for (const auto &action : panel->emptyState()->actions())
        titles << action.title;
    EXPECT_EQ(titles, (QStringList{"Clear the search", "Reload the tree"}));
    panel->emptyState()->actions().first().run();
    EXPECT_EQ(model->projectTree().searchText(), QString());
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
    click(*panel, "lib"); // open by hand, then closed by hand
    click(*panel, "lib");
    model->projectTree().setSearchText(QStringLiteral("target"));
    settle(*panel);
    EXPECT_EQ(shown(*panel), (QStringList{"0 +" + projectName, "1 -lib", "1 +pkg", "2 +inner", "3 target.py"}));
    model->projectTree().setSearchText(QString());
    settle(*panel);
    EXPECT_EQ(shown(*panel), (QStringList{"0 +" + projectName, "1 -lib", "1 -pkg"}));
}

TEST_F(ProjectTreeTest, CollapseAllClosesEveryFolderButTheProject)
{
    write("pkg/a.py", "");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    click(*panel, "pkg");
    ASSERT_EQ(shown(*panel).size(), 3);
    model->layoutModel().collapseProjectTree();
    settle(*panel);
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
    ASSERT_TRUE(model->editorTabs().selectedFileURL());
    EXPECT_EQ(*model->editorTabs().selectedFileURL(), url("b.py"));
    settle(*panel);
    EXPECT_TRUE(panel->isSelected(panel->rows()[rowOf(*panel, "b.py")].node));
    EXPECT_FALSE(panel->isSelected(panel->rows()[rowOf(*panel, "a.py")].node));
}

TEST_F(ProjectTreeTest, ClickingAnotherFileWhileTheShownOneIsUnsavedAsksFirst)
{
    write("a.py", "print(1)\n");
    write("b.py", "print(2)\n");
    auto model = makeListedModel();
    model->editorTabs().openFile(url("a.py"));
    QCoreApplication::processEvents();
    model->documentState().documentDidLoad(QStringLiteral("print(1)\n"), url("a.py"));
    attachEditor(*model, QStringLiteral("print(10)\n"));
    model->documentState().documentTextDidChange(QStringLiteral("print(10)\n"), url("a.py"));
    ASSERT_TRUE(model->documentState().isDirty());
    auto panel = makePanel(model);
    click(*panel, "a.py"); // the dirty file itself: no question
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->editorTabs().unsavedChangesConfirmationURL());
    click(*panel, "b.py");
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->editorTabs().unsavedChangesConfirmationURL());
    EXPECT_EQ(*model->editorTabs().selectedFileURL(), url("a.py"));
}

TEST(ProjectRowTest, StatusBadgeAndColoursFollowTheFirstRuleThatApplies)
{
    const QuelboChromeColors ink = QuelboChromeColors::fromPalette(QuelboAppThemes::palette(QuelboAppTheme::obsidian));
    struct Case {
        std::optional<QString> status;
        bool unsaved;
        QString text, badge;
        QColor colour;
    };
    const QList<Case> cases{
        {QStringLiteral(" M"), false, "Modified, not committed", "M", ink.palette.gold},
        {QStringLiteral("??"), false, "Untracked by Git", "U", QuelboProjectRow::green()},
        {QStringLiteral(" D"), false, "Deleted, not committed", "D", QuelboProjectRow::red()},
        {QStringLiteral("A "), false, "Added, not committed", "A", QuelboProjectRow::green()},
        {QStringLiteral("R "), false, "Renamed, not committed", "R", ink.palette.gold},
        {QStringLiteral("UU"), false, "Modified, not committed", "M", ink.palette.gold},
        {QStringLiteral("AD"), false, "Deleted, not committed", "D", QuelboProjectRow::red()},
        {QStringLiteral("??"), true, "Modified, not saved", "M*", ink.palette.gold},
    };
    for (const Case &c : cases) {
        QuelboProjectRow row{{QUrl::fromLocalFile("/p/main.py"), false, std::nullopt}, 1, ink, false, false,
                             c.status ? std::optional(GitChange{*c.status, "main.py", std::nullopt}) : std::nullopt, c.unsaved, {}};
        EXPECT_EQ(row.statusText(), c.text) << c.status->toStdString();
        EXPECT_EQ(row.badgeText(), c.badge) << c.status->toStdString();
        EXPECT_EQ(*row.badgeColour(), c.colour) << c.status->toStdString();
        EXPECT_EQ(row.tooltip(), QStringLiteral("main.py \u2014 ") + c.text);
        EXPECT_EQ(row.accessibilityLabel(), QStringLiteral("main.py, ") + c.text);
        EXPECT_EQ(row.nameColour(), ink.palette.gold);
    }
    QuelboProjectRow clean{{QUrl::fromLocalFile("/p/README"), false, std::nullopt}, 2, ink, false, false, std::nullopt, false, {}};
    EXPECT_EQ(clean.tooltip(), QStringLiteral("README"));
    EXPECT_FALSE(clean.showsBadge());
    EXPECT_EQ(clean.fileSymbol(), QStringLiteral("doc"));
    EXPECT_EQ(clean.leadingPadding(), 42);
    QuelboProjectRow folder{{QUrl::fromLocalFile("/p/src"), true, std::nullopt}, 0, ink, false, true,
                            GitChange{" M", "src", std::nullopt}, false, {}};
    EXPECT_FALSE(folder.showsBadge());
    EXPECT_EQ(folder.nameColour(), ink.palette.gold);
    EXPECT_EQ(QuelboProjectRow::fileSymbol(QUrl::fromLocalFile("/p/NOTES.MD")), QStringLiteral("doc.richtext"));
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
    std::unique_ptr<QMenu> root(panel->contextMenu(panel->rows()[0].node, nullptr));
    EXPECT_EQ(titles(root.get()), (QStringList{"New", "Copy Path/Reference\u2026", "Paste", "Open In", "Reload from Disk"}));
    std::unique_ptr<QMenu> item(panel->contextMenu(panel->rows()[rowOf(*panel, "a.py")].node, nullptr));
    EXPECT_EQ(titles(item.get()), (QStringList{"New", "Cut", "Copy", "Copy Path/Reference\u2026", "Paste", "Rename\u2026", "Duplicate",
                                               "Delete\u2026", "Open In", "Reload from Disk"}));
}

TEST_F(ProjectTreeTest, TheGitSubmenuOfACleanFileOffersOnlyARefresh)
{
    write("a.py", "");
    mkdir(".git");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    std::unique_ptr<QMenu> menu(panel->contextMenu(panel->rows()[rowOf(*panel, "a.py")].node, nullptr));
    QMenu *git = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == QStringLiteral("Git"))
            git = action->menu();
    ASSERT_TRUE(git);
    QStringList titles;
    for (QAction *action : git->actions())
        titles << (action->isSeparator() ? QStringLiteral("—") : action->text());
    EXPECT_EQ(titles, (QStringList{"No Uncommitted Changes", "—", "Refresh Git Status"}));
    std::unique_ptr<QMenu> folderMenu(panel->contextMenu(panel->rows()[0].node, nullptr));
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
        dialog->activateWindow();
        QTRY_VERIFY(dialog->isActiveWindow());
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
        QTest::keyClick(target, Qt::Key_Return);
    };
    panel->presentDialog({Kind::remove, url("a.py"), {}});
    ASSERT_TRUE(panel->dialogWindow());
    pressReturn();
    EXPECT_FALSE(panel->projectDialog());
    EXPECT_TRUE(QFileInfo(file("a.py")).isFile()) << "Return moved the file to the Trash";

    panel->presentDialog({Kind::newFile, model->projectURL(), {}});
    ASSERT_TRUE(panel->dialogWindow());
    panel->dialogWindow()->findChild<QLineEdit *>(QStringLiteral("projectDialogName"))->setText(QStringLiteral("notes.txt"));
    pressReturn();
    EXPECT_TRUE(QFileInfo(file("notes.txt")).isFile());
}

TEST_F(ProjectTreeTest, TheNewPythonFileDialogCreatesTheNameAsTypedAndCancelChangesNothing)
{
    write("a.py", "");
    auto model = makeListedModel();
    auto panel = makePanel(model);
    using Kind = QuelboProjectPanel::ProjectDialog::Kind;
    panel->presentDialog({Kind::newPythonFile, model->projectURL(), {}});
    ASSERT_TRUE(panel->dialogWindow());
    auto *field = panel->dialogWindow()->findChild<QLineEdit *>(QStringLiteral("projectDialogName"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("untitled.py"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Python file name"));
    field->setText(QStringLiteral("notes"));
    panel->dialogWindow()->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
    EXPECT_FALSE(panel->projectDialog());
    EXPECT_TRUE(QFileInfo(file("notes")).isFile());

    panel->presentDialog({Kind::remove, url("a.py"), {}});
    EXPECT_EQ(panel->dialogWindow()->findChildren<QLabel *>().at(1)->text(),
              QStringLiteral("\u201Ca.py\u201D will be moved to the Trash."));
    panel->dialogWindow()->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    EXPECT_FALSE(panel->projectDialog());
    EXPECT_TRUE(QFileInfo(file("a.py")).isFile());
}
