// The tabs of a project window as a new model of the same project finds them:
// order, selection and each tab's caret; files gone, moved or outside the
// project; and the stored form itself.
#include "WorkspaceModelFixture.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/workspace/model/QuelboDocumentsFileOperationsHost.h"
#include "apps/quelbo/workspace/model/QuelboProjectFileOperations.h"
#include "apps/quelbo/workspace/model/QuelboStoredTabs.h"

#include <QTemporaryDir>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// Lists the tabs from left to right by file name alone, which is enough here as no two files of a
// test share a name.
QStringList tabNames(const QuelboWorkspaceModel &model)
{
    QStringList names;
    for (const QUrl &url : model.editorTabs().openFiles())
        names << url.fileName();
    return names;
}

// Three models of one project follow each other: the first sets tabs and carets, the second only
// opens and closes, the third has to find everything the first left.
TEST_F(WorkspaceModelTest, ANewModelOfTheProjectReopensItsTabsAtTheirCarets)
{
    write("main.py", "print('hi')\n");
    write("a.py", "one\ntwo\nthree\n");
    write("b.py", "b\nbb\nbbb\nbbbb\n");
    QTemporaryDir outside;
    const QString elsewhere = outside.filePath(QStringLiteral("notes.txt"));
    QFile note(elsewhere);
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("note\n");
    note.close();
    {
        auto model = makeModel();
        // Nothing is stored for the project yet, and the model opens main.py by itself. The tabs
        // below are added after it.
        ASSERT_EQ(tabNames(*model), QStringList{"main.py"});
        workspaceParts(*model).editorTabs.openFile(url("a.py"));
        // A caret status goes to the tab selected at that moment, so it is set after its file is
        // opened and before the next one is.
        workspaceParts(*model).documentState.setEditorStatus(QuelboEditorCaretStatus{3, 2});
        workspaceParts(*model).editorTabs.openFile(QUrl::fromLocalFile(elsewhere));
        workspaceParts(*model).editorTabs.openFile(url("b.py"));
        workspaceParts(*model).documentState.setEditorStatus(QuelboEditorCaretStatus{4, 3});
        model->teardown();
    }
    {
        // Closed again before any editor showed the file: the carets stay.
        auto quick = makeModel();
        quick->teardown();
    }
    auto model = makeModel();
    const auto places = workspaceParts(*model).editorTabs.tabPlaces();
    ASSERT_EQ(places.size(), 4);
    // The tabs are main.py, a.py, notes.txt and b.py, so a.py is at 1 and b.py at 3. No editor is
    // attached yet: these carets come from the stored tabs alone.
    EXPECT_EQ(places[1], (QuelboEditorTabsModel::TabPlace{url("a.py"), 3, 2}));
    EXPECT_EQ(places[3], (QuelboEditorTabsModel::TabPlace{url("b.py"), 4, 3}));
    attachEditor(*model, QStringLiteral("b\n"));
    EXPECT_EQ(tabNames(*model), (QStringList{"main.py", "a.py", "notes.txt", "b.py"}));
    EXPECT_TRUE(workspaceParts(*model).editorTabs.isSelected(url("b.py")));

    // The selected tab opened at its caret; another tab goes to its own the
    // first time it is selected, and after that wherever the editor keeps it.
    editor.calls.clear();
    // b.py is selected already, so opening it again must not move the caret; the single call
    // expected below belongs to a.py.
    workspaceParts(*model).editorTabs.openFile(url("b.py"));
    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    EXPECT_EQ(editor.calls, QStringList{QStringLiteral("reveal a.py:3:2")});
    workspaceParts(*model).editorTabs.openFile(url("main.py"));
    editor.calls.clear();
    // The stored caret of a.py was used up by the first visit. Revealing it again would throw the
    // user back from wherever the caret has gone since.
    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    EXPECT_TRUE(editor.calls.isEmpty()) << editor.calls.join(u',').toStdString();
}

TEST_F(WorkspaceModelTest, StoredTabsLeaveOutWhatIsGoneAndFollowARename)
{
    write("main.py", "print('hi')\n");
    write("a.py", "a\n");
    write("b.py", "b\n");
    {
        auto model = makeModel();
        workspaceParts(*model).editorTabs.openFile(url("a.py"));
        workspaceParts(*model).editorTabs.openFile(url("b.py"));
        // Renamed in the project tree while open: the stored tab follows.
        workspaceParts(*model).fileOperations.renameProjectItem(url("a.py"), QStringLiteral("renamed.py"));
        // The rename has to be on disk, or the next model would drop renamed.py as a missing file
        // and the test would fail for another reason.
        ASSERT_TRUE(QFileInfo::exists(file("renamed.py")));
    }
    // Removed while no model is alive, so the loss can only be noticed when the stored tabs are
    // read. b.py was opened last and is the selected one.
    QFile::remove(file("b.py"));
    {
        auto model = makeModel();
        EXPECT_EQ(tabNames(*model), (QStringList{"main.py", "renamed.py"}));
        // The selected tab went: the one before it is selected instead.
        EXPECT_TRUE(workspaceParts(*model).editorTabs.isSelected(url("renamed.py")));
        // A stored tab whose file is gone is dropped silently, without a message to the user.
        EXPECT_FALSE(model->errorMessage());
        // A window whose tabs were all closed comes back without any.
        workspaceParts(*model).editorTabs.closeFileWithoutSaving(url("main.py"));
        workspaceParts(*model).editorTabs.closeFileWithoutSaving(url("renamed.py"));
    }
    // No tabs stored and an empty list stored are two things: a first start opens main.py by
    // itself, but this one must not, although the file is still there.
    auto model = makeModel();
    EXPECT_TRUE(tabNames(*model).isEmpty());
    EXPECT_FALSE(workspaceParts(*model).editorTabs.selectedFileURL());
}

TEST(StoredTabs, DecodingKeepsTheFilesThereAndTheSelectionOnItsTab)
{
    QTemporaryDir project;
    for (const char *name : {"a.py", "b.py", "c.py"}) {
        // Opening for writing creates the file, and it closes at the end of the round; empty files
        // do, as their content plays no part.
        QFile f(project.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir(project.path()).mkdir(QStringLiteral("folder"));
    const QUrl projectURL = QUrl::fromLocalFile(project.path());
    // Line and column are the same for each stored tab, as the table is about paths and the
    // selection.
    const auto tab = [&](const QString &path) {
        return QJsonObject{{"relativePath", path}, {"line", 2}, {"column", 1}};
    };
    struct Case {
        const char *name;
        QString text;
        // No value means the whole text must be refused; an empty list means it is valid and holds
        // no tabs.
        std::optional<QStringList> tabs;
        // The position among the tabs that are left, not the stored one.
        qsizetype selected;
    };
    const auto stored = [](const QJsonArray &tabs, int selected) {
        return QString::fromUtf8(QJsonDocument(QJsonObject{{"tabs", tabs}, {"selected", selected}}).toJson());
    };
    // The stored selection counts dropped tabs too. With a.py, gone.py and c.py and 1 stored, the
    // selected tab is gone and the one before it, a.py at 0, takes over. With gone.py and b.py and
    // 1 stored, b.py stays selected but moves up to 0. A stored 5 with a single tab comes down to
    // 0.
    const QList<Case> cases = {
        {"all there", stored({tab("a.py"), tab("b.py"), tab("c.py")}, 1), QStringList{"a.py", "b.py", "c.py"}, 1},
        {"the selected one gone", stored({tab("a.py"), tab("gone.py"), tab("c.py")}, 1), QStringList{"a.py", "c.py"}, 0},
        {"the first one gone", stored({tab("gone.py"), tab("b.py")}, 1), QStringList{"b.py"}, 0},
        {"the selection past the end", stored({tab("a.py")}, 5), QStringList{"a.py"}, 0},
        {"a folder and an empty path", stored({tab("folder"), tab(""), tab("c.py")}, 2), QStringList{"c.py"}, 0},
        {"an absolute path", stored({tab(project.filePath("b.py"))}, 0), QStringList{"b.py"}, 0},
        {"none", stored({}, 0), QStringList{}, 0},
        {"not JSON", QStringLiteral("[a.py"), std::nullopt, 0},
        {"a place without its line", stored({QJsonObject{{"relativePath", "a.py"}}}, 0), std::nullopt, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = QuelboStoredTabs::decode(c.text, projectURL);
        // Both must agree before anything is read, since the refused texts have neither a decoded
        // value nor expected tabs.
        ASSERT_EQ(decoded.has_value(), c.tabs.has_value());
        if (!decoded)
            continue;
        QStringList names;
        for (const auto &place : decoded->tabs)
            names << place.fileURL.fileName();
        EXPECT_EQ(names, *c.tabs);
        EXPECT_EQ(decoded->selected, c.selected);
    }

    // What is written reads back the same.
    const QList<QuelboEditorTabsModel::TabPlace> tabs = {
        {QUrl::fromLocalFile(project.filePath("c.py")), 7, 3}, {QUrl::fromLocalFile(project.filePath("a.py")), 1, 1}};
    // The selection is handed over as a URL and comes back as a position: a.py is the second tab,
    // hence 1. The tabs are not in alphabetical order, so sorting them would show.
    const auto again = QuelboStoredTabs::decode(QuelboStoredTabs::encode(tabs, tabs[1].fileURL, projectURL), projectURL);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->tabs, tabs);
    EXPECT_EQ(again->selected, 1);
}

} // namespace
