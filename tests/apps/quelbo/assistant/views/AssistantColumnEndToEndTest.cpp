// A user's road through the assistant column of a real project window, with
// the real web editor, against a local server at Ollama's own address that
// speaks its wire format: connect and list the models, ask and read a
// streamed Markdown reply, let the agent read a file and propose an edit,
// apply it (the file and the open editor change, the local history keeps
// both texts, Undo in the editor brings the old text back), and reject a
// second one (nothing changes and it is gone). The project lies outside any
// Git repository, so nothing but Quelbo keeps the old text.
#include "LocalOllama.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"

#include "apps/quelbo/assistant/model/QuelboAssistantChatModel.h"
#include "apps/quelbo/assistant/views/QuelboAssistantChatRegistration.h"
#include "apps/quelbo/assistant/views/QuelboAssistantChatView.h"
#include "apps/quelbo/assistant/views/QuelboAssistantChip.h"
#include "apps/quelbo/assistant/views/QuelboAssistantCodeBlock.h"
#include "apps/quelbo/assistant/views/QuelboAssistantComposer.h"
#include "apps/quelbo/assistant/views/QuelboAssistantMarkdownView.h"
#include "apps/quelbo/assistant/views/QuelboAssistantReviewStrip.h"
#include "apps/quelbo/assistant/views/QuelboAssistantTranscriptRow.h"
#include "apps/quelbo/assistant/views/QuelboEditReviewDialog.h"
#include "apps/quelbo/editor/web/QuelboACEEditorCoordinator.h"
#include "apps/quelbo/editor/web/QuelboACEWebView.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "tests/apps/quelbo/workspace/model/WorkspaceModelFixture.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "apps/quelbo/workspace/window/QuelboEditorCard.h"
#include "apps/quelbo/workspace/window/QuelboRightColumn.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceView.h"
#include "apps/quelbo/vcs/QuelboLocalHistoryStore.h"
#include "libs/platform/QuelboResources.h"

#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <atomic>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

const QByteArray original = "def mean(values):\n    return sum(values) / len(values)\n";
const QString documented = QStringLiteral(
    "def mean(values):\n    \"\"\"The arithmetic mean of a non-empty sequence.\"\"\"\n    return sum(values) / len(values)\n");
const QString guarded = QStringLiteral(
    "def mean(values):\n    if not values:\n        raise ValueError(\"no values\")\n    return sum(values) / len(values)\n");

class AssistantColumnEndToEndTest : public WorkspaceModelTest {
protected:
    void SetUp() override
    {
        WorkspaceModelTest::SetUp();
        QuelboAppFolders::aceFolderURL = QUrl::fromLocalFile(QuelboResources::path(QStringLiteral("ace")));
        surfaces = std::make_shared<QuelboWorkspaceSurfaceFactories>();
        registerAssistantChat(*surfaces);
    }
    void TearDown() override
    {
        QuelboApplicationThreadPool::waitForCurrentWork();
        WorkspaceModelTest::TearDown();
    }

    // Each turn answers from the conversation as it stands: a question gets
    // Markdown with code, an agent request first reads the file, then
    // proposes the edit its request asked for.
    static QStringList reply(const QJsonArray &messages)
    {
        const QString last = LocalOllama::lastContent(messages);
        if (last.startsWith(QStringLiteral("What does stats.py do?")))
            return {QStringLiteral("## stats.py\n\nIt defines **one** function, `mean`:\n\n"), QStringLiteral("- it sums the values\n"),
                    QStringLiteral("- and divides by their count\n\n```python\nmean([1, 2, 3])  # 2.0\n"), QStringLiteral("```\n")};
        if (last.startsWith(QStringLiteral("Document mean")) || last.startsWith(QStringLiteral("Guard mean")))
            return {QStringLiteral("```quelbo-tool\n{\"tool\":\"read_files\",\"paths\":[\"stats.py\"]}\n```")};
        const bool wantsGuard = [&] {
            for (const QJsonValue &message : messages)
                if (message.toObject().value(QStringLiteral("content")).toString().startsWith(QStringLiteral("Guard mean")))
                    return true;
            return false;
        }();
        return {QStringLiteral("Here is the change.\n```quelbo-edit:stats.py\n"), wantsGuard ? guarded : documented, QStringLiteral("```")};
    }
};

} // namespace

TEST_F(AssistantColumnEndToEndTest, AskApplyAnEditAndRejectAnother)
{
    std::unique_ptr<TestHttpServer> ollama = LocalOllama::start({QStringLiteral("llama3.2:latest"), QStringLiteral("qwen2.5-coder:7b")}, reply);
    ASSERT_TRUE(ollama) << "port 11434 stayed taken";
    write("stats.py", original);
    auto session = makeSession();
    workspaceParts(*session).layoutModel.showRightColumn(QuelboRightColumnSurface::assistant);
    QuelboWorkspaceView window(QuelboWorkspaceWindowParts::fromSession(session));
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The column connects to the local server and lists its models.
    QuelboAssistantChatView *column = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (column = window.findChild<QuelboAssistantChatView *>()) != nullptr; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return column->statusLabel()->text() == u"Connected"; }, 20000))
        << column->statusLabel()->text().toStdString();
    EXPECT_TRUE(column->showsConnected());
    EXPECT_EQ(column->providerChip()->title(), QStringLiteral("Ollama"));
    EXPECT_EQ(column->modelChip()->title(), QStringLiteral("llama3.2:latest"));
    const QList<QAction *> models = column->modelChip()->menu()->actions();
    ASSERT_EQ(models.size(), 2);
    EXPECT_EQ(models[1]->text(), QStringLiteral("qwen2.5-coder:7b"));

    // The file is open in the web editor.
    workspaceParts(*session).editorTabs.openFile(url("stats.py"));
    auto *card = window.centreArea()->editorCard();
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QuelboACEWebView *>(card->contentWidget()), 10000);
    auto *editor = qobject_cast<QuelboACEWebView *>(card->contentWidget());
    QSignalSpy loaded(editor->coordinator(), &QuelboACEEditorCoordinator::documentLoadFinished);
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(60000)) << "the page loaded no document";
    column->refreshNow();
    EXPECT_EQ(column->composer()->fileName(), QStringLiteral("stats.py"));
    const auto editorText = [&] {
        auto text = workspaceParts(*session).editorBridge.currentText();
        EXPECT_TRUE(QTest::qWaitFor([&] { return text.isFinished(); }, 30000));
        return text.isFinished() && text.result() ? *text.result() : QString();
    };

    // A question streams a Markdown reply with code.
    QPlainTextEdit *field = column->composer()->field();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("What does stats.py do?"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return column->rows().size() == 2 && !column->chat().isGenerating(); }, 20000));
    const QuelboAssistantMarkdownView *answer = column->rows()[1]->markdownView();
    ASSERT_NE(answer, nullptr);
    ASSERT_EQ(answer->blocks().size(), 5);
    EXPECT_EQ(answer->blocks()[0], QuelboAssistantMarkdownBlock::heading(2, QStringLiteral("stats.py")));
    EXPECT_EQ(answer->blocks()[4], QuelboAssistantMarkdownBlock::code(QStringLiteral("mean([1, 2, 3])  # 2.0")));
    EXPECT_NE(answer->findChild<QuelboAssistantCodeBlock *>(), nullptr);
    EXPECT_EQ(column->statusLabel()->text(), QStringLiteral("Connected"));

    // Agent mode: the agent reads the file, then proposes an edit to review.
    column->modeChip()->menu()->actions()[1]->trigger();
    QTest::keyClicks(field, QStringLiteral("Document mean"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !column->chat().pendingEdits().isEmpty() && !column->chat().isGenerating(); }, 30000));
    ASSERT_TRUE(column->reviewStrip()->isVisible());
    EXPECT_EQ(column->reviewStrip()->title(), QStringLiteral("Review 1 change"));

    // Apply: the file on disk and the open editor both hold the new text.
    QTest::mouseClick(column->reviewStrip(), Qt::LeftButton);
    QPointer<QuelboEditReviewDialog> review = window.findChild<QuelboEditReviewDialog *>();
    ASSERT_TRUE(review);
    EXPECT_EQ(review->informativeText(), QStringLiteral("1 file(s), 0 removed and 1 added. No command will run."));
    QTest::mouseClick(review->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return read("stats.py") == documented.toUtf8(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !column->reviewStrip()->isVisible(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return editorText() == documented; }, 30000)) << editorText().toStdString();
    EXPECT_FALSE(workspaceParts(*session).documentState.isDirty());
    EXPECT_EQ(column->statusLabel()->text(), QStringLiteral("Connected"));

    // The local history holds the text before the edit and the edit, each
    // labelled, newest first.
    ASSERT_FALSE(QFileInfo::exists(projectPath + QStringLiteral("/.git")));
    QuelboLocalHistoryStore &history = workspaceParts(*session).localHistoryStore;
    const QUrl project = session->projectURL();
    auto listed = history.snapshots(url("stats.py"), project);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed.isFinished(); }, 10000));
    ASSERT_TRUE(listed.result().has_value());
    const QList<QuelboLocalHistorySnapshot> versions = *listed.result();
    ASSERT_EQ(versions.size(), 2);
    EXPECT_EQ(versions[0].label, QStringLiteral("Assistant edit"));
    EXPECT_EQ(versions[1].label, QStringLiteral("Before assistant edit"));
    const auto textOf = [&](const QuelboLocalHistorySnapshot &version) {
        auto content = history.snapshotContent(version.contentHash, url("stats.py"), project);
        EXPECT_TRUE(QTest::qWaitFor([&] { return content.isFinished(); }, 10000));
        return content.isFinished() && content.result() ? *content.result() : QString();
    };
    EXPECT_EQ(textOf(versions[0]), documented);
    EXPECT_EQ(textOf(versions[1]), QString::fromUtf8(original));

    // Undo in the editor takes the edit back as one step; the old text is
    // then an unsaved change, the file keeps the edit.
    workspaceParts(*session).editorBridge.performCommand(QStringLiteral("undo"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return editorText() == QString::fromUtf8(original); }, 30000))
        << editorText().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*session).documentState.isDirty(); }, 10000));
    EXPECT_EQ(read("stats.py"), documented.toUtf8());
    workspaceParts(*session).editorBridge.performCommand(QStringLiteral("redo"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return editorText() == documented && !workspaceParts(*session).documentState.isDirty(); }, 30000));

    // A second proposal, rejected: nothing changes and it is discarded.
    QTest::keyClicks(field, QStringLiteral("Guard mean against an empty list"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !column->chat().pendingEdits().isEmpty() && !column->chat().isGenerating(); }, 30000));
    EXPECT_EQ(column->chat().pendingEdits()[0].replacementContent, guarded);
    QTest::mouseClick(column->reviewStrip(), Qt::LeftButton);
    review = window.findChild<QuelboEditReviewDialog *>();
    ASSERT_TRUE(review);
    QTest::mouseClick(review->rejectButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return review.isNull(); }, 5000));
    EXPECT_TRUE(column->chat().pendingEdits().isEmpty());
    EXPECT_FALSE(column->reviewStrip()->isVisible());
    EXPECT_EQ(read("stats.py"), documented.toUtf8());
    EXPECT_EQ(editorText(), documented);

    // The requests reached the server as Ollama's chat calls with the picked model.
    int chats = 0;
    for (const TestHttpServer::Request &request : ollama->requests())
        if (request.path == "/api/chat") {
            ++chats;
            EXPECT_EQ(QJsonDocument::fromJson(request.body).object().value(QStringLiteral("model")).toString(),
                      QStringLiteral("llama3.2:latest"));
        }
    EXPECT_EQ(chats, 5);
}
