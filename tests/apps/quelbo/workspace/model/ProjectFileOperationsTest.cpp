/*
 * Runs the project's file operations on a real folder in a temporary home and checks both the disk
 * and what the operations tell their host. RecordingHost plays the window: the operations read the
 * project, selection, unsaved flag and open files from it and write their results back, so a test
 * sets its fields, calls an operation and compares the fields afterwards. A refusal leaves the
 * disk alone and shows as an error message, or as no message at all where the request is simply
 * ignored. Copy and cut leave a clipboard behind in the operations object, so a paste depends on
 * the calls made before it.
 */
#include "apps/quelbo/workspace/model/QuelboProjectFileOperations.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "support/TempHome.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Plays the window's model: plain fields, and a log of the calls that are
// not state.
class RecordingHost : public QuelboProjectFileOperations::Host {
public:
    QUrl project;
    std::optional<QUrl> selected;
    bool dirty = false;
    QList<QUrl> open;
    // Empty until a message is reported. Tests reset it between steps so that an earlier message
    // cannot satisfy a later check.
    std::optional<QString> error;
    bool canPaste = false;
    int treeRefreshes = 0;
    QList<QUrl> opened;
    QList<QPair<QUrl, QUrl>> moves;
    QList<QPair<QUrl, QUrl>> bookmarkMoves;
    QHash<QString, QString> perFileState; // standardized path -> value
    int mcpWrites = 0;
    std::optional<QUrl> reloadConfirmation;
    // Keyed by local file path, not by URL.
    QHash<QString, QString> savedTexts;
    int editorRevision = 0;
    int editorReloads = 0;

    QUrl projectURL() const override { return project; }
    std::optional<QUrl> selectedFileURL() const override { return selected; }
    bool isDirty() const override { return dirty; }
    QList<QUrl> openFiles() const override { return open; }
    void setErrorMessage(const QString &message) override { error = message; }
    void setCanPasteProjectItem(bool value) override { canPaste = value; }
    void refreshProjectTree() override { ++treeRefreshes; }
    void openFile(const QUrl &url) override { opened.append(url); }
    void setOpenFiles(const QList<QUrl> &files) override { open = files; }
    void setSelectedFileURL(const std::optional<QUrl> &url) override { selected = url; }
    void setIsDirty(bool value) override { dirty = value; }
    void documentDidMove(const QUrl &from, const QUrl &to) override { moves.append({from, to}); }
    // Moves the stored values to the paths that map answers. An entry for which map answers
    // nothing is dropped, so the caller has to return the same URL for a file that should keep its
    // value. Renaming src to lib turns the key src/pkg/m.py into lib/pkg/m.py, while trashing pkg
    // loses the entry of pkg/m.py.
    void remapPerFileStates(const std::function<std::optional<QUrl>(const QUrl &)> &map) override
    {
        // Filled separately because inserting into or removing from a QHash during the loop could
        // invalidate its iterator.
        QHash<QString, QString> next;
        for (auto it = perFileState.cbegin(); it != perFileState.cend(); ++it) {
            if (auto url = map(QUrl::fromLocalFile(it.key())))
                next.insert(url->toLocalFile(), it.value());
        }
        perFileState = next;
    }
    void moveBookmarks(const QUrl &from, const QUrl &to) override { bookmarkMoves.append({from, to}); }
    void writeMCPState() override { ++mcpWrites; }
    std::optional<QUrl> reloadDiscardConfirmationURL() const override { return reloadConfirmation; }
    void setReloadDiscardConfirmationURL(const std::optional<QUrl> &url) override { reloadConfirmation = url; }
    void recordReloadedText(const QUrl &url, const QString &text) override { savedTexts.insert(url.toLocalFile(), text); }
    void incrementEditorRevision() override { ++editorRevision; }
    void reloadDocumentFromDisk() override { ++editorReloads; }
};

// Gives each test an empty project folder and a host that points at it. The helpers take paths
// relative to that folder and hand back the URLs the operations expect.
class ProjectFileOperationsTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        root = home.path() + "/project";
        QDir().mkpath(root);
        host.project = QUrl::fromLocalFile(root);
    }

    QUrl url(const QString &relative) const { return QUrl::fromLocalFile(root + "/" + relative); }
    // Creates missing parent folders and replaces a file that is already there. The file is closed
    // when f goes out of scope, so the bytes are on disk before an operation looks at them.
    QUrl file(const QString &relative, const QByteArray &bytes = "x\n")
    {
        const QString path = root + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return QUrl::fromLocalFile(path);
    }
    QUrl folder(const QString &relative)
    {
        QDir().mkpath(root + "/" + relative);
        return url(relative);
    }
    bool exists(const QString &relative) const { return QFileInfo::exists(root + "/" + relative); }
    // A missing file and an empty one both give empty bytes. Comparing with non-empty text
    // therefore also proves that the file exists.
    QByteArray read(const QString &relative) const
    {
        QFile f(root + "/" + relative);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString root;
    RecordingHost host;
    // Declared after host, because it is constructed with a reference to it and must be destroyed
    // first. The project URL is set later, in SetUp, so the operations have to ask the host for it
    // when they run.
    QuelboProjectFileOperations operations{host};
};

// The first name carries no number and the second is untitled2.py. With both taken the search goes
// on to untitled3.py, which is written with its starting line, opened, and followed by one refresh
// of the tree.
TEST_F(ProjectFileOperationsTest, UntitledPythonFilesTakeTheNextFreeNumber)
{
    file("untitled.py");
    file("untitled2.py");
    const auto created = operations.createPythonFile();
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(*created, url("untitled3.py"));
    EXPECT_EQ(read("untitled3.py"), "# New Python file\n");
    EXPECT_EQ(host.opened, QList<QUrl>{url("untitled3.py")});
    EXPECT_EQ(host.treeRefreshes, 1);
}

TEST_F(ProjectFileOperationsTest, NamedPythonFilesNeedAValidNameEndingInPy)
{
    auto notPython = operations.createPythonFileNamed("notes.txt");
    ASSERT_FALSE(notPython.has_value());
    EXPECT_EQ(notPython.error().kind, QuelboProjectFileError::Kind::invalidFileName);
    // A wrong ending is reported through the returned error alone. The name with a slash below
    // fails the general name rule instead, and that one does put a message in the host.
    EXPECT_FALSE(host.error.has_value());

    auto slash = operations.createPythonFileNamed("a/b.py");
    ASSERT_FALSE(slash.has_value());
    EXPECT_EQ(host.error, "Enter a valid file or folder name.");

    folder("src");
    // The blanks around the name are trimmed, the ending is compared without regard to case, and
    // the spelling the user typed is kept.
    auto created = operations.createPythonFileNamed(" Tool.PY ");
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(*created, url("Tool.PY")); // always in the project folder itself
}

// Names are trimmed before they are judged, so " .. " is refused like ".." and a name of blanks
// counts as empty. A slash would lead into another folder, and a NUL character cannot be part of a
// path. A leading dot, a colon and letters outside ASCII are accepted.
TEST_F(ProjectFileOperationsTest, ItemNamesAreOnePathComponent)
{
    const struct {
        QString name;
        // The trimmed name that is expected back, or nothing where the name is refused.
        std::optional<QString> accepted;
    } cases[] = {
        {"   ", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {" .. ", std::nullopt},
        {"a/b", std::nullopt},
        {QString("a") + QChar(0) + "b", std::nullopt},
        {"  name.py \n", "name.py"},
        {".env", ".env"},
        {"a:b", "a:b"},
        {"naïve.py", "naïve.py"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboProjectFileOperations::validItemName(c.name), c.accepted) << c.name.toStdString();
}

// The number goes before the extension, so notes.txt becomes notes_1.txt and the existing file
// keeps its content. A folder gets it at the end of its name: the second data becomes data_1.
TEST_F(ProjectFileOperationsTest, NewItemsTakeANumberedNameInsteadOfFailing)
{
    const QUrl docs = folder("docs");
    file("docs/notes.txt", "keep");
    operations.createProjectItem(docs, "notes.txt", false);
    EXPECT_TRUE(exists("docs/notes_1.txt"));
    EXPECT_EQ(read("docs/notes.txt"), "keep");
    EXPECT_EQ(host.opened, QList<QUrl>{url("docs/notes_1.txt")});

    operations.createProjectItem(docs, "data", true);
    operations.createProjectItem(docs, "data", true);
    EXPECT_TRUE(QFileInfo(root + "/docs/data").isDir());
    EXPECT_TRUE(QFileInfo(root + "/docs/data_1").isDir());
    EXPECT_EQ(host.opened.size(), 1); // folders are not opened

    QTemporaryDir outside;
    // A parent folder outside the project is ignored, and no file may appear there.
    operations.createProjectItem(QUrl::fromLocalFile(outside.path()), "x.py", false);
    EXPECT_FALSE(QFileInfo::exists(outside.path() + "/x.py"));
    // This path is the project's own with a 2 appended. It begins with the same characters without
    // lying inside the project, so comparing bare string prefixes would wrongly let it through.
    operations.createProjectItem(QUrl::fromLocalFile(root + "2"), "x.py", false);
    EXPECT_FALSE(QFileInfo::exists(root + "2/x.py"));
}

TEST_F(ProjectFileOperationsTest, RenameRefusals)
{
    const QUrl a = file("a.py");
    file("b.py");
    // Renaming an item to the name it already has is no error and no work: there is no message and
    // the tree is not refreshed.
    operations.renameProjectItem(a, "a.py");
    EXPECT_FALSE(host.error.has_value());
    EXPECT_EQ(host.treeRefreshes, 0);

    operations.renameProjectItem(a, "b.py");
    EXPECT_EQ(host.error, "An item named “b.py” already exists.");

    for (const QString &bad : {QString(".."), QString("x/y.py"), QString(" ")}) {
        // Cleared in each round, otherwise the message from the previous bad name would pass the
        // check for this one.
        host.error.reset();
        operations.renameProjectItem(a, bad);
        EXPECT_EQ(host.error, "Enter a valid file or folder name.");
    }

    host.error.reset();
    // The project folder itself cannot be renamed. The request is dropped without a message,
    // unlike the bad names above.
    operations.renameProjectItem(host.project, "other");
    EXPECT_FALSE(host.error.has_value());
    EXPECT_TRUE(QFileInfo::exists(root));
    EXPECT_TRUE(exists("a.py"));
    EXPECT_TRUE(exists("b.py"));
}

// The unsaved file lies two levels below the renamed folder, so the refusal must look for the
// selected file anywhere under the item and not just compare it with the item.
TEST_F(ProjectFileOperationsTest, RenamingAFolderWithTheUnsavedOpenFileIsRefused)
{
    const QUrl src = folder("src");
    const QUrl m = file("src/pkg/m.py");
    host.selected = m;
    host.open = {m};
    host.dirty = true;
    operations.renameProjectItem(src, "lib");
    EXPECT_EQ(host.error, "Save the open file before renaming this item.");
    EXPECT_TRUE(exists("src/pkg/m.py"));
}

// Open tabs, selection and per-file state must all follow the files to their new paths. Otherwise
// they would point at files that no longer exist.
TEST_F(ProjectFileOperationsTest, RenamingAFolderCarriesItsOpenTabsAlong)
{
    const QUrl src = folder("src");
    const QUrl first = file("first.py");
    const QUrl m = file("src/pkg/m.py");
    // The folder src2 shares its first letters with src but is a sibling. Its tab and its state
    // must come through the rename untouched.
    const QUrl other = file("src2/o.py");
    host.open = {first, m, other};
    host.selected = m;
    host.perFileState.insert(m.toLocalFile(), "split");
    host.perFileState.insert(other.toLocalFile(), "preview");

    operations.renameProjectItem(src, "lib");
    EXPECT_FALSE(host.error.has_value());
    EXPECT_TRUE(exists("lib/pkg/m.py"));
    // The moved file keeps its position between the two other tabs.
    EXPECT_EQ(host.open, (QList<QUrl>{first, url("lib/pkg/m.py"), other}));
    EXPECT_EQ(host.selected, url("lib/pkg/m.py"));
    // A move is reported for the open file that changed its path, not for the folder and not for
    // the tabs that stayed.
    EXPECT_EQ(host.moves, (QList<QPair<QUrl, QUrl>>{{m, url("lib/pkg/m.py")}}));
    EXPECT_EQ(host.perFileState.value(root + "/lib/pkg/m.py"), "split");
    EXPECT_EQ(host.perFileState.value(root + "/src2/o.py"), "preview");
    // One state write and one tree refresh cover the whole rename.
    EXPECT_EQ(host.mcpWrites, 1);
    EXPECT_EQ(host.treeRefreshes, 1);
}

TEST_F(ProjectFileOperationsTest, DuplicateMakesANumberedCopyAndOpensFiles)
{
    const QUrl a = file("a.py", "print(1)\n");
    operations.duplicateProjectItem(a);
    EXPECT_EQ(read("a_1.py"), "print(1)\n");
    EXPECT_EQ(host.opened, QList<QUrl>{url("a_1.py")});

    const QUrl pkg = folder("pkg");
    // Qt's directory listings leave out dot files unless hidden entries are asked for, so a folder
    // copy could lose this file unnoticed.
    file("pkg/.hidden", "h");
    operations.duplicateProjectItem(pkg);
    EXPECT_EQ(read("pkg_1/.hidden"), "h");
    // Still the one entry from a.py: a duplicated folder is not opened.
    EXPECT_EQ(host.opened.size(), 1);
}

// The source still occupies a.py when the target name is chosen, so the file ends up as a_1.py.
// Tab and selection follow it as in a rename. A cut is good for one paste, after which the
// clipboard is empty.
TEST_F(ProjectFileOperationsTest, CutAndPasteIntoItsOwnFolderTakesTheNextFreeName)
{
    const QUrl a = file("a.py", "A");
    host.open = {a};
    host.selected = a;
    operations.copyProjectItem(a, true);
    EXPECT_TRUE(host.canPaste);
    ASSERT_NE(QGuiApplication::clipboard(), nullptr);
    // The item also goes to the system clipboard as a file URL, next to the entry the operations
    // keep for themselves.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->urls(), QList<QUrl>{a});

    operations.pasteProjectItem(host.project);
    EXPECT_FALSE(exists("a.py"));
    EXPECT_EQ(read("a_1.py"), "A");
    EXPECT_EQ(host.selected, url("a_1.py"));
    EXPECT_EQ(host.open, QList<QUrl>{url("a_1.py")});
    EXPECT_FALSE(host.canPaste);
    EXPECT_FALSE(operations.projectClipboard().has_value());
}

// A copy stays on the clipboard after a paste. In other the first paste finds a.py free and the
// second takes a_1.py. In the project folder the source itself holds a.py, so the paste there
// takes a_1.py as well.
TEST_F(ProjectFileOperationsTest, CopyPastesAgainAndAgain)
{
    const QUrl a = file("a.py", "A");
    const QUrl other = folder("other");
    operations.copyProjectItem(a, false);
    operations.pasteProjectItem(other);
    operations.pasteProjectItem(other);
    operations.pasteProjectItem(host.project);
    EXPECT_EQ(read("other/a.py"), "A");
    EXPECT_EQ(read("other/a_1.py"), "A");
    EXPECT_EQ(read("a_1.py"), "A");
    EXPECT_TRUE(exists("a.py"));
    EXPECT_TRUE(host.canPaste);
}

TEST_F(ProjectFileOperationsTest, PasteRefusals)
{
    const QUrl pkg = folder("pkg");
    const QUrl inner = folder("pkg/inner");
    const QUrl note = file("note.txt");
    operations.copyProjectItem(pkg, false);
    // The target is a folder below the copied one, so copying would feed on its own output. The
    // clipboard is kept, and the user can still choose another target. Pasting into pkg itself
    // keeps it too.
    operations.pasteProjectItem(inner);
    EXPECT_EQ(host.error, "A folder cannot be pasted inside itself.");
    EXPECT_TRUE(host.canPaste);
    operations.pasteProjectItem(pkg);
    EXPECT_TRUE(host.canPaste);

    host.error.reset();
    operations.pasteProjectItem(note); // onto a file: the clipboard goes, silently
    EXPECT_FALSE(host.error.has_value());
    EXPECT_FALSE(host.canPaste);
    // A valid target now, yet nothing is pasted. This shows that the clipboard entry itself is
    // gone and not just the flag in the host.
    operations.pasteProjectItem(host.project);
    EXPECT_FALSE(exists("pkg_1"));

    // A cut of the unsaved open file waits for a save.
    const QUrl open = file("open.py");
    host.selected = open;
    host.dirty = true;
    operations.copyProjectItem(open, true);
    operations.pasteProjectItem(pkg);
    EXPECT_EQ(host.error, "Save the open file before moving this item.");
    EXPECT_TRUE(exists("open.py"));
    // The cut stays on the clipboard, so the same paste can be repeated once the file is saved.
    EXPECT_TRUE(host.canPaste);
}

// Copying a path replaces what the system clipboard holds, so the pending cut is given up with it.
// Keeping it would let a later paste move a file the user no longer has on the clipboard.
TEST_F(ProjectFileOperationsTest, CopyingAPathClearsTheClipboard)
{
    const QUrl app = file("src/app.py");
    operations.copyProjectItem(app, true);
    operations.copyRelativeProjectItemPath(app);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "src/app.py");
    EXPECT_FALSE(host.canPaste);
    // The project folder has no path relative to itself, so it is written as a dot.
    operations.copyRelativeProjectItemPath(host.project);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), ".");
    // This call takes a plain string and copies it as it stands. The path need not lie in the
    // project or exist.
    operations.copyProjectItemPath("/abs/path.py");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "/abs/path.py");
}

TEST_F(ProjectFileOperationsTest, TrashMovesTheSelectionIntoTheFreedesktopTrash)
{
    const QUrl a = file("a.py", "A");
    const QUrl pkg = folder("pkg");
    const QUrl m = file("pkg/m.py", "M");
    host.open = {a, m};
    host.selected = m;
    host.perFileState.insert(m.toLocalFile(), "split");

    operations.moveProjectItemToTrash(pkg);
    // The streamed part is evaluated when the check fails, and then error holds a value, so
    // dereferencing it here is fine.
    EXPECT_FALSE(host.error.has_value()) << host.error->toStdString();
    EXPECT_FALSE(exists("pkg"));
    EXPECT_EQ(host.open, QList<QUrl>{a});
    // The selected file went with its folder, so the selection falls back to the tab that is left.
    // Its per-file state is dropped rather than remapped.
    EXPECT_EQ(host.selected, a);
    EXPECT_TRUE(host.perFileState.isEmpty());

    // It is in the trash of the temporary home, with its info record.
    const QString trash = home.dataHome() + "/Trash";
    EXPECT_TRUE(QFileInfo::exists(trash + "/files/pkg/m.py"));
    EXPECT_TRUE(QFileInfo::exists(trash + "/info/pkg.trashinfo"));

    // This trashes the last open file. With no tab to fall back to, the selection becomes empty.
    operations.moveProjectItemToTrash(a);
    EXPECT_FALSE(host.selected.has_value());
    EXPECT_TRUE(host.open.isEmpty());
}

TEST_F(ProjectFileOperationsTest, TrashRefusesTheUnsavedOpenFileAndTheProject)
{
    const QUrl a = file("a.py");
    host.selected = a;
    host.dirty = true;
    operations.moveProjectItemToTrash(a);
    EXPECT_EQ(host.error, "Save the open file before moving this item to the Trash.");
    EXPECT_TRUE(exists("a.py"));
    // The flag is cleared so that the next refusal comes from the rule about the project folder
    // and not from the unsaved file. That one is silent.
    host.dirty = false;
    host.error.reset();
    operations.moveProjectItemToTrash(host.project);
    EXPECT_TRUE(QFileInfo::exists(root));
    EXPECT_FALSE(host.error.has_value());
}

TEST_F(ProjectFileOperationsTest, ReloadWithUnsavedChangesWaitsForConfirmation)
{
    const QUrl a = file("a.py", "on disk\r\n");
    host.selected = a;
    host.dirty = true;
    // With unsaved changes the request is only noted: the URL is parked in the host and the editor
    // is left alone until the user confirms.
    operations.reloadProjectItemFromDisk(a);
    EXPECT_EQ(host.reloadConfirmation, a);
    EXPECT_EQ(host.editorReloads, 0);

    // The confirmation is used up, the file counts as saved again, and the editor is told to load
    // the text anew.
    operations.reloadDiscardingChanges();
    EXPECT_FALSE(host.reloadConfirmation.has_value());
    EXPECT_FALSE(host.dirty);
    // The text is recorded with its CRLF line ending as it stands on disk, not converted.
    EXPECT_EQ(host.savedTexts.value(a.toLocalFile()), "on disk\r\n");
    EXPECT_EQ(host.editorRevision, 1);
    EXPECT_EQ(host.editorReloads, 1);

    // Confirming after another file was selected does nothing more.
    host.dirty = true;
    operations.requestReloadFromDisk();
    host.selected = file("b.py");
    operations.reloadDiscardingChanges();
    EXPECT_TRUE(host.dirty);
    EXPECT_EQ(host.editorReloads, 1);

    // Without unsaved changes there is nothing to lose, so the reload runs at once and needs no
    // confirmation.
    host.dirty = false;
    operations.requestReloadFromDisk();
    EXPECT_EQ(host.editorReloads, 2);
}

} // namespace
