// Runs against the real Secret Service of the test run.
#include "PreferencesTestSupport.h"

#include "apps/quelbo/preferences/model/QuelboAIProviderSettingsRequests.h"
#include "apps/quelbo/preferences/QuelboAIProvidersPane.h"
#include "apps/quelbo/preferences/model/QuelboAIProvidersPreferenceModel.h"
#include "apps/quelbo/preferences/QuelboHelperPanesRegistration.h"
#include "apps/quelbo/preferences/QuelboSettingsPanes.h"
#include "apps/quelbo/preferences/QuelboSettingsWindow.h"
#include "libs/platform/QuelboSecretStore.h"
#include "support/AwaitFuture.h"
#include "support/OfflineHelperUpdates.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

using ID = QuelboAssistantProviderID;

class AIProvidersPaneTest : public TempHomeTest {
protected:
    const QString service = QStringLiteral("com.quelbo.test.ai-provider.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    int ollamaPanels = 0;

    void TearDown() override { awaitFuture(QuelboSecretStore::remove(service, QStringLiteral("gemini"))); }

    std::unique_ptr<QuelboAIProvidersPane> makePane()
    {
        QuelboAIProvidersPane::Services services;
        services.model = new QuelboAIProvidersPreferenceModel(QuelboAssistantCredentialStore(service));
        services.openURL = [](const QUrl &) {};
        services.openOllamaPanel = [this] { ++ollamaPanels; };
        auto pane = std::make_unique<QuelboAIProvidersPane>(services);
        pane->resize(700, 600);
        pane->show();
        return pane;
    }
    static QPushButton *button(QWidget &pane, const QString &text)
    {
        for (auto *b : pane.findChildren<QPushButton *>())
            if (b->text() == text && b->isVisibleTo(&pane))
                return b;
        return nullptr;
    }
    static bool shows(QWidget &pane, const QString &text)
    {
        for (auto *label : pane.findChildren<QLabel *>())
            if (label->isVisibleTo(&pane) && label->text() == text)
                return true;
        return false;
    }
};

} // namespace

TEST_F(AIProvidersPaneTest, StartsAtOllamaUnlessAProviderWasAskedFor)
{
    QuelboAIProviderSettingsRequests::shared().take();
    auto pane = makePane();
    EXPECT_EQ(pane->model().state().selectedProvider, ID::ollama);
    ASSERT_TRUE(button(*pane, "Open Ollama Panel"));
    button(*pane, "Open Ollama Panel")->click();
    EXPECT_EQ(ollamaPanels, 1);
    EXPECT_TRUE(shows(*pane, QuelboAIProvidersPane::privacyNote(ID::ollama)));
    pane.reset();

    // Asked for while no pane is shown: the next pane takes it.
    openAIProviderSettings(ID::gemini, [](const QString &) {});
    pane = makePane();
    ASSERT_TRUE(eventually([&] { return pane->model().state().selectedProvider == ID::gemini; }));
    EXPECT_FALSE(QuelboAIProviderSettingsRequests::shared().hasPending());

    // Asked for while a pane is shown: it follows one turn later.
    openAIProviderSettings(ID::anthropic, [](const QString &) {});
    ASSERT_TRUE(eventually([&] { return pane->model().state().selectedProvider == ID::anthropic; }));
}

TEST_F(AIProvidersPaneTest, TheKeyControlsFollowTheStoredKey)
{
    QuelboAIProviderSettingsRequests::shared().take();
    auto pane = makePane();
    pane->findChild<QPushButton *>(QStringLiteral("gemini"))->click();
    ASSERT_TRUE(eventually([&] { return pane->model().state().selectedProvider == ID::gemini; }));
    auto *field = pane->findChild<QLineEdit *>(QStringLiteral("apiKeyField"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("API key"));
    EXPECT_TRUE(shows(*pane, "API key required"));
    EXPECT_FALSE(button(*pane, "Save Key")->isEnabled());
    EXPECT_FALSE(button(*pane, "Test Connection")->isEnabled());
    EXPECT_FALSE(button(*pane, "Remove Key"));

    QTest::keyClicks(field, QStringLiteral("AIza-test-key"));
    EXPECT_TRUE(button(*pane, "Save Key")->isEnabled());
    button(*pane, "Save Key")->click();
    ASSERT_TRUE(eventually([&] { return button(*pane, "Replace Key") != nullptr; }));
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Enter a replacement API key"));
    EXPECT_TRUE(shows(*pane, "API key configured"));
    EXPECT_TRUE(shows(*pane, "API key saved securely in the system keyring."));
    EXPECT_TRUE(button(*pane, "Test Connection")->isEnabled());

    button(*pane, "Remove Key")->click();
    ASSERT_TRUE(eventually([&] { return button(*pane, "Save Key") != nullptr; }));
    EXPECT_FALSE(button(*pane, "Remove Key"));
    EXPECT_TRUE(shows(*pane, "Stored API key removed."));
}

TEST_F(AIProvidersPaneTest, AProviderRequestOpensTheSettingsWindowAtIt)
{
    QuelboAIProviderSettingsRequests::shared().take();
    registerHelperAndProviderPanes(QuelboSettingsPanes::shared(), offlineHelperClient(), offlineHelperUpdates());
    QuelboSettingsWindow &window = QuelboSettingsWindow::shared();
    const auto shownProvider = [&]() -> std::optional<ID> {
        auto *pane = qobject_cast<QuelboAIProvidersPane *>(window.currentPane());
        return pane ? std::optional(pane->model().state().selectedProvider) : std::nullopt;
    };
    // From another section (one without a pane, where the window builds the
    // pane twice in one turn), and again while the pane is already shown.
    QuelboSettingsWindow::showWindow(QuelboSettingsSection::general);
    for (const ID provider : {ID::anthropic, ID::gemini}) {
        openAIProviderSettings(provider);
        ASSERT_TRUE(eventually([&] { return shownProvider() == provider; })) << quelboAssistantProviderIDRaw(provider).toStdString()
;
    }
    window.close();
}
