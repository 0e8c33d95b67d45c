/*
 * Drives a real QuelboAssistantPanel through its widgets and public methods, with a scripted
 * provider answering in place of a model. The fixture's open() builds the panel and waits for its
 * provider check; send() submits a message and returns the scripted stream, through which a test
 * feeds pieces of a reply and then ends or fails it. Much of the panel's work finishes later, so
 * tests wait for a condition before they look at labels or history. The shared script also keeps
 * the requests, which lets a test compare what the user sees with what the model is sent.
 */
#include "apps/quelbo/assistant/chat/QuelboAssistantAPIKeyDialog.h"
#include "apps/quelbo/assistant/chat/QuelboAssistantPanel.h"
#include "tests/apps/quelbo/assistant/views/ScriptedAssistantProvider.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "support/LogCapture.h" // prints QString values in failures

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTextLayout>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QFileDialog>
#include <QToolButton>
#include <QPointer>
#include <QPromise>

#include <gtest/gtest.h>

namespace {

using Kind = QuelboAssistantPanelConnection::Kind;
using Provider = QuelboAssistantProviderID;

// A panel talking to scripted providers, with its own defaults, its own
// credential service and a project with one source file.
class AssistantPanelTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The panel gets a bare pointer to this store. The panel is declared further down and is
    // therefore destroyed first, so the pointer stays valid for its whole life.
    std::unique_ptr<QuelboSettingsStore> defaults;
    // Shared with each provider the panel makes, so the recorded streams outlive a provider that
    // the panel replaces.
    std::shared_ptr<AssistantProviderScript> script = std::make_shared<AssistantProviderScript>();
    std::unique_ptr<QuelboAssistantPanel> panel;
    // A new name for each test keeps its keys apart from those of other tests and from any the
    // user has stored.
    QString service = QStringLiteral("quelbo-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Counts the calls to the fixture's onRequestContext, so a test can tell whether the host was
    // asked again.
    int contextRequests = 0;
    QList<QUrl> opened;

    QString root() const { return dir.path() + QStringLiteral("/shop"); }
    QString mainFile() const { return root() + QStringLiteral("/main.py"); }

    // Prepares the project and the settings but no panel, so each test can choose the model list
    // when it calls open(). The source file is closed by its destructor on return, which puts its
    // content on disk before a panel reads it.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(root()));
        QFile file(mainFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("print('hi')\n");
        defaults = std::make_unique<QuelboSettingsStore>(dir.filePath(QStringLiteral("defaults.json")));
    }

    // Has to run before panel is used. A second call replaces the panel while the settings, the
    // script and the credential service carry over.
    void open(QStringList models = {QStringLiteral("llama3.2")})
    {
        // Set before the panel exists, because the panel checks its provider without being asked
        // and needs this answer by then.
        script->answerModelsWith = QuelboAssistantResult<QStringList>(models);
        QuelboAssistantPanel::Services services;
        services.defaults = defaults.get();
        services.credentialService = service;
        services.openURL = [this](const QUrl &url) { opened.append(url); };
        // Called with the ID of the provider wanted, so a switch gets a new scripted provider that
        // reports to the same script.
        services.makeProvider = [this](Provider id, const QuelboAssistantCredentialStore &) {
            return std::make_unique<ScriptedAssistantProvider>(id, script);
        };
        panel = std::make_unique<QuelboAssistantPanel>(services);
        panel->resize(360, 640);
        panel->show();
        // Answers with a future that is already finished. The test of a slow host puts its own
        // callback here and keeps the promise open.
        panel->onRequestContext = [this] {
            ++contextRequests;
            QuelboAssistantContext context;
            context.projectURL = QUrl::fromLocalFile(root());
            context.fileURL = QUrl::fromLocalFile(mainFile());
            context.currentFileContent = QStringLiteral("print('hi')\n");
            return QtFuture::makeReadyFuture(std::optional<QuelboAssistantContext>(context));
        };
        // Send is disabled while the kind is still checking. Waiting here lets tests count on a
        // settled connection, whether that is ready or noModels.
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->connection().kind != Kind::checking; }, 20000));
    }

    // Sends a message and waits until its request reached the provider.
    const AssistantProviderScript::Stream &send(const QString &text)
    {
        // The script keeps the streams of earlier messages, so the wait below is for one more than
        // there are now, not for the first one.
        const qsizetype before = script->streams.size();
        panel->composer()->setText(text);
        // While a reply is streaming this same call stops it, so an earlier reply has to be over
        // before send() is used again.
        panel->sendOrStop();
        // The host's context is gathered before the request is made, so the stream need not exist
        // yet when sendOrStop() returns.
        EXPECT_TRUE(QTest::qWaitFor([&] { return script->streams.size() > before; }, 5000));
        // Refers to an element of the script's own list. Tests finish with one stream before the
        // next send adds another.
        return script->streams.last();
    }

    // Accepts any kind but streaming, so a failed reply ends the wait as well as a complete one.
    // Tests that care which it was check the kind or the status afterwards.
    void waitForReady()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel->connection().kind != Kind::streaming; }, 5000));
    }
};

} // namespace

// Follows one question through the forms its text takes: trimmed in the transcript, wrapped
// together with the file for the provider, and without the file in the panel's own history.
TEST_F(AssistantPanelTest, AConversationWithContext)
{
    open();
    EXPECT_EQ(panel->providerID(), Provider::ollama);
    EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("Connected locally"));
    EXPECT_FALSE(panel->sendButton()->isEnabled()); // nothing written yet

    const auto &stream = send(QStringLiteral("  What does main.py do?\n"));
    EXPECT_EQ(contextRequests, 1);
    EXPECT_EQ(stream.model, QStringLiteral("llama3.2"));
    // The system message comes first, which puts the question at index 1.
    ASSERT_EQ(stream.messages.size(), 2);
    // The blanks and the newline around the typed text are gone. The file's own final newline is
    // kept and another one follows it before the closing tag.
    EXPECT_EQ(stream.messages[1].content, QStringLiteral("User request:\nWhat does main.py do?\n\n"
                                                         "<quelbo-current-file name=\"main.py\">\nprint('hi')\n\n"
                                                         "</quelbo-current-file>"));
    // The request is out but no text has come back yet. The button and the picker must already
    // reflect streaming, and the composer must be free for the next message.
    EXPECT_EQ(panel->sendButton()->text(), QStringLiteral("Stop"));
    EXPECT_FALSE(panel->providerPicker()->isEnabled());
    EXPECT_EQ(panel->composer()->text(), QString());

    // Two pieces of one reply have to end up as a single transcript entry, joined without anything
    // in between.
    stream.send(QStringLiteral("It prints "));
    stream.send(QStringLiteral("a greeting."));
    stream.end();
    waitForReady();
    EXPECT_EQ(panel->transcriptTexts(), (QStringList{QStringLiteral("What does main.py do?"),
                                                     QStringLiteral("It prints a greeting.")}));
    ASSERT_EQ(panel->messages().size(), 2);
    // The history keeps the question without its context.
    EXPECT_EQ(panel->messages()[0].content, QStringLiteral("What does main.py do?"));
    EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("Connected locally"));
    EXPECT_EQ(panel->contextSummaryLabel()->text(), QStringLiteral("main.py"));

    // The next request carries the earlier turn.
    const auto &second = send(QStringLiteral("Thanks"));
    // The system message, the first question, its reply and the new question make four.
    ASSERT_EQ(second.messages.size(), 4);
    EXPECT_EQ(second.messages[2].content, QStringLiteral("It prints a greeting."));
    second.end();
    waitForReady();
}

// An edit goes to onReviewEdit when its reply ends, without a click. Once a newer edit arrives,
// the older button stays in the transcript but is relabelled and disabled, so an outdated change
// cannot be picked from there.
TEST_F(AssistantPanelTest, EditProposalsGoToTheHostAtOnceAndSupersedeEachOther)
{
    open();
    QList<QuelboAssistantEditProposal> reviewed;
    panel->onReviewEdit = [&](const QuelboAssistantEditProposal &proposal) { reviewed.append(proposal); };

    send(QStringLiteral("Make it louder")).end({});
    waitForReady();
    EXPECT_TRUE(reviewed.isEmpty()); // an empty reply proposes nothing
    // A reply without text still gets an entry that says so, where the user would otherwise face
    // an empty bubble.
    EXPECT_EQ(panel->transcriptTexts().last(), QStringLiteral("Ollama completed the request without returning text."));

    const auto &first = send(QStringLiteral("Make it louder"));
    first.send(QStringLiteral("Here:\n```quelbo-edit\nprint('HI')\n```"));
    first.end();
    waitForReady();
    ASSERT_EQ(reviewed.size(), 1);
    // The replacement ends with the newline that stands before the closing fence.
    EXPECT_EQ(reviewed[0].replacementContent, QStringLiteral("print('HI')\n"));
    // The history keeps the fenced block as the model wrote it, so the next request shows the
    // model its own full reply. The transcript puts a short notice in its place.
    EXPECT_EQ(panel->messages().last().content, QStringLiteral("Here:\n```quelbo-edit\nprint('HI')\n```"));
    // Kept because editReviewButton() returns the newer button after the second reply, while the
    // old one still has to be examined. The QPointer would turn null if the old button were
    // deleted.
    QPointer<QPushButton> firstButton = panel->editReviewButton();
    ASSERT_TRUE(firstButton);
    EXPECT_EQ(firstButton->text(), QStringLiteral("Review && Apply Change")); // shows one ampersand
    EXPECT_TRUE(panel->transcriptTexts().contains(QStringLiteral("Here:\n\n\nA local file change is ready for review.")));

    const auto &second = send(QStringLiteral("Even louder"));
    second.send(QStringLiteral("```quelbo-edit\nprint('HI!')\n```"));
    second.end();
    waitForReady();
    ASSERT_EQ(reviewed.size(), 2);
    EXPECT_EQ(firstButton->text(), QStringLiteral("Edit Superseded"));
    EXPECT_FALSE(firstButton->isEnabled());
    // The live button hands over the newest proposal again.
    QTest::mouseClick(panel->editReviewButton(), Qt::LeftButton);
    // Two proposals came by themselves as the replies ended; the click adds the third.
    ASSERT_EQ(reviewed.size(), 3);
    EXPECT_EQ(reviewed[2].replacementContent, QStringLiteral("print('HI!')\n"));
}

// A valid action only puts up a button, and the host hears of it on the click. An edit, by
// contrast, is passed on as soon as its reply ends.
TEST_F(AssistantPanelTest, ProjectActionsWaitForTheButtonAndBadOnesAreRefused)
{
    open();
    QList<QuelboAssistantProjectActionProposal> reviewed;
    panel->onReviewProjectAction = [&](const QuelboAssistantProjectActionProposal &p) { reviewed.append(p); };

    const auto &bad = send(QStringLiteral("run tests"));
    // The action and the task are the same as in the accepted reply further down. The additional
    // command field is enough to have the whole block refused.
    bad.send(QStringLiteral("```quelbo-action\n{\"action\":\"run-project-task\",\"task\":\"test\",\"command\":\"rm -rf /\"}\n```"));
    bad.end();
    waitForReady();
    EXPECT_FALSE(panel->projectActionButton());
    EXPECT_TRUE(panel->transcriptTexts().last().startsWith(QStringLiteral("Unsafe or unsupported project action ignored.")));

    const auto &good = send(QStringLiteral("run tests"));
    good.send(QStringLiteral("Sure.\n```quelbo-action\n{\"action\":\"run-project-task\",\"task\":\"test\"}\n```"));
    good.end();
    waitForReady();
    ASSERT_TRUE(panel->projectActionButton());
    EXPECT_EQ(panel->projectActionButton()->text(), QStringLiteral("Review Run Tests"));
    EXPECT_TRUE(reviewed.isEmpty());
    QTest::mouseClick(panel->projectActionButton(), Qt::LeftButton);
    ASSERT_EQ(reviewed.size(), 1);
    // The host is handed a typed action, not the reply's JSON.
    EXPECT_EQ(reviewed[0].action, QuelboAssistantProjectAction::projectTask(QuelboProjectTask::test));
}

// A stopped reply is kept with a note and counts as a turn. A reply that fails before any text
// arrives is dropped together with its question. This difference decides what Retry sends.
TEST_F(AssistantPanelTest, StopFailureAndRetry)
{
    open();
    const auto &stopped = send(QStringLiteral("Explain"));
    stopped.send(QStringLiteral("Partial"));
    // The piece must have reached the transcript before the stop, or there might be no partial
    // text to keep.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->transcriptTexts().last() == QStringLiteral("Partial"); }, 5000));
    // Acts as Stop because a reply is streaming. The checks below do not wait, so cancelling the
    // stream, adding the note and returning to ready must all be done before this call returns.
    panel->sendOrStop();
    EXPECT_TRUE(stopped.cancelledByCaller());
    EXPECT_EQ(panel->connection().kind, Kind::ready);
    EXPECT_EQ(panel->messages().last().content, QStringLiteral("Partial\n\nResponse stopped."));
    EXPECT_EQ(panel->transcriptTexts().last(), QStringLiteral("Partial\n\nResponse stopped."));

    // Read after the first message, so only later calls count: the failing send adds one and Retry
    // must add none.
    const int asked = contextRequests;
    const auto &failed = send(QStringLiteral("Again"));
    failed.fail(QuelboAssistantProviderError{});
    waitForReady();
    EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("Request failed"));
    EXPECT_EQ(panel->transcriptTexts().last(), QStringLiteral("No response received."));
    // Neither the failed reply nor its unanswered request is kept for the
    // model: Retry asks again without sending the request twice.
    EXPECT_EQ(panel->messages().size(), 2);
    EXPECT_FALSE(panel->retryButton()->isHidden());

    const qsizetype before = script->streams.size();
    QTest::mouseClick(panel->retryButton(), Qt::LeftButton);
    // Checked without a wait. Retry uses the context it already has, so its request goes out
    // during the click.
    ASSERT_EQ(script->streams.size(), before + 1);
    EXPECT_EQ(contextRequests, asked + 1); // a retry does not ask the host again
    EXPECT_TRUE(script->streams.last().messages.last().content.startsWith(QStringLiteral("User request:\nAgain")));
    EXPECT_EQ(script->streams.last().messages.size(), 4) << "system, the stopped turn, its reply, the retried request";
    script->streams.last().end();
    waitForReady();
}

// A failure after some text has arrived keeps the partial reply. The transcript shows the cut as
// an entry of its own, while the history appends it in brackets, so that the model is told on a
// retry that its earlier answer was incomplete.
TEST_F(AssistantPanelTest, ACutReplyIsMarkedWhereItStandsAndSentOnlyAsFarAsItCame)
{
    open();
    const auto &cut = send(QStringLiteral("Explain"));
    cut.send(QStringLiteral("It divides by"));
    cut.fail(QuelboAssistantProviderError::cutOff(QStringLiteral("Ollama")));
    waitForReady();
    const QStringList texts = panel->transcriptTexts();
    // Guards the index size() - 2 below. The question, the partial reply and the cut mark make at
    // least three entries.
    ASSERT_GE(texts.size(), 3);
    EXPECT_EQ(texts[texts.size() - 2], QStringLiteral("It divides by"));
    EXPECT_EQ(texts.last(), QStringLiteral("Cut off: the connection closed before the reply ended"));
    EXPECT_EQ(panel->connection().kind, Kind::failed);
    EXPECT_FALSE(panel->retryButton()->isHidden());
    EXPECT_EQ(panel->messages().last().content,
              QStringLiteral("It divides by\n\n[Cut off: the connection closed before the reply ended]"));

    QTest::mouseClick(panel->retryButton(), Qt::LeftButton);
    ASSERT_FALSE(script->streams.isEmpty());
    const auto &again = script->streams.last();
    // The system message, the question, the cut reply and the question asked again. The first
    // request held just the system message and the question, so four messages also show that this
    // is the stream made by Retry.
    ASSERT_EQ(again.messages.size(), 4);
    EXPECT_EQ(again.messages[2].content,
              QStringLiteral("It divides by\n\n[Cut off: the connection closed before the reply ended]"));
    again.end();
    waitForReady();
}

// A fence may name its file after a colon. The current file's name works like a fence without one;
// another name never reaches the host and leaves an explanation in the transcript.
TEST_F(AssistantPanelTest, AnEditNamingTheCurrentFileIsOfferedAndAnotherFileSaysWhyNot)
{
    open();
    QList<QuelboAssistantEditProposal> reviewed;
    panel->onReviewEdit = [&](const QuelboAssistantEditProposal &proposal) { reviewed.append(proposal); };

    const auto &named = send(QStringLiteral("Make it louder"));
    named.send(QStringLiteral("Here:\n```quelbo-edit:main.py\nprint('HI')\n```"));
    named.end();
    waitForReady();
    ASSERT_EQ(reviewed.size(), 1);
    EXPECT_EQ(reviewed[0].replacementContent, QStringLiteral("print('HI')\n"));
    EXPECT_TRUE(panel->editReviewButton());
    EXPECT_TRUE(panel->transcriptTexts().contains(QStringLiteral("Here:\n\n\nA local file change is ready for review.")));

    const auto &other = send(QStringLiteral("And the helper"));
    other.send(QStringLiteral("```quelbo-edit:helper.py\nx = 1\n```"));
    other.end();
    waitForReady();
    EXPECT_EQ(reviewed.size(), 1) << "only the current file is reviewed here";
    EXPECT_TRUE(panel->transcriptTexts().contains(
        QStringLiteral("A file change was proposed that cannot be reviewed here: this chat reviews only a complete "
                       "replacement of the current file.")))
        << panel->transcriptTexts().join(QStringLiteral(" | ")).toStdString();
}

// The first panel has no models and shows what its controls fall back to. The second has a model
// but is given a message that is too long. That message is refused before any request is made and
// stays in the composer, where the user can shorten it.
TEST_F(AssistantPanelTest, RefusalsKeepTheComposer)
{
    open({});
    EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("No models installed"));
    EXPECT_EQ(panel->modelPicker()->currentText(), QStringLiteral("No Models"));
    EXPECT_EQ(panel->setupButton()->text(), QStringLiteral("Get Ollama"));
    EXPECT_FALSE(panel->setupButton()->isHidden());
    EXPECT_FALSE(panel->composer()->isEnabled());

    // Replaces the panel by one with a model, because the composer is disabled without one.
    open();
    // One character over the limit of 4000.
    panel->composer()->setText(QString(4001, QLatin1Char('x')));
    panel->sendOrStop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->connection().kind == Kind::failed; }, 5000));
    // The limit is written in the user's locale, so the expected text is formatted the same way
    // and does not assume a thousands separator.
    EXPECT_EQ(panel->errorLabel()->text(), QStringLiteral("Messages are limited to %1 characters.").arg(QLocale().toString(4000)));
    EXPECT_EQ(panel->composer()->text().size(), 4001);
    EXPECT_TRUE(panel->messages().isEmpty());
    EXPECT_TRUE(panel->retryButton()->isHidden()); // nothing was ever submitted
    EXPECT_TRUE(script->streams.isEmpty());
}

// A switch drops the messages, the transcript and the pending attachments and saves the new
// provider. The look for a key then decides whether the panel stops at needsAPIKey or goes on to
// ask for models.
TEST_F(AssistantPanelTest, SwitchingProviderStartsOverAndChecksTheKey)
{
    open();
    send(QStringLiteral("Hello")).end();
    waitForReady();
    // Gives the switch an attachment to clear as well as messages.
    panel->addAttachments({mainFile()}, {});
    ASSERT_EQ(panel->pendingAttachments().size(), 1);

    // Anthropic has no key in this test's credential service.
    panel->switchProvider(Provider::anthropic);
    // Relies on switchProvider() entering the checking state before it returns. Otherwise the old
    // ready kind would end this wait at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->connection().kind != Kind::checking; }, 20000));
    EXPECT_EQ(panel->connection().kind, Kind::needsAPIKey);
    EXPECT_TRUE(panel->messages().isEmpty());
    EXPECT_TRUE(panel->pendingAttachments().isEmpty());
    EXPECT_TRUE(panel->transcriptTexts().isEmpty());
    EXPECT_EQ(panel->errorLabel()->text(), QStringLiteral("Add an Anthropic API key to use this provider."));
    EXPECT_EQ(panel->setupButton()->text(), QStringLiteral("Set API Key…"));
    EXPECT_FALSE(panel->modelPicker()->isEnabled());
    EXPECT_EQ(defaults->string(QStringLiteral("Quelbo.Assistant.SelectedProvider")), QStringLiteral("anthropic"));

    // With a stored key the provider is asked for its models.
    QuelboAssistantCredentialStore store(service);
    // Saved through a separate store object with the same service name, which is how the panel
    // finds it. The test then calls checkProvider() to have the panel look for the key again.
    const auto saved = store.saveAPIKey(QStringLiteral("sk-test"), Provider::anthropic);
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.isFinished(); }, 20000));
    ASSERT_TRUE(saved.result().has_value());
    panel->checkProvider();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->connection().kind == Kind::ready; }, 20000));
    EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("API key verified"));
    EXPECT_EQ(panel->setupButton()->text(), QStringLiteral("API Key…"));
    // Takes the key out of the credential service again and waits until that is done, so the test
    // does not leave it behind.
    const auto removed = store.deleteAPIKey(Provider::anthropic);
    EXPECT_TRUE(QTest::qWaitFor([&] { return removed.isFinished(); }, 20000));
}

// Takes the dialog through a blank key, a usable one and a removal, while the connection goes from
// needsAPIKey to ready and back.
TEST_F(AssistantPanelTest, TheKeyDialogStoresReplacesAndRemovesTheKey)
{
    open();
    // Ollama has no key: its set-up page opens instead.
    panel->openProviderSetup();
    EXPECT_EQ(opened, QList<QUrl>{quelboAssistantProviderSetupURL(Provider::ollama)});

    panel->switchProvider(Provider::gemini);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->connection().kind == Kind::needsAPIKey; }, 20000));
    // Turns null when the dialog it refers to is deleted, so it cannot be left pointing at an
    // earlier one.
    QPointer<QuelboAssistantAPIKeyDialog> dialog;
    QStringList refusals;
    QObject::connect(panel.get(), &QuelboAssistantPanel::apiKeyDialogShown, panel.get(), [&](QuelboAssistantAPIKeyDialog *shown) { dialog = shown; });
    QObject::connect(panel.get(), &QuelboAssistantPanel::apiKeyNotSaved, panel.get(), [&](const QString &message) { refusals.append(message); });

    // The pointer is reset first, or the dialog of the previous round could satisfy the wait. The
    // dialog's wording depends on whether a key is stored, and it is not expected to be up when
    // openProviderSetup() returns.
    const auto showDialog = [&] {
        dialog = nullptr;
        panel->openProviderSetup();
        return QTest::qWaitFor([&] { return !dialog.isNull(); }, 20000);
    };
    ASSERT_TRUE(showDialog());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Gemini API Key"));
    EXPECT_EQ(dialog->keyField()->placeholderText(), QStringLiteral("Paste API key"));
    EXPECT_EQ(dialog->keyField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog->removeButton(), nullptr);
    dialog->keyField()->setText(QStringLiteral("   "));
    dialog->saveButton()->click();
    // Blanks alone count as no key. The refusal is reported through the signal before click()
    // returns, so no wait is needed.
    EXPECT_EQ(refusals, QStringList{QStringLiteral("Enter an API key before saving.")});

    ASSERT_TRUE(showDialog());
    // The blanks and the newline that often come along with a pasted key must not be stored: the
    // store returns the bare key below.
    dialog->keyField()->setText(QStringLiteral("  AIza-test \n"));
    dialog->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->connection().kind == Kind::ready; }, 20000));
    QuelboAssistantCredentialStore store(service);
    // Read through a store object of the test's own, which shows that the key reached the
    // credential service and is not just held by the panel.
    const auto stored = store.apiKey(Provider::gemini);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored.isFinished(); }, 20000));
    EXPECT_EQ(stored.result().value(), std::optional(QStringLiteral("AIza-test")));

    // A stored key is offered for replacement or removal, never shown.
    ASSERT_TRUE(showDialog());
    EXPECT_EQ(dialog->keyField()->text(), QString());
    EXPECT_EQ(dialog->keyField()->placeholderText(), QStringLiteral("Paste a replacement key"));
    // The button exists only when there is a key to remove; the first dialog returned null here.
    ASSERT_NE(dialog->removeButton(), nullptr);
    dialog->removeButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->connection().kind == Kind::needsAPIKey; }, 20000));
    EXPECT_EQ(panel->modelPicker()->currentText(), QStringLiteral("No Models"));
    // Still the one refusal from the blank key. Neither saving nor removing may report another.
    EXPECT_EQ(refusals.size(), 1);
}

// The paperclip's dialog: the chosen files join the message, a credential
// file and an oversized one are refused with their reasons, and cancelling
// adds nothing.
TEST_F(AssistantPanelTest, ThePaperclipAttachesChosenFiles)
{
    open();
    const auto writeFile = [&](const QString &name, const QByteArray &bytes) {
        QFile file(root() + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    writeFile(QStringLiteral("notes.txt"), "remember the milk\n");
    writeFile(QStringLiteral(".env.local"), "TOKEN=secret\n");
    // At 128,001 bytes this file is past the accepted size, while its name and type give no reason
    // to refuse it.
    writeFile(QStringLiteral("huge.py"), QByteArray(128'001, 'x'));

    QPointer<QFileDialog> dialog;
    QObject::connect(panel.get(), &QuelboAssistantPanel::attachmentDialogShown, panel.get(),
                     [&](QFileDialog *shown) { dialog = shown; });
    QTest::mouseClick(panel->attachButton(), Qt::LeftButton);
    // The signal is sent during the click, so the pointer is already set without a wait.
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_TRUE(dialog->nameFilters().constFirst().contains(QStringLiteral("*.py")));
    EXPECT_TRUE(dialog->nameFilters().constFirst().contains(QStringLiteral("*.png")));
    dialog->reject();
    // A rejected dialog has to delete itself. Waiting for that also makes sure that the pointer
    // checked in the second round belongs to a new dialog.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 5000));
    EXPECT_TRUE(panel->pendingAttachments().isEmpty());

    QTest::mouseClick(panel->attachButton(), Qt::LeftButton);
    ASSERT_TRUE(dialog);
    dialog->setDirectory(root());
    // Emitting the dialog's signal takes the place of choosing files by hand, so one list can mix
    // files to accept with files to refuse.
    Q_EMIT dialog->filesSelected({mainFile(), root() + QStringLiteral("/.env.local"), root() + QStringLiteral("/huge.py"),
                                  root() + QStringLiteral("/notes.txt")});
    // A refused file does not stop the rest: notes.txt comes after both refused ones and is still
    // attached. Their reasons appear one per line, in the order of the files.
    ASSERT_EQ(panel->pendingAttachments().size(), 2);
    EXPECT_EQ(panel->pendingAttachments()[0].name, QStringLiteral("main.py"));
    EXPECT_EQ(panel->pendingAttachments()[1].name, QStringLiteral("notes.txt"));
    EXPECT_EQ(panel->errorLabel()->text(), QStringLiteral(".env.local: Potential credential files cannot be attached.\n"
                                                          "huge.py: The attachment is too large."));
    EXPECT_EQ(panel->contextSummaryLabel()->text(), QStringLiteral("2 attachments"));
}

// The context rows and the attachment chips change in place: the option
// toggled from the keyboard keeps it, and removing one attachment takes
// only its own chip.
TEST_F(AssistantPanelTest, AToggledOptionKeepsTheKeyboardAndARemovedAttachmentTakesOnlyItsChip)
{
    open();
    // Asks the host now, because the option row for main.py needs a context and no message has
    // been sent to bring one.
    panel->refreshContext();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->context().fileURL.has_value(); }, 5000));
    QToolButton *disclosure = nullptr;
    for (QToolButton *button : panel->findChildren<QToolButton *>())
        if (button->accessibleName() == u"Show Context Options")
            disclosure = button;
    ASSERT_TRUE(disclosure);
    QTest::mouseClick(disclosure, Qt::LeftButton);
    // Becomes null if the row is deleted and built again. The check after the key press therefore
    // proves that the same check box is still there, not one that looks like it.
    QPointer<QCheckBox> currentFile;
    for (QCheckBox *box : panel->findChildren<QCheckBox *>())
        if (box->text().startsWith(u"Include main.py"))
            currentFile = box;
    ASSERT_TRUE(currentFile);
    ASSERT_TRUE(currentFile->isChecked());
    // Qt gives keyboard focus only within the active window, so focusWidget() could not be
    // compared without this.
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    currentFile->setFocus();
    QTest::keyClick(currentFile, Qt::Key_Space);
    // Leaves time for a delayed rebuild or deletion to take place before the pointer is tested.
    QTest::qWait(50);
    ASSERT_TRUE(currentFile);
    EXPECT_FALSE(currentFile->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), currentFile.data());
    EXPECT_FALSE(panel->contextSummaryLabel()->text().contains(u"main.py"));

    {
        // The inner scope closes the file, so its content is written before the panel reads it as
        // an attachment.
        QFile notes(root() + QStringLiteral("/notes.txt"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("remember the milk\n");
    }
    panel->addAttachments({mainFile(), root() + QStringLiteral("/notes.txt")}, {});
    ASSERT_EQ(panel->pendingAttachments().size(), 2);
    // Searches afresh on each call, so it returns null as soon as a chip's button is no longer
    // among the panel's children.
    const auto removeButton = [&](const QString &name) -> QPointer<QToolButton> {
        for (QToolButton *button : panel->findChildren<QToolButton *>())
            if (button->toolTip() == QStringLiteral("Remove ") + name)
                return button;
        return {};
    };
    // Remembers the object itself. A chip built anew would have the same tooltip but would not
    // compare equal after the other one is removed.
    const QPointer<QToolButton> keptChip = removeButton(QStringLiteral("notes.txt"));
    ASSERT_TRUE(keptChip);
    QTest::mouseClick(removeButton(QStringLiteral("main.py")), Qt::LeftButton);
    ASSERT_EQ(panel->pendingAttachments().size(), 1);
    EXPECT_EQ(panel->pendingAttachments()[0].name, QStringLiteral("notes.txt"));
    EXPECT_FALSE(removeButton(QStringLiteral("main.py")));
    EXPECT_EQ(removeButton(QStringLiteral("notes.txt")), keptChip);
    QTest::mouseClick(keptChip, Qt::LeftButton);
    EXPECT_TRUE(panel->pendingAttachments().isEmpty());
}

// The context bar names the window's project and file as soon as the host
// is asked, before anything is sent, and the paperclip opens in the project.
TEST_F(AssistantPanelTest, TheContextShowsBeforeTheFirstSendAndTheDialogOpensInTheProject)
{
    open();
    // Opening the panel does not fill the context, even with the callback in place. The host is
    // asked by refreshContext() or by a send.
    EXPECT_FALSE(panel->context().fileURL.has_value());
    panel->refreshContext();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->context().fileURL.has_value(); }, 5000));
    EXPECT_EQ(contextRequests, 1);
    EXPECT_EQ(panel->contextSummaryLabel()->text(), QStringLiteral("main.py"));
    EXPECT_TRUE(script->streams.isEmpty());

    QPointer<QFileDialog> dialog;
    QObject::connect(panel.get(), &QuelboAssistantPanel::attachmentDialogShown, panel.get(),
                     [&](QFileDialog *shown) { dialog = shown; });
    QTest::mouseClick(panel->attachButton(), Qt::LeftButton);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(root()).absolutePath());
    dialog->reject();
}

// What can be attached lights the panel up; a web link is taken only to say
// why it cannot be attached; plain text is not taken at all.
TEST_F(AssistantPanelTest, DropsSayWhatCannotBeAttached)
{
    open();
    // The panel's edge shows in the highlight colour, over whatever it holds there.
    const auto outlined = [&] {
        const QImage shown = panel->grab().toImage();
        const QColor edge = shown.pixelColor(0, shown.height() / 2);
        const QColor highlight = panel->palette().color(QPalette::Highlight);
        // Adds up the differences of the three colour channels and allows a total below 8.
        // Channels that are off by 2, 3 and 1 give 6 and still count as the highlight, so slight
        // blending does no harm.
        return std::abs(edge.red() - highlight.red()) + std::abs(edge.green() - highlight.green()) + std::abs(edge.blue() - highlight.blue()) < 8;
    };
    // If the edge had the highlight colour from the start, the checks after a drag would prove
    // nothing.
    ASSERT_FALSE(outlined());
    // Returns whether the panel took the drag and whether it was lit at that moment. The colour is
    // read before the drop because the drop puts it out. A drop follows only an accepted enter
    // event, as in a real drag.
    const auto drag = [&](QMimeData &data) {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel.get(), &enter);
        const bool accepted = enter.isAccepted();
        const bool lit = outlined();
        if (accepted) {
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(panel.get(), &drop);
        }
        return std::pair(accepted, lit);
    };
    QMimeData link;
    link.setUrls({QUrl(QStringLiteral("https://example.org/diagram.png"))});
    EXPECT_EQ(drag(link), std::pair(true, false));
    EXPECT_EQ(panel->errorLabel()->text(), QuelboAssistantPanel::webLinkRefusal());
    EXPECT_TRUE(panel->pendingAttachments().isEmpty());

    QMimeData text;
    text.setText(QStringLiteral("some words"));
    EXPECT_EQ(drag(text), std::pair(false, false));

    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(mainFile())});
    EXPECT_EQ(drag(file), std::pair(true, true));
    ASSERT_EQ(panel->pendingAttachments().size(), 1);
    EXPECT_EQ(panel->pendingAttachments()[0].name, QStringLiteral("main.py"));
    EXPECT_FALSE(outlined()) << "the highlight goes with the drop";
}

// Replies show as plain text without Markdown's marks, and a long word
// breaks inside the bubble instead of running off its edge.
TEST_F(AssistantPanelTest, RepliesShowAsPlainTextThatWrapsInTheBubble)
{
    open();
    const QString path = QStringLiteral("/home/user/projects/shop/src/shop/checkout/payment_providers.py");
    const auto &stream = send(QStringLiteral("Where is it?"));
    stream.send(QStringLiteral("## Found\n\nIt is **here**: `") + path + QStringLiteral("`"));
    stream.end();
    waitForReady();
    const QString shown = panel->transcriptTexts().last();
    // The shown text may hold zero-width spaces (U+200B) as places to break a long path. They are
    // invisible but would make the comparison fail, so they are taken out first.
    EXPECT_EQ(QString(shown).remove(QChar(0x200B)), QStringLiteral("Found\n\nIt is here: ") + path);
    // The whole text is in the record the next request sends.
    EXPECT_EQ(panel->messages().last().content, QStringLiteral("## Found\n\nIt is **here**: `") + path + QStringLiteral("`"));

    // Ends up as the last label with this object name, since there can be one for each bubble.
    QLabel *body = nullptr;
    for (QLabel *label : panel->findChildren<QLabel *>(QStringLiteral("assistantBubbleBody")))
        body = label;
    ASSERT_NE(body, nullptr);
    panel->resize(300, 640);
    // The new width reaches the label through events, so the measurements have to wait for it.
    QTRY_VERIFY_WITH_TIMEOUT(body->width() < 300, 5000);
    const QFontMetrics metrics(body->font());
    // Without this check the wrapping test below could pass merely because the text is short
    // enough for one line.
    for (const QString &line : QStringList{path})
        EXPECT_GT(metrics.horizontalAdvance(line), body->width()) << "the path alone is wider than the bubble";
    // Laid out at the bubble's width, no line of the text is wider than it.
    QTextLayout layout(body->text(), body->font());
    QTextOption option;
    // WordWrap does not break inside a word. A line can therefore fit only if the text itself
    // offers a place to break.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(body->contentsRect().width());
        // One pixel is allowed for rounding, as the text width is fractional and the label's width
        // is a whole number.
        EXPECT_LE(line.naturalTextWidth(), body->contentsRect().width() + 1);
    }
    layout.endLayout();
}

// A host that answers later: "Preparing…" holds Send until the context is
// in, and the request then carries it; a new chat in between drops the send.
TEST_F(AssistantPanelTest, TheHostsContextMayAnswerLater)
{
    open();
    // Shared, because both the callback held by the panel and the test need the promise, and the
    // test completes it long after the callback has returned.
    auto answer = std::make_shared<QPromise<std::optional<QuelboAssistantContext>>>();
    panel->onRequestContext = [answer] {
        // Marks the future as started, which is the sign the test waits for that the panel has
        // asked.
        answer->start();
        return answer->future();
    };
    panel->composer()->setText(QStringLiteral("What is this?"));
    panel->sendOrStop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer->future().isStarted(); }, 5000));
    // The host has been asked but has not answered. The pause shows that the panel stays in this
    // state and sends nothing in the meantime.
    QTest::qWait(50);
    EXPECT_EQ(panel->sendButton()->text(), QStringLiteral("Preparing…"));
    EXPECT_FALSE(panel->sendButton()->isEnabled());
    EXPECT_TRUE(script->streams.isEmpty());

    QuelboAssistantContext context;
    context.projectURL = QUrl::fromLocalFile(root());
    context.fileURL = QUrl::fromLocalFile(mainFile());
    // The context has a selection and no file content, so the request is expected to carry a
    // selection block.
    context.selectedText = QStringLiteral("print");
    answer->addResult(context);
    answer->finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !script->streams.isEmpty(); }, 5000));
    EXPECT_TRUE(script->streams.last().messages.last().content.contains(QStringLiteral("\">\nprint\n</quelbo-selection>")));
    // Ended so that the next sendOrStop() sends a message and does not stop this reply.
    script->streams.last().end();
    waitForReady();

    auto late = std::make_shared<QPromise<std::optional<QuelboAssistantContext>>>();
    panel->onRequestContext = [late] {
        late->start();
        return late->future();
    };
    panel->composer()->setText(QStringLiteral("And this?"));
    panel->sendOrStop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return late->future().isStarted(); }, 5000));
    // Drops the message being prepared. The answer that comes next belongs to a chat that no
    // longer exists and must not start a request in the new one.
    panel->startNewChat();
    late->addResult(context);
    late->finish();
    // Nothing should happen here, so there is no condition to wait for. The fixed pause gives a
    // send that was wrongly kept time to show itself.
    QTest::qWait(100);
    // The one stream is that of the first question.
    EXPECT_EQ(script->streams.size(), 1);
    EXPECT_TRUE(panel->messages().isEmpty());
    EXPECT_EQ(panel->sendButton()->text(), QStringLiteral("Send"));
}

// The chat window is narrow; the hint under the composer shows whole there
// instead of running off the window's edge.
TEST_F(AssistantPanelTest, TheComposerHintWrapsInANarrowWindow)
{
    open();
    QLabel *hint = nullptr;
    // Finds the hint by the start of its text, so a change to that wording has to be made here
    // too.
    for (QLabel *label : panel->findChildren<QLabel *>())
        if (label->text().startsWith(QStringLiteral("Drop files or images")))
            hint = label;
    ASSERT_NE(hint, nullptr);
    panel->resize(300, 640);
    QTest::qWait(50);
    ASSERT_GT(hint->fontMetrics().horizontalAdvance(hint->text()), hint->width()); // one line would not fit
    // heightForWidth() gives the height the wrapped text needs at this width, and a smaller label
    // would cut it off. The check for two line spacings then rules out a label that is still laid
    // out for one line.
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));
    EXPECT_GE(hint->height(), 2 * hint->fontMetrics().lineSpacing());
}
