// Runs against the real Secret Service of the test run (gnome-keyring in its
// own D-Bus session, as `make test` starts it).
#include "PreferencesTestSupport.h"

#include "apps/quelbo/assistant/core/QuelboAssistantProvider.h"
#include "apps/quelbo/assistant/core/QuelboOllamaAssistantProvider.h"
#include "apps/quelbo/preferences/model/QuelboAIProviderSettingsRequests.h"
#include "apps/quelbo/preferences/model/QuelboAIProvidersPreferenceModel.h"
#include "libs/platform/QuelboSecretStore.h"
#include "support/AwaitFuture.h"
#include "support/LogCapture.h"
#include "support/TestHttpServer.h"

#include <QDirIterator>
#include <QFile>
#include <QPromise>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

using ID = QuelboAssistantProviderID;

// A provider whose model list the test answers when it likes.
class HeldProvider final : public QuelboAssistantProvider {
public:
    HeldProvider(ID id, std::shared_ptr<QPromise<QuelboAssistantResult<QStringList>>> answer) : id_(id), answer_(std::move(answer)) {}
    ID providerID() const override { return id_; }
    QFuture<QuelboAssistantResult<QStringList>> availableModels() override
    {
        answer_->start();
        return answer_->future();
    }
    QFuture<QuelboAssistantResult<void>> stream(const QList<QuelboAssistantMessage> &, const QString &, DeltaHandler) override
    {
        return {};
    }

private:
    ID id_;
    std::shared_ptr<QPromise<QuelboAssistantResult<QStringList>>> answer_;
};

class AIProvidersPreferenceModelTest : public TempHomeTest {
protected:
    // A service of its own, so tests running side by side never meet.
    const QString service = QStringLiteral("com.quelbo.test.ai-provider.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::shared_ptr<QPromise<QuelboAssistantResult<QStringList>>> answer = std::make_shared<QPromise<QuelboAssistantResult<QStringList>>>();
    QList<ID> built;
    QuelboAIProvidersPreferenceModel model{QuelboAssistantCredentialStore(service),
                                           [this](ID id, const QuelboAssistantCredentialStore &) {
                                               built.append(id);
                                               return std::make_unique<HeldProvider>(id, answer);
                                           }};

    void TearDown() override
    {
        for (const QString &account : {QStringLiteral("gemini"), QStringLiteral("anthropic")})
            awaitFuture(QuelboSecretStore::remove(service, account));
    }
    // Lets the Secret Service's answers arrive.
    void settle()
    {
        QTest::qWait(200);
        EXPECT_TRUE(eventually([] { return true; }));
    }
    void answerWith(QuelboAssistantResult<QStringList> result)
    {
        answer->addResult(std::move(result));
        answer->finish();
    }
    std::optional<QByteArray> stored(const QString &account)
    {
        const auto value = awaitFuture(QuelboSecretStore::read(service, account));
        return value ? std::optional(*value) : std::nullopt;
    }
};

} // namespace

TEST_F(AIProvidersPreferenceModelTest, SaveReplaceAndRemoveAKey)
{
    model.selectProvider(ID::anthropic);
    settle();
    EXPECT_FALSE(model.state().hasStoredKey);
    EXPECT_FALSE(model.canTestConnection());

    // Blank keys are never saved.
    model.setAPIKey(QStringLiteral(" \n\t "));
    EXPECT_FALSE(model.canSaveKey());
    model.saveKey();
    settle();
    EXPECT_EQ(model.state().status, QString());
    EXPECT_EQ(stored(QStringLiteral("anthropic")), std::nullopt);

    model.setAPIKey(QStringLiteral("  sk-ant-first\n"));
    model.saveKey();
    ASSERT_TRUE(eventually([&] { return model.state().hasStoredKey; }));
    EXPECT_EQ(model.state().apiKey, QString());
    EXPECT_EQ(model.state().status, QStringLiteral("API key saved securely in the system keyring."));
    EXPECT_FALSE(model.state().statusIsError);
    EXPECT_EQ(stored(QStringLiteral("anthropic")), QByteArray("sk-ant-first"));
    EXPECT_TRUE(model.canTestConnection());

    // A fresh pane finds the stored key.
    QuelboAIProvidersPreferenceModel again{QuelboAssistantCredentialStore(service)};
    again.selectProvider(ID::anthropic);
    ASSERT_TRUE(eventually([&] { return again.state().hasStoredKey; }));

    model.removeKey();
    ASSERT_TRUE(eventually([&] { return !model.state().hasStoredKey; }));
    EXPECT_EQ(model.state().status, QStringLiteral("Stored API key removed."));
    EXPECT_EQ(stored(QStringLiteral("anthropic")), std::nullopt);
    // Removing again, with nothing stored, still succeeds.
    model.removeKey();
    settle();
    EXPECT_EQ(model.state().status, QStringLiteral("Stored API key removed."));
    EXPECT_FALSE(model.state().statusIsError);
}

TEST_F(AIProvidersPreferenceModelTest, ChangingProviderClearsTheFieldAndReadsOnlyKeyedProviders)
{
    ASSERT_TRUE(awaitFuture(QuelboSecretStore::write(service, QStringLiteral("gemini"), "g-key")));
    model.selectProvider(ID::gemini);
    ASSERT_TRUE(eventually([&] { return model.state().hasStoredKey; }));
    model.setAPIKey(QStringLiteral("half typed"));
    model.selectProvider(ID::ollama);
    EXPECT_EQ(model.state().apiKey, QString());
    EXPECT_FALSE(model.state().hasStoredKey);
    EXPECT_TRUE(model.canTestConnection());
    model.selectProvider(ID::appleIntelligence);
    EXPECT_FALSE(model.state().hasStoredKey);
}

TEST_F(AIProvidersPreferenceModelTest, TestResultsAreCountedAndNeverShownUnderAnotherProvider)
{
    model.testConnection();
    EXPECT_TRUE(model.state().isTesting);
    EXPECT_EQ(model.state().status, QStringLiteral("Checking connection\u2026"));
    model.testConnection(); // ignored while one runs
    EXPECT_EQ(built, QList<ID>{ID::ollama});
    answerWith(QStringList{QStringLiteral("llama3")});
    ASSERT_TRUE(eventually([&] { return !model.state().isTesting; }));
    EXPECT_EQ(model.state().status, QStringLiteral("Connected \u00b7 1 model available."));

    // The user moves to another provider while the Ollama test runs: its
    // failure must not show as Anthropic's.
    answer = std::make_shared<QPromise<QuelboAssistantResult<QStringList>>>();
    model.testConnection();
    model.selectProvider(ID::anthropic);
    answerWith(std::unexpected(QuelboAssistantFailure(QuelboAssistantProviderError::unavailable(QStringLiteral("Ollama")))));
    ASSERT_TRUE(eventually([&] { return !model.state().isTesting; }));
    EXPECT_EQ(model.state().selectedProvider, ID::anthropic);
    EXPECT_EQ(model.state().status, QString());
    EXPECT_FALSE(model.state().statusIsError);

    answer = std::make_shared<QPromise<QuelboAssistantResult<QStringList>>>();
    model.selectProvider(ID::ollama);
    model.testConnection();
    answerWith(QStringList{});
    ASSERT_TRUE(eventually([&] { return !model.state().isTesting; }));
    EXPECT_EQ(model.state().status, QStringLiteral("Connected, but no supported models are available."));
    EXPECT_FALSE(model.state().statusIsError);
}

TEST_F(AIProvidersPreferenceModelTest, TheKeyIsNeverWrittenToAFileOrTheLog)
{
    const QString key = QStringLiteral("sk-ant-") + QUuid::createUuid().toString(QUuid::Id128);
    LogCapture log;
    model.selectProvider(ID::anthropic);
    model.setAPIKey(key);
    model.saveKey();
    ASSERT_TRUE(eventually([&] { return model.state().hasStoredKey; }));
    model.selectProvider(ID::gemini);
    model.selectProvider(ID::anthropic);
    ASSERT_TRUE(eventually([&] { return model.state().hasStoredKey; }));

    EXPECT_EQ(stored(QStringLiteral("anthropic")), key.toUtf8());
    EXPECT_EQ(log.count(key), 0);
    // Nothing under the home folder (settings, caches, the log file) holds it.
    QDirIterator files(home.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    int looked = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        ++looked;
        EXPECT_FALSE(file.readAll().contains(key.toUtf8())) << file.fileName().toStdString();
    }
    SCOPED_TRACE(looked);
}

TEST(AIProviderSettingsRequestsTest, ARequestWaitsForThePaneThatTakesIt)
{
    QuelboAIProviderSettingsRequests &requests = QuelboAIProviderSettingsRequests::shared();
    requests.take();
    QStringList shown;
    // The window is asked to show the pane, and the provider is already
    // waiting when the pane appears during that.
    std::optional<ID> seenByNewPane;
    openAIProviderSettings(ID::gemini, [&](const QString &section) {
        shown.append(section);
        seenByNewPane = requests.take();
    });
    EXPECT_EQ(shown, QStringList{QStringLiteral("aiProviders")});
    EXPECT_EQ(seenByNewPane, ID::gemini);
    EXPECT_FALSE(requests.hasPending());

    // With no pane, the newest request is kept until one takes it.
    openAIProviderSettings(ID::gemini, [](const QString &) {});
    openAIProviderSettings(ID::anthropic, [](const QString &) {});
    EXPECT_EQ(requests.take(), ID::anthropic);
    EXPECT_EQ(requests.take(), std::nullopt);
}

TEST_F(AIProvidersPreferenceModelTest, TestingOllamaOverItsWireFormat)
{
    // Ollama played by a local server speaking its API; the provider is the
    // application's own, pointed at it.
    auto server = std::make_unique<TestHttpServer>();
    ASSERT_TRUE(server->listen());
    server->route("GET", "/api/tags", TestHttpServer::Response{200, {}, R"({"models":[{"name":"llama3:8b","size":4661224676},{"name":"qwen2.5-coder","size":4683087332}]})"});
    QuelboAIProvidersPreferenceModel local{QuelboAssistantCredentialStore(service), [url = server->url()](ID, const QuelboAssistantCredentialStore &) {
                                               return std::make_unique<QuelboOllamaAssistantProvider>(url);
                                           }};
    local.testConnection();
    ASSERT_TRUE(eventually([&] { return !local.state().isTesting; }));
    EXPECT_EQ(local.state().status, QStringLiteral("Connected \u00b7 2 models available."));
    EXPECT_FALSE(local.state().statusIsError);

    // Nothing listens any more: the provider's own words, as a failure.
    const QUrl gone = server->url();
    server.reset();
    QuelboAIProvidersPreferenceModel down{QuelboAssistantCredentialStore(service), [gone](ID, const QuelboAssistantCredentialStore &) {
                                              return std::make_unique<QuelboOllamaAssistantProvider>(gone);
                                          }};
    down.testConnection();
    ASSERT_TRUE(eventually([&] { return !down.state().isTesting; }, 30000));
    EXPECT_EQ(down.state().status, QStringLiteral("Ollama is not running on this computer."));
    EXPECT_TRUE(down.state().statusIsError);
}
