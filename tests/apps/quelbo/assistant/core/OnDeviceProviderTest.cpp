#include "AssistantTestSupport.h"

#include "apps/quelbo/assistant/core/QuelboOnDeviceAssistantProvider.h"
#include "apps/quelbo/assistant/core/QuelboAssistantProviderFactory.h"
#include "apps/quelbo/assistant/core/QuelboCloudAssistantProvider.h"
#include "apps/quelbo/assistant/core/QuelboOllamaAssistantProvider.h"

#include <QPromise>
#include <QTimer>

using Role = QuelboAssistantMessage::Role;
using Provider = QuelboOnDeviceAssistantProvider;
using A = QuelboOnDeviceLanguageModel::Availability;

namespace {

// Plays the system model: a fixed availability and snapshots sent one by
// one from the event loop.
class ScriptedModel final : public QuelboOnDeviceLanguageModel {
public:
    bool supported = true;
    Availability state = Availability::available;
    QStringList snapshots;
    std::optional<QString> receivedInstructions;
    QString receivedPrompt;

    bool systemSupportsModel() const override { return supported; }
    Availability availability() const override { return state; }
    QFuture<QuelboAssistantResult<void>> streamResponse(const std::optional<QString> &instructions, const QString &prompt,
                                                        SnapshotHandler onSnapshot) override
    {
        receivedInstructions = instructions;
        receivedPrompt = prompt;
        auto promise = std::make_shared<QPromise<QuelboAssistantResult<void>>>();
        promise->start();
        send(promise, onSnapshot, 0);
        return promise->future();
    }

private:
    void send(std::shared_ptr<QPromise<QuelboAssistantResult<void>>> promise, SnapshotHandler onSnapshot, qsizetype index)
    {
        QTimer::singleShot(0, [this, promise, onSnapshot, index] {
            if (index == snapshots.size() || !onSnapshot(snapshots[index])) {
                promise->addResult(QuelboAssistantResult<void>());
                promise->finish();
                return;
            }
            send(promise, onSnapshot, index + 1);
        });
    }
};

} // namespace

TEST(OnDeviceProvider, InstructionsAndPrompt)
{
    const QList<QuelboAssistantMessage> messages{
        {Role::system, QStringLiteral("S"), {}},
        {Role::user, QStringLiteral("T"), {{QStringLiteral("A"), QStringLiteral("image/png"), "bytes"}, {QStringLiteral("B"), QStringLiteral("text/plain"), "x"}}},
        {Role::assistant, QStringLiteral("R"), {}},
        {Role::system, QStringLiteral("S2"), {}},
    };
    EXPECT_EQ(Provider::instructions(messages), QStringLiteral("S\n\nS2"));
    EXPECT_EQ(Provider::prompt(messages), QStringLiteral("User: T\nAttachments: A, B\n\nAssistant: R"));
    EXPECT_EQ(Provider::instructions({{Role::system, QString(), {}}}), std::nullopt);
    EXPECT_EQ(Provider::prompt({{Role::system, QStringLiteral("S"), {}}}), QString());
}

TEST(OnDeviceProvider, AvailabilityTexts)
{
    const struct {
        bool supported;
        A state;
        const char *reason;
    } cases[] = {
        {false, A::available, "This system cannot run an on-device model."},
        {true, A::deviceNotEligible, "This computer has no on-device model that Quelbo can use."},
        {true, A::appleIntelligenceNotEnabled, "The on-device model is turned off in the system settings."},
        {true, A::modelNotReady, "The on-device model is still downloading or preparing. Try again later."},
        {true, A::otherReason, "The on-device model is currently unavailable."},
    };
    for (const auto &c : cases) {
        auto model = std::make_shared<ScriptedModel>();
        model->supported = c.supported;
        model->state = c.state;
        Provider provider(model);
        const auto expected = QuelboAssistantProviderError::appleIntelligenceUnavailable(QString::fromUtf8(c.reason));
        EXPECT_EQ(providerError(awaitResult(provider.availableModels())), expected);
        bool delivered = false;
        EXPECT_EQ(providerError(awaitResult(provider.stream({}, {}, [&](const QString &) { delivered = true; }))), expected);
        EXPECT_FALSE(delivered);
    }
    auto model = std::make_shared<ScriptedModel>();
    Provider provider(model);
    EXPECT_EQ(awaitResult(provider.availableModels()).value_or(QStringList{}), QStringList{QStringLiteral("On-Device Model")});
}

TEST(OnDeviceProvider, SnapshotsBecomeDeltas)
{
    auto model = std::make_shared<ScriptedModel>();
    model->snapshots = {QStringLiteral("X"), QStringLiteral("XY"), QStringLiteral("XY"), QStringLiteral("Z")};
    Provider provider(model);
    QStringList deltas;
    const auto result = awaitResult(provider.stream({{Role::system, QStringLiteral("S"), {}}, {Role::user, QStringLiteral("Q"), {}}},
                                                    QStringLiteral("any model"), [&](const QString &d) { deltas.append(d); }));
    ASSERT_TRUE(result);
    EXPECT_EQ(deltas, (QStringList{"X", "Y", "Z"}));
    EXPECT_EQ(model->receivedInstructions, QStringLiteral("S"));
    EXPECT_EQ(model->receivedPrompt, QStringLiteral("User: Q"));
}

TEST(OnDeviceProvider, ThisSystemHasNoModel)
{
    Provider provider;
    EXPECT_EQ(providerError(awaitResult(provider.availableModels())).description(),
              QStringLiteral("This computer has no on-device model that Quelbo can use."));
}

TEST(AssistantProviderFactory, MakesANewProviderOfEachKind)
{
    const QuelboAssistantCredentialStore store(QStringLiteral("com.quelbo.test.unused"));
    for (auto id : quelboAssistantProviderIDAllCases()) {
        auto provider = makeAssistantProvider(id, store);
        ASSERT_TRUE(provider);
        EXPECT_EQ(provider->providerID(), id);
        EXPECT_EQ(provider->displayName(), quelboAssistantProviderDisplayName(id));
    }
    auto first = makeAssistantProvider(QuelboAssistantProviderID::ollama, store);
    auto second = makeAssistantProvider(QuelboAssistantProviderID::ollama, store);
    auto *a = dynamic_cast<QuelboOllamaAssistantProvider *>(first.get());
    auto *b = dynamic_cast<QuelboOllamaAssistantProvider *>(second.get());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->session(), b->session());
    EXPECT_EQ(a->session(), a->client().session());
    EXPECT_EQ(a->baseURL(), QUrl(QStringLiteral("http://127.0.0.1:11434")));

    auto cloudA = makeAssistantProvider(QuelboAssistantProviderID::gemini, store);
    auto cloudB = makeAssistantProvider(QuelboAssistantProviderID::gemini, store);
    EXPECT_NE(dynamic_cast<QuelboCloudAssistantProvider *>(cloudA.get())->session(),
              dynamic_cast<QuelboCloudAssistantProvider *>(cloudB.get())->session());
}
