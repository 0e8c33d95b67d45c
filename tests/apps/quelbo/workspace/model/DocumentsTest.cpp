/*
 * Tests how files are opened, edited, saved and closed in a workspace window, along with the
 * breakpoints, coverage marks and read-only notices tied to them. Most tests write files, build a
 * model and drive its parts through workspaceParts. documentDidLoad and documentTextDidChange are
 * called by hand to play the editor: the first gives the text that counts as saved, the second the
 * current text. Settings and stored values that a model reads at its start have to be in place
 * before makeModel.
 */
#include "WorkspaceModelFixture.h"

#include <QImage>
#include <QSignalSpy>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

// The kind comes from the file's content at its first opening and is kept from then on, so a file
// does not switch kind while the window has it open.
TEST_F(WorkspaceModelTest, DocumentKindsAreDecidedOnceByContent)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(file("pic.png")));
    // An SVG is a picture but its content is text, so it opens as text.
    write("logo.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
    // The length is given because the third byte is zero; without it the array would end after two
    // bytes.
    write("blob.dat", QByteArray("\xff\xfe\x00\x81", 4));
    write("notes.txt", "plain");
    auto model = makeModel();
    for (const char *name : {"pic.png", "logo.svg", "blob.dat", "notes.txt"})
        workspaceParts(*model).editorTabs.openFile(url(name));
    EXPECT_EQ(workspaceParts(*model).documentState.documentKind(url("pic.png")), QuelboDocumentKind::image);
    EXPECT_EQ(workspaceParts(*model).documentState.documentKind(url("logo.svg")), QuelboDocumentKind::text);
    EXPECT_EQ(workspaceParts(*model).documentState.documentKind(url("blob.dat")), QuelboDocumentKind::binary);
    EXPECT_EQ(workspaceParts(*model).documentState.documentKind(url("notes.txt")), QuelboDocumentKind::text);
    // The content is plain text now, but the kind found at the first opening stays.
    write("blob.dat", "now text");
    workspaceParts(*model).editorTabs.openFile(url("blob.dat"));
    EXPECT_EQ(workspaceParts(*model).documentState.documentKind(url("blob.dat")), QuelboDocumentKind::binary);
}

// A path inside the project becomes relative to it and the project folder itself gives an empty
// string. For a path outside, the bare file name is returned.
TEST_F(WorkspaceModelTest, RelativePathsNeedTheRootFollowedBySlash)
{
    auto model = makeModel();
    EXPECT_EQ(model->relativePath(url("src/app.py")), QStringLiteral("src/app.py"));
    EXPECT_EQ(model->relativePath(QUrl::fromLocalFile(projectPath)), QString());
    // This folder's name starts with the project's path but is a sibling, so the result is "x.py"
    // and not something cut out of the middle of the path.
    EXPECT_EQ(model->relativePath(QUrl::fromLocalFile(projectPath + "2/x.py")), QStringLiteral("x.py"));
    EXPECT_EQ(model->relativePath(QUrl::fromLocalFile(projectPath + "/a/../b.py")), QStringLiteral("b.py"));
}

TEST_F(WorkspaceModelTest, TabsRecentFilesAndClosing)
{
    for (const char *name : {"a.py", "b.py", "c.py"})
        write(name, "x = 1\n");
    auto model = makeModel();
    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    workspaceParts(*model).editorTabs.openFile(url("b.py"));
    workspaceParts(*model).editorTabs.openFile(url("c.py"));
    // Another spelling of a.py, which already has a tab: the count stays at 3. The selection keeps
    // the URL as it was passed, while the recent files hold the cleaned one, moved to the front
    // without a duplicate.
    workspaceParts(*model).editorTabs.openFile(QUrl::fromLocalFile(projectPath + "/sub/../a.py"));
    EXPECT_EQ(workspaceParts(*model).editorTabs.openFiles().size(), 3);
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), QUrl::fromLocalFile(projectPath + "/sub/../a.py"));
    EXPECT_EQ(workspaceParts(*model).navigationModel.state().recentFiles.first(), url("a.py"));
    EXPECT_EQ(workspaceParts(*model).navigationModel.state().recentFiles.size(), 3);

    // Selecting b.py makes it the most recent file but does not move its tab. Closing it leaves
    // a.py and c.py, and c.py is the last.
    workspaceParts(*model).editorTabs.openFile(url("b.py"));
    workspaceParts(*model).editorTabs.closeFile(url("b.py"));
    // The last tab, not a neighbour, is selected.
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), url("c.py"));
    // A folder is never opened.
    workspaceParts(*model).editorTabs.openFile(QUrl::fromLocalFile(projectPath + "/"));
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), url("c.py"));
}

// Opening a file while the selected one has unsaved edits parks the open as a continuation and
// asks. The three parts below answer by cancelling, by discarding, and too late.
TEST_F(WorkspaceModelTest, UnsavedChangesAskBeforeLeaving)
{
    write("a.py", "a\n");
    write("b.py", "b\n");
    auto model = makeModel();
    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    workspaceParts(*model).documentState.documentDidLoad(QStringLiteral("a\n"), url("a.py"));
    workspaceParts(*model).documentState.documentTextDidChange(QStringLiteral("a2\n"), url("a.py"));
    ASSERT_TRUE(workspaceParts(*model).documentState.isDirty());

    // Cancel: the request never opens, even later.
    workspaceParts(*model).editorTabs.openFile(url("b.py"));
    // The question names the file with the edits, a.py, not the file that was to be opened.
    EXPECT_EQ(workspaceParts(*model).editorTabs.unsavedChangesConfirmationURL(), url("a.py"));
    // Taking the continuation removes it from the model. The test drops it without running it,
    // which is what Cancel amounts to: a.py stays selected and dirty.
    EXPECT_TRUE(workspaceParts(*model).editorTabs.takeUnsavedChangesContinuation());
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), url("a.py"));
    EXPECT_TRUE(workspaceParts(*model).documentState.isDirty());

    // Don't Save: the file is left clean and the open goes on.
    workspaceParts(*model).editorTabs.openFile(url("b.py"));
    workspaceParts(*model).editorTabs.discardUnsavedChangesAndContinue();
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), url("b.py"));
    EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());
    // Discarding writes nothing: the disk still has the text from before the edit.
    EXPECT_EQ(read("a.py"), QByteArray("a\n"));

    // An answer after another file was selected finds nothing to run.
    workspaceParts(*model).documentState.documentTextDidChange(QStringLiteral("b2\n"), url("b.py"));
    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    // The open of a.py is waiting for an answer when b.py is closed, which selects a.py by itself.
    // The waiting continuation has to go with that change, or a late answer would act on a state
    // that has passed.
    workspaceParts(*model).editorTabs.closeFileWithoutSaving(url("b.py"));
    ASSERT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), url("a.py"));
    EXPECT_FALSE(workspaceParts(*model).editorTabs.takeUnsavedChangesContinuation());
}

// With auto-save on, leaving a dirty file saves it first and asks nothing. The open goes on once
// the save is done.
TEST_F(WorkspaceModelTest, AutoSaveSavesBeforeLeaving)
{
    write("a.py", "a\n");
    write("b.py", "b\n");
    autoSave = true;
    auto model = makeModel();
    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    attachEditor(*model, QStringLiteral("edited\r\n"));
    workspaceParts(*model).documentState.documentDidLoad(QStringLiteral("a\n"), url("a.py"));
    workspaceParts(*model).documentState.documentTextDidChange(QStringLiteral("edited\r\n"), url("a.py"));
    workspaceParts(*model).editorTabs.openFile(url("b.py"));
    // The selection moves after the write, so once b.py is selected a.py can be read without
    // another wait. The line ending \r\n has to arrive on disk unchanged.
    QTRY_COMPARE(workspaceParts(*model).editorTabs.selectedFileURL(), url("b.py"));
    EXPECT_EQ(read("a.py"), QByteArray("edited\r\n"));
}

// Two opens wait for the same save. When it ends, the older one has to see that a newer request
// exists and give up.
TEST_F(WorkspaceModelTest, OnlyTheNewestOfQuickOpensTakesEffect)
{
    write("a.py", "a\n");
    write("b.py", "b\n");
    write("c.py", "c\n");
    autoSave = true;
    auto model = makeModel();
    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    attachEditor(*model, QStringLiteral("a2\n"));
    workspaceParts(*model).documentState.documentTextDidChange(QStringLiteral("a2\n"), url("a.py"));
    workspaceParts(*model).editorTabs.openFile(url("b.py")); // waits for the save
    workspaceParts(*model).editorTabs.openFile(url("c.py")); // still dirty: waits too, and is newer
    QTRY_COMPARE(workspaceParts(*model).editorTabs.selectedFileURL(), url("c.py"));
    // Gives a late continuation for b.py time to run, so that a wrong move of the selection would
    // show.
    QTest::qWait(20);
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), url("c.py"));
    // The tabs are a.py and c.py; the overtaken open did not leave a tab for b.py either.
    EXPECT_EQ(workspaceParts(*model).editorTabs.openFiles().size(), 2);
}

// A document is dirty when its text differs from the text last loaded, not when it has been
// touched: going from "xy\n" back to "x\n" makes it clean again.
TEST_F(WorkspaceModelTest, EditorHooksTrackDirtinessAndBreakpoints)
{
    write("a.py", "x\n");
    auto model = makeModel();
    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    // No load reported yet: any text counts as unsaved.
    workspaceParts(*model).documentState.documentTextDidChange(QStringLiteral("x\n"), url("a.py"));
    EXPECT_TRUE(workspaceParts(*model).documentState.isDirty());
    workspaceParts(*model).documentState.documentDidLoad(QStringLiteral("x\n"), url("a.py"));
    EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());
    workspaceParts(*model).documentState.documentTextDidChange(QStringLiteral("xy\n"), url("a.py"));
    EXPECT_TRUE(workspaceParts(*model).documentState.isDirty());
    workspaceParts(*model).documentState.documentTextDidChange(QStringLiteral("x\n"), url("a.py"));
    EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());
    // Without a text there is nothing to compare, so the document counts as unsaved.
    workspaceParts(*model).documentState.documentTextDidChange(std::nullopt, url("a.py"));
    EXPECT_TRUE(workspaceParts(*model).documentState.isDirty());

    workspaceParts(*model).bookmarksModel.toggleBreakpoint(url("a.py"), 0);
    workspaceParts(*model).bookmarksModel.toggleBreakpoint(url("a.py"), 5);
    EXPECT_EQ(workspaceParts(*model).bookmarksModel.breakpointLines(url("a.py")), (QList<qint64>{1, 5}));
    workspaceParts(*model).bookmarksModel.setBreakpointCondition(url("a.py"), 5, QStringLiteral("  x > 1 "));
    workspaceParts(*model).bookmarksModel.setBreakpointCondition(url("a.py"), 1, QStringLiteral("   "));
    EXPECT_EQ(workspaceParts(*model).bookmarksModel.breakpointConditions(url("a.py")), (QHash<qint64, QString>{{5, QStringLiteral("x > 1")}}));
    // Both breakpoints go to the debugger, the one with a condition and the one without.
    EXPECT_EQ(workspaceParts(*model).debugger.launchBreakpoints().size(), 2);
    // A second toggle on the same line removes the breakpoint, which leaves one for the next
    // window to read back.
    workspaceParts(*model).bookmarksModel.toggleBreakpoint(url("a.py"), 1);
    EXPECT_EQ(workspaceParts(*model).bookmarksModel.breakpointLines(url("a.py")), QList<qint64>{5});

    // Stored under the folder's key and read back by the next window.
    auto again = makeModel();
    ASSERT_EQ(workspaceParts(*again).bookmarksModel.bookmarks().size(), 1);
    EXPECT_EQ(workspaceParts(*again).bookmarksModel.bookmarks().first().condition, QStringLiteral("x > 1"));
    // The key ends in the Base64 form of the project path's UTF-8 bytes, so projects in different
    // folders keep separate bookmarks.
    EXPECT_EQ(workspaceParts(*model).bookmarksModel.storageKey(),
              QStringLiteral("Quelbo.Workspace.Bookmarks.") + QString::fromLatin1(projectPath.toUtf8().toBase64()));
}

TEST_F(WorkspaceModelTest, DamagedBookmarkEntriesCostOnlyThemselves)
{
    auto model = makeModel();
    // The second of the three entries has no line and is dropped; the other two survive. The first
    // model serves to get the key, and the second reads the damaged value when it is built.
    defaults.setValue(workspaceParts(*model).bookmarksModel.storageKey(),
                      QStringLiteral(R"([{"relativePath":"b.py","line":1,"column":1},{"relativePath":"a.py","column":1},)"
                                     R"({"relativePath":"a.py","line":2,"column":1,"kind":"breakpoint"}])"));
    auto again = makeModel();
    ASSERT_EQ(workspaceParts(*again).bookmarksModel.bookmarks().size(), 2);
    // a.py comes first although b.py was stored before it: the bookmarks are put in order when
    // read.
    EXPECT_EQ(workspaceParts(*again).bookmarksModel.bookmarks().first().relativePath, QStringLiteral("a.py"));
}

// Coverage results carry the editor revision they were made for. An edit raises the revision, and
// the line numbers may then no longer fit the text, so the marks go.
TEST_F(WorkspaceModelTest, CoverageMarksOnlyWhileTheTextIsUnchanged)
{
    auto model = makeModel();
    QuelboCoverageLineData data;
    data.covered = {1, 2};
    workspaceParts(*model).toolResults.finishCoverage(0, {}, {{QStringLiteral("pkg/m.py"), data}}, workspaceParts(*model).documentState.editorRevision(), QString());
    workspaceParts(*model).toolResults.setShowCoverageInEditor(true);
    EXPECT_EQ(workspaceParts(*model).documentState.coverageLines(url("pkg/m.py")), data);
    // The sibling folder holds a file with the same relative path, but it is not the measured one
    // and gets no marks.
    EXPECT_EQ(workspaceParts(*model).documentState.coverageLines(QUrl::fromLocalFile(projectPath + "2/pkg/m.py")), QuelboCoverageLineData{});
    workspaceParts(*model).documentState.documentTextDidChange(QStringLiteral("x"), url("pkg/m.py"));
    EXPECT_EQ(workspaceParts(*model).documentState.coverageLines(url("pkg/m.py")), QuelboCoverageLineData{});
}

namespace {

// Bytes this process has read through system calls so far.
qint64 bytesReadByProcess()
{
    // The rchar line of /proc/self/io counts the bytes that read calls returned, including those
    // served from the page cache, so a cached file counts as well. The result is -1 when the file
    // cannot be opened or has no such line.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

} // namespace

// A file over the large-file size opens only after a question, and then for
// reading only; one too large to hold is refused without being read.
TEST_F(WorkspaceModelTest, AVeryLargeFileIsAskedAboutAndNeverReadWhole)
{
    write("a.py", "a\n");
    // resize sets the length without writing data, so the files are made quickly: 60 << 20 is
    // 62,914,560 bytes and 1 << 30 is 1,073,741,824.
    for (const auto &[name, size] : {std::pair{"big.json", qint64(60) << 20}, std::pair{"huge.bin", qint64(1) << 30}}) {
        QFile sparse(file(name));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sparse.resize(size));
    }
    auto model = makeModel();
    auto &documents = workspaceParts(*model).editorTabs;
    documents.openFile(url("a.py"));
    ASSERT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), url("a.py"));

    documents.openFile(url("big.json"));
    EXPECT_EQ(workspaceParts(*model).editorTabs.largeFileConfirmationURL(), url("big.json"));
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), url("a.py")) << "nothing opens before the answer";
    // Cancelling removes the question and leaves the selection alone. The file may be asked about
    // again, as the next open does.
    documents.cancelLargeFileOpen();
    EXPECT_FALSE(workspaceParts(*model).editorTabs.largeFileConfirmationURL());
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), url("a.py"));

    documents.openFile(url("big.json"));
    documents.openLargeFileReadOnly();
    // The selection may follow the answer with a delay, so it is waited for.
    QTRY_COMPARE(workspaceParts(*model).editorTabs.selectedFileURL(), std::optional(url("big.json")));
    EXPECT_EQ(workspaceParts(*model).documentState.readOnlyReason(url("big.json")), QuelboDocumentStateModel::ReadOnlyReason::tooLarge);
    EXPECT_FALSE(workspaceParts(*model).documentState.acceptsEdits(url("big.json")));
    // Leaves the large file and comes back: the consent given above still holds, so it opens
    // without a question.
    documents.openFile(url("a.py"));
    documents.openFile(url("big.json"));
    EXPECT_FALSE(workspaceParts(*model).editorTabs.largeFileConfirmationURL()) << "asked once per file";
    QTRY_COMPARE(workspaceParts(*model).editorTabs.selectedFileURL(), std::optional(url("big.json")));

    // Taken right before the huge file is opened, so that the difference covers little besides
    // that open.
    const qint64 readBefore = bytesReadByProcess();
    documents.openFile(url("huge.bin"));
    EXPECT_EQ(workspaceParts(*model).editorTabs.largeFileConfirmationURL(), url("huge.bin"));
    // Agreeing to read-only does not help here: the file is refused with an error and big.json
    // stays selected.
    documents.openLargeFileReadOnly();
    ASSERT_TRUE(model->errorMessage().has_value());
    EXPECT_TRUE(model->errorMessage()->contains(QStringLiteral("too large to open"))) << model->errorMessage()->toStdString();
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), url("big.json"));
    // The limit of 16 MiB leaves room for other reads of the process, yet is 64 times less than
    // the file's 1 GiB, so reading it whole could not go unnoticed.
    EXPECT_LT(bytesReadByProcess() - readBefore, qint64(16) << 20) << "the huge file was read";
}

// Each of the three document models speaks only of its own changes, so a view
// of the tabs never hears typing and a view of the dirty mark never hears a
// tab open: an edit, a save, an open and a close, each with the signals it
// may send.
TEST_F(WorkspaceModelTest, EachDocumentModelAnnouncesOnlyItsOwnChanges)
{
    // One file is open, loaded and still clean before the spies are attached, so none of this
    // preparation is counted.
    write("a.py", "a\n");
    write("b.py", "b\n");
    auto model = makeModel();
    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    workspaceParts(*model).documentState.documentDidLoad(QStringLiteral("a\n"), url("a.py"));
    attachEditor(*model, QStringLiteral("a2\n"));

    auto &tabs = workspaceParts(*model).editorTabs;
    auto &state = workspaceParts(*model).documentState;
    auto &saving = workspaceParts(*model).documentSaving;
    QSignalSpy tabsChanged(&tabs, &QuelboEditorTabsModel::tabsChanged);
    QSignalSpy selection(&tabs, &QuelboEditorTabsModel::selectedFileChanged);
    QSignalSpy tabQuestions(&tabs, &QuelboEditorTabsModel::questionChanged);
    QSignalSpy dirty(&state, &QuelboDocumentStateModel::dirtyChanged);
    QSignalSpy revisions(&state, &QuelboDocumentStateModel::editorRevisionChanged);
    QSignalSpy saved(&saving, &QuelboDocumentSavingModel::saved);
    QSignalSpy savingRuns(&saving, &QuelboDocumentSavingModel::savingChanged);
    QSignalSpy saveQuestions(&saving, &QuelboDocumentSavingModel::questionChanged);
    // The number lists below follow this order: tabs, selection, tab question, dirty mark,
    // revision, saved, saving, save question.
    const QList<QSignalSpy *> spies{&tabsChanged, &selection, &tabQuestions, &dirty, &revisions, &saved, &savingRuns, &saveQuestions};
    // Reads the counts and sets them back to zero, so each check sees just the signals since the
    // last call.
    const auto counts = [&] {
        QList<qsizetype> heard;
        for (QSignalSpy *spy : spies) {
            heard.append(spy->count());
            spy->clear();
        }
        return heard;
    };

    // Typing: the text and the dirty mark only.
    state.documentTextDidChange(QStringLiteral("a2\n"), url("a.py"));
    EXPECT_EQ(counts(), (QList<qsizetype>{0, 0, 0, 1, 1, 0, 0, 0}));
    state.documentTextDidChange(QStringLiteral("a22\n"), url("a.py"));
    EXPECT_EQ(counts(), (QList<qsizetype>{0, 0, 0, 0, 1, 0, 0, 0})) << "still dirty: the mark is not announced again";

    // A save: the write, the run of saves starting and ending, the mark going.
    saving.saveSelectedFile();
    QTRY_VERIFY(!saving.isSaving());
    // One signal for the dirty mark going, one for the write, two for saving turning on and off.
    // The revision is silent because a save does not change the text.
    EXPECT_EQ(counts(), (QList<qsizetype>{0, 0, 0, 1, 0, 1, 2, 0}));

    // Opening another file: a tab more and another selection.
    tabs.openFile(url("b.py"));
    EXPECT_EQ(counts(), (QList<qsizetype>{1, 1, 0, 0, 0, 0, 0, 0}));
    // Selecting an open tab again changes no list.
    tabs.openFile(url("a.py"));
    EXPECT_EQ(counts(), (QList<qsizetype>{0, 1, 0, 0, 0, 0, 0, 0}));

    // Unsaved edits asked about before the selection moves: the question, no move.
    state.documentTextDidChange(QStringLiteral("a3\n"), url("a.py"));
    // Throws away the signals of the edit, which were checked above.
    counts();
    tabs.openFile(url("b.py"));
    EXPECT_EQ(counts(), (QList<qsizetype>{0, 0, 1, 0, 0, 0, 0, 0}));
    tabs.discardUnsavedChangesAndContinue();
    EXPECT_EQ(tabs.selectedFileURL(), url("b.py"));
    // The selection moves, the question goes away and the dirty mark clears. The tab list is
    // silent because b.py already had a tab.
    EXPECT_EQ(counts(), (QList<qsizetype>{0, 1, 1, 1, 0, 0, 0, 0}));

    // Closing the selected tab: the list and the selection.
    tabs.closeFileWithoutSaving(url("b.py"));
    EXPECT_EQ(tabs.selectedFileURL(), url("a.py"));
    EXPECT_EQ(counts(), (QList<qsizetype>{1, 1, 0, 0, 0, 0, 0, 0}));
}

// A file shown read-only from outside the project says where it comes from.
TEST(ReadOnlyNoticeTest, AFileOutsideTheProjectNamesItsLibrary)
{
    using State = QuelboDocumentStateModel;
    // An origin of nullopt means the path belongs to no known library. The package folders have to
    // win over the Python folder around them: six.py lies under /usr/lib/python3 but is the
    // package "six". A module's ".py" and the "-stubs" ending of a stub package are left out of
    // the name.
    const struct {
        const char *path;
        std::optional<QString> origin;
    } cases[] = {
        {"/home/u/p/.venv/lib/python3.11/site-packages/flask/app.py", "the package \u201cflask\u201d"},
        {"/usr/lib/python3/dist-packages/six.py", "the package \u201csix\u201d"},
        {"/opt/q/site-packages/requests-stubs/api.pyi", "the type stubs of \u201crequests\u201d"},
        {"/opt/q/pyright/dist/typeshed-fallback/stdlib/os/__init__.pyi", "the type stubs of the Python standard library"},
        {"/opt/q/typeshed/stdlib/os/__init__.pyi", "the type stubs of the Python standard library"},
        {"/opt/q/typeshed/stubs/requests/requests/api.pyi", "the type stubs of \u201crequests\u201d"},
        {"/usr/lib/python3.11/json/__init__.py", "the Python standard library"},
        {"/home/u/other/tool.py", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(State::libraryOrigin(QString::fromUtf8(c.path)), c.origin);
    }
    EXPECT_EQ(State::readOnlyNotice(State::ReadOnlyReason::outsideProject,
                                    QUrl::fromLocalFile("/usr/lib/python3/dist-packages/flask/app.py")),
              QStringLiteral("Read-only: this file is outside the project, from the package \u201cflask\u201d."));
    // Without an origin the sentence ends after "outside the project"; no empty "from" part is
    // left behind.
    EXPECT_EQ(State::readOnlyNotice(State::ReadOnlyReason::outsideProject, QUrl::fromLocalFile("/home/u/other/tool.py")),
              QStringLiteral("Read-only: this file is outside the project."));
}
