// The structure and bookmarks panels over a real workspace model.
#include "PanelsFixture.h"

#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboLocalCommand.h"
#include "apps/quelbo/workspace/panels/QuelboBookmarksPanel.h"
#include "apps/quelbo/workspace/panels/QuelboPanelListView.h"
#include "apps/quelbo/workspace/panels/QuelboStructurePanel.h"

namespace {

class StructureAndBookmarksTest : public PanelsTest {
protected:
    void select(QuelboWorkspaceModel &model, const QString &relative)
    {
        model.editorTabs().openFile(url(relative));
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(StructureAndBookmarksTest, TheStructureMessagesSayWhyNoOutlineIsShown)
{
    write("empty.py", "");
    write("notes.txt", "hello\n");
    write("gone.py", "def f():\n    pass\n");
    write("big.md", QByteArray(QuelboStructurePanel::sizeLimit + 1, '#'));
    auto model = makeListedModel();
    QuelboStructurePanel panel({model->editorTabs(), model->documentState(), model->documentSaving()});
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
    QFile::remove(file("gone.py"));
    panel.refreshNow();
    EXPECT_EQ(panel.structureMessage(), QStringLiteral("Unable to read gone.py."));
}

TEST_F(StructureAndBookmarksTest, TheOutlineFollowsTheSavedFileAndIsReadOnlyWhenItChanges)
{
    write("app.py", "class App:\n    def run(self):\n        pass\n");
    auto model = makeListedModel();
    QuelboStructurePanel panel({model->editorTabs(), model->documentState(), model->documentSaving()});
    panel.resize(260, 300);
    panel.show();
    select(*model, "app.py");
    panel.refreshNow();
    ASSERT_EQ(panel.symbols().size(), 2);
    EXPECT_EQ(panel.symbols()[1].depth, 1);
    const int reads = panel.outlinesRead();
    Q_EMIT model->editorTabs().selectedFileChanged();
    panel.refreshNow();
    EXPECT_EQ(panel.outlinesRead(), reads); // same path, time and size: kept

    QTest::mouseClick(panel.list()->viewport(), Qt::LeftButton, {}, panel.list()->rowRect(1).center());
    EXPECT_EQ(panel.selected(), panel.symbols()[1].id);

    QTest::qWait(20);
    write("app.py", "def main():\n    pass\n\n\ndef other():\n    pass\n");
    panel.refreshNow();
    EXPECT_EQ(panel.symbols().size(), 2);
    EXPECT_EQ(panel.symbols()[1].name, QStringLiteral("other"));

    write("b.py", "def b():\n    pass\n");
    select(*model, "b.py");
    panel.refreshNow();
    EXPECT_FALSE(panel.selected()); // another file clears the highlight
}

TEST_F(StructureAndBookmarksTest, BookmarkCommandsFollowTheSelectedFile)
{
    write("notes.md", "# Notes\n");
    write("tool.PY", "x = 1\n");
    auto model = makeListedModel();
    QuelboBookmarksPanel panel({model->bookmarksModel(), model->editorTabs(), model->projectURL()});
    panel.resize(260, 300);
    panel.show();
    EXPECT_FALSE(panel.addCommand()->isEnabled());
    EXPECT_FALSE(panel.breakpointCommand()->isEnabled());
    EXPECT_TRUE(panel.emptyState()->isVisible());
    panel.emptyState()->actions().first().run(); // nothing selected: nothing changes
    EXPECT_TRUE(model->bookmarksModel().bookmarks().isEmpty());
    select(*model, "notes.md");
    panel.refreshNow();
    EXPECT_TRUE(panel.addCommand()->isEnabled());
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
    model->bookmarksModel().setBookmarks({bookmark, breakpoint});
    QuelboBookmarksPanel panel({model->bookmarksModel(), model->editorTabs(), model->projectURL()});
    panel.resize(300, 300);
    panel.show();
    panel.refreshNow();
    ASSERT_EQ(panel.list()->rowCount(), 2);
    EXPECT_EQ(model->bookmarksModel().bookmarks()[0].kind, QuelboBookmark::Kind::bookmark); // bookmark before breakpoint
    EXPECT_EQ(QuelboBookmarksPanel::breakpointLabel(model->bookmarksModel().bookmarks()[1]), QStringLiteral("if z > 1"));

    QTest::mouseClick(panel.list()->viewport(), Qt::LeftButton, {}, panel.list()->rowRect(0).center() - QPoint(60, 0));
    QCoreApplication::processEvents();
    ASSERT_TRUE(model->editorTabs().selectedFileURL());
    EXPECT_EQ(*model->editorTabs().selectedFileURL(), url("a.py"));

    QTest::mouseClick(panel.list()->viewport(), Qt::LeftButton, {}, panel.removeRect(1).center());
    ASSERT_EQ(model->bookmarksModel().bookmarks().size(), 1);
    EXPECT_EQ(model->bookmarksModel().bookmarks()[0].kind, QuelboBookmark::Kind::bookmark);
    model->bookmarksModel().removeBookmark(model->bookmarksModel().bookmarks()[0]);
    panel.refreshNow();
    EXPECT_TRUE(panel.emptyState()->isVisible());
}
