/*
 * Drives a window's bookmarks model and checks three things together: the sorted list, the text
 * stored for the project and what the debugger is told. The fixture's makeDebugger hands out a
 * recording debugger that appends each breakpoint update to the fixture's list, so a test clears
 * that list after its preparations and then counts. Changes to plain bookmarks are stored but not
 * sent. Opening a second model on the same project shows whether the stored list matches the one
 * in memory.
 */
#include "WorkspaceModelFixture.h"

#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceWindowStateStore.h"
#include "apps/quelbo/workspace/model/QuelboProjectFileOperations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// Remembers what the window told its debugger.
class RecordingDebugger : public QuelboDebugSessionModel {
public:
    // What one call passed on: the breakpoints it was given and the file whose breakpoints
    // changed.
    struct Update {
        QList<QuelboBookmark> breakpoints;
        QUrl fileURL;
    };
    // Belongs to the fixture, which sets it right after creating the debugger. It has to be set
    // before the first update, because updateBreakpoints does not test it.
    QList<Update> *updates = nullptr;
    void updateBreakpoints(const QList<QuelboBookmark> &breakpoints, const QUrl &fileURL) override
    {
        // The real model still gets the update, so the window behaves as usual while it is being
        // recorded.
        QuelboDebugSessionModel::updateBreakpoints(breakpoints, fileURL);
        updates->append({breakpoints, fileURL});
    }
};

class BookmarksTest : public WorkspaceModelTest {
protected:
    void SetUp() override
    {
        WorkspaceModelTest::SetUp();
        // Set here so that it is in place before a test calls makeModel.
        makeDebugger = [this] {
            auto debugger = std::make_unique<RecordingDebugger>();
            debugger->updates = &updates;
            return debugger;
        };
        write("main.py", "a = 1\nb = 2\nc = 3\n");
        write("pkg/b.py", "");
    }
    // A model with main.py selected and the caret at the given place. The caret is reported
    // straight to the document state, so no editor is needed.
    std::unique_ptr<QuelboWorkspaceModel> modelAt(qint64 line, qint64 column)
    {
        auto model = makeModel();
        workspaceParts(*model).editorTabs.openFile(url("main.py"));
        QuelboEditorCaretStatus status;
        status.line = line;
        status.column = column;
        workspaceParts(*model).documentState.setEditorStatus(status);
        return model;
    }
    // The raw text in the settings, for checks on whether something was written at all.
    QString stored(const QuelboWorkspaceModel &model) const
    {
        return defaults.value(model.bookmarksModel().storageKey()).toString();
    }
    // Joins a list into one string, so a failed comparison prints readable text.
    static std::string readable(const QStringList &list) { return list.join(QStringLiteral(", ")).toStdString(); }
    // An id has the form kind:path:line:column, as in "breakpoint:main.py:3:1". The condition is
    // not part of it, so tests compare conditions separately.
    static QStringList ids(const QList<QuelboBookmark> &list)
    {
        QStringList result;
        for (const auto &bookmark : list)
            result << bookmark.id();
        return result;
    }

    QList<RecordingDebugger::Update> updates;
};

TEST_F(BookmarksTest, AddingAtTheCaretKeepsOrderSkipsEqualsAndSitsBesideABreakpoint)
{
    auto model = modelAt(3, 5);
    workspaceParts(*model).bookmarksModel.addBookmarkAtCursor();
    workspaceParts(*model).bookmarksModel.toggleBreakpointAtCursor();
    ASSERT_TRUE(workspaceParts(*model).editorTabs.selectedFileURL());
    // Column before kind: the breakpoint sits at column 1.
    EXPECT_EQ(ids(workspaceParts(*model).bookmarksModel.bookmarks()), (QStringList{"breakpoint:main.py:3:1", "bookmark:main.py:3:5"}));

    // The same place again changes nothing and writes nothing.
    const QString before = stored(*model);
    // Any write would replace this marker, even one that stored the same list again; comparing
    // with the previous text would miss that.
    defaults.setValue(workspaceParts(*model).bookmarksModel.storageKey(), QStringLiteral("sentinel"));
    QSignalSpy changed(&workspaceParts(*model).bookmarksModel, &QuelboBookmarksModel::changed);
    workspaceParts(*model).bookmarksModel.addBookmarkAtCursor();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(stored(*model), QStringLiteral("sentinel"));
    // Puts the real text back after the check with the marker.
    defaults.setValue(workspaceParts(*model).bookmarksModel.storageKey(), before);

    // A caret reported at 0 counts as the first line and column.
    QuelboEditorCaretStatus origin;
    origin.line = 0;
    origin.column = 0;
    workspaceParts(*model).documentState.setEditorStatus(origin);
    workspaceParts(*model).bookmarksModel.addBookmarkAtCursor();
    EXPECT_EQ(ids(workspaceParts(*model).bookmarksModel.bookmarks()).first(), QStringLiteral("bookmark:main.py:1:1"));
    // Bookmarks never reach the debugger; the toggle did once.
    EXPECT_EQ(updates.size(), 1);
    // A breakpoint given as the list's own element keeps its file for the debugger.
    updates.clear();
    // Index 1 is the breakpoint at 3:1, between the bookmarks at 1:1 and 3:5. The argument refers
    // to an element of the very list the call changes, so the path has to be still right when the
    // debugger is told.
    workspaceParts(*model).bookmarksModel.applyBreakpointCondition(QStringLiteral("a"), workspaceParts(*model).bookmarksModel.bookmarks()[1]);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates.first().fileURL, url("main.py"));

    const auto storedList = QJsonDocument::fromJson(stored(*model).toUtf8()).array();
    EXPECT_EQ(storedList.size(), 3);
}

TEST_F(BookmarksTest, WithoutASelectedFileNothingIsAdded)
{
    auto model = makeModel();
    workspaceParts(*model).editorTabs.closeFileWithoutSaving(url("main.py"));
    // Makes sure that no file is selected; otherwise the two calls below would have a place to
    // use.
    ASSERT_FALSE(workspaceParts(*model).editorTabs.selectedFileURL());
    workspaceParts(*model).bookmarksModel.addBookmarkAtCursor();
    workspaceParts(*model).bookmarksModel.toggleBreakpointAtCursor();
    EXPECT_TRUE(workspaceParts(*model).bookmarksModel.bookmarks().isEmpty());
    EXPECT_TRUE(updates.isEmpty());
}

TEST_F(BookmarksTest, RemovingABreakpointIgnoresItsConditionAndTellsTheDebugger)
{
    auto model = modelAt(2, 1);
    workspaceParts(*model).bookmarksModel.toggleBreakpointAtCursor();
    workspaceParts(*model).bookmarksModel.addBookmarkAtCursor();
    workspaceParts(*model).bookmarksModel.toggleBreakpoint(url("pkg/b.py"), 7);
    // Gives the stored breakpoint a condition that the record used for the removal will not have.
    workspaceParts(*model).bookmarksModel.applyBreakpointCondition(QStringLiteral("b > 1"), QuelboBookmark{"main.py", 2, 1, QuelboBookmark::Kind::breakpoint, {}});
    // Drops the updates caused by the preparations, so the count below covers the removal alone.
    updates.clear();

    workspaceParts(*model).bookmarksModel.removeBookmark(QuelboBookmark{"main.py", 2, 1, QuelboBookmark::Kind::breakpoint, std::nullopt});
    // The bookmark at the same line and column stays, because the kind is part of the match.
    EXPECT_EQ(ids(workspaceParts(*model).bookmarksModel.bookmarks()), (QStringList{"bookmark:main.py:2:1", "breakpoint:pkg/b.py:7:1"}));
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates.first().fileURL, url("main.py"));
    // The debugger gets the breakpoints that remain in the whole project, here one in another
    // file, while fileURL says that main.py is the file that changed.
    EXPECT_EQ(ids(updates.first().breakpoints), QStringList{"breakpoint:pkg/b.py:7:1"});

    // A bookmark's removal is stored but not sent; the record may be the
    // list's own element.
    workspaceParts(*model).bookmarksModel.removeBookmark(workspaceParts(*model).bookmarksModel.bookmarks().first());
    EXPECT_EQ(updates.size(), 1);
    // A second model for the same project starts from the stored list, so this shows that the
    // removal was written.
    auto again = makeModel();
    EXPECT_EQ(ids(workspaceParts(*again).bookmarksModel.bookmarks()), QStringList{"breakpoint:pkg/b.py:7:1"});
}

TEST_F(BookmarksTest, ConditionsAreTrimmedClearedAndOnlyForBreakpointsInTheList)
{
    auto model = modelAt(2, 1);
    workspaceParts(*model).bookmarksModel.toggleBreakpointAtCursor();
    workspaceParts(*model).bookmarksModel.addBookmarkAtCursor();
    // The same record without a condition serves for each case, although the stored one changes
    // from case to case: a breakpoint is found by its place and kind.
    const QuelboBookmark breakpoint{"main.py", 2, 1, QuelboBookmark::Kind::breakpoint, std::nullopt};
    struct Case {
        std::optional<QString> given;
        std::optional<QString> kept;
    };
    // The cases build on each other: the blank text clears "x > 1" from the first, and the missing
    // value clears "y" from the third.
    const QList<Case> cases = {
        {QStringLiteral(" x > 1 \n"), QStringLiteral("x > 1")},
        {QStringLiteral(" \n\t "), std::nullopt},
        {QStringLiteral("y"), QStringLiteral("y")},
        {std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        updates.clear();
        workspaceParts(*model).bookmarksModel.applyBreakpointCondition(c.given, breakpoint);
        EXPECT_EQ(workspaceParts(*model).bookmarksModel.breakpoints().first().condition, c.kept) << c.given.value_or("(none)").toStdString();
        // The debugger hears of it once per case, also when the condition is cleared.
        ASSERT_EQ(updates.size(), 1);
        EXPECT_EQ(updates.first().breakpoints.first().condition, c.kept);
    }

    // A bookmark takes no condition; a breakpoint no longer listed is dropped.
    updates.clear();
    const QString before = stored(*model);
    workspaceParts(*model).bookmarksModel.applyBreakpointCondition(QStringLiteral("z"), QuelboBookmark{"main.py", 2, 1, QuelboBookmark::Kind::bookmark, {}});
    workspaceParts(*model).bookmarksModel.applyBreakpointCondition(QStringLiteral("z"), QuelboBookmark{"main.py", 9, 1, QuelboBookmark::Kind::breakpoint, {}});
    EXPECT_TRUE(updates.isEmpty());
    EXPECT_EQ(stored(*model), before);
    EXPECT_EQ(workspaceParts(*model).bookmarksModel.bookmarks().size(), 2);
}

TEST_F(BookmarksTest, RecordsFollowTheirFileThroughRenamesAndMovesButNotToTheTrash)
{
    using K = QuelboBookmark::Kind;
    // "gone.py" no longer exists: its breakpoint was left behind when it went.
    const QList<QuelboBookmark> initial = {{"gone.py", 2, 1, K::breakpoint, std::nullopt},
                                           {"main.py", 2, 1, K::breakpoint, QStringLiteral("a > 0")},
                                           {"main.py", 3, 5, K::bookmark, std::nullopt},
                                           {"pkg/b.py", 7, 1, K::breakpoint, std::nullopt},
                                           {"pkg2/c.py", 1, 1, K::breakpoint, std::nullopt}};
    using Action = std::function<void(QuelboWorkspaceModel &)>;
    // One file operation and what must hold after it, starting from the same five records each
    // time.
    struct Case {
        const char *name;
        Action act;
        QStringList ids;         // afterwards, in list order
        QStringList debuggerHeard; // files whose breakpoints were sent again
        QString conditioned;       // the breakpoint that holds "a > 0"
    };
    // A move is sent twice, first for the old path and then for the new one, so the debugger can
    // drop the breakpoints there and set them here. Renaming pkg must not touch pkg2, although the
    // names begin alike. In the rename to gone.py two breakpoints meet at 2:1 and one remains, so
    // five records become four; the condition "a > 0" shows that it is the moved one.
    const QList<Case> cases = {
        {"rename a file",
         [this](QuelboWorkspaceModel &m) { workspaceParts(m).fileOperations.renameProjectItem(url("main.py"), "app.py"); },
         {"breakpoint:app.py:2:1", "bookmark:app.py:3:5", "breakpoint:gone.py:2:1", "breakpoint:pkg/b.py:7:1",
          "breakpoint:pkg2/c.py:1:1"},
         {"main.py", "app.py"},
         "breakpoint:app.py:2:1"},
        {"rename a folder; its sibling with a longer name stays",
         [this](QuelboWorkspaceModel &m) { workspaceParts(m).fileOperations.renameProjectItem(url("pkg"), "lib"); },
         {"breakpoint:gone.py:2:1", "breakpoint:lib/b.py:7:1", "breakpoint:main.py:2:1", "bookmark:main.py:3:5",
          "breakpoint:pkg2/c.py:1:1"},
         {"pkg/b.py", "lib/b.py"},
         "breakpoint:main.py:2:1"},
        {"cut and paste into a folder",
         [this](QuelboWorkspaceModel &m) {
             // The flag true makes this a cut, so the paste that follows moves the file and its
             // records go along.
             workspaceParts(m).fileOperations.copyProjectItem(url("main.py"), true);
             workspaceParts(m).fileOperations.pasteProjectItem(url("pkg"));
         },
         {"breakpoint:gone.py:2:1", "breakpoint:pkg/b.py:7:1", "breakpoint:pkg/main.py:2:1", "bookmark:pkg/main.py:3:5",
          "breakpoint:pkg2/c.py:1:1"},
         {"main.py", "pkg/main.py"},
         "breakpoint:pkg/main.py:2:1"},
        {"rename onto the place of a deleted file: the moved breakpoint wins",
         [this](QuelboWorkspaceModel &m) { workspaceParts(m).fileOperations.renameProjectItem(url("main.py"), "gone.py"); },
         {"breakpoint:gone.py:2:1", "bookmark:gone.py:3:5", "breakpoint:pkg/b.py:7:1", "breakpoint:pkg2/c.py:1:1"},
         {"main.py", "gone.py"},
         "breakpoint:gone.py:2:1"},
        {"move to the Trash keeps the records",
         [this](QuelboWorkspaceModel &m) { workspaceParts(m).fileOperations.moveProjectItemToTrash(url("pkg2")); },
         {"breakpoint:gone.py:2:1", "breakpoint:main.py:2:1", "bookmark:main.py:3:5", "breakpoint:pkg/b.py:7:1",
          "breakpoint:pkg2/c.py:1:1"},
         {},
         "breakpoint:main.py:2:1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from an empty project folder, since the case before has renamed, moved or trashed
        // some of the files.
        QDir(projectPath).removeRecursively();
        write("main.py", "a = 1\nb = 2\nc = 3\n");
        write("pkg/b.py", "");
        write("pkg2/c.py", "");
        auto model = makeModel();
        workspaceParts(*model).bookmarksModel.setBookmarks(initial);
        // Stores the starting list as well, so the model opened at the end has something to read
        // even after an operation that leaves the records alone.
        workspaceParts(*model).bookmarksModel.persist();
        updates.clear();

        c.act(*model);

        ASSERT_FALSE(model->errorMessage().has_value()) << model->errorMessage()->toStdString();
        // The list is sorted again after a move: with main.py renamed to app.py, its records go
        // from behind gone.py to the front.
        EXPECT_EQ(readable(ids(workspaceParts(*model).bookmarksModel.bookmarks())), readable(c.ids));
        // The condition travels with its breakpoint.
        for (const auto &breakpoint : workspaceParts(*model).bookmarksModel.breakpoints()) {
            // Only the breakpoint named by the case may hold the condition; the others must have
            // none.
            const auto expected = breakpoint.id() == c.conditioned ? std::optional(QStringLiteral("a > 0")) : std::nullopt;
            EXPECT_EQ(breakpoint.condition.value_or("(none)").toStdString(), expected.value_or("(none)").toStdString())
                << breakpoint.id().toStdString();
        }
        QStringList heard;
        for (const auto &update : std::as_const(updates)) {
            heard << model->relativePath(update.fileURL);
            // Each update, the one for the old path included, already carries the final
            // breakpoints, so the list has to be complete before the first one is sent.
            EXPECT_EQ(readable(ids(update.breakpoints)), readable(ids(workspaceParts(*model).bookmarksModel.breakpoints())));
        }
        EXPECT_EQ(readable(heard), readable(c.debuggerHeard));
        // Stored as shown: a window opened afterwards has the same list.
        auto reopened = makeModel();
        EXPECT_EQ(readable(ids(workspaceParts(*reopened).bookmarksModel.bookmarks())), readable(c.ids));
    }
}

TEST_F(BookmarksTest, ShowingTheBookmarksPanelUsesTheLowerSlotAndIsRemembered)
{
    auto model = makeModel();
    // Selects the project tool first, so the bookmarks panel opens in a window where another tool
    // has already been chosen.
    workspaceParts(*model).layoutModel.selectToolWindow(QuelboToolWindowID::project);
    workspaceParts(*model).bookmarksModel.showPanel();
    EXPECT_EQ(model->layout().leftBottomTool, QuelboToolWindowID::bookmarks);
    EXPECT_EQ(model->layout().focusedLeftSlot, QuelboLeftSlot::bottom);
    EXPECT_TRUE(model->layout().sidebarVisible);
    using Key = QuelboWorkspaceWindowStateStore::Key;
    EXPECT_EQ(workspaceParts(*model).workspaceState.string(Key::leftBottomTool), QStringLiteral("bookmarks"));
    // The fallback given is false, so a value that was never stored fails the check.
    EXPECT_TRUE(workspaceParts(*model).workspaceState.boolValue(Key::leftBottomVisible, false));
    EXPECT_TRUE(workspaceParts(*model).workspaceState.boolValue(Key::leftContentVisible, false));
}

} // namespace
