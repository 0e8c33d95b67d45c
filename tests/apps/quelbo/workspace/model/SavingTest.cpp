/*
 * Runs saves of a workspace model against files on disk and checks the bytes, the dirty flag and
 * the messages that result. A test usually writes a file, opens it as a tab, attaches the
 * fixture's editor and asks documentSaving to save. The text written is the one the editor answers
 * with, while documentState only hears of loads and changes and keeps the dirty flag. A save ends
 * some time after the call, so results are read after waitForSaves or polled.
 */
#include "WorkspaceModelFixture.h"

#include <QFileDevice>

#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// Waits until the window has no save running or queued.
void waitForSaves(QuelboWorkspaceModel &model) { QTRY_VERIFY(!workspaceParts(model).documentSaving.isSaving()); }

} // namespace

TEST_F(WorkspaceModelTest, CrLfFileSavesByteExactAndKeepsItsMode)
{
    write("run.py", "old\r\n");
    // The execute bit is set before the save, so a save that put a new file in place without
    // carrying the mode over fails the last permission check.
    QFile::setPermissions(file("run.py"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto model = makeModel();
    workspaceParts(*model).editorTabs.openFile(url("run.py"));
    // The load and the change are reported by hand, since no real editor is there to do it; the
    // change is what makes the document dirty before the save.
    workspaceParts(*model).documentState.documentDidLoad(QStringLiteral("old\r\n"), url("run.py"));
    attachEditor(*model, QStringLiteral("print('é')\r\nx = 1\r\n\r\n"));
    workspaceParts(*model).documentState.documentTextDidChange(editor.content, url("run.py"));
    workspaceParts(*model).documentSaving.saveSelectedFile();
    waitForSaves(*model);
    // The é of the buffer is the two UTF-8 bytes c3 a9 on disk, and each CR LF stays two bytes,
    // the one of the empty last line included.
    EXPECT_EQ(read("run.py"), QByteArray("print('\xc3\xa9')\r\nx = 1\r\n\r\n"));
    EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());
    EXPECT_TRUE(QFileInfo(file("run.py")).permissions() & QFileDevice::ExeOwner);
    EXPECT_FALSE(model->errorMessage());
}

// One outside edit is answered with Reload and a second one with Overwrite, in the same window, so
// the first answer must leave nothing behind that decides the second.
TEST_F(WorkspaceModelTest, AnOutsideEditIsDetectedBeforeSaving)
{
    write("a.py", "v1\n");
    auto model = makeModel();
    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    workspaceParts(*model).documentState.documentDidLoad(QStringLiteral("v1\n"), url("a.py"));
    attachEditor(*model, QStringLiteral("mine\n"));
    workspaceParts(*model).documentState.documentTextDidChange(editor.content, url("a.py"));

    // Same second, same size: only the nanoseconds tell.
    write("a.py", "v2\n");
    // UTIME_OMIT leaves the access time alone and UTIME_NOW stamps the modification time afresh.
    // The size cannot give the edit away, as "v1\n" and "v2\n" are both three bytes.
    struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file("a.py")).constData(), times, 0), 0);

    workspaceParts(*model).documentSaving.saveSelectedFile();
    waitForSaves(*model);
    // The save has ended without writing: the disk keeps the outside text, and the URL of the file
    // waits for the user's answer.
    EXPECT_EQ(read("a.py"), QByteArray("v2\n"));
    EXPECT_EQ(workspaceParts(*model).documentSaving.externalChangeConfirmationURL(), url("a.py"));

    // Cancel leaves both; Reload takes the disk's text.
    EXPECT_TRUE(workspaceParts(*model).documentSaving.externalChangePromptURL());
    // Neither the buffer nor the disk has changed, so saving again runs into the same difference
    // and there is a conflict for Reload to settle.
    workspaceParts(*model).documentSaving.saveSelectedFile();
    waitForSaves(*model);
    workspaceParts(*model).documentSaving.reloadExternalChange();
    EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());
    // The disk's text goes into the editor as an edit Undo takes back.
    EXPECT_EQ(editor.calls.last(), QStringLiteral("replace"));
    // Buffer and disk hold the same text again, which is why the document counts as clean although
    // nothing was saved.
    EXPECT_EQ(editor.content, QStringLiteral("v2\n"));

    // Overwrite writes the buffer without asking again.
    write("a.py", "v3 longer\n");
    // Reload left v2 in the editor. New text has to be typed and reported, or buffer and document
    // would not differ from what was just loaded.
    editor.content = QStringLiteral("mine\n");
    workspaceParts(*model).documentState.documentTextDidChange(editor.content, url("a.py"));
    workspaceParts(*model).documentSaving.saveSelectedFile();
    waitForSaves(*model);
    ASSERT_TRUE(workspaceParts(*model).documentSaving.externalChangeConfirmationURL());
    workspaceParts(*model).documentSaving.overwriteExternalChange();
    // Overwrite only starts the write, so the disk is polled first; waiting for the save to end
    // then lets the dirty flag settle before it is read.
    QTRY_COMPARE(read("a.py"), QByteArray("mine\n"));
    waitForSaves(*model);
    EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());
    EXPECT_FALSE(workspaceParts(*model).documentSaving.externalChangeConfirmationURL()) << "Overwrite asks only once";
}

TEST_F(WorkspaceModelTest, ImagesAndBinariesAreNeverWritten)
{
    // The length is passed because the data holds a zero byte; without it the array would end
    // after ff. That first byte never occurs in UTF-8.
    write("blob.dat", QByteArray("\xff\x00\x81", 3));
    auto model = makeModel();
    workspaceParts(*model).editorTabs.openFile(url("blob.dat"));
    // The editor does offer text, so the file stays as it was because the save refuses it and not
    // for want of something to write.
    attachEditor(*model, QStringLiteral("text"));
    workspaceParts(*model).documentSaving.saveSelectedFile();
    waitForSaves(*model);
    EXPECT_EQ(read("blob.dat"), QByteArray("\xff\x00\x81", 3));
    EXPECT_EQ(model->errorMessage(),
              QStringLiteral("blob.dat is not a text file. Quelbo opens it read-only so saving cannot re-encode and corrupt it."));
}

// What the editor reports while a save runs decides the flag after it. The
// save's answer holds "b"; then the report arrives, and the editor shows
// its text from then on: typing the save did not hold keeps the file dirty,
// a late report of the very text being saved leaves it clean.
TEST_F(WorkspaceModelTest, AnEditReportedDuringASaveDecidesTheFlagAfterIt)
{
    struct Case {
        const char *name;
        QString reported;
        bool dirtyAfter;
    };
    const Case cases[] = {
        {"typing during the save", QStringLiteral("bc\n"), true},
        {"the saved text reported late", QStringLiteral("b\n"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write("a.py", "a\n");
        auto model = makeModel();
        workspaceParts(*model).editorTabs.openFile(url("a.py"));
        workspaceParts(*model).documentState.documentDidLoad(QStringLiteral("a\n"), url("a.py"));
        attachEditor(*model, QStringLiteral("b\n"));
        workspaceParts(*model).documentState.documentTextDidChange(QStringLiteral("b\n"), url("a.py"));
        bool answered = false;
        // The first call finds answered false and only sends the report, so the editor still holds
        // "b" for the save. Later calls find it true and put the reported text into the editor.
        editor.beforeAnswer = [&] {
            if (std::exchange(answered, true))
                editor.content = c.reported;
            else
                workspaceParts(*model).documentState.documentTextDidChange(c.reported, url("a.py"));
        };
        workspaceParts(*model).documentSaving.saveSelectedFile();
        waitForSaves(*model);
        // The callback refers to locals of this round, and the editor outlives them; it has to go
        // before the model and the flag are destroyed.
        editor.beforeAnswer = nullptr;
        // Both cases write the same bytes. What arrived during the save changes only the flag,
        // never what is written.
        EXPECT_EQ(read("a.py"), QByteArray("b\n"));
        EXPECT_EQ(workspaceParts(*model).documentState.isDirty(), c.dirtyAfter);
    }
}

TEST_F(WorkspaceModelTest, SavesOfOneWindowRunOneAfterAnother)
{
    write("a.py", "a\n");
    auto model = makeModel();
    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    attachEditor(*model, QStringLiteral("first\n"));
    QStringList order;
    // The callback reads the file at the moment it runs. If the second save could start before the
    // first was done, this one might already find "second".
    workspaceParts(*model).documentSaving.saveSelectedFile(false, [&] { order << QString::fromUtf8(read("a.py")); });
    editor.content = QStringLiteral("second\n");
    workspaceParts(*model).documentSaving.saveSelectedFile(false, [&] { order << QString::fromUtf8(read("a.py")); });
    waitForSaves(*model);
    EXPECT_EQ(order, (QStringList{QStringLiteral("first\n"), QStringLiteral("second\n")}));
}

TEST_F(WorkspaceModelTest, FailingLocalHistoryStillSaves)
{
    write("a.py", "a\n");
    // A plain file where the history folder belongs cannot be made a folder.
    const QString blocked = home.path() + QStringLiteral("/history-blocked");
    QFile blocker(blocked);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The model is built by hand here because its services need a changed history folder.
    auto s = services();
    s.localHistoryRoot = QUrl::fromLocalFile(blocked + QStringLiteral("/inside"));
    QuelboWorkspaceModel model(QUrl::fromLocalFile(projectPath), s);
    // Lets the first look at the Helper end before the file is opened and saved.
    QTRY_VERIFY(model.helper().helperStatusChecked);
    workspaceParts(model).editorTabs.openFile(url("a.py"));
    attachEditor(model, QStringLiteral("saved\n"));
    workspaceParts(model).documentSaving.saveSelectedFile();
    waitForSaves(model);
    EXPECT_EQ(read("a.py"), QByteArray("saved\n"));
    EXPECT_FALSE(workspaceParts(model).documentState.isDirty());
    // The lost history entry shows only in the status line; the file is written and the document
    // is clean all the same.
    EXPECT_EQ(workspaceParts(model).editorActions.state().status, QStringLiteral("Saved a.py, but Local History could not record it."));
}

// No editor is attached, so there is no text to write. Treating that as an empty text would wipe
// the file, hence the check that "a" is still there.
TEST_F(WorkspaceModelTest, NoEditorMeansNothingIsSaved)
{
    write("a.py", "a\n");
    auto model = makeModel();
    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    workspaceParts(*model).documentSaving.saveSelectedFile();
    waitForSaves(*model);
    EXPECT_EQ(model->errorMessage(), QStringLiteral("The active editor is not ready. No file was saved."));
    EXPECT_EQ(read("a.py"), QByteArray("a\n"));
}
