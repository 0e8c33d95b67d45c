// What the assistant column decides apart from its widgets.
#include "apps/quelbo/assistant/model/QuelboAssistantChatContent.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace QuelboAssistantChatContent {
// Failures name the bodies.
void PrintTo(const Body &body, std::ostream *out)
{
    *out << (body.markdown ? "markdown '" : "plain '") << body.text.toStdString() << "'";
}
} // namespace QuelboAssistantChatContent

namespace {

using namespace QuelboAssistantChatContent;

// Neither of these two replies has prose around its block. Once the block is taken out nothing is
// left to show, which is what brings the fallback sentences and the raw-text copy tested below
// into play.
const QString editOnly = QStringLiteral("```quelbo-edit:app.py\nprint(2)\n```");
// The agent's request for a file, not a change to one. Its row is tested while the model still
// generates, so the expected text speaks of work going on and not of a review.
const QString toolOnly = QStringLiteral("```quelbo-tool\n{\"tool\":\"read_files\",\"paths\":[\"app.py\"]}\n```");

} // namespace

// Text and Markdown flag are both spelled out in the expected bodies, because the same characters
// read differently under the two: "**hi**" from the user must keep its asterisks, while "# Done"
// from the assistant is to become a heading.
TEST(AssistantChatContentTest, ARowsBodyFollowsItsTextAndTheModelsState)
{
    // The three booleans in a row are stopped, generating and pending, in the order rowBody takes
    // them. An empty reply shows why they matter: with generating set it is an ellipsis, with
    // stopped set it is a sentence saying that nothing arrived.
    const struct {
        const char *name;
        Role role;
        QString text;
        bool stopped;
        bool generating;
        // Tells apart two replies with the same text: an edit block alone reads as ready for
        // review while proposals are pending, and as having no valid change once none are.
        bool pending;
        Body body;
    } cases[] = {
        {"a request is plain text", Role::user, QStringLiteral("**hi**"), false, false, false, {QStringLiteral("**hi**"), false}},
        {"a reply waiting for text", Role::assistant, QString(), false, true, false, {QStringLiteral("\u2026"), false}},
        {"a reply stopped before any text", Role::assistant, QString(), true, false, false,
         {QStringLiteral("Stopped before any response arrived."), false}},
        {"a reply is Markdown", Role::assistant, QStringLiteral("# Done"), false, false, false, {QStringLiteral("# Done"), true}},
        {"a reply stopped midway keeps its text", Role::assistant, QStringLiteral("Partial"), true, false, false,
         {QStringLiteral("Partial"), true}},
        {"text before an edit block is shown alone", Role::assistant, QStringLiteral("Here is the fix.\n\n") + editOnly, false, false,
         true, {QStringLiteral("Here is the fix."), true}},
        {"an agent step still running", Role::assistant, toolOnly, false, true, false, {QStringLiteral("Agent is working\u2026"), true}},
        {"only edits, awaiting review", Role::assistant, editOnly, false, false, true,
         {QStringLiteral("Project changes are ready for review."), true}},
        {"only edits, none valid or none left", Role::assistant, editOnly, false, false, false,
         {QStringLiteral("No valid project change was proposed."), true}},
    };
    // EXPECT and not ASSERT, so one failing row does not hide the rows after it; the name says
    // which one failed.
    for (const auto &c : cases)
        EXPECT_EQ(rowBody(c.role, c.text, c.stopped, c.generating, c.pending), c.body) << c.name;
}

// Copying follows what the reader sees, so edit blocks are left out as long as some prose remains.
TEST(AssistantChatContentTest, CopiesTheShownTextOrTheRawTextWhenOnlyBlocksWereThere)
{
    // The line break between the prose and the block goes too: "Use a set." comes back without its
    // newline.
    EXPECT_EQ(copyText(Role::assistant, QStringLiteral("Use a set.\n") + editOnly), QStringLiteral("Use a set."));
    // Stripping the block here would put an empty string on the clipboard, so the whole raw reply
    // is returned instead.
    EXPECT_EQ(copyText(Role::assistant, editOnly), editOnly);
    EXPECT_TRUE(offersCopy(Role::assistant, editOnly));
    // An empty reply has neither shown nor raw text to fall back on, so no copy is offered.
    EXPECT_FALSE(offersCopy(Role::assistant, QString()));
    EXPECT_FALSE(offersCopy(Role::user, QStringLiteral("question")));
}

// emptyState picks a title, a sentence and an optional setup item. A chosen model or a running
// refresh gives the plain greeting; otherwise the status decides what is said to be missing.
TEST(AssistantChatContentTest, TheEmptyTranscriptSaysWhatIsMissing)
{
    using P = QuelboAssistantProviderID;
    // Starts from the provider's ordinary item and changes the title alone: in the empty
    // transcript it reads "Open Ollama Manager", elsewhere "Manage Ollama Models". The other
    // fields must stay as providerItem fills them.
    ProviderItem ollama = providerItem(P::ollama);
    ollama.title = QStringLiteral("Open Ollama Manager");
    const ProviderItem settings = providerItem(P::anthropic);
    const QString greeting = QStringLiteral("Start a conversation");
    const struct {
        const char *name;
        P provider;
        // Apart from "No models", which has sentences of its own, a status that explains a missing
        // model is repeated word for word as the detail text.
        QString status;
        bool loading;
        bool hasModel;
        EmptyState shown;
    } cases[] = {
        {"a model", P::ollama, QStringLiteral("Connected"), false, true,
         {greeting, QStringLiteral("Ask about the current project or file."), std::nullopt}},
        {"still looking", P::anthropic, QStringLiteral("Connecting\u2026"), true, false,
         {greeting, QStringLiteral("Ask about the current project or file."), std::nullopt}},
        {"Ollama not running", P::ollama, QStringLiteral("Ollama is not running on this computer."), false, false,
         {QStringLiteral("Ollama is not available"), QStringLiteral("Ollama is not running on this computer."), ollama}},
        {"no key", P::anthropic, QStringLiteral("Add an Anthropic API key to use this provider."), false, false,
         {QStringLiteral("Anthropic is not available"), QStringLiteral("Add an Anthropic API key to use this provider."), settings}},
        {"no Ollama models", P::ollama, QStringLiteral("No models"), false, false,
         {QStringLiteral("No models installed"), QStringLiteral("Download a chat model in the Ollama manager to send requests."),
          ollama}},
        {"no cloud models", P::gemini, QStringLiteral("No models"), false, false,
         {QStringLiteral("No supported models"), QStringLiteral("No supported chat models are available for this provider."),
          providerItem(P::gemini)}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(emptyState(c.provider, c.status, c.loading, c.hasModel), c.shown) << c.name;
    // Nothing here sets up the on-device model: its reason stands alone.
    EXPECT_EQ(emptyState(P::appleIntelligence, QStringLiteral("Unavailable."), false, false).setup, std::nullopt);
}

TEST(AssistantChatContentTest, TitlesOfTheHeaderAndTheStrip)
{
    EXPECT_EQ(modelChipTitle(QString()), QStringLiteral("No model"));
    EXPECT_EQ(modelChipTitle(QStringLiteral("llama3.2")), QStringLiteral("llama3.2"));
    EXPECT_EQ(modeTitle(QuelboAssistantMode::chat), QStringLiteral("Chat"));
    EXPECT_EQ(modeTitle(QuelboAssistantMode::agent), QStringLiteral("Agent"));
    EXPECT_EQ(reviewTitle(1), QStringLiteral("Review 1 change"));
    EXPECT_EQ(reviewTitle(3), QStringLiteral("Review 3 changes"));
    EXPECT_EQ(roleLabel(Role::user), QStringLiteral("You"));
    EXPECT_EQ(roleLabel(Role::assistant), QStringLiteral("Assistant"));
    // The status line is matched exactly. Another case, a trailing full stop, the connecting text
    // or an empty status must not count as connected.
    EXPECT_TRUE(isConnected(QStringLiteral("Connected")));
    for (const char *other : {"connected", "Connected.", "Connecting\u2026", ""})
        EXPECT_FALSE(isConnected(QString::fromUtf8(other))) << other;
    // Ollama is the provider whose item leads to a model manager; the three others share one
    // title.
    EXPECT_TRUE(providerItem(QuelboAssistantProviderID::ollama).managesOllama);
    EXPECT_EQ(providerItem(QuelboAssistantProviderID::ollama).title, QStringLiteral("Manage Ollama Models"));
    for (auto other : {QuelboAssistantProviderID::appleIntelligence, QuelboAssistantProviderID::gemini, QuelboAssistantProviderID::anthropic})
        EXPECT_EQ(providerItem(other).title, QStringLiteral("Configure Provider"));
}

