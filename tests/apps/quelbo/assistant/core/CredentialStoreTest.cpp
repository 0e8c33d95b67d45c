// Runs against the real Secret Service of the test run (gnome-keyring in its
// own D-Bus session, as `make test` starts it).
#include "AssistantTestSupport.h"
#include "libs/utilities/QuelboFuture.h"

#include "apps/quelbo/assistant/core/QuelboAssistantCredentialStore.h"
#include "apps/quelbo/assistant/core/QuelboCloudAssistantProvider.h"
#include "libs/platform/QuelboSecretStore.h"
#include "support/AwaitFuture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUuid>

using ID = QuelboAssistantProviderID;

namespace {

class CredentialStoreTest : public ::testing::Test {
protected:
    // A service of its own, so tests running side by side never meet.
    const QString service = QStringLiteral("com.quelbo.test.ai-provider.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QuelboAssistantCredentialStore store{service};

    void TearDown() override
    {
        for (const QString &account : {QStringLiteral("gemini"), QStringLiteral("anthropic"), QStringLiteral("ollama")})
            awaitFuture(QuelboSecretStore::remove(service, account));
    }

    template <class T>
    static T awaitSecret(QFuture<T> future)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 30000));
        return future.result();
    }

    std::optional<QString> key(ID id)
    {
        const auto result = awaitSecret(store.apiKey(id));
        EXPECT_TRUE(result) << (result ? "" : result.error().description().toStdString());
        return result.value_or(std::nullopt);
    }

    // How many secrets the Secret Service holds for one account of the service.
    int itemCount(const QString &account)
    {
        QProcess tool;
        tool.start(QStringLiteral("secret-tool"),
                   {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("server"), service,
                    QStringLiteral("user"), account});
        EXPECT_TRUE(tool.waitForFinished(30000));
        const QByteArray listing = tool.readAllStandardOutput() + tool.readAllStandardError();
        return int(listing.count("\nsecret = ") + (listing.startsWith("secret = ") ? 1 : 0));
    }
};

} // namespace

TEST_F(CredentialStoreTest, ReadSaveReplaceAndDelete)
{
    EXPECT_EQ(QuelboAssistantCredentialStore().service(), QStringLiteral("com.quelbo.macOS.ai-provider"));
    EXPECT_EQ(key(ID::gemini), std::nullopt);
    EXPECT_TRUE(awaitSecret(store.deleteAPIKey(ID::gemini)));

    ASSERT_TRUE(awaitSecret(store.saveAPIKey(QStringLiteral("first"), ID::gemini)));
    ASSERT_TRUE(awaitSecret(store.saveAPIKey(QStringLiteral("  second key  "), ID::gemini)));
    EXPECT_EQ(key(ID::gemini), QStringLiteral("  second key  "));
    EXPECT_EQ(itemCount(QStringLiteral("gemini")), 1);
    EXPECT_EQ(key(ID::anthropic), std::nullopt);

    // Another instance sees it at once: nothing is cached.
    EXPECT_EQ(awaitSecret(QuelboAssistantCredentialStore(service).apiKey(ID::gemini)).value_or(std::nullopt),
              QStringLiteral("  second key  "));

    ASSERT_TRUE(awaitSecret(store.deleteAPIKey(ID::gemini)));
    EXPECT_EQ(key(ID::gemini), std::nullopt);
    EXPECT_EQ(itemCount(QStringLiteral("gemini")), 0);
}

TEST_F(CredentialStoreTest, ProvidersWithoutKeysNeverReadTheStore)
{
    ASSERT_TRUE(awaitFuture(QuelboSecretStore::write(service, QStringLiteral("ollama"), "planted")));
    EXPECT_EQ(key(ID::ollama), std::nullopt);
    EXPECT_EQ(key(ID::appleIntelligence), std::nullopt);
    EXPECT_TRUE(awaitSecret(store.deleteAPIKey(ID::ollama)));
    EXPECT_EQ(awaitFuture(QuelboSecretStore::read(service, QStringLiteral("ollama"))), QByteArray("planted"));
}

TEST_F(CredentialStoreTest, BytesThatAreNotUtf8AreInvalidData)
{
    ASSERT_TRUE(awaitFuture(QuelboSecretStore::write(service, QStringLiteral("anthropic"), "\xff\xfe key")));
    const auto result = awaitSecret(store.apiKey(ID::anthropic));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().description(), QStringLiteral("The API key could not be read from the system keyring."));
}

TEST_F(CredentialStoreTest, CloudProvidersReadTheKeyAfreshForEveryOperation)
{
    TestHttpServer server;
    ASSERT_TRUE(server.listen());
    server.route("GET", "/v1/models", TestHttpServer::Response{200, {}, R"({"data":[{"id":"claude-x"}]})"});
    const QuelboAssistantCredentialStore keys = store;
    QuelboCloudAssistantProvider provider(
        ID::anthropic,
        [keys] {
            return QuelboFuture::then(keys.apiKey(ID::anthropic), [](const QuelboAssistantCredentialStore::Result<std::optional<QString>> &key)
                                                       -> QuelboAssistantResult<std::optional<QString>> {
                if (!key)
                    return std::unexpected(key.error());
                return *key;
            });
        },
        makeQuelboAssistantSession(), server.url());
    EXPECT_EQ(providerError(awaitResult(provider.availableModels())),
              QuelboAssistantProviderError::missingAPIKey(QStringLiteral("Anthropic")));
    EXPECT_TRUE(server.requests().isEmpty());

    ASSERT_TRUE(awaitSecret(store.saveAPIKey(QStringLiteral("sk-ant-1"), ID::anthropic)));
    EXPECT_EQ(awaitResult(provider.availableModels()).value_or(QStringList{}), QStringList{QStringLiteral("claude-x")});
    EXPECT_EQ(server.requests().value(0).headers.value("x-api-key"), "sk-ant-1");
}
