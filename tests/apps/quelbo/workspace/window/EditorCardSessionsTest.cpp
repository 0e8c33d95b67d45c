// The editor card with the real code editors: files shown in their place (an
// image, a binary file, a preview) leave every text file's editing session
// in the editor as it was.
#include "tests/apps/quelbo/workspace/model/WorkspaceModelFixture.h"

#include "apps/quelbo/editor/native/QuelboCodeEditorFindBar.h"
#include "apps/quelbo/editor/native/QuelboCodeEditorView.h"
#include "apps/quelbo/editor/native/QuelboCodeEditorWidget.h"
#include "apps/quelbo/editor/web/QuelboACEEditorCoordinator.h"
#include "apps/quelbo/editor/web/QuelboACEWebView.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/workspace/window/QuelboEditorCard.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceCentreArea.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceView.h"
#include "libs/platform/QuelboResources.h"
#include "support/EventLoopProbe.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// Supplies a project with text and non-text files and a real window over it. The tests compare
// editor pointers before and after a switch, because caret, scroll and undo live in the editor and
// a newly built one would have lost them.
class EditorCardSessionsTest : public WorkspaceModelTest {
protected:
    void SetUp() override
    {
        WorkspaceModelTest::SetUp();
        // The web editor loads its page from this folder, so it is set before a window exists. The
        // assertion after it stops a test at once when the page is absent, instead of letting it
        // run into a long wait.
        QuelboAppFolders::aceFolderURL = QUrl::fromLocalFile(QuelboResources::path(QStringLiteral("ace")));
        ASSERT_TRUE(QFileInfo::exists(QuelboResources::path(QStringLiteral("ace/index.html"))));
    }

    // A window model of a project that saves by itself, with a.py holding
    // text beside an image, a binary file and a Markdown page.
    TestSession sessionWithOtherKindsBeside(const QByteArray &text)
    {
        // Saving by itself is what the tests rely on when they switch files and then look for the
        // edit on disk. The setting and the files are in place before the session is made.
        autoSave = true;
        write("a.py", text);
        write("logo.png", smallPNG());
        // The length is passed because the first byte is zero, and the constructor without a
        // length would stop there and give an empty file. The 12 bytes are the four leading ones,
        // the seven of " binary" and the literal's closing zero.
        write("data.bin", QByteArray("\x00\x01\xff\xfe binary", 12));
        write("notes.md", "# Notes\n");
        return makeSession();
    }

    // The window over it, editing with the given engine.
    static std::unique_ptr<QuelboWorkspaceView> showWindow(TestSession &model, QuelboEditorEngine engine)
    {
        // The engine is chosen before the view is built, so the first file shown already opens in
        // it. The caller owns the view and declares it after the session, so the view is destroyed
        // first.
        workspaceParts(*model).editorBridge.activeEngine = engine;
        auto view = std::make_unique<QuelboWorkspaceView>(QuelboWorkspaceWindowParts::fromSession(model));
        view->resize(1200, 780);
        view->show();
        return view;
    }

    static QByteArray smallPNG();
};

// A file long enough to scroll.
QByteArray longModule()
{
    QByteArray text;
    for (int i = 1; i <= 400; ++i)
        text += "value_" + QByteArray::number(i) + " = " + QByteArray::number(i) + "\n";
    return text;
}

// The files shown between two looks at a.py, and how each is shown.
struct ShownBetween {
    const char *file;
    QuelboEditorViewMode mode;
};
// The image and the binary file need no special mode. The Markdown page is text, so it is asked
// for in preview to have a view other than the text editor take the card.
const ShownBetween between[] = {
    {"logo.png", QuelboEditorViewMode::editor},
    {"data.bin", QuelboEditorViewMode::editor},
    {"notes.md", QuelboEditorViewMode::preview},
};

QByteArray EditorCardSessionsTest::smallPNG()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// A project window closed and opened again has its tabs back in their order,
// the same one selected and its caret where it was, in either editor; a
// file deleted meanwhile is left out without a word.
TEST_F(EditorCardSessionsTest, AWindowOpenedAgainHasItsTabsSelectionAndCaret)
{
    const auto names = [](const QuelboWorkspaceModel &model) {
        QStringList shown;
        for (const QUrl &file : model.editorTabs().openFiles())
            shown << file.fileName();
        return shown;
    };
    // The line comes from the window's status rather than from an editor widget, so the same check
    // serves both engines.
    const auto caretLine = [](const QuelboWorkspaceModel &model) { return model.documentState().editorStatus().line; };
    // Both rounds use the same project folder, so the second finds the tabs the first left behind.
    // The files are written again each time because gone.py was deleted during the round before.
    for (const QuelboEditorEngine engine : {QuelboEditorEngine::native, QuelboEditorEngine::ace}) {
        SCOPED_TRACE(engine == QuelboEditorEngine::native ? "native editor" : "web editor");
        write("main.py", "print('hi')\n");
        write("tools.py", "one = 1\ntwo = 2\nthree = 3\nfour = 4\n");
        write("README.md", "# App\n");
        write("gone.py", "x = 1\n");
        {
            // This session lives in its own block, so the window and the model are gone before the
            // project is opened again. The tabs are closed over a copy of the list, since closing
            // changes the list itself.
            auto model = makeSession();
            // The second engine starts where the first left the project.
            for (const QUrl &open : QList<QUrl>(workspaceParts(*model).editorTabs.openFiles()))
                if (open != url("main.py"))
                    workspaceParts(*model).editorTabs.closeFileWithoutSaving(open);
            ASSERT_EQ(names(*model), QStringList{"main.py"});
            auto view = showWindow(model, engine);
            // A known stamp means main.py has been read, so the editor is up before more files are
            // opened. The long limit leaves room for the web page to load.
            ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.knownStamp(url("main.py")).has_value(); }, 60000));
            workspaceParts(*model).editorTabs.openFile(url("README.md"));
            workspaceParts(*model).editorTabs.openFile(url("gone.py"));
            workspaceParts(*model).editorTabs.openFile(url("tools.py"), 3);
            ASSERT_TRUE(QTest::qWaitFor([&] { return caretLine(*model) == 3; }, 30000)) << caretLine(*model);
            workspaceParts(*model).editorTabs.openFile(url("README.md"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return caretLine(*model) == 1; }, 30000));
            workspaceParts(*model).editorTabs.openFile(url("tools.py"), 3);
            ASSERT_TRUE(QTest::qWaitFor([&] { return caretLine(*model) == 3; }, 30000));
            view->windowWillClose();
        }
        // Deleted only after the window has closed, so the tabs were kept while gone.py still
        // existed and the next session has to deal with its absence.
        QFile::remove(file("gone.py"));

        auto model = makeSession();
        EXPECT_EQ(names(*model), (QStringList{"main.py", "README.md", "tools.py"}));
        EXPECT_TRUE(workspaceParts(*model).editorTabs.isSelected(url("tools.py")));
        auto view = showWindow(model, engine);
        EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.knownStamp(url("tools.py")).has_value(); }, 60000))
            << "the editor showed no tools.py";
        EXPECT_TRUE(QTest::qWaitFor([&] { return caretLine(*model) == 3; }, 30000)) << "caret on line " << caretLine(*model);
        EXPECT_FALSE(model->errorMessage()) << model->errorMessage().value_or(QString()).toStdString();
        view->windowWillClose();
    }
}

TEST_F(EditorCardSessionsTest, AnImageBinaryOrPreviewShownBetweenKeepsTheTextFilesCaretScrollAndUndo)
{
    const QByteArray long_ = longModule();
    auto model = sessionWithOtherKindsBeside(long_);
    auto view = showWindow(model, QuelboEditorEngine::ace);
    auto *card = view->centreArea()->editorCard();
    // Gives the web view only once it is the card's content, is visible and has finished loading
    // a.py; otherwise null. The pointer doubles as the condition for the waits, and its negation
    // tells that another view has taken over.
    const auto shownEditor = [&] {
        auto *editor = qobject_cast<QuelboACEWebView *>(card->contentWidget());
        return editor && editor->isVisible() && editor->coordinator()->documentLoaded()
                       && editor->coordinator()->loadedURL == url("a.py")
                   ? editor
                   : nullptr;
    };
    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    ASSERT_TRUE(QTest::qWaitFor(shownEditor, 60000)) << "the web editor showed no a.py";
    QuelboACEWebView *editor = shownEditor();
    // Evaluation in the page is asynchronous, so this runs the event loop until the answer is
    // there. An answer without a value becomes an empty QVariant.
    const auto page = [&](const QString &script) {
        auto answer = editor->coordinator()->evaluate(script);
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); }, 30000));
        return answer.result().value_or(QVariant());
    };
    page(QStringLiteral("var e = ace.edit('editor'); e.gotoLine(200, 0); e.insert('edited_'); e.session.setScrollTop(2000);"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.isDirty(); }, 10000));
    const QString caret = page(QStringLiteral("JSON.stringify(ace.edit('editor').getCursorPosition())")).toString();

    for (const auto &other : between) {
        const QUrl otherURL = url(QString::fromLatin1(other.file));
        // The mode is set before the file is opened, so notes.md goes straight to its preview and
        // never passes through the text editor.
        workspaceParts(*model).editorTabs.setEditorViewMode(other.mode, otherURL);
        workspaceParts(*model).editorTabs.openFile(otherURL);
        // Both halves are needed: the card must name the new file, and the web view must no longer
        // count as showing a.py.
        ASSERT_TRUE(QTest::qWaitFor([&] { return card->content().fileURL == otherURL && !shownEditor(); }, 10000)) << other.file;
        EXPECT_FALSE(qobject_cast<QuelboACEWebView *>(card->contentWidget())) << other.file << " is shown by another view";
        workspaceParts(*model).editorTabs.openFile(url("a.py"));
        ASSERT_TRUE(QTest::qWaitFor(shownEditor, 30000)) << "back from " << other.file;
        EXPECT_EQ(shownEditor(), editor) << "the page that held the sessions is back, not a new one";
        EXPECT_EQ(page(QStringLiteral("JSON.stringify(ace.edit('editor').getCursorPosition())")).toString(), caret) << other.file;
        EXPECT_EQ(page(QStringLiteral("ace.edit('editor').session.getScrollTop()")).toInt(), 2000) << other.file;
        EXPECT_TRUE(page(QStringLiteral("ace.edit('editor').session.getUndoManager().hasUndo()")).toBool()) << other.file;
    }
    EXPECT_FALSE(model->errorMessage().has_value()) << "the hidden page read none of the other files";
    EXPECT_TRUE(read("a.py").contains("edited_value_200")) << "the switch saved the edit";
    // The undo goes through the page's own command and the whole text is compared, which shows
    // that the edit is taken back and nothing else changed.
    page(QStringLiteral("main.run_commandx('undo')"));
    EXPECT_EQ(page(QStringLiteral("ace.edit('editor').getValue()")).toString(), QString::fromUtf8(long_))
        << "the edit made before the other files were shown is undone";
}

TEST_F(EditorCardSessionsTest, TheNativeEditorKeepsTheTextFilesCaretScrollAndUndoAcrossAnImageBinaryOrPreview)
{
    const QByteArray long_ = longModule();
    auto model = sessionWithOtherKindsBeside(long_);
    auto view = showWindow(model, QuelboEditorEngine::native);
    auto *card = view->centreArea()->editorCard();
    // Besides the address, some text is required, so the wait does not end on an editor that names
    // a.py but is still empty.
    const auto shownEditor = [&] {
        auto *editor = qobject_cast<QuelboCodeEditorWidget *>(card->contentWidget());
        return editor && editor->isVisible() && editor->coordinator().loadedURL == url("a.py")
                       && editor->textView()->textLength() > 0
                   ? editor
                   : nullptr;
    };
    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    ASSERT_TRUE(QTest::qWaitFor(shownEditor, 30000)) << "the native editor showed no a.py";
    QuelboCodeEditorWidget *editor = shownEditor();
    QuelboCodeEditorView *text = editor->textView();
    const qsizetype line200 = QString::fromUtf8(long_).indexOf(QStringLiteral("value_200 "));
    text->setSelectedRange({line200, 0});
    text->typeText(QStringLiteral("edited_"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.isDirty(); }, 10000));
    text->verticalScrollBar()->setValue(150);
    const auto caret = text->selectedRange();

    for (const auto &other : between) {
        const QUrl otherURL = url(QString::fromLatin1(other.file));
        workspaceParts(*model).editorTabs.setEditorViewMode(other.mode, otherURL);
        workspaceParts(*model).editorTabs.openFile(otherURL);
        ASSERT_TRUE(QTest::qWaitFor([&] { return card->content().fileURL == otherURL && !shownEditor(); }, 10000)) << other.file;
        EXPECT_FALSE(qobject_cast<QuelboCodeEditorWidget *>(card->contentWidget())) << other.file << " is shown by another view";
        workspaceParts(*model).editorTabs.openFile(url("a.py"));
        ASSERT_TRUE(QTest::qWaitFor(shownEditor, 10000)) << "back from " << other.file;
        // This one must stop the test: editor and text are plain pointers, and if another editor
        // had taken their place, the lines below could read a deleted object.
        ASSERT_EQ(shownEditor(), editor) << "the editor that held the documents is back, not a new one";
        EXPECT_EQ(text->selectedRange(), caret) << other.file;
        // The scroll position is waited for, as it may only settle once the event loop has laid
        // out the text again. Caret and undo have to be right at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return text->verticalScrollBar()->value() == 150; }, 5000))
            << other.file << ": scrolled to " << text->verticalScrollBar()->value();
        EXPECT_TRUE(text->document()->isUndoAvailable()) << other.file;
    }
    EXPECT_FALSE(model->errorMessage().has_value()) << "the hidden editor read none of the other files";
    EXPECT_TRUE(read("a.py").contains("edited_value_200")) << "the switch saved the edit";
    // Typing may be recorded as one undo step or several, so this undoes until nothing is left and
    // then compares the whole text.
    while (text->document()->isUndoAvailable())
        text->undo();
    EXPECT_EQ(text->text(), QString::fromUtf8(long_)) << "the edit made before the other files were shown is undone";
}

// With the web engine, a file with a line too long for the page opens in the
// native editor's plain mode, in its own place beside the page: the page
// never reads it, an edit in it is saved as exactly that edit, and going
// back and forth between it and a file in the page keeps both editors with
// their text, caret and undo.
TEST_F(EditorCardSessionsTest, AFileInThePlainModeOpensInTheNativeEditorBesideTheWebEditor)
{
    autoSave = true;
    const QByteArray long_ = longModule();
    const QByteArray json = oneLineJson(60'000); // one line, no final newline
    write("a.py", long_);
    write("data.json", json);
    auto model = makeSession();
    auto view = showWindow(model, QuelboEditorEngine::ace);
    auto *card = view->centreArea()->editorCard();
    // Asks for plain mode as well as the right file, so data.json opened in the native editor's
    // ordinary mode would not pass.
    const auto shownNative = [&] {
        auto *editor = qobject_cast<QuelboCodeEditorWidget *>(card->contentWidget());
        return editor && editor->isVisible() && editor->coordinator().loadedURL == url("data.json")
                       && editor->coordinator().isPlainMode() && editor->textView()->textLength() > 0
                   ? editor
                   : nullptr;
    };
    const auto shownWeb = [&] {
        auto *editor = qobject_cast<QuelboACEWebView *>(card->contentWidget());
        return editor && editor->isVisible() && editor->coordinator()->documentLoaded()
                       && editor->coordinator()->loadedURL == url("a.py")
                   ? editor
                   : nullptr;
    };

    workspaceParts(*model).editorTabs.openFile(url("data.json"));
    ASSERT_TRUE(QTest::qWaitFor(shownNative, 30000)) << "data.json is not in the native editor's plain mode";
    QuelboCodeEditorWidget *native = shownNative();
    // Plain mode belongs to the file, not to the window: the chosen engine stays as it was, and
    // a.py still goes to the page later on.
    EXPECT_EQ(workspaceParts(*model).editorBridge.activeEngine, QuelboEditorEngine::ace) << "the window still edits in the web editor";
    EXPECT_TRUE(card->documentNotice()->isVisibleTo(view.get()));
    EXPECT_EQ(card->documentNotice()->text(), QuelboDocumentStateModel::plainModeNotice());
    QuelboCodeEditorView *text = native->textView();
    // Two cuts make at least three pieces. From here on, positions in the shown text and offsets
    // in the file are different things, and the piece map has to translate between them.
    ASSERT_GE(text->pieceMap().cuts().size(), 2) << "the line is shown in pieces";
    // Go to Line and Find of the window reach this editor.
    workspaceParts(*model).editorBridge.reveal(url("data.json"), 1, 45'001);
    EXPECT_EQ(text->pieceMap().fileOffset(text->selectedRange().location), 45'000);
    workspaceParts(*model).editorBridge.performCommand(QStringLiteral("find"));
    // The find bar may not exist yet, so the pointer is tested before its visibility.
    EXPECT_TRUE(QTest::qWaitFor([&] { return native->coordinator().findBar && native->coordinator().findBar->isVisible(); }, 5000));
    text->setFocus();
    // The caret is set by file offset 30'000, translated to its place among the pieces. The focus
    // is put back on the text first, since Find was opened just before.
    text->setSelectedRange({text->pieceMap().shownPosition(30'000), 0});
    text->typeText(QStringLiteral("EDIT"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.isDirty(); }, 10000));
    const auto nativeCaret = text->selectedRange();
    // The expected file is built by inserting at a byte offset, while the editor counts
    // characters. The two agree as long as the text before the edit is plain ASCII.
    QByteArray edited = json;
    edited.insert(30'000, "EDIT");

    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    ASSERT_TRUE(QTest::qWaitFor(shownWeb, 60000)) << "a.py is not in the web editor";
    QuelboACEWebView *web = shownWeb();
    // Set up once a.py is in the page, so it records the loads that start during the switches
    // below.
    QSignalSpy pageLoads(web->coordinator(), &QuelboACEEditorCoordinator::documentLoadStarted);
    EXPECT_EQ(read("data.json"), edited) << "the switch saved the edit and nothing else";
    const auto page = [&](const QString &script) {
        auto answer = web->coordinator()->evaluate(script);
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); }, 30000));
        return answer.result().value_or(QVariant());
    };
    page(QStringLiteral("var e = ace.edit('editor'); e.gotoLine(200, 0); e.insert('edited_');"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.isDirty(); }, 10000));
    const QString webCaret = page(QStringLiteral("JSON.stringify(ace.edit('editor').getCursorPosition())")).toString();

    // The second round starts from editors that have already been hidden and shown once, so state
    // lost on a repeated switch would be noticed as well.
    for (int round = 0; round < 2; ++round) {
        workspaceParts(*model).editorTabs.openFile(url("data.json"));
        ASSERT_TRUE(QTest::qWaitFor(shownNative, 30000)) << round;
        EXPECT_EQ(shownNative(), native) << "the native editor that held data.json is back, not a new one";
        EXPECT_EQ(native->coordinator().text(), QString::fromUtf8(edited)) << round;
        EXPECT_EQ(text->selectedRange(), nativeCaret) << round;
        EXPECT_TRUE(text->document()->isUndoAvailable()) << round;
        // The status bar shows this file's caret, not the page's.
        EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.editorStatus().column == 30'005; }, 5000))
            << round << ": column " << workspaceParts(*model).documentState.editorStatus().column;
        EXPECT_EQ(workspaceParts(*model).documentState.editorStatus().line, 1) << round;

        workspaceParts(*model).editorTabs.openFile(url("a.py"));
        ASSERT_TRUE(QTest::qWaitFor(shownWeb, 30000)) << round;
        EXPECT_EQ(shownWeb(), web) << "the page that held a.py is back, not a new one";
        EXPECT_EQ(page(QStringLiteral("JSON.stringify(ace.edit('editor').getCursorPosition())")).toString(), webCaret) << round;
        EXPECT_TRUE(page(QStringLiteral("ace.edit('editor').session.getUndoManager().hasUndo()")).toBool()) << round;
        EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.editorStatus().line == 200; }, 5000))
            << round << ": line " << workspaceParts(*model).documentState.editorStatus().line;
        // Seven letters inserted at the start of the line put the caret on column 8, counted from
        // 1.
        EXPECT_EQ(workspaceParts(*model).documentState.editorStatus().column, 8) << round;
    }
    // The signal's first argument is the address being loaded. Having no load at all also
    // satisfies this, as the page already holds a.py.
    for (const QList<QVariant> &load : std::as_const(pageLoads))
        EXPECT_NE(load.value(0).toUrl(), url("data.json")) << "the page never reads data.json";
    EXPECT_TRUE(read("a.py").contains("edited_value_200")) << "the switch saved the web editor's edit";
    EXPECT_EQ(read("data.json"), edited);
    EXPECT_FALSE(model->errorMessage().has_value());

    // Closed, the last file in the plain mode takes the native editor with it;
    // the page stays.
    const QPointer<QuelboCodeEditorWidget> keptNative(native);
    workspaceParts(*model).editorTabs.openFile(url("data.json"));
    ASSERT_TRUE(QTest::qWaitFor(shownNative, 30000));
    // data.json is the selected file when it is closed, so the card has to fall back to a.py in
    // the same page as before. The editor's deletion may come a little later and is waited for.
    workspaceParts(*model).editorTabs.closeFile(url("data.json"));
    ASSERT_TRUE(QTest::qWaitFor(shownWeb, 30000)) << "a.py is back in the page";
    EXPECT_EQ(shownWeb(), web);
    EXPECT_TRUE(QTest::qWaitFor([&] { return keptNative.isNull(); }, 5000)) << "the native editor is gone";
    EXPECT_EQ(read("data.json"), edited);
}
