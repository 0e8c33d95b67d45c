// A key saved, replaced or removed in the settings takes effect at once in
// every assistant that shows the provider: the window's assistant and the
// chat window ask again, over a local server that speaks Anthropic's API
// and keys kept in the test session's real Secret Service.

#include "apps/quelbo/assistant/chat/QuelboAssistantPanel.h"
#include "apps/quelbo/assistant/core/QuelboAssistantCredentialStore.h"
#include "apps/quelbo/assistant/core/QuelboCloudAssistantProvider.h"
#include "apps/quelbo/assistant/model/QuelboAssistantChatModel.h"
#include "apps/quelbo/assistant/model/QuelboAssistantPanelState.h"
#include "apps/quelbo/preferences/model/QuelboAIProvidersPreferenceModel.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboFuture.h"

#include "support/LogCapture.h" // prints QString values in failures
#include "support/TempHome.h"
#include "support/TestHttpServer.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ID = QuelboAssistantProviderID;
using Response = TestHttpServer::Response;

class AssistantKeyChangeTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        // The service knows one key; any other is refused in its own words.
        server.route("GET", "/v1/models", [](const TestHttpServer::Request &request) {
            if (request.headers.value("x-api-key") != "sk-ant-good")
                return Response{401, {{"Content-Type", "application/json"}},
                                R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})"};
            return Response{200, {{"Content-Type", "application/json"}},
                            R"({"data":[{"id":"claude-b","created_at":"2026-01-01T00:00:00Z"},
                                        {"id":"claude-a","created_at":"2026-06-01T00:00:00Z"}]})"};
        });
        defaults.setValue(QStringLiteral("Quelbo.Assistant.SelectedProvider"), QStringLiteral("anthropic"));
        // Nothing of an earlier test stays in the session's keyring.
        ASSERT_TRUE(await(settingsPane.credentialStore().deleteAPIKey(ID::anthropic)));
        settingsPane.selectProvider(ID::anthropic);
    }

    template <class T>
    static T await(QFuture<T> future)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 20000));
        return future.result();
    }

    // The provider both assistants make, its key read from the store each time.
    std::unique_ptr<QuelboAssistantProvider> provider(ID id, const QuelboAssistantCredentialStore &store) const
    {
        const auto apiKey = [store, id] {
            return QuelboFuture::then(store.apiKey(id),
                                      [](const QuelboAssistantCredentialStore::Result<std::optional<QString>> &key)
                                          -> QuelboAssistantResult<std::optional<QString>> {
                                          if (!key)
                                              return std::unexpected(key.error());
                                          return *key;
                                      });
        };
        return std::make_unique<QuelboCloudAssistantProvider>(id, apiKey, makeQuelboAssistantSession(), server.url());
    }

    void saveInSettings(const QString &key)
    {
        settingsPane.setAPIKey(key);
        settingsPane.saveKey();
        ASSERT_TRUE(QTest::qWaitFor([&] { return settingsPane.state().hasStoredKey && settingsPane.state().apiKey.isEmpty(); }, 20000));
    }

    TestHttpServer server;
    QuelboSettingsStore defaults{home.path() + QStringLiteral("/defaults.json")};
    QuelboAIProvidersPreferenceModel settingsPane;
};

} // namespace

TEST_F(AssistantKeyChangeTest, ASavedReplacedOrRemovedKeyTakesEffectInEveryOpenAssistant)
{
    saveInSettings(QStringLiteral("sk-ant-wrong"));

    QuelboAssistantChatModel::Services services;
    services.defaults = &defaults;
    const QuelboAssistantCredentialStore store;
    services.makeProvider = [this, store](ID id) { return provider(id, store); };
    QuelboAssistantChatModel assistant({QUrl::fromLocalFile(home.path()), {}, {}}, services);

    QuelboAssistantPanel::Services panelServices;
    panelServices.defaults = &defaults;
    panelServices.makeProvider = [this](ID id, const QuelboAssistantCredentialStore &keys) { return provider(id, keys); };
    QuelboAssistantPanel chatWindow(panelServices);

    const QString rejected =
        QStringLiteral("Anthropic rejected the access credentials: invalid x-api-key. Reconnect and try again.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !assistant.isLoading(); }, 20000));
    EXPECT_EQ(assistant.status(), rejected);
    EXPECT_TRUE(assistant.models().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return chatWindow.connection().kind == QuelboAssistantPanelConnection::Kind::unavailable; }, 20000));
    EXPECT_EQ(chatWindow.connection().message, rejected);

    // The good key, saved in the settings: nobody presses Refresh.
    saveInSettings(QStringLiteral("sk-ant-good"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return assistant.status() == QLatin1String("Connected"); }, 20000)) << assistant.status().toStdString();
    EXPECT_EQ(assistant.models(), (QStringList{QStringLiteral("claude-a"), QStringLiteral("claude-b")}));
    EXPECT_EQ(assistant.selectedModel(), QStringLiteral("claude-a"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chatWindow.connection().kind == QuelboAssistantPanelConnection::Kind::ready; }, 20000));
    EXPECT_EQ(chatWindow.modelPicker()->currentText(), QStringLiteral("claude-a"));

    // Removed: both say a key is needed, not that one was rejected.
    settingsPane.removeKey();
    ASSERT_TRUE(QTest::qWaitFor([&] { return assistant.status() != QLatin1String("Connected") && !assistant.isLoading(); }, 20000));
    EXPECT_EQ(assistant.status(), QStringLiteral("Add an Anthropic API key to use this provider."));
    EXPECT_TRUE(assistant.selectedModel().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return chatWindow.connection().kind == QuelboAssistantPanelConnection::Kind::needsAPIKey; }, 20000));
    EXPECT_EQ(chatWindow.errorLabel()->text(), QStringLiteral("Add an Anthropic API key to use this provider."));

    // Another provider's key changes nothing here.
    const qsizetype asked = server.requests().size();
    settingsPane.selectProvider(ID::gemini);
    saveInSettings(QStringLiteral("gemini-key"));
    QTest::qWait(200);
    EXPECT_EQ(server.requests().size(), asked);
    ASSERT_TRUE(await(settingsPane.credentialStore().deleteAPIKey(ID::gemini)));
}
