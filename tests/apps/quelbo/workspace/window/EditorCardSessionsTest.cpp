// The editor card with the real code editors: files shown in their place (an
// image, a binary file, a preview) leave every text file's editing session
// in the editor as it was.
#include "apps/quelbo/workspace/model/WorkspaceModelFixture.h"

#include "apps/quelbo/editor/native/QuelboCodeEditorView.h"
#include "apps/quelbo/editor/native/QuelboCodeEditorWidget.h"
#include "apps/quelbo/editor/web/QuelboACEEditorCoordinator.h"
#include "apps/quelbo/editor/web/QuelboACEWebView.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/workspace/window/QuelboEditorCard.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceCentreArea.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceView.h"
#include "libs/platform/QuelboResources.h"

#include <QBuffer>
#include <QImage>
#include <QScrollBar>
#include <QTest>

namespace {

class EditorCardSessionsTest : public WorkspaceModelTest {
protected:
    void SetUp() override
    {
        WorkspaceModelTest::SetUp();
        QuelboAppFolders::aceFolderURL = QUrl::fromLocalFile(QuelboResources::path(QStringLiteral("ace")));
        ASSERT_TRUE(QFileInfo::exists(QuelboResources::path(QStringLiteral("ace/index.html"))));
    }

    // A window model of a project that saves by itself, with a.py holding
    // text beside an image, a binary file and a Markdown page.
    TestSession sessionWithOtherKindsBeside(const QByteArray &text)
    {
        autoSave = true;
        write("a.py", text);
        write("logo.png", smallPNG());
        write("data.bin", QByteArray("\x00\x01\xff\xfe binary", 12));
        write("notes.md", "# Notes\n");
        return makeSession();
    }

    // The window over it, editing with the given engine.
    static std::unique_ptr<QuelboWorkspaceView> showWindow(TestSession &model, QuelboEditorEngine engine)
    {
        model->editorBridge().activeEngine = engine;
        auto view = std::make_unique<QuelboWorkspaceView>(static_cast<QuelboWorkspaceSession &>(model));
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

TEST_F(EditorCardSessionsTest, AnImageBinaryOrPreviewShownBetweenKeepsTheTextFilesCaretScrollAndUndo)
{
    const QByteArray long_ = longModule();
    auto model = sessionWithOtherKindsBeside(long_);
    auto view = showWindow(model, QuelboEditorEngine::ace);
    auto *card = view->centreArea()->editorCard();
    const auto shownEditor = [&] {
        auto *editor = qobject_cast<QuelboACEWebView *>(card->contentWidget());
        return editor && editor->isVisible() && editor->coordinator()->documentLoaded()
                       && editor->coordinator()->loadedURL == url("a.py")
                   ? editor
                   : nullptr;
    };
    model->documentsModel().openFile(url("a.py"));
    ASSERT_TRUE(QTest::qWaitFor(shownEditor, 60000)) << "the web editor showed no a.py";
    QuelboACEWebView *editor = shownEditor();
    const auto page = [&](const QString &script) {
        auto answer = editor->coordinator()->evaluate(script);
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); }, 30000));
        return answer.result().value_or(QVariant());
    };
    page(QStringLiteral("var e = ace.edit('editor'); e.gotoLine(200, 0); e.insert('edited_'); e.session.setScrollTop(2000);"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->documents().isDirty; }, 10000));
    const QString caret = page(QStringLiteral("JSON.stringify(ace.edit('editor').getCursorPosition())")).toString();

    for (const auto &other : between) {
        const QUrl otherURL = url(QString::fromLatin1(other.file));
        model->documentsModel().setEditorViewMode(other.mode, otherURL);
        model->documentsModel().openFile(otherURL);
        ASSERT_TRUE(QTest::qWaitFor([&] { return card->content().fileURL == otherURL && !shownEditor(); }, 10000)) << other.file;
        EXPECT_FALSE(qobject_cast<QuelboACEWebView *>(card->contentWidget())) << other.file << " is shown by another view";
        model->documentsModel().openFile(url("a.py"));
        ASSERT_TRUE(QTest::qWaitFor(shownEditor, 30000)) << "back from " << other.file;
        EXPECT_EQ(shownEditor(), editor) << "the page that held the sessions is back, not a new one";
        EXPECT_EQ(page(QStringLiteral("JSON.stringify(ace.edit('editor').getCursorPosition())")).toString(), caret) << other.file;
        EXPECT_EQ(page(QStringLiteral("ace.edit('editor').session.getScrollTop()")).toInt(), 2000) << other.file;
        EXPECT_TRUE(page(QStringLiteral("ace.edit('editor').session.getUndoManager().hasUndo()")).toBool()) << other.file;
    }
    EXPECT_FALSE(model->errorMessage().has_value()) << "the hidden page read none of the other files";
    EXPECT_TRUE(read("a.py").contains("edited_value_200")) << "the switch saved the edit";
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
    const auto shownEditor = [&] {
        auto *editor = qobject_cast<QuelboCodeEditorWidget *>(card->contentWidget());
        return editor && editor->isVisible() && editor->coordinator().loadedURL == url("a.py")
                       && editor->textView()->textLength() > 0
                   ? editor
                   : nullptr;
    };
    model->documentsModel().openFile(url("a.py"));
    ASSERT_TRUE(QTest::qWaitFor(shownEditor, 30000)) << "the native editor showed no a.py";
    QuelboCodeEditorWidget *editor = shownEditor();
    QuelboCodeEditorView *text = editor->textView();
    const qsizetype line200 = QString::fromUtf8(long_).indexOf(QStringLiteral("value_200 "));
    text->setSelectedRange({line200, 0});
    text->typeText(QStringLiteral("edited_"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->documents().isDirty; }, 10000));
    text->verticalScrollBar()->setValue(150);
    const auto caret = text->selectedRange();

    for (const auto &other : between) {
        const QUrl otherURL = url(QString::fromLatin1(other.file));
        model->documentsModel().setEditorViewMode(other.mode, otherURL);
        model->documentsModel().openFile(otherURL);
        ASSERT_TRUE(QTest::qWaitFor([&] { return card->content().fileURL == otherURL && !shownEditor(); }, 10000)) << other.file;
        EXPECT_FALSE(qobject_cast<QuelboCodeEditorWidget *>(card->contentWidget())) << other.file << " is shown by another view";
        model->documentsModel().openFile(url("a.py"));
        ASSERT_TRUE(QTest::qWaitFor(shownEditor, 10000)) << "back from " << other.file;
        ASSERT_EQ(shownEditor(), editor) << "the editor that held the documents is back, not a new one";
        EXPECT_EQ(text->selectedRange(), caret) << other.file;
        EXPECT_TRUE(QTest::qWaitFor([&] { return text->verticalScrollBar()->value() == 150; }, 5000))
            << other.file << ": scrolled to " << text->verticalScrollBar()->value();
        EXPECT_TRUE(text->document()->isUndoAvailable()) << other.file;
    }
    EXPECT_FALSE(model->errorMessage().has_value()) << "the hidden editor read none of the other files";
    EXPECT_TRUE(read("a.py").contains("edited_value_200")) << "the switch saved the edit";
    while (text->document()->isUndoAvailable())
        text->undo();
    EXPECT_EQ(text->text(), QString::fromUtf8(long_)) << "the edit made before the other files were shown is undone";
}
