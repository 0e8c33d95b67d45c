#include "WorkspaceModelFixture.h"

#include "apps/quelbo/workspace/chrome/QuelboWorkspaceWindowStateStore.h"
#include "apps/quelbo/workspace/model/QuelboNativeAssistantModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

namespace {

// Remembers what the window told its debugger.
class RecordingDebugger : public QuelboDebugSessionModel {
public:
    struct Update {
        QList<QuelboBookmark> breakpoints;
        QUrl fileURL;
    };
    QList<Update> *updates = nullptr;
    void updateBreakpoints(const QList<QuelboBookmark> &breakpoints, const QUrl &fileURL) override
    {
        QuelboDebugSessionModel::updateBreakpoints(breakpoints, fileURL);
        updates->append({breakpoints, fileURL});
    }
};

class BookmarksTest : public WorkspaceModelTest {
protected:
    void SetUp() override
    {
        WorkspaceModelTest::SetUp();
        makeDebugger = [this] {
            auto debugger = std::make_unique<RecordingDebugger>();
            debugger->updates = &updates;
            return debugger;
        };
        write("main.py", "a = 1\nb = 2\nc = 3\n");
        write("pkg/b.py", "");
    }
    std::unique_ptr<QuelboNativeWorkspaceModel> modelAt(qint64 line, qint64 column)
    {
        auto model = makeModel();
        model->openFile(url("main.py"));
        KelACEEditorStatus status;
        status.line = line;
        status.column = column;
        model->setEditorStatus(status);
        return model;
    }
    QString stored(const QuelboNativeWorkspaceModel &model) const
    {
        return defaults.value(model.bookmarksStorageKey()).toString();
    }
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
    model->addBookmarkAtCursor();
    model->toggleBreakpointAtCursor();
    ASSERT_TRUE(model->documents().selectedFileURL);
    // Column before kind: the breakpoint sits at column 1.
    EXPECT_EQ(ids(model->project().bookmarks), (QStringList{"breakpoint:main.py:3:1", "bookmark:main.py:3:5"}));

    // The same place again changes nothing and writes nothing.
    const QString before = stored(*model);
    defaults.setValue(model->bookmarksStorageKey(), QStringLiteral("sentinel"));
    QSignalSpy changed(model.get(), &QuelboNativeWorkspaceModel::changed);
    model->addBookmarkAtCursor();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(stored(*model), QStringLiteral("sentinel"));
    defaults.setValue(model->bookmarksStorageKey(), before);

    // A caret reported at 0 counts as the first line and column.
    KelACEEditorStatus origin;
    origin.line = 0;
    origin.column = 0;
    model->setEditorStatus(origin);
    model->addBookmarkAtCursor();
    EXPECT_EQ(ids(model->project().bookmarks).first(), QStringLiteral("bookmark:main.py:1:1"));
    // Bookmarks never reach the debugger; the toggle did once.
    EXPECT_EQ(updates.size(), 1);
    // A breakpoint given as the list's own element keeps its file for the debugger.
    updates.clear();
    model->applyBreakpointCondition(QStringLiteral("a"), model->project().bookmarks[1]);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates.first().fileURL, url("main.py"));

    const auto storedList = QJsonDocument::fromJson(stored(*model).toUtf8()).array();
    EXPECT_EQ(storedList.size(), 3);
}

TEST_F(BookmarksTest, WithoutASelectedFileNothingIsAdded)
{
    auto model = makeModel();
    model->closeFileWithoutSaving(url("main.py"));
    ASSERT_FALSE(model->documents().selectedFileURL);
    model->addBookmarkAtCursor();
    model->toggleBreakpointAtCursor();
    EXPECT_TRUE(model->project().bookmarks.isEmpty());
    EXPECT_TRUE(updates.isEmpty());
}

TEST_F(BookmarksTest, RemovingABreakpointIgnoresItsConditionAndTellsTheDebugger)
{
    auto model = modelAt(2, 1);
    model->toggleBreakpointAtCursor();
    model->addBookmarkAtCursor();
    model->toggleBreakpoint(url("pkg/b.py"), 7);
    model->applyBreakpointCondition(QStringLiteral("b > 1"), QuelboBookmark{"main.py", 2, 1, QuelboBookmark::Kind::breakpoint, {}});
    updates.clear();

    model->removeBookmark(QuelboBookmark{"main.py", 2, 1, QuelboBookmark::Kind::breakpoint, std::nullopt});
    EXPECT_EQ(ids(model->project().bookmarks), (QStringList{"bookmark:main.py:2:1", "breakpoint:pkg/b.py:7:1"}));
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates.first().fileURL, url("main.py"));
    EXPECT_EQ(ids(updates.first().breakpoints), QStringList{"breakpoint:pkg/b.py:7:1"});

    // A bookmark's removal is stored but not sent; the record may be the
    // list's own element.
    model->removeBookmark(model->project().bookmarks.first());
    EXPECT_EQ(updates.size(), 1);
    auto again = makeModel();
    EXPECT_EQ(ids(again->project().bookmarks), QStringList{"breakpoint:pkg/b.py:7:1"});
}

TEST_F(BookmarksTest, ConditionsAreTrimmedClearedAndOnlyForBreakpointsInTheList)
{
    auto model = modelAt(2, 1);
    model->toggleBreakpointAtCursor();
    model->addBookmarkAtCursor();
    const QuelboBookmark breakpoint{"main.py", 2, 1, QuelboBookmark::Kind::breakpoint, std::nullopt};
    struct Case {
        std::optional<QString> given;
        std::optional<QString> kept;
    };
    const QList<Case> cases = {
        {QStringLiteral(" x > 1 \n"), QStringLiteral("x > 1")},
        {QStringLiteral(" \n\t "), std::nullopt},
        {QStringLiteral("y"), QStringLiteral("y")},
        {std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        updates.clear();
        model->applyBreakpointCondition(c.given, breakpoint);
        EXPECT_EQ(model->breakpoints().first().condition, c.kept) << c.given.value_or("(none)").toStdString();
        ASSERT_EQ(updates.size(), 1);
        EXPECT_EQ(updates.first().breakpoints.first().condition, c.kept);
    }

    // A bookmark takes no condition; a breakpoint no longer listed is dropped.
    updates.clear();
    const QString before = stored(*model);
    model->applyBreakpointCondition(QStringLiteral("z"), QuelboBookmark{"main.py", 2, 1, QuelboBookmark::Kind::bookmark, {}});
    model->applyBreakpointCondition(QStringLiteral("z"), QuelboBookmark{"main.py", 9, 1, QuelboBookmark::Kind::breakpoint, {}});
    EXPECT_TRUE(updates.isEmpty());
    EXPECT_EQ(stored(*model), before);
    EXPECT_EQ(model->project().bookmarks.size(), 2);
}

TEST_F(BookmarksTest, ShowingTheBookmarksPanelUsesTheLowerSlotAndIsRemembered)
{
    auto model = makeModel();
    model->selectToolWindow(QuelboToolWindowID::project);
    model->showBookmarksPanel();
    EXPECT_EQ(model->layout().leftBottomTool, QuelboToolWindowID::bookmarks);
    EXPECT_EQ(model->layout().focusedLeftSlot, QuelboLeftSlot::bottom);
    EXPECT_TRUE(model->layout().sidebarVisible);
    using Key = QuelboWorkspaceWindowStateStore::Key;
    EXPECT_EQ(model->workspaceState().string(Key::leftBottomTool), QStringLiteral("bookmarks"));
    EXPECT_TRUE(model->workspaceState().boolValue(Key::leftBottomVisible, false));
    EXPECT_TRUE(model->workspaceState().boolValue(Key::leftContentVisible, false));
}

TEST_F(BookmarksTest, TheAssistantModelIsMadeOnceOnFirstUse)
{
    auto model = makeModel();
    QuelboNativeAssistantModel *first = &model->assistantModel();
    first->setStatus(QStringLiteral("Connected"));
    EXPECT_EQ(&model->assistantModel(), first);
    EXPECT_EQ(model->assistantModel().status(), QStringLiteral("Connected"));
}

} // namespace
