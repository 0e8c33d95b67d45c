/*
 * Checks how the assistant panel's state becomes what its controls show, and how the chosen
 * provider and model are remembered between runs. One group fills a plain snapshot, passes it to
 * quelboAssistantPanelControls and compares the returned texts, tints and flags with tables of
 * cases. The other group reads and writes a settings store in a temporary directory, made anew for
 * each test so that no choice leaks into the next. Inside a test the table loops share one store,
 * so they clear the keys they use before each row.
 */
#include "apps/quelbo/assistant/model/QuelboAssistantPanelSelection.h"
#include "apps/quelbo/assistant/model/QuelboAssistantPanelState.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "support/LogCapture.h" // prints QString values in failures

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Kind = QuelboAssistantPanelConnection::Kind;
using Provider = QuelboAssistantProviderID;
using Tint = QuelboAssistantPanelControls::Tint;

// Sets the provider and the connection alone. The other fields keep the snapshot's defaults, so a
// test has to set the flags its case depends on. The connection arrives by value and is moved on,
// which leaves a table's const entry untouched.
QuelboAssistantPanelSnapshot snapshot(Provider provider, QuelboAssistantPanelConnection connection)
{
    QuelboAssistantPanelSnapshot state;
    state.provider = provider;
    state.connection = std::move(connection);
    return state;
}

} // namespace

// Pairs a provider and a connection with the status, tint, error line and picker flags they must
// give. One kind can read differently by provider: ready is "Connected locally" for Ollama, "API
// key verified" for Anthropic and "Available on device" for Apple Intelligence.
TEST(AssistantPanelControlsTest, StatusAndMessageFollowTheConnection)
{
    const struct {
        Provider provider;
        QuelboAssistantPanelConnection connection;
        bool hasModels;
        const char *status;
        Tint tint;
        // A failed or unavailable connection brings its own message. The needsAPIKey and noModels
        // connections are made from the kind alone, so their text is worked out from the provider,
        // as in "Add an Anthropic API key" against "Add a Gemini API key".
        const char *error; // nullptr: no error line
        bool providerPicker;
        // The model picker needs models as well as a suitable connection. The two failed rows
        // differ only in hasModels, and the picker is enabled just in the one that has them.
        // Streaming disables both pickers although models are there.
        bool modelPicker;
    } cases[] = {
        {Provider::ollama, QuelboAssistantPanelConnection::of(Kind::checking), false, "Checking Ollama…", Tint::orange,
         nullptr, true, false},
        {Provider::gemini, QuelboAssistantPanelConnection::unavailable("Gemini could not be reached."), false,
         "Gemini unavailable", Tint::orange, "Gemini could not be reached.", true, false},
        {Provider::anthropic, QuelboAssistantPanelConnection::of(Kind::needsAPIKey), false, "API key required",
         Tint::orange, "Add an Anthropic API key to use this provider.", true, false},
        {Provider::gemini, QuelboAssistantPanelConnection::of(Kind::needsAPIKey), false, "API key required",
         Tint::orange, "Add a Gemini API key to use this provider.", true, false},
        {Provider::ollama, QuelboAssistantPanelConnection::of(Kind::noModels), false, "No models installed",
         Tint::orange, "Install a chat model with Ollama, then refresh this panel.", true, false},
        {Provider::appleIntelligence, QuelboAssistantPanelConnection::of(Kind::noModels), false,
         "No supported models", Tint::orange, "No supported chat models are available for this provider.", true,
         false},
        {Provider::ollama, QuelboAssistantPanelConnection::of(Kind::ready), true, "Connected locally", Tint::green,
         nullptr, true, true},
        {Provider::anthropic, QuelboAssistantPanelConnection::of(Kind::ready), true, "API key verified", Tint::green,
         nullptr, true, true},
        {Provider::appleIntelligence, QuelboAssistantPanelConnection::of(Kind::ready), true, "Available on device",
         Tint::green, nullptr, true, true},
        {Provider::ollama, QuelboAssistantPanelConnection::failed("The model is busy."), true, "Request failed",
         Tint::red, "The model is busy.", true, true},
        {Provider::ollama, QuelboAssistantPanelConnection::failed("The model is busy."), false, "Request failed",
         Tint::red, "The model is busy.", true, false},
        {Provider::ollama, QuelboAssistantPanelConnection::of(Kind::streaming), true, "Generating…", Tint::blue,
         nullptr, false, false},
    };
    for (const auto &c : cases) {
        auto state = snapshot(c.provider, c.connection);
        state.hasModels = c.hasModels;
        const auto controls = quelboAssistantPanelControls(state);
        SCOPED_TRACE(c.status);
        // Expected strings such as "Generating…" hold characters outside ASCII, so the bytes are
        // decoded as UTF-8 before they are compared.
        EXPECT_EQ(controls.statusText, QString::fromUtf8(c.status));
        EXPECT_EQ(controls.statusTint, c.tint);
        // errorText is optional. A null table entry becomes nullopt, so the test tells a missing
        // error line from one that is present but blank.
        EXPECT_EQ(controls.errorText, c.error ? std::optional(QString::fromUtf8(c.error)) : std::nullopt);
        EXPECT_EQ(controls.providerPickerEnabled, c.providerPicker);
        EXPECT_EQ(controls.modelPickerEnabled, c.modelPicker);
    }
}

// Send needs visible text or a pending attachment, no preparation under way and a connection that
// can take a request. A failed connection still can, so the user may try again with a new message.
// Streaming turns the same button into an enabled Stop.
TEST(AssistantPanelControlsTest, SendFollowsTextAttachmentsAndReplies)
{
    const struct {
        const char *name;
        Kind kind;
        bool preparing;
        // Whitespace does not count as text: spaces, tabs and newlines alone leave Send disabled,
        // although the string is not empty.
        const char *composer;
        bool attachments;
        const char *title;
        bool enabled;
    } cases[] = {
        {"text", Kind::ready, false, "Why?", false, "Send", true},
        {"blank text", Kind::ready, false, "  \n\t\n ", false, "Send", false},
        {"attachments only", Kind::ready, false, "", true, "Send", true},
        {"preparing", Kind::ready, true, "Why?", false, "Preparing…", false},
        {"streaming", Kind::streaming, false, "", false, "Stop", true},
        {"no models yet", Kind::checking, false, "Why?", false, "Send", false},
        {"after a failure", Kind::failed, false, "Why?", false, "Send", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The connection is built straight from a kind and a message, so one expression serves
        // every row. The "x" is filler that no check here reads.
        auto state = snapshot(Provider::ollama, {c.kind, QStringLiteral("x")});
        // Models are present in every row. The checking row therefore shows that the connection
        // holds Send back, not an empty model list.
        state.hasModels = true;
        state.preparing = c.preparing;
        state.composerText = QString::fromUtf8(c.composer);
        state.hasPendingAttachments = c.attachments;
        const auto controls = quelboAssistantPanelControls(state);
        EXPECT_EQ(controls.sendTitle, QString::fromUtf8(c.title));
        EXPECT_EQ(controls.sendEnabled, c.enabled);
        // The tooltip changes with streaming alone: the preparing row has the title "Preparing…"
        // and still keeps the Send tooltip.
        EXPECT_EQ(controls.sendTooltip, c.kind == Kind::streaming ? QStringLiteral("Stop generating")
                                                                  : QStringLiteral("Send to the selected Ollama model"));
    }
}

// Preparing is a flag beside the connection, not a kind of it, so the two locks are tried one at a
// time. New Chat also needs messages; hasMessages is set first so that the button starts out
// enabled and each lock has something to change.
TEST(AssistantPanelControlsTest, PreparingAndStreamingLockTheProviderAndNewChat)
{
    auto state = snapshot(Provider::ollama, QuelboAssistantPanelConnection::of(Kind::ready));
    state.hasModels = true;
    state.hasMessages = true;
    EXPECT_TRUE(quelboAssistantPanelControls(state).newChatEnabled);

    state.preparing = true;
    auto controls = quelboAssistantPanelControls(state);
    EXPECT_FALSE(controls.providerPickerEnabled);
    EXPECT_FALSE(controls.modelPickerEnabled);
    EXPECT_FALSE(controls.newChatEnabled);

    // Cleared before the connection changes, or the flags below could be false because of
    // preparing and streaming would go untested.
    state.preparing = false;
    state.connection = QuelboAssistantPanelConnection::of(Kind::streaming);
    controls = quelboAssistantPanelControls(state);
    EXPECT_FALSE(controls.providerPickerEnabled);
    EXPECT_FALSE(controls.modelPickerEnabled);
    EXPECT_FALSE(controls.newChatEnabled);

    // With both locks gone, the empty conversation is the only thing left that can disable New
    // Chat.
    state.connection = QuelboAssistantPanelConnection::of(Kind::ready);
    state.hasMessages = false;
    EXPECT_FALSE(quelboAssistantPanelControls(state).newChatEnabled);
}

// For Ollama and Apple Intelligence the button helps to get models, so it disappears once there
// are some. For the providers with a key it stays, and the title follows the stored key: "Set API
// Key…" without one and "API Key…" with one, whether or not models are listed.
TEST(AssistantPanelControlsTest, SetupButtonTitleAndVisibility)
{
    const struct {
        Provider provider;
        bool hasKey;
        bool hasModels;
        const char *title;
        bool visible;
    } cases[] = {
        {Provider::ollama, false, false, "Get Ollama", true},
        {Provider::ollama, false, true, "Get Ollama", false},
        {Provider::appleIntelligence, false, false, "Apple Intelligence…", true},
        {Provider::appleIntelligence, false, true, "Apple Intelligence…", false},
        {Provider::anthropic, false, false, "Set API Key…", true},
        {Provider::anthropic, true, true, "API Key…", true},
        {Provider::gemini, true, false, "API Key…", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        // The connection is ready in every row, so the title and visibility can vary only with the
        // provider, the key and the models.
        auto state = snapshot(c.provider, QuelboAssistantPanelConnection::of(Kind::ready));
        state.hasStoredAPIKey = c.hasKey;
        state.hasModels = c.hasModels;
        const auto controls = quelboAssistantPanelControls(state);
        EXPECT_EQ(controls.setupButtonTitle, QString::fromUtf8(c.title));
        EXPECT_EQ(controls.setupButtonVisible, c.visible);
    }
}

// Retry needs both a failed connection and an earlier submission; an error line alone does not
// bring it up. The line shows the connection's message first and the attachment error only when
// there is no such message.
TEST(AssistantPanelControlsTest, ErrorLineRetryAndCredentialAdvice)
{
    auto state = snapshot(Provider::ollama, QuelboAssistantPanelConnection::failed("Select an available Ollama model before sending."));
    // A refusal before anything was submitted has nothing to retry.
    EXPECT_FALSE(quelboAssistantPanelControls(state).retryVisible);
    state.hasSubmittedPrompt = true;
    EXPECT_TRUE(quelboAssistantPanelControls(state).retryVisible);

    // Without a message of its own, the state shows the attachment error.
    state = snapshot(Provider::ollama, QuelboAssistantPanelConnection::of(Kind::ready));
    // A submission is on record here, so the hidden Retry below is due to the connection, which
    // has not failed.
    state.hasSubmittedPrompt = true;
    state.attachmentError = QStringLiteral("Attach up to 4 files.");
    auto controls = quelboAssistantPanelControls(state);
    EXPECT_EQ(controls.errorText, QStringLiteral("Attach up to 4 files."));
    EXPECT_FALSE(controls.retryVisible);

    // The attachment error is still set, so this also shows the connection's message winning over
    // it. The capitals in ENTITLEMENT show that the word is matched without regard to case.
    state.connection = QuelboAssistantPanelConnection::unavailable(
        QStringLiteral("A required ENTITLEMENT for this operation is missing."));
    EXPECT_EQ(quelboAssistantPanelControls(state).errorText,
              QStringLiteral("Secure credential storage is unavailable in this build. Update or reinstall Quelbo, then "
                             "try again."));
    // The two texts have only "entitlement" in common, once as the tail of a longer word, and lead
    // to the same advice. The keyring message below lacks the word and comes back unchanged.
    EXPECT_EQ(quelboAssistantCredentialErrorDisplayText(QStringLiteral("OSStatus errsecmissingentitlement")),
              quelboAssistantCredentialErrorDisplayText(QStringLiteral("required entitlement")));
    EXPECT_EQ(quelboAssistantCredentialErrorDisplayText(QStringLiteral("The keyring is locked.")),
              QStringLiteral("The keyring is locked."));
}

class AssistantPanelSelectionTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Declared after dir and so destroyed before it, while the directory that holds its file still
    // exists.
    std::unique_ptr<QuelboSettingsStore> defaults;
    void SetUp() override { defaults = std::make_unique<QuelboSettingsStore>(dir.filePath("defaults.json")); }
};

// A stored string must equal a provider's raw ID, case included: "anthropic" is recognised, while
// "Anthropic" falls back to Ollama, as do an unknown name and an absent key.
TEST_F(AssistantPanelSelectionTest, RememberedProvider)
{
    const struct {
        const char *stored; // nullptr: nothing stored
        Provider expected;
    } cases[] = {
        {nullptr, Provider::ollama},
        {"anthropic", Provider::anthropic},
        {"appleIntelligence", Provider::appleIntelligence},
        {"Anthropic", Provider::ollama},
        {"openai", Provider::ollama},
        {"", Provider::ollama},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        // Cleared for every row so that the result does not depend on their order. The nullptr row
        // needs the key to be absent, which storing a blank string would not achieve.
        defaults->remove(QStringLiteral("Quelbo.Assistant.SelectedProvider"));
        if (c.stored)
            defaults->setValue(QStringLiteral("Quelbo.Assistant.SelectedProvider"), QString::fromUtf8(c.stored));
        EXPECT_EQ(QuelboAssistantPanelSelection::rememberedProvider(*defaults), c.expected);
    }

    // Writing must use the same raw form that reading accepts, or the choice would be lost at the
    // next start. The literal below pins that form.
    QuelboAssistantPanelSelection::rememberProvider(*defaults, Provider::gemini);
    EXPECT_EQ(defaults->string(QStringLiteral("Quelbo.Assistant.SelectedProvider")), QStringLiteral("gemini"));
}

// A menu is a list of entries and a selected index. The provider's own key is looked up first,
// then, for Ollama alone, the older key. A name that is not in the list exactly as stored gives
// index 0, and an empty list gives the single entry "No Models".
TEST_F(AssistantPanelSelectionTest, ModelMenu)
{
    using Menu = QuelboAssistantPanelSelection::ModelMenu;
    const QStringList models{QStringLiteral("llama3.2"), QStringLiteral("qwen2.5-coder"), QStringLiteral("mistral")};
    const struct {
        const char *name;
        Provider provider;
        const char *perProvider; // under "…SelectedModel.<provider>"
        const char *legacy;      // under the older Ollama key
        QStringList available;
        // In the row that sets both keys, index 0 is llama3.2 from the per-provider key. Had the
        // older key won, mistral would give 2. The Anthropic row expects 0 for the same reason: 2
        // would mean that it had read Ollama's key.
        Menu expected;
    } cases[] = {
        {"nothing remembered", Provider::ollama, nullptr, nullptr, models, {models, 0}},
        {"remembered", Provider::ollama, "mistral", nullptr, models, {models, 2}},
        {"no longer listed", Provider::ollama, "phi3", nullptr, models, {models, 0}},
        {"case differs", Provider::ollama, "Mistral", nullptr, models, {models, 0}},
        {"legacy key only", Provider::ollama, nullptr, "qwen2.5-coder", models, {models, 1}},
        {"per-provider key wins", Provider::ollama, "llama3.2", "mistral", models, {models, 0}},
        {"legacy key is Ollama's", Provider::anthropic, nullptr, "mistral", models, {models, 0}},
        {"no models", Provider::ollama, "mistral", nullptr, {}, {{QStringLiteral("No Models")}, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Rows write under different keys, so the whole store is emptied. The list of keys is
        // taken once, before the first removal, so removing entries does not disturb the loop.
        for (const QString &key : defaults->all().keys())
            defaults->remove(key);
        if (c.perProvider)
            defaults->setValue(QStringLiteral("Quelbo.Assistant.SelectedModel.") + quelboAssistantProviderIDRaw(c.provider),
                               QString::fromUtf8(c.perProvider));
        if (c.legacy)
            defaults->setValue(QStringLiteral("Quelbo.Assistant.Ollama.SelectedModel"), QString::fromUtf8(c.legacy));
        EXPECT_EQ(QuelboAssistantPanelSelection::modelMenu(*defaults, c.provider, c.available), c.expected);
    }
}

// rememberModel reports whether it stored the choice, and it accepts only a name from the list
// passed to it. The placeholder "No Models" with an empty list and an unlisted model are both
// refused, and neither leaves a key behind.
TEST_F(AssistantPanelSelectionTest, OnlyListedModelsAreRemembered)
{
    const QStringList models{QStringLiteral("claude-a"), QStringLiteral("claude-b")};
    EXPECT_FALSE(QuelboAssistantPanelSelection::rememberModel(*defaults, Provider::anthropic, QStringLiteral("No Models"), {}));
    EXPECT_FALSE(QuelboAssistantPanelSelection::rememberModel(*defaults, Provider::anthropic, QStringLiteral("claude-z"), models));
    EXPECT_FALSE(defaults->contains(QStringLiteral("Quelbo.Assistant.SelectedModel.anthropic")));

    EXPECT_TRUE(QuelboAssistantPanelSelection::rememberModel(*defaults, Provider::anthropic, QStringLiteral("claude-b"), models));
    EXPECT_EQ(defaults->string(QStringLiteral("Quelbo.Assistant.SelectedModel.anthropic")), QStringLiteral("claude-b"));
    // The choice is kept per provider and shows up in that provider's menu.
    EXPECT_EQ(QuelboAssistantPanelSelection::modelMenu(*defaults, Provider::anthropic, models).selected, 1);
    // Nothing is stored for Gemini, so it gets index 0 from the same list in which Anthropic gets
    // 1.
    EXPECT_EQ(QuelboAssistantPanelSelection::modelMenu(*defaults, Provider::gemini, models).selected, 0);
}
