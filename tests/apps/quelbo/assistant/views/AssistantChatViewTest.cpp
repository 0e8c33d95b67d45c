// The assistant column over the window's real assistant model (its
// provider scripted by the test) and the real workspace model, which writes
// approved edits to real files.
#include "ScriptedAssistantProvider.h"

#include "apps/quelbo/assistant/model/QuelboAssistantChatModel.h"
#include "apps/quelbo/assistant/model/QuelboAssistantTranscriptModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/assistant/views/QuelboAssistantChatRegistration.h"
#include "apps/quelbo/assistant/views/QuelboAssistantChatView.h"
#include "apps/quelbo/assistant/views/QuelboAssistantChip.h"
#include "apps/quelbo/assistant/views/QuelboAssistantComposer.h"
#include "apps/quelbo/assistant/views/QuelboAssistantMarkdownView.h"
#include "apps/quelbo/assistant/views/QuelboAssistantReviewStrip.h"
#include "apps/quelbo/assistant/views/QuelboAssistantTranscriptRow.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/assistant/views/QuelboEditReviewDialog.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeButton.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/workspace/chrome/QuelboLocalCommand.h"
#include "apps/quelbo/workspace/model/QuelboLayoutModel.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"
#include "tests/apps/quelbo/workspace/model/WorkspaceModelFixture.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

using Role = QuelboAssistantMessage::Role;

// Each test scripts the provider's answers in `script`, calls `open()` once to build the session,
// the chat model and the column, then types, clicks or triggers menu actions and checks both the
// widgets and the model behind them. The assistant model makes its provider through a factory that
// shares `script`, so a test can see every request in `script->streams` and decide when each
// piece, end or failure arrives.
class AssistantChatViewTest : public WorkspaceModelTest {
protected:
    void SetUp() override
    {
        WorkspaceModelTest::SetUp();
        // Set before any test body runs because `open()` loads the models at once and waits for
        // the answer. A test that needs another first answer overwrites this before it calls
        // `open()`.
        script->answerModelsWith = QStringList{QStringLiteral("llama3"), QStringLiteral("qwen2.5-coder")};
    }
    void TearDown() override
    {
        // The column is built on the chat model and the session, and the chat model on the
        // session, so they go in the reverse of the order in which `open()` makes them. The base
        // tear-down comes last because the chat model was given a pointer to the fixture's
        // `defaults`.
        view.reset();
        chat.reset();
        session.reset();
        WorkspaceModelTest::TearDown();
    }

    // The window's session, its assistant over the scripted provider, and
    // the column showing it.
    QuelboAssistantChatView &open()
    {
        session = makeSession();
        QuelboAssistantChatModel::Services services;
        services.defaults = &defaults;
        // The lambda keeps its own shared pointer to the script, so every provider the model
        // makes, for whichever id, records into the same lists. Switching provider in a test
        // therefore does not change where its requests turn up.
        services.makeProvider = [script = script](QuelboAssistantProviderID id) {
            return std::make_unique<ScriptedAssistantProvider>(id, script);
        };
        chat = std::make_unique<QuelboAssistantChatModel>(QuelboWorkspaceSession::assistantChatWindow(*session), services);
        view = std::make_unique<QuelboAssistantChatView>(quelboAssistantChatModels(*chat, session));
        // The narrow width matters to the tests that check wrapped paragraphs and the full title
        // of the set-up button.
        view->resize(360, 640);
        view->show();
        // Many tests ask children for `isVisible()`, which is true only once the top-level widget
        // is shown. These checks are EXPECT and not ASSERT because a fatal assertion cannot be
        // used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !chat->isLoading(); }, 5000));
        return *view;
    }

    // Sends `text` as the user does, and waits until the provider has it.
    AssistantProviderScript::Stream sendTyped(const QString &text)
    {
        // Counted before typing, so the wait below ends only on a request that this text caused
        // and not on one left from an earlier turn.
        const qsizetype before = script->streams.size();
        QPlainTextEdit *field = view->composer()->field();
        field->setFocus();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return script->streams.size() > before; }, 10000)) << "no request reached the provider";
        // On a timeout the list may be empty, where `last()` would be invalid, so a default stream
        // is returned after the failure has been recorded.
        return script->streams.size() > before ? script->streams.last() : AssistantProviderScript::Stream{};
    }
    // `seen` is both the number of streams to get past and the index of the one wanted: with
    // `seen` 1 it waits for a second stream and returns `at(1)`. Unlike `sendTyped` it types
    // nothing; it picks up a turn the model starts by itself.
    AssistantProviderScript::Stream nextStream(qsizetype seen)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return script->streams.size() > seen; }, 10000)) << "no further turn";
        return script->streams.size() > seen ? script->streams.at(seen) : AssistantProviderScript::Stream{};
    }
    void waitUntilIdle()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !chat->isGenerating(); }, 10000)) << "the request did not end";
    }

    // An agent run that reads cart.py and proposes `replacement` for it.
    void proposeCartEdit(const QString &replacement)
    {
        chat->setMode(QuelboAssistantMode::agent);
        // Taken before the prompt is sent. In a fresh test it is 0: the prompt opens stream 0, the
        // tool call in its reply makes the model ask again, and `nextStream(1)` returns stream 1,
        // which carries the edit. The caller has to write cart.py beforehand, since the tool call
        // names it.
        const qsizetype seen = script->streams.size();
        const auto read = sendTyped(QStringLiteral("Add the tax to the total"));
        read.send(QStringLiteral("```quelbo-tool\n{\"tool\":\"read_files\",\"paths\":[\"cart.py\"]}\n```"));
        read.end();
        const auto edit = nextStream(seen + 1);
        // The closing fence is appended straight after `replacement`, so that text must end in a
        // newline for the fence to stand on a line of its own.
        edit.send(QStringLiteral("The total now adds the tax.\n```quelbo-edit:cart.py\n") + replacement + QStringLiteral("```"));
        edit.end();
        // The proposal is looked at only after the whole run is over, so callers can check
        // `pendingEdits()` without a wait of their own.
        waitUntilIdle();
    }

    // `value()` gives a null pointer for an index out of range, so tests check the row count or
    // the pointer before they use a row.
    QuelboAssistantTranscriptRow *row(int index) const { return view->rows().value(index); }

    TestSession session;
    std::shared_ptr<AssistantProviderScript> script = std::make_shared<AssistantProviderScript>();
    std::unique_ptr<QuelboAssistantChatModel> chat;
    std::unique_ptr<QuelboAssistantChatView> view;

    // Kept as bytes because it is written to and compared with the file on disk, while `taxed` is
    // a string because it travels in a reply; a test converts it to UTF-8 before comparing it with
    // the file.
    const QByteArray cart = "def total(items):\n    return sum(items)\n";
    const QString taxed = QStringLiteral("RATE = 0.2\n\n\ndef total(items):\n    return sum(items) * (1 + RATE)\n");
};

} // namespace

TEST_F(AssistantChatViewTest, TheHeaderShowsAndChangesProviderModelAndMode)
{
    QuelboAssistantChatView &column = open();
    EXPECT_EQ(column.providerChip()->title(), QStringLiteral("Ollama"));
    EXPECT_EQ(column.modelChip()->title(), QStringLiteral("llama3"));
    EXPECT_TRUE(column.modelChip()->isEnabled());
    EXPECT_EQ(column.modeChip()->title(), QStringLiteral("Chat"));
    EXPECT_EQ(column.statusLabel()->text(), QStringLiteral("Connected"));
    EXPECT_TRUE(column.showsConnected());

    // The model menu lists the provider's models; choosing one selects it.
    QList<QAction *> models = column.modelChip()->menu()->actions();
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(models.size(), 2);
    EXPECT_EQ(models[1]->text(), QStringLiteral("qwen2.5-coder"));
    // Triggering the action runs the choice without opening the popup, which would otherwise need
    // its own event handling.
    models[1]->trigger();
    EXPECT_EQ(chat->selectedModel(), QStringLiteral("qwen2.5-coder"));
    EXPECT_EQ(column.modelChip()->title(), QStringLiteral("qwen2.5-coder"));

    const QList<QAction *> modes = column.modeChip()->menu()->actions();
    ASSERT_EQ(modes.size(), 2);
    EXPECT_EQ(modes[0]->text(), QStringLiteral("Chat"));
    modes[1]->trigger();
    EXPECT_EQ(chat->mode(), QuelboAssistantMode::agent);
    EXPECT_EQ(column.modeChip()->title(), QStringLiteral("Agent"));

    // A provider without models: "No model", a chip that does not open, Send off.
    script->answerModelsWith = QStringList{};
    const QList<QAction *> providers = column.providerChip()->menu()->actions();
    ASSERT_EQ(providers.size(), 4);
    EXPECT_EQ(providers[2]->text(), QStringLiteral("Gemini"));
    // The empty list was scripted first because choosing a provider starts a new load. It is a
    // successful answer with no models in it, unlike the failure scripted in the test for a
    // missing provider.
    providers[2]->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chat->isLoading(); }, 5000));
    EXPECT_EQ(column.providerChip()->title(), QStringLiteral("Gemini"));
    EXPECT_EQ(column.modelChip()->title(), QStringLiteral("No model"));
    EXPECT_FALSE(column.modelChip()->isEnabled());
    EXPECT_EQ(column.statusLabel()->text(), QStringLiteral("No models"));
    EXPECT_FALSE(column.showsConnected());
    // Something is typed so that the disabled Send button can only be put down to the missing
    // model; with an empty field it would be disabled anyway.
    QTest::keyClicks(column.composer()->field(), QStringLiteral("hello"));
    EXPECT_FALSE(column.composer()->sendButton()->isEnabled());
}

TEST_F(AssistantChatViewTest, TheActionsMenuFollowsTheProviderAndTheRefresh)
{
    QuelboAssistantChatView &column = open();
    QList<QAction *> actions = column.actionsMenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Refresh Models"));
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Manage Ollama Models"));
    actions[1]->trigger();
    EXPECT_EQ(session->layout().rightColumnSurface, QuelboRightColumnSurface::ollama);

    // While a refresh runs it cannot be asked for again.
    script->answerModelsWith.reset();
    // With no scripted answer the request for the list stays open, which holds the model in its
    // loading state until the test answers `modelLists.last()` by hand.
    actions[0]->trigger();
    ASSERT_TRUE(chat->isLoading());
    // The actions are read again after each change, so the check does not depend on the menu
    // keeping the same action objects.
    actions = column.actionsMenu()->actions();
    EXPECT_FALSE(actions[0]->isEnabled());
    script->modelLists.last().answer(QStringList{QStringLiteral("llama3")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chat->isLoading(); }, 5000));

    script->answerModelsWith = QStringList{QStringLiteral("claude")};
    chat->selectProvider(QuelboAssistantProviderID::anthropic);
    // Nothing is waited for here: the second entry must already have changed when `selectProvider`
    // returns.
    actions = column.actionsMenu()->actions();
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Configure Provider"));
}

TEST_F(AssistantChatViewTest, ARequestStreamsIntoTheTranscriptAndStopEndsIt)
{
    QuelboAssistantChatView &column = open();
    EXPECT_TRUE(column.emptyState()->isVisible());
    EXPECT_TRUE(column.rows().isEmpty());

    const auto first = sendTyped(QStringLiteral("How do I read a CSV file?"));
    EXPECT_EQ(column.composer()->prompt(), QString());
    EXPECT_FALSE(column.emptyState()->isVisible());
    // One request makes two rows, the user's and the reply's, and the reply's row exists before
    // any text has come. Until then it shows an ellipsis as plain text.
    ASSERT_EQ(column.rows().size(), 2);
    EXPECT_EQ(row(0)->plainText()->text(), QStringLiteral("How do I read a CSV file?"));
    EXPECT_EQ(row(1)->plainText()->text(), QStringLiteral("\u2026"));
    EXPECT_TRUE(column.composer()->stopButton()->isVisible());
    EXPECT_FALSE(column.composer()->sendButton()->isVisible());

    first.send(QStringLiteral("Use the `csv` module:\n\n```python\nimport csv\n"));
    // The first piece turns the reply from plain text into a markdown view.
    ASSERT_NE(row(1)->markdownView(), nullptr);
    // The prose is one block and the code the other, although the closing fence has not arrived
    // yet: a half-streamed code block must already be shown as code.
    EXPECT_EQ(row(1)->markdownView()->blocks().size(), 2);
    first.send(QStringLiteral("```\n"));
    first.end();
    waitUntilIdle();
    EXPECT_EQ(column.statusLabel()->text(), QStringLiteral("Connected"));
    EXPECT_TRUE(column.composer()->sendButton()->isVisible());
    EXPECT_FALSE(column.composer()->sendButton()->isEnabled()); // nothing typed

    // Stop keeps what arrived, tags the reply, and drops what comes later.
    const auto second = sendTyped(QStringLiteral("And writing?"));
    second.send(QStringLiteral("Use `csv.writer`"));
    // The checks below follow without a wait, so stopping has to take effect within the click. The
    // stream is then used once more to play a provider that is still sending.
    QTest::mouseClick(column.composer()->stopButton(), Qt::LeftButton);
    second.send(QStringLiteral(" and more"));
    // Two turns of two rows each, so the stopped reply is row 3.
    ASSERT_EQ(column.rows().size(), 4);
    EXPECT_FALSE(row(3)->stoppedTag()->isHidden());
    EXPECT_EQ(row(3)->content().text, QStringLiteral("Use `csv.writer`"));
    EXPECT_EQ(column.statusLabel()->text(), QStringLiteral("Stopped"));
    EXPECT_FALSE(column.composer()->stopButton()->isVisible());
}

TEST_F(AssistantChatViewTest, AStreamedPieceChangesOnlyItsRowAndTheKeysWalkTheTranscript)
{
    QuelboAssistantChatView &column = open();
    const auto first = sendTyped(QStringLiteral("one"));
    first.send(QStringLiteral("First answer."));
    first.end();
    waitUntilIdle();
    const auto second = sendTyped(QStringLiteral("two"));
    ASSERT_EQ(column.rows().size(), 4);
    QuelboAssistantTranscriptModel &transcript = column.transcriptModel();
    ASSERT_EQ(transcript.rowCount(), 4);
    EXPECT_EQ(transcript.index(0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("You: one"));
    // The row widget and the model must give a screen reader the same words.
    EXPECT_EQ(row(1)->accessibleName(), transcript.index(1).data(Qt::AccessibleTextRole).toString());

    // Each piece is one change of the reply's own row; no row is made again.
    QSignalSpy changes(&transcript, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(&transcript, &QAbstractItemModel::modelReset);
    const QList<QuelboAssistantTranscriptRow *> before = column.rows();
    for (const char *piece : {"Second", " answer", " grows."})
        second.send(QString::fromLatin1(piece));
    // Three pieces must give exactly three signals by the time the last `send` returns, so updates
    // are neither gathered up nor put off.
    ASSERT_EQ(changes.count(), 3);
    for (const QList<QVariant> &change : std::as_const(changes)) {
        EXPECT_EQ(change.at(0).toModelIndex().row(), 3);
        EXPECT_EQ(change.at(1).toModelIndex().row(), 3);
    }
    // These are lists of pointers, so equality means that the very same widgets are still in
    // place, not merely rows with equal content.
    EXPECT_EQ(column.rows(), before);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(row(3)->content().text, QStringLiteral("Second answer grows."));
    second.end();
    waitUntilIdle();

    // The keys start at the newest row and walk up and down the transcript;
    // Return copies the row they are on.
    QWidget *keys = column.transcript();
    keys->setFocus();
    // No row is current yet, so the first Up lands on the newest row, 3, instead of moving away
    // from it; the second one moves to 2.
    QTest::keyClick(keys, Qt::Key_Up);
    EXPECT_EQ(column.currentRow(), 3);
    QTest::keyClick(keys, Qt::Key_Up);
    EXPECT_EQ(column.currentRow(), 2);
    EXPECT_TRUE(row(2)->isCurrent());
    EXPECT_FALSE(row(3)->isCurrent());
    QTest::keyClick(keys, Qt::Key_Home);
    EXPECT_EQ(column.currentRow(), 0);
    QTest::keyClick(keys, Qt::Key_PageDown);
    // How far a page reaches depends on the row heights, so the test asks only that it left row 0.
    // `value_or(0)` makes a missing current row fail as well.
    EXPECT_GT(column.currentRow().value_or(0), 0);
    QTest::keyClick(keys, Qt::Key_End);
    EXPECT_EQ(column.currentRow(), 3);
    // From row 3 two steps up reach row 1, the first reply. Rows and `entries()` share their
    // indexes here, which is why entry 1 is the one expected as copied.
    QTest::keyClick(keys, Qt::Key_Up);
    QTest::keyClick(keys, Qt::Key_Up);
    QTest::keyClick(keys, Qt::Key_Return);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("First answer."));
    EXPECT_EQ(column.copiedEntryID(), chat->entries()[1].id);
    // A new request keeps the row the keys are on.
    const auto third = sendTyped(QStringLiteral("three"));
    // `sendTyped` moves the focus to the composer and adds two rows below; neither may disturb the
    // current row.
    EXPECT_EQ(column.currentRow(), 1);
    third.end();
    waitUntilIdle();
}

TEST_F(AssistantChatViewTest, CopyingAReplyCopiesItsShownTextAndTheCheckmarkMovesToTheNewerCopy)
{
    QuelboAssistantChatView &column = open();
    const auto first = sendTyped(QStringLiteral("one"));
    first.send(QStringLiteral("First answer."));
    first.end();
    waitUntilIdle();
    // The mode changes only after the first turn, so the first reply is an ordinary chat answer
    // and the second comes from an agent run that proposes an edit.
    chat->setMode(QuelboAssistantMode::agent);
    write("cart.py", cart);
    const qsizetype seen = script->streams.size();
    const auto read = sendTyped(QStringLiteral("two"));
    read.send(QStringLiteral("```quelbo-tool\n{\"tool\":\"read_files\",\"paths\":[\"cart.py\"]}\n```"));
    read.end();
    const auto edit = nextStream(seen + 1);
    edit.send(QStringLiteral("Second answer.\n```quelbo-edit:cart.py\n") + taxed + QStringLiteral("```"));
    edit.end();
    waitUntilIdle();
    // Three requests reached the provider, yet there are four rows: the tool call and the answer
    // that follows it share the one reply row of the second prompt.
    ASSERT_EQ(column.rows().size(), 4);

    QTest::mouseClick(row(1)->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("First answer."));
    EXPECT_EQ(column.copiedEntryID(), chat->entries()[1].id);
    EXPECT_EQ(row(1)->copyButton()->symbol(), QStringLiteral("checkmark"));

    // Only the reply's text, not its edit block.
    QTest::mouseClick(row(3)->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Second answer."));
    // Only one entry can be marked as copied, so the second copy has to give row 1 its plain
    // symbol back at once.
    EXPECT_EQ(row(1)->copyButton()->symbol(), QStringLiteral("doc.on.doc"));
    EXPECT_EQ(row(3)->copyButton()->symbol(), QStringLiteral("checkmark"));
    EXPECT_EQ(row(3)->copyButton()->toolTip(), QStringLiteral("Response copied"));

    // The first copy's reset finds the newer one and leaves it; its own clears it.
    QTest::qWait(QuelboAssistantChatView::copiedMilliseconds / 2);
    EXPECT_EQ(column.copiedEntryID(), chat->entries()[3].id);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !column.copiedEntryID(); }, 5000));
    EXPECT_EQ(row(3)->copyButton()->symbol(), QStringLiteral("doc.on.doc"));
}

TEST_F(AssistantChatViewTest, ApprovingTheReviewWritesTheFileAndClosingItPutsTheDecisionOff)
{
    write("cart.py", cart);
    QuelboAssistantChatView &column = open();
    proposeCartEdit(taxed);
    ASSERT_EQ(chat->pendingEdits().size(), 1);
    EXPECT_TRUE(column.reviewStrip()->isVisible());
    EXPECT_EQ(column.reviewStrip()->title(), QStringLiteral("Review 1 change"));
    // The edit block is taken out of the shown reply; it reaches the user through the strip and
    // the review instead.
    EXPECT_EQ(row(1)->markdownView()->markdown(), QStringLiteral("The total now adds the tax."));

    // Escape: nothing written, the strip stays for a later decision.
    QPointer<QuelboEditReviewDialog> review = column.reviewPendingEdits();
    ASSERT_TRUE(review);
    EXPECT_EQ(review->title(), QStringLiteral("Review AI Edit"));
    QTest::keyClick(review, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return review.isNull(); }, 2000));
    EXPECT_EQ(read("cart.py"), cart);
    EXPECT_TRUE(column.reviewStrip()->isVisible());
    EXPECT_EQ(chat->pendingEdits().size(), 1);

    // Apply: the file is replaced, the strip goes, the status is "Connected".
    QTest::mouseClick(column.reviewStrip(), Qt::LeftButton);
    // The click does not hand back the dialog as `reviewPendingEdits()` does, so it is looked for
    // among the column's children and then as the active modal window.
    review = column.findChild<QuelboEditReviewDialog *>();
    if (!review)
        review = qobject_cast<QuelboEditReviewDialog *>(QApplication::activeModalWidget());
    ASSERT_TRUE(review);
    QTest::mouseClick(review->applyButton(), Qt::LeftButton);
    // The written file and the emptied list are waited for separately, so the test does not assume
    // that both are done at the same moment.
    ASSERT_TRUE(QTest::qWaitFor([&] { return read("cart.py") == taxed.toUtf8(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat->pendingEdits().isEmpty(); }, 5000));
    EXPECT_FALSE(column.reviewStrip()->isVisible());
    EXPECT_EQ(column.statusLabel()->text(), QStringLiteral("Connected"));
    EXPECT_FALSE(session->errorMessage().has_value());
}

// Reject discards the proposal: the strip goes and nothing can apply it.
TEST_F(AssistantChatViewTest, RejectingTheReviewDiscardsTheProposal)
{
    write("cart.py", cart);
    QuelboAssistantChatView &column = open();
    proposeCartEdit(taxed);
    ASSERT_EQ(chat->pendingEdits().size(), 1);
    QPointer<QuelboEditReviewDialog> review = column.reviewPendingEdits();
    ASSERT_TRUE(review);
    QTest::mouseClick(review->rejectButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return review.isNull(); }, 2000));
    EXPECT_TRUE(chat->pendingEdits().isEmpty());
    EXPECT_FALSE(column.reviewStrip()->isVisible());
    // With nothing pending there is no dialog to open, and the call answers with null.
    EXPECT_EQ(column.reviewPendingEdits(), nullptr);
    EXPECT_EQ(read("cart.py"), cart);
}

// With no provider to talk to, the empty column says what is missing in the
// provider's words and offers the set-up; once a model answers, it greets.
TEST_F(AssistantChatViewTest, WithNoProviderTheEmptyColumnSaysWhatIsMissingAndOffersTheSetUp)
{
    // `answerModelsWith` can hold a failure as well as a list. It is set before `open()` because
    // the first load happens there.
    script->answerModelsWith = QuelboAssistantResult<QStringList>(
        std::unexpected(QuelboAssistantFailure(QuelboAssistantProviderError::unavailable(QStringLiteral("Ollama")))));
    QuelboAssistantChatView &column = open();
    EXPECT_TRUE(column.emptyState()->isVisible());
    EXPECT_EQ(column.emptyTitle()->text(), QStringLiteral("Ollama is not available"));
    EXPECT_EQ(column.emptyDetail()->text(), QStringLiteral("Ollama is not running on this computer."));
    ASSERT_TRUE(column.setupButton() && column.setupButton()->isVisible());
    EXPECT_EQ(column.setupButton()->text(), QStringLiteral("Open Ollama Manager"));
    EXPECT_EQ(column.setupButton()->shownTitle(), column.setupButton()->text()) << "the whole title fits the column";
    EXPECT_FALSE(column.composer()->sendButton()->isEnabled());
    QTest::mouseClick(column.setupButton(), Qt::LeftButton);
    EXPECT_EQ(workspaceParts(*session).layoutModel.state().rightColumnSurface, QuelboRightColumnSurface::ollama);

    script->answerModelsWith = QStringList{QStringLiteral("llama3")};
    chat->refreshModels();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chat->isLoading(); }, 5000));
    EXPECT_EQ(column.emptyTitle()->text(), QStringLiteral("Start a conversation"));
    // Once a model answers, the button is gone altogether and not just hidden, hence the null
    // check.
    EXPECT_EQ(column.setupButton(), nullptr);
}

// At its end the transcript stays there as requests and streamed pieces
// arrive; scrolled up, it stays where the user put it.
TEST_F(AssistantChatViewTest, TheTranscriptFollowsTheConversationOnlyFromItsEnd)
{
    QuelboAssistantChatView &column = open();
    QScrollBar *bar = column.transcript()->verticalScrollBar();
    const QString paragraph = QStringLiteral("A line of the reply that takes room in the transcript, long enough "
                                             "to wrap onto a second line in the narrow column.\n\n");
    auto stream = sendTyped(QStringLiteral("Tell me a long story"));
    for (int piece = 0; piece < 24; ++piece)
        stream.send(paragraph);
    // While everything fits, value and maximum are both 0 and would count as being at the end, so
    // the test also asks that the content overflows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }, 5000))
        << bar->value() << " of " << bar->maximum() << ", the rows " << column.transcript()->widget()->height()
        << " high in a viewport of " << column.transcript()->viewport()->height();
    const int grown = bar->maximum();
    for (int piece = 0; piece < 6; ++piece)
        stream.send(paragraph);
    // Asking for more than `grown` makes sure the new pieces have been laid out; otherwise the old
    // end position would satisfy the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > grown && bar->value() == bar->maximum(); }, 5000));

    // Scrolled up: more text arrives, the view stays put.
    bar->setValue(0);
    EXPECT_FALSE(column.followsEnd());
    const int before = bar->maximum();
    for (int piece = 0; piece < 6; ++piece)
        stream.send(paragraph);
    // The growth is awaited before the position is checked. Checked earlier, the bar would read 0
    // simply because nothing had been laid out yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > before; }, 5000));
    EXPECT_EQ(bar->value(), 0);

    // Back at the end, it follows again.
    bar->setValue(bar->maximum());
    const int end = bar->maximum();
    stream.send(paragraph);
    stream.end();
    waitUntilIdle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > end && bar->value() == bar->maximum(); }, 5000));

    // Scrolled up, a new turn brings the end back into view, and the end is
    // the last row's, not a blank band below it.
    bar->setValue(0);
    auto next = sendTyped(QStringLiteral("Shorter, please"));
    next.send(QStringLiteral("Once upon a time."));
    next.end();
    waitUntilIdle();
    QWidget *rows = column.transcript()->widget();
    // `bottom()` is the last pixel inside the row, hence the extra 1: with 500 pixels of content
    // and a last row at 450 that is 40 high, `bottom()` is 489 and 10 pixels are blank.
    const auto blankBelowLastRow = [&] { return rows->height() - column.rows().last()->geometry().bottom() - 1; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == bar->maximum() && blankBelowLastRow() <= QuelboSpacing::regular; }, 5000))
        << bar->value() << " of " << bar->maximum() << "; " << blankBelowLastRow() << " blank below the last row";
}

// A reply that fails says so where it stands, after the status line has
// moved on, and offers Retry there until another turn is sent.
TEST_F(AssistantChatViewTest, AFailedOrCutReplyIsMarkedOnItsRowWithRetry)
{
    QuelboAssistantChatView &column = open();
    auto limited = sendTyped(QStringLiteral("Explain cart.py"));
    // It fails before any text has arrived, so the message itself becomes the row's text and the
    // separate failure line is not needed.
    limited.fail(QuelboAssistantProviderError::rateLimited(QStringLiteral("Ollama"), 7));
    waitUntilIdle();
    QuelboAssistantTranscriptRow *failed = row(1);
    ASSERT_TRUE(failed);
    ASSERT_TRUE(failed->plainText());
    EXPECT_EQ(failed->plainText()->text(), QStringLiteral("Ollama is temporarily rate limited. Try again in 7 seconds."));
    EXPECT_TRUE(failed->failureLine()->isHidden()) << "the text says it already";
    ASSERT_TRUE(failed->retryButton()->isVisible());

    QTest::mouseClick(failed->retryButton(), Qt::LeftButton);
    // Retry starts a new turn with its own two rows and leaves the failed pair standing, so the
    // count goes from 2 to 4.
    ASSERT_TRUE(QTest::qWaitFor([&] { return column.rows().size() == 4; }, 5000));
    EXPECT_TRUE(failed->retryButton()->isHidden()) << "only the last reply offers Retry";
    auto cut = script->streams.last();
    cut.send(QStringLiteral("The total adds"));
    // Here some text came first. It has to stay as the reply, so the failure goes on a line of its
    // own.
    cut.fail(QuelboAssistantProviderError::cutOff(QStringLiteral("Ollama")));
    waitUntilIdle();
    QuelboAssistantTranscriptRow *marked = row(3);
    ASSERT_TRUE(marked && marked->markdownView());
    EXPECT_TRUE(marked->failureLine()->isVisible());
    EXPECT_EQ(marked->failureLine()->text(), QStringLiteral("Cut off: the connection closed before the reply ended"));
    EXPECT_TRUE(marked->retryButton()->isVisible());

    // The next turn's status replaces the header's line; the mark stays.
    auto next = sendTyped(QStringLiteral("Go on"));
    EXPECT_EQ(column.statusLabel()->text(), QStringLiteral("Thinking\u2026"));
    EXPECT_TRUE(marked->failureLine()->isVisible());
    EXPECT_TRUE(marked->retryButton()->isHidden());
    next.end();
    waitUntilIdle();
}

TEST_F(AssistantChatViewTest, AFileChangedSinceTheProposalIsNotWrittenAndTheWindowSaysWhy)
{
    write("cart.py", cart);
    QuelboAssistantChatView &column = open();
    proposeCartEdit(taxed);
    ASSERT_EQ(chat->pendingEdits().size(), 1);
    // Changed between the proposal and the approval, so the file no longer matches what the
    // proposal was made from.
    write("cart.py", "def total(items):\n    return 0\n");

    QPointer<QuelboEditReviewDialog> review = column.reviewPendingEdits();
    ASSERT_TRUE(review);
    QTest::mouseClick(review->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->errorMessage().has_value(); }, 5000));
    EXPECT_EQ(*session->errorMessage(),
              QStringLiteral("The file changed after this proposal was generated. Review a new proposal before applying it."));
    EXPECT_EQ(read("cart.py"), QByteArray("def total(items):\n    return 0\n"));
    // A refused write does not use up the proposal: it stays pending and the strip stays up, so
    // the user still has to decide on it.
    EXPECT_EQ(chat->pendingEdits().size(), 1);
    EXPECT_TRUE(column.reviewStrip()->isVisible());
}
