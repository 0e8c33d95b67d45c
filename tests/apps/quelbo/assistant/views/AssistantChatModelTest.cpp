/*
 * Drives the chat model through its whole cycle against scripted providers: restoring remembered
 * choices, refreshing the model list, sending, streaming, stopping, failing, retrying and clearing
 * applied edits. Many tests run a table of cases in which each case gets a fresh model, while the
 * fixture's defaults and script carry over, so the loops reset what would leak into the next case.
 * Entries alternate between request and reply, which is why the first reply is at index 1 and the
 * second at index 3.
 */
#include "AssistantChatFixture.h"

#include "apps/quelbo/assistant/model/QuelboAssistantGeneration.h"

#include <QNetworkReply>
#include <QSignalSpy>

namespace {

using Provider = QuelboAssistantProviderID;
using ProviderError = QuelboAssistantProviderError;

// The remembered model is stored per provider. Ollama's key is used here because Ollama is the
// provider when none is stored.
const QString modelKeyOllama = QStringLiteral("Quelbo.Assistant.SelectedModel.ollama");

} // namespace

// Creation reads the provider, that provider's model and the mode from the defaults. Values that
// do not match exactly fall back to Ollama and chat mode.
TEST_F(AssistantChatTest, CreationTakesOnlyExactRememberedChoices)
{
    struct Case {
        const char *name;
        // Written key by key into the defaults before the model is made. The second case stores
        // models for two providers and expects the one that belongs to the stored provider.
        QJsonObject stored;
        Provider provider;
        QString model;
        QuelboAssistantMode mode;
    };
    const QList<Case> cases = {
        {"nothing stored", {}, Provider::ollama, {}, QuelboAssistantMode::chat},
        {"all three",
         {{"Quelbo.Assistant.SelectedProvider", "anthropic"},
          {"Quelbo.Assistant.SelectedModel.anthropic", "claude-x"},
          {"Quelbo.Assistant.SelectedModel.ollama", "llama3"},
          {"Quelbo.Assistant.Mode", "agent"}},
         Provider::anthropic,
         QStringLiteral("claude-x"),
         QuelboAssistantMode::agent},
        {"capitalised values are not ours",
         {{"Quelbo.Assistant.SelectedProvider", "Gemini"}, {"Quelbo.Assistant.Mode", "Agent"}},
         Provider::ollama,
         {},
         QuelboAssistantMode::chat},
        {"empty provider", {{"Quelbo.Assistant.SelectedProvider", ""}}, Provider::ollama, {}, QuelboAssistantMode::chat},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // keys() returns a list of its own, so entries can be removed from the store while looping
        // over it.
        for (const QString &key : defaults.all().keys())
            defaults.remove(key);
        for (auto it = c.stored.begin(); it != c.stored.end(); ++it)
            defaults.setValue(it.key(), it.value());
        // Creation adds one list request, so after clearing, index 0 is this case's request.
        script->modelLists.clear();
        auto model = makeModel();
        EXPECT_EQ(model->providerID(), c.provider);
        EXPECT_EQ(model->selectedModel(), c.model);
        EXPECT_EQ(model->mode(), c.mode);
        // The first refresh is running when creation returns.
        EXPECT_TRUE(model->isLoading());
        // No answer has been scripted and no events have run, so the model is seen exactly as
        // creation left it.
        EXPECT_EQ(model->status(), QStringLiteral("Connecting\u2026"));
        ASSERT_EQ(script->modelLists.size(), 1);
        EXPECT_EQ(script->modelLists[0].provider, c.provider);
    }
}

// A refresh that finds models both selects and stores one. One that finds none, or fails, clears
// the selection but leaves the stored name alone, so the choice can return later.
TEST_F(AssistantChatTest, RefreshChoosesTheRememberedModelWhenListedElseTheFirst)
{
    const auto missingKey = ProviderError::missingAPIKey(QStringLiteral("Gemini"));
    struct Case {
        const char *name;
        // nullopt means that the key is absent, which is not the same as a stored empty name.
        std::optional<QString> stored;
        QuelboAssistantResult<QStringList> list;
        QString selected;
        // For a stored "c" and a list of "a" and "b" the selection becomes "a", and "a" replaces
        // "c" in the store. With an empty list a stored "b" stays while the selection is empty.
        std::optional<QString> storedAfter;
        QString status;
    };
    const QList<Case> cases = {
        {"nothing stored", std::nullopt, QStringList{"a", "b"}, "a", QStringLiteral("a"), "Connected"},
        {"stored and listed", QStringLiteral("b"), QStringList{"a", "b"}, "b", QStringLiteral("b"), "Connected"},
        {"stored, no longer listed", QStringLiteral("c"), QStringList{"a", "b"}, "a", QStringLiteral("a"), "Connected"},
        {"empty list keeps the stored name", QStringLiteral("b"), QStringList{}, "", QStringLiteral("b"), "No models"},
        {"failure keeps the stored name", QStringLiteral("b"), std::unexpected(QuelboAssistantFailure(missingKey)), "",
         QStringLiteral("b"), missingKey.description()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left its choice under this key.
        defaults.remove(modelKeyOllama);
        if (c.stored)
            defaults.setValue(modelKeyOllama, *c.stored);
        script->answerModelsWith = c.list;
        auto model = makeModel();
        settle();
        EXPECT_FALSE(model->isLoading());
        // A failed refresh has no list, and the model then shows none.
        EXPECT_EQ(model->models(), c.list ? *c.list : QStringList());
        EXPECT_EQ(model->selectedModel(), c.selected);
        // Turns an absent key into nullopt, so a key that was never written and one holding an
        // empty string cannot pass for each other.
        EXPECT_EQ(defaults.contains(modelKeyOllama) ? std::optional(defaults.string(modelKeyOllama)) : std::nullopt,
                  c.storedAfter);
        EXPECT_EQ(model->status(), c.status);
    }
}

// Follows one choice per provider through the defaults, from one model to the next as a second
// window would see it.
TEST_F(AssistantChatTest, ChoosingAProviderOrAModelIsRemembered)
{
    // The refresh has already chosen "a", so finding "b" stored further down must come from
    // selectModel().
    auto model = readyModel({QStringLiteral("a"), QStringLiteral("b")});
    model->selectModel(QStringLiteral("b"));
    model->selectModel(QString()); // empties the choice, the stored name stays
    EXPECT_EQ(model->selectedModel(), QString());
    EXPECT_EQ(defaults.string(modelKeyOllama), QStringLiteral("b"));

    model->setMode(QuelboAssistantMode::agent);
    // Scripted before the switch, since choosing a provider starts a refresh for it at once.
    script->answerModelsWith = QStringList{QStringLiteral("claude-a"), QStringLiteral("claude-b")};
    // Asks for the second model in the list; falling back to the first would give "claude-a" and
    // fail the check.
    model->selectProvider(Provider::anthropic, QStringLiteral("claude-b"));
    settle();
    EXPECT_EQ(model->selectedModel(), QStringLiteral("claude-b"));

    // A later window starts where this one left off.
    script->answerModelsWith.reset();
    // With the scripted answer gone, the new model's list stays open, so its selection below can
    // come from nowhere but the defaults.
    auto next = makeModel();
    EXPECT_EQ(next->providerID(), Provider::anthropic);
    EXPECT_EQ(next->selectedModel(), QStringLiteral("claude-b"));
    EXPECT_EQ(next->mode(), QuelboAssistantMode::agent);
    // Each provider keeps its own model: back on Ollama, "b" returns.
    next->selectProvider(Provider::ollama, QString());
    // Checked before any list has arrived. It also shows that emptying the selection earlier did
    // not erase the stored "b".
    EXPECT_EQ(next->selectedModel(), QStringLiteral("b"));
}

// A refresh is not tied to a request: the user may switch provider while
// one runs. The list of the provider left behind must not land on the new
// one, nor its first model be remembered as the new provider's choice.
TEST_F(AssistantChatTest, AListForAProviderTheUserHasLeftIsDropped)
{
    // No list is scripted, so both requests stay open and the test decides the order in which they
    // are answered.
    auto model = makeModel();
    ASSERT_EQ(script->modelLists.size(), 1);
    model->selectProvider(Provider::gemini);
    ASSERT_EQ(script->modelLists.size(), 2);

    // Ollama's list arrives after the switch, while Gemini's request is still open.
    script->modelLists[0].answer(QStringList{QStringLiteral("llama3")});
    settle();
    EXPECT_EQ(model->providerID(), Provider::gemini);
    EXPECT_TRUE(model->models().isEmpty());
    EXPECT_EQ(model->selectedModel(), QString());
    // Taking the late list would have stored "llama3" under Gemini's key and offered it again in
    // the next window.
    EXPECT_FALSE(defaults.contains(QStringLiteral("Quelbo.Assistant.SelectedModel.gemini")));
    EXPECT_TRUE(model->isLoading()) << "Gemini's own list is still on its way";

    script->modelLists[1].answer(QStringList{QStringLiteral("gemini-pro")});
    settle();
    EXPECT_EQ(model->models(), QStringList{QStringLiteral("gemini-pro")});
    EXPECT_EQ(model->selectedModel(), QStringLiteral("gemini-pro"));
    EXPECT_FALSE(model->isLoading());
}

// For each reason to refuse, send() must leave prompt, transcript, status and requests as they
// were, and canSend() must agree with it.
TEST_F(AssistantChatTest, SendRefusesWithoutChangingAnything)
{
    struct Case {
        const char *name;
        QString prompt;
        bool withModel;
        bool refreshing;
        bool generating;
    };
    const QList<Case> cases = {
        {"only white space", QStringLiteral("  \n\t \n"), true, false, false},
        {"no model", QStringLiteral("hello"), false, false, false},
        {"a refresh runs", QStringLiteral("hello"), true, true, false},
        {"a request runs", QStringLiteral("hello"), true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty list leaves the model without a selection, which is the refusal tested by the
        // second case.
        auto model = readyModel(c.withModel ? QStringList{QStringLiteral("llama3")} : QStringList{});
        // The stream is never ended, so this request is still running when the second one is
        // tried.
        if (c.generating)
            send(*model, QStringLiteral("first"));
        if (c.refreshing) {
            // Without a scripted answer the refresh stays open; readyModel() sets an answer again
            // for the next case.
            script->answerModelsWith.reset();
            model->refreshModels();
        }
        // Taken after the case has been set up, so a difference further down can only come from
        // the refused send.
        const auto entries = model->entries();
        const QString status = model->status();
        const qsizetype requests = script->streams.size();
        model->setPrompt(c.prompt);
        EXPECT_FALSE(model->canSend());
        model->send();
        settle();
        // The refused prompt stays as typed, white space included, so the user loses nothing.
        EXPECT_EQ(model->prompt(), c.prompt);
        EXPECT_EQ(model->entries(), entries);
        EXPECT_EQ(model->status(), status);
        EXPECT_EQ(script->streams.size(), requests);
        script->streams.clear();
        script->modelLists.clear();
    }
}

// Traces a request from the typed prompt to the finished reply, then a second one that has to
// carry the first exchange with it.
TEST_F(AssistantChatTest, ARequestStreamsIntoItsReplyAndCarriesTheWholeTranscript)
{
    auto model = readyModel();
    QSignalSpy changedRows(model.get(), &QuelboAssistantChatModel::entryChanged);
    const auto first = send(*model, QStringLiteral("  What does main.py do?\n"));
    ASSERT_EQ(model->entries().size(), 2);
    // A copy taken before the first piece, so its text is still empty while its ID already names
    // the row being generated.
    const auto reply = model->entries()[1];
    EXPECT_EQ(model->entries()[0].role, Role::user);
    // The white space around the prompt is trimmed for the transcript and, as checked below, for
    // the provider.
    EXPECT_EQ(model->entries()[0].text, QStringLiteral("What does main.py do?"));
    EXPECT_EQ(reply.role, Role::assistant);
    EXPECT_EQ(reply.text, QString());
    EXPECT_EQ(model->prompt(), QString());
    EXPECT_EQ(model->generatingEntryID(), reply.id);
    EXPECT_EQ(model->status(), QStringLiteral("Thinking\u2026"));
    // The system prompt first, then the one request.
    ASSERT_EQ(first.messages.size(), 2);
    EXPECT_EQ(first.messages[0].role, Role::system);
    EXPECT_EQ(first.messages[1], (Message{Role::user, QStringLiteral("What does main.py do?"), {}}));
    EXPECT_EQ(first.model, QStringLiteral("llama3"));

    // Drops the row changes made while the request was being prepared, so the two counted below
    // are the two pieces.
    changedRows.clear();
    first.send(QStringLiteral("It prints "));
    first.send(QStringLiteral("a greeting."));
    // Read without waiting: a piece is in the row by the time the script's send() returns.
    EXPECT_EQ(model->entries()[1].text, QStringLiteral("It prints a greeting."));
    EXPECT_EQ(changedRows.size(), 2) << "every piece is shown as it arrives";
    first.end();
    waitUntilIdle(*model);
    EXPECT_EQ(model->status(), QStringLiteral("Connected"));
    EXPECT_FALSE(model->generatingEntryID());

    const auto second = send(*model, QStringLiteral("And tests?"));
    // System prompt, first question, first reply and new question.
    ASSERT_EQ(second.messages.size(), 4);
    EXPECT_EQ(second.messages[1].content, QStringLiteral("What does main.py do?"));
    EXPECT_EQ(second.messages[2], (Message{Role::assistant, QStringLiteral("It prints a greeting."), {}}));
    EXPECT_EQ(second.messages[3], (Message{Role::user, QStringLiteral("And tests?"), {}}));
    second.end();
    waitUntilIdle(*model);
}

// Stopping takes effect at once and is final for that request, even though the provider goes on
// sending to a stream it has not closed.
TEST_F(AssistantChatTest, StopKeepsWhatArrivedAndIgnoresEverythingLater)
{
    struct Case {
        const char *name;
        QString before;
    };
    for (const Case &c : {Case{"mid-stream", QStringLiteral("Partial ans")}, Case{"before the first piece", QString()}}) {
        SCOPED_TRACE(c.name);
        auto model = readyModel();
        const auto stream = send(*model, QStringLiteral("Explain"));
        if (!c.before.isEmpty())
            stream.send(c.before);
        // The checks that follow do not let events run first, so the cancellation, the idle state
        // and the status must all be in place when the call returns.
        model->stopGeneration();
        EXPECT_TRUE(stream.cancelledByCaller()) << "the transfer is ended";
        EXPECT_FALSE(model->isGenerating());
        EXPECT_EQ(model->status(), QStringLiteral("Stopped"));
        EXPECT_TRUE(model->entries()[1].wasStopped);

        // The provider had more on its way.
        stream.send(QStringLiteral("wer, late."));
        stream.end();
        settle();
        // The late piece would have made "Partial answer, late." of the first case; in the second
        // it would have filled an empty reply.
        EXPECT_EQ(model->entries()[1].text, c.before);
        EXPECT_EQ(model->status(), QStringLiteral("Stopped"));

        // A new request may start at once; the old one's leftovers never reach it.
        const auto next = send(*model, QStringLiteral("Again"));
        // Arrives while the new request is running, when a handler that did not check its request
        // would add it to the wrong reply.
        stream.send(QStringLiteral("stray"));
        next.send(QStringLiteral("Fresh."));
        // The stopped exchange holds entries 0 and 1 and the new question entry 2, so the new
        // reply is entry 3.
        EXPECT_EQ(model->entries()[3].text, QStringLiteral("Fresh."));
        next.end();
        waitUntilIdle(*model);
        script->streams.clear();
    }
}

// The sentence of a failure goes to the status and to the reply's failure field in both cases. It
// becomes the reply's text only if nothing had arrived, since text that came from the model must
// not be overwritten.
TEST_F(AssistantChatTest, AProviderFailureEndsTheRequestWithItsSentence)
{
    const auto rateLimited = ProviderError::rateLimited(QStringLiteral("Ollama"));
    struct Case {
        const char *name;
        QString received;
        QString replyAfter;
    };
    const QList<Case> cases = {
        {"before any text", QString(), rateLimited.description()},
        {"mid-stream", QStringLiteral("The first half"), QStringLiteral("The first half")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto model = readyModel();
        const auto stream = send(*model, QStringLiteral("Explain"));
        if (!c.received.isEmpty())
            stream.send(c.received);
        stream.fail(rateLimited);
        waitUntilIdle(*model);
        EXPECT_EQ(model->entries()[1].text, c.replyAfter);
        EXPECT_EQ(model->entries()[1].failure, rateLimited.description()) << "the reply says how it ended";
        // Marks a text that Quelbo wrote itself. With "The first half" received the text is the
        // model's, and the mark must be off.
        EXPECT_EQ(model->entries()[1].isOwnText, c.received.isEmpty());
        EXPECT_FALSE(model->entries()[1].wasStopped);
        EXPECT_EQ(model->status(), rateLimited.description());
    }
}

// Quelbo's own sentences are the user's to read: a failure stays in the
// transcript but never reaches the model as something the model said, and
// a reply the connection cut goes back only as far as it came, marked.
TEST_F(AssistantChatTest, QuelboSentencesStayOutOfWhatTheModelIsSent)
{
    auto model = readyModel();
    const auto limited = ProviderError::rateLimited(QStringLiteral("Anthropic"), 7);
    auto first = send(*model, QStringLiteral("Why does it crash?"));
    first.fail(limited);
    waitUntilIdle(*model);
    const auto failed = model->entries()[1];
    EXPECT_EQ(failed.text, limited.description());
    EXPECT_TRUE(failed.isOwnText);
    EXPECT_EQ(failed.failure, limited.description());
    EXPECT_TRUE(model->canRetry());

    // Retry asks again as a new turn; the failed exchange is not sent.
    script->streams.clear();
    model->retry();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !script->streams.isEmpty(); }, 10000));
    auto again = script->streams.last();
    // The failed exchange stays visible as entries 0 and 1; the retry adds the same question and a
    // new reply after it.
    ASSERT_EQ(model->entries().size(), 4);
    EXPECT_EQ(model->entries()[2].text, QStringLiteral("Why does it crash?"));
    // System prompt and question. If the failed exchange were sent as well, the question would
    // appear twice.
    ASSERT_EQ(again.messages.size(), 2);
    EXPECT_EQ(again.messages[1], (Message{Role::user, QStringLiteral("Why does it crash?"), {}}));

    // The connection closes mid-reply: what came stays, under the mark.
    again.send(QStringLiteral("It divides by"));
    // Some text has arrived, so this failure marks the reply as cut and leaves its text in place.
    again.fail(ProviderError::cutOff(QStringLiteral("Anthropic")));
    waitUntilIdle(*model);
    const auto cut = model->entries()[3];
    EXPECT_EQ(cut.text, QStringLiteral("It divides by"));
    EXPECT_TRUE(cut.wasCut);
    EXPECT_FALSE(cut.isOwnText);
    EXPECT_EQ(cut.failure, QStringLiteral("Cut off: the connection closed before the reply ended"));
    // The row and the status line word the same failure differently.
    EXPECT_EQ(model->status(), ProviderError::cutOff(QStringLiteral("Anthropic")).description());

    // The next request carries the cut reply as far as it came, marked, and
    // none of the failure's words; the mark stays on the row whatever the
    // status line says now.
    const auto next = send(*model, QStringLiteral("Go on"));
    EXPECT_EQ(model->entries()[3].failure, cut.failure);
    // System prompt, the retried question, the cut reply and the new question; the first, failed
    // exchange is still left out.
    ASSERT_EQ(next.messages.size(), 4);
    EXPECT_EQ(next.messages[1], (Message{Role::user, QStringLiteral("Why does it crash?"), {}}));
    EXPECT_EQ(next.messages[2], (Message{Role::assistant,
                                         QStringLiteral("It divides by\n\n[Cut off: the connection closed before the reply ended]"),
                                         {}}));
    EXPECT_EQ(next.messages[3], (Message{Role::user, QStringLiteral("Go on"), {}}));
    for (const Message &message : next.messages)
        EXPECT_FALSE(message.content.contains(QStringLiteral("rate limited"))) << message.content.toStdString();
    next.end();
    waitUntilIdle(*model);
    EXPECT_FALSE(model->canRetry()) << "the last reply ended well";
}

// Calls history() directly on a transcript made by hand, so neither a provider nor a model is
// needed and the system prompt is not part of the result.
TEST_F(AssistantChatTest, AStoppedOrAgentLimitedReplyWithoutTheModelsWordsIsNotSent)
{
    using Entry = QuelboAssistantChatModel::Entry;
    // The two flags default to false, so an entry names them only where its own text or a stop
    // matters.
    const auto entry = [](Role role, const QString &text, bool own = false, bool stopped = false) {
        Entry e;
        e.role = role;
        e.text = text;
        e.isOwnText = own;
        e.wasStopped = stopped;
        return e;
    };
    // "one" goes because its reply was stopped while empty, "two" because its reply is Quelbo's
    // own sentence; in both the question leaves with its reply. "Partly" was stopped too, but
    // holds words of the model and stays with "three". "four" has no reply yet and is the request
    // to be answered.
    const QList<Entry> transcript = {
        entry(Role::user, QStringLiteral("one")), entry(Role::assistant, QString(), false, true),
        entry(Role::user, QStringLiteral("two")),
        entry(Role::assistant, QStringLiteral("Agent stopped after too many project inspection requests."), true),
        entry(Role::user, QStringLiteral("three")), entry(Role::assistant, QStringLiteral("Partly"), false, true),
        entry(Role::user, QStringLiteral("four")),
    };
    EXPECT_EQ(QuelboAssistantChatModel::history(transcript),
              (QList<Message>{{Role::user, QStringLiteral("three"), {}},
                              {Role::assistant, QStringLiteral("Partly"), {}},
                              {Role::user, QStringLiteral("four"), {}}}));
}

// A cancellation that the user did not ask for (the network layer tore the
// transfer down, the provider dropped its operation) must not leave the
// window generating forever with Send disabled.
TEST_F(AssistantChatTest, ACancellationTheUserDidNotAskForEndsTheRequest)
{
    // Qt reports this code for a transfer that was aborted, which also fits a stop by the user.
    // The code alone therefore cannot tell the model who ended the request.
    const QuelboAssistantTransportError torn{int(QNetworkReply::OperationCanceledError), QStringLiteral("Operation canceled")};
    struct Case {
        const char *name;
        // A function per case, because the two cancellations reach the model by different routes:
        // one as an error, the other as a future that ends without one.
        std::function<void(const AssistantProviderScript::Stream &)> cancel;
        QString description;
    };
    const QList<Case> cases = {
        {"the transfer was cancelled underneath",
         [&](const AssistantProviderScript::Stream &stream) { stream.fail(torn); }, torn.description},
        {"the provider's operation went",
         [](const AssistantProviderScript::Stream &stream) {
             // Cancels the operation's future and then finishes it. No error comes with it, so the
             // description has to be Quelbo's own.
             stream.promise->future().cancel();
             stream.promise->finish();
         },
         QuelboAssistantGeneration::interruptedDescription()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto model = readyModel();
        const auto stream = send(*model, QStringLiteral("Explain"));
        c.cancel(stream);
        // The central check: a cancellation that went unnoticed would leave the model generating,
        // and this wait would run out.
        waitUntilIdle(*model);
        EXPECT_EQ(model->status(), c.description);
        EXPECT_EQ(model->entries()[1].text, c.description);
        // wasStopped is kept for stops made by the user, and here the user did nothing.
        EXPECT_FALSE(model->entries()[1].wasStopped);
    }
}

// The review shows the batch as it was when it opened; proposals made after
// that (by a request sent meanwhile) are not the ones that were written.
TEST_F(AssistantChatTest, ApplyingEditsClearsOnlyTheEditsItApplied)
{
    auto model = readyModel();
    model->setMode(QuelboAssistantMode::agent);
    const auto stream = send(*model, QStringLiteral("Add two modules"));
    // Two blocks in one reply give two proposals, in the order in which they were written.
    stream.send(QStringLiteral("Two new modules.\n```quelbo-edit:one.py\nONE = 1\n```\n```quelbo-edit:two.py\nTWO = 2\n```\n"));
    stream.end();
    waitUntilIdle(*model);
    ASSERT_EQ(model->pendingEdits().size(), 2);
    const auto one = model->pendingEdits()[0];
    const auto two = model->pendingEdits()[1];
    EXPECT_EQ(one.fileURL, url(QStringLiteral("one.py")));
    // The newline in front of the closing fence is not part of this new file's content.
    EXPECT_EQ(one.replacementContent, QStringLiteral("ONE = 1"));

    // Created after the proposals were made, so it counts just the signals from applying.
    QSignalSpy pending(model.get(), &QuelboAssistantChatModel::pendingEditsChanged);
    model->editsApplied({one});
    // The batch is matched against the pending list, not used to empty it: "two" was not in the
    // batch and stays for review.
    EXPECT_EQ(model->pendingEdits(), QList{two});
    EXPECT_EQ(model->status(), QStringLiteral("Connected"));
    EXPECT_EQ(pending.size(), 1);
    model->editsApplied({one}); // nothing left of that batch
    EXPECT_EQ(model->pendingEdits(), QList{two});

    // A new request drops what is pending.
    send(*model, QStringLiteral("Another"));
    EXPECT_TRUE(model->pendingEdits().isEmpty());
}
