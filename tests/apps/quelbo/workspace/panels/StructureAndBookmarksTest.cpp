// The structure and bookmarks panels over a real workspace model.
#include "PanelsFixture.h"

#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboLocalCommand.h"
#include "apps/quelbo/workspace/panels/QuelboBookmarksPanel.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/panels/QuelboStructurePanel.h"

#include <QScrollBar>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// Checks the outline of the selected file and the list of bookmarks and breakpoints, each in a
// panel that is handed just the model parts it needs. The file selected in the editor tabs is the
// shared state: it decides what is outlined and which bookmark commands are enabled. Tests write
// the files, build the model and the panel, select a file and call refreshNow before reading the
// result. Later steps rewrite files or remove entries, to see that rows are updated in place and
// the choice is kept.
class StructureAndBookmarksTest : public PanelsTest {
protected:
    void select(QuelboWorkspaceModel &model, const QString &relative)
    {
        // Opening a tab only changes the selection and delivers pending events; the caller still
        // refreshes the panel before reading from it.
        workspaceParts(model).editorTabs.openFile(url(relative));
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(StructureAndBookmarksTest, TheStructureMessagesSayWhyNoOutlineIsShown)
{
    write("empty.py", "");
    write("notes.txt", "hello\n");
    write("gone.py", "def f():\n    pass\n");
    // One byte over the limit is the smallest file that counts as too large.
    write("big.md", QByteArray(QuelboStructurePanel::sizeLimit + 1, '#'));
    auto model = makeListedModel();
    QuelboStructurePanel panel({workspaceParts(*model).editorTabs, workspaceParts(*model).documentState, workspaceParts(*model).documentSaving});
    // No file has been selected yet, so this is the message for an empty selection.
    EXPECT_EQ(panel.structureMessage(), QStringLiteral("Open a source file to inspect its structure."));
    const QList<std::pair<QString, QString>> cases{
        {"empty.py", "No Python symbols in empty.py."},
        {"notes.txt", "Structure is unavailable for notes.txt."},
        {"big.md", "big.md is too large to outline."},
    };
    for (const auto &[file, message] : cases) {
        select(*model, file);
        panel.refreshNow();
        EXPECT_EQ(panel.structureMessage(), message) << file.toStdString();
    }
    select(*model, "gone.py");
    // The file is removed after its tab was opened, so the selection still points to it and the
    // panel meets a path it cannot read.
    QFile::remove(file("gone.py"));
    panel.refreshNow();
    EXPECT_EQ(panel.structureMessage(), QStringLiteral("Unable to read gone.py."));
}

TEST_F(StructureAndBookmarksTest, TheOutlineFollowsTheSavedFileAndIsReadOnlyWhenItChanges)
{
    write("app.py", "class App:\n    def run(self):\n        pass\n");
    auto model = makeListedModel();
    QuelboStructurePanel panel({workspaceParts(*model).editorTabs, workspaceParts(*model).documentState, workspaceParts(*model).documentSaving});
    panel.resize(260, 300);
    panel.show();
    select(*model, "app.py");
    panel.refreshNow();
    // The two symbols are the class at the outer level and its method run, one level deeper.
    ASSERT_EQ(panel.symbols().size(), 2);
    EXPECT_EQ(panel.symbols()[1].depth, 1);
    const int reads = panel.outlinesRead();
    // The signal is sent by hand with nothing changed on disk, so the panel is asked to update but
    // the count of outlines read must not grow.
    Q_EMIT workspaceParts(*model).editorTabs.selectedFileChanged();
    panel.refreshNow();
    EXPECT_EQ(panel.outlinesRead(), reads); // same path, time and size: kept

    QTest::mouseClick(panel.list()->viewport(), Qt::LeftButton, {}, rowRect(panel.list(), 1).center());
    EXPECT_EQ(panel.selected(), panel.symbols()[1].id);

    // The pause gives the rewritten file a later modification time, one of the things that tell
    // the panel to read it again.
    QTest::qWait(20);
    write("app.py", "def main():\n    pass\n\n\ndef other():\n    pass\n");
    panel.refreshNow();
    EXPECT_EQ(panel.symbols().size(), 2);
    // The old and the new outline both have two symbols, so the count alone would not show a
    // reread; the name does.
    EXPECT_EQ(panel.symbols()[1].name, QStringLiteral("other"));

    write("b.py", "def b():\n    pass\n");
    select(*model, "b.py");
    panel.refreshNow();
    EXPECT_FALSE(panel.selected()); // another file clears the highlight
}

TEST_F(StructureAndBookmarksTest, BookmarkCommandsFollowTheSelectedFile)
{
    write("notes.md", "# Notes\n");
    // The upper-case extension checks that a Python file is recognised without regard to case when
    // breakpoints are offered.
    write("tool.PY", "x = 1\n");
    auto model = makeListedModel();
    QuelboBookmarksPanel panel({workspaceParts(*model).bookmarksModel, workspaceParts(*model).editorTabs, model->projectURL()});
    panel.resize(260, 300);
    panel.show();
    EXPECT_FALSE(panel.addCommand()->isEnabled());
    EXPECT_FALSE(panel.breakpointCommand()->isEnabled());
    EXPECT_TRUE(panel.emptyState()->isVisible());
    panel.emptyState()->actions().first().run(); // nothing selected: nothing changes
    EXPECT_TRUE(workspaceParts(*model).bookmarksModel.bookmarks().isEmpty());
    select(*model, "notes.md");
    panel.refreshNow();
    EXPECT_TRUE(panel.addCommand()->isEnabled());
    // Any selected file here can be bookmarked, but a Markdown file cannot take a breakpoint.
    EXPECT_FALSE(panel.breakpointCommand()->isEnabled());
    select(*model, "tool.PY");
    panel.refreshNow();
    EXPECT_TRUE(panel.breakpointCommand()->isEnabled());
}

TEST_F(StructureAndBookmarksTest, EntriesOpenAtTheirLineAndAreRemovedFromTheirRow)
{
    write("a.py", "x = 1\ny = 2\nz = 3\n");
    auto model = makeListedModel();
    QuelboBookmark bookmark{QStringLiteral("a.py"), 3, 4, QuelboBookmark::Kind::bookmark, std::nullopt};
    QuelboBookmark breakpoint{QStringLiteral("a.py"), 3, 4, QuelboBookmark::Kind::breakpoint, QStringLiteral("z > 1")};
    workspaceParts(*model).bookmarksModel.setBookmarks({bookmark, breakpoint});
    QuelboBookmarksPanel panel({workspaceParts(*model).bookmarksModel, workspaceParts(*model).editorTabs, model->projectURL()});
    panel.resize(300, 300);
    panel.show();
    panel.refreshNow();
    ASSERT_EQ(panel.list()->model()->rowCount(), 2);
    EXPECT_EQ(workspaceParts(*model).bookmarksModel.bookmarks()[0].kind, QuelboBookmark::Kind::bookmark); // bookmark before breakpoint
    // The label puts "if" before the stored condition "z > 1".
    EXPECT_EQ(QuelboBookmarksPanel::breakpointLabel(workspaceParts(*model).bookmarksModel.bookmarks()[1]), QStringLiteral("if z > 1"));

    QTest::mouseClick(panel.list()->viewport(), Qt::LeftButton, {}, rowRect(panel.list(), 0).center() - QPoint(60, 0));
    QCoreApplication::processEvents();
    ASSERT_TRUE(workspaceParts(*model).editorTabs.selectedFileURL());
    EXPECT_EQ(*workspaceParts(*model).editorTabs.selectedFileURL(), url("a.py"));

    // The click lands in the remove area of the second row. As both entries share a position, the
    // kind has to be compared for only the breakpoint to go.
    QTest::mouseClick(panel.list()->viewport(), Qt::LeftButton, {}, panel.removeRect(1).center());
    ASSERT_EQ(workspaceParts(*model).bookmarksModel.bookmarks().size(), 1);
    EXPECT_EQ(workspaceParts(*model).bookmarksModel.bookmarks()[0].kind, QuelboBookmark::Kind::bookmark);
    workspaceParts(*model).bookmarksModel.removeBookmark(workspaceParts(*model).bookmarksModel.bookmarks()[0]);
    panel.refreshNow();
    EXPECT_TRUE(panel.emptyState()->isVisible());
}

// A line typed above the chosen symbol moves every symbol down: the rows are
// updated in place, so the choice and the scroll position stay; the keyboard
// moves through the outline and Return opens the symbol's line.
TEST_F(StructureAndBookmarksTest, TheOutlineKeepsItsChoiceAcrossAnEditAndIsUsedFromTheKeyboard)
{
    QByteArray source;
    for (int k = 0; k < 40; ++k)
        source += "def f" + QByteArray::number(k) + "():\n    pass\n";
    write("many.py", source);
    auto model = makeListedModel();
    QuelboStructurePanel panel({workspaceParts(*model).editorTabs, workspaceParts(*model).documentState, workspaceParts(*model).documentSaving});
    panel.resize(260, 200);
    panel.show();
    select(*model, "many.py");
    panel.refreshNow();
    QCoreApplication::processEvents(); // the list lays out its rows
    QuelboThemedListView *list = panel.list();
    ASSERT_EQ(list->model()->rowCount(), 40);
    list->setFocus();
    // End goes to the last row, 39, and Up to 38. Choosing a row near the end makes the list
    // scroll, which the check for a positive scroll value relies on.
    QTest::keyClick(list, Qt::Key_End);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentRow(), 38);
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.selected(), panel.symbols()[38].id);
    const int scroll = list->verticalScrollBar()->value();
    EXPECT_GT(scroll, 0);

    // The counters start after the first outline is laid out, so they see only what the edit
    // causes.
    const auto reset = resets(list);
    QSignalSpy moved(list->model(), &QAbstractItemModel::dataChanged);
    QTest::qWait(20); // a modification time of its own
    // The two lines put in front add no symbol: there are still 40 rows and f38 is still row 38.
    // Only the line numbers change, from 77 to 79 for f38, so the rows can be updated in place
    // without a reset.
    write("many.py", "import os\n\n" + source);
    panel.refreshNow();
    EXPECT_EQ(reset->count(), 0);
    EXPECT_GT(moved.count(), 0);
    EXPECT_EQ(list->currentRow(), 38);
    EXPECT_EQ(list->verticalScrollBar()->value(), scroll);
    EXPECT_EQ(list->model()->index(38, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("f38() \u2014 line 79"));

    // Type-ahead on the names, Home to the top.
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(list->currentRow(), 0);
    // All three characters have to be combined, since every name starts with f and "f1" would
    // already match row 1.
    QTest::keyClicks(list, QStringLiteral("f12"));
    EXPECT_EQ(list->currentRow(), 12);
}

// Return opens the entry under the keyboard; removing an entry removes its
// row alone, and the entry chosen after it stays chosen.
TEST_F(StructureAndBookmarksTest, BookmarksAreUsedFromTheKeyboardAndKeepTheChoiceWhenOneGoes)
{
    write("a.py", "x = 1\ny = 2\nz = 3\n");
    write("b.py", "x = 1\n");
    auto model = makeListedModel();
    auto &bookmarks = workspaceParts(*model).bookmarksModel;
    bookmarks.setBookmarks({{QStringLiteral("a.py"), 1, 1, QuelboBookmark::Kind::bookmark, std::nullopt},
                            {QStringLiteral("a.py"), 2, 1, QuelboBookmark::Kind::bookmark, std::nullopt},
                            {QStringLiteral("b.py"), 1, 1, QuelboBookmark::Kind::breakpoint, std::nullopt}});
    QuelboBookmarksPanel panel({bookmarks, workspaceParts(*model).editorTabs, model->projectURL()});
    panel.resize(300, 300);
    panel.show();
    panel.refreshNow();
    QCoreApplication::processEvents(); // the list lays out its rows
    QuelboThemedListView *list = panel.list();
    EXPECT_EQ(list->accessibleName(), QStringLiteral("Bookmarks"));
    // The third row is the breakpoint; its accessible text spells out the kind, file, line and
    // column.
    EXPECT_EQ(list->model()->index(2, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Breakpoint b.py, line 1, column 1"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_End);
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_TRUE(workspaceParts(*model).editorTabs.selectedFileURL());
    EXPECT_EQ(*workspaceParts(*model).editorTabs.selectedFileURL(), url("b.py"));

    const auto reset = resets(list);
    QSignalSpy removed(list->model(), &QAbstractItemModel::rowsRemoved);
    // The current row is the last of three, so removing the first moves it from row 2 to row 1
    // while it still shows b.py. There is no refreshNow here: the list has to follow the model's
    // change by itself.
    bookmarks.removeBookmark(bookmarks.bookmarks()[0]);
    EXPECT_EQ(reset->count(), 0);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(list->currentIndex().data().toString(), QStringLiteral("b.py"));
}
