/*
 * Drives the source accounts pane against a fake Helper that answers HTTP-like routes with canned
 * JSON. Each test sets its routes before it makes the pane, waits until the pane's model has
 * settled, and then reads the visible texts or clicks buttons. Downloads, opened addresses and
 * confirmations go to recording callbacks in the fixture, so no real dialog or browser is
 * involved. Replies arrive through the event loop, which is why the tests wait on conditions
 * before they check a result.
 */
#include "PreferencesTestSupport.h"

#include "apps/quelbo/preferences/model/QuelboGitHubAccountsModel.h"
#include "apps/quelbo/preferences/QuelboSourceAccountsPane.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SourceAccountsPaneTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // listening Helper.
        ASSERT_TRUE(fake.start());
        client = makePreferencesHelperClient(fake);
    }
    std::unique_ptr<QuelboSourceAccountsPane> makePane()
    {
        // The callbacks below capture the fixture, so a pane must not outlive it; the tests hold
        // theirs in local variables.
        QuelboSourceAccountsPane::Services services;
        services.model = new QuelboGitHubAccountsModel(*client);
        services.downloadHelper = [this] { ++downloads; };
        services.openURL = [this](const QUrl &url) { opened.append(url); };
        // The answer is read at the time of the call, so a test can refuse one click and accept
        // the next on the same pane.
        services.confirm = [this](QWidget *, const QString &, const QString &message, const QString &) {
            confirmations.append(message);
            return confirmAnswer;
        };
        auto pane = std::make_unique<QuelboSourceAccountsPane>(services);
        pane->resize(700, 600);
        pane->show();
        return pane;
    }
    static bool settled(QuelboSourceAccountsPane &pane)
    {
        // Being idle is not enough, as it could also hold before a request has begun. One outcome
        // has to be there as well: a status, a Helper state other than ready, or an error message.
        return eventually([&] { return !pane.model().state().isWorking && (pane.model().state().status || pane.model().state().helperState != QuelboGitHubAccountsModel::HelperState::ready || pane.model().state().errorMessage); });
    }
    // Collects what a user could read, with labels first and then buttons, not in layout order;
    // tests should therefore look texts up instead of comparing positions. Button texts get square
    // brackets, so "[Refresh]" cannot be mistaken for a label that says Refresh.
    static QStringList visibleTexts(QWidget &pane)
    {
        QStringList texts;
        for (auto *label : pane.findChildren<QLabel *>())
            if (label->isVisibleTo(&pane) && !label->text().isEmpty())
                texts.append(label->text());
        for (auto *button : pane.findChildren<QPushButton *>())
            if (button->isVisibleTo(&pane))
                texts.append("[" + button->text() + "]");
        return texts;
    }

    // Declared before client and so destroyed after it: the client goes while its Helper still
    // exists.
    FakeHelper fake;
    std::unique_ptr<QuelboHelperClient> client;
    int downloads = 0;
    QList<QUrl> opened;
    QStringList confirmations;
    // Refuses by default, so a test that wants a sign-out to go through has to say so.
    bool confirmAnswer = false;
};

} // namespace

TEST_F(SourceAccountsPaneTest, BeforeTheFirstReplyNothingCanBeEdited)
{
    FakeHelper::Response slow{200, R"({"ok":true,"cliInstalled":true,"accounts":[]})"};
    // The reply is held back for 500 ms and the pane is looked at after about 50 ms, which leaves
    // time to see it while it is still waiting.
    slow.delayMs = 500;
    fake.route("GET", "/v1/github/accounts", slow);
    auto pane = makePane();
    QTest::qWait(50);
    const QStringList texts = visibleTexts(*pane);
    EXPECT_TRUE(texts.contains("Checking GitHub accounts\u2026"));
    EXPECT_FALSE(texts.contains("[Refresh]"));
    EXPECT_TRUE(texts.contains("Install Quelbo Helper 0.3 or later to edit the Git commit identity."));
    for (auto *field : pane->findChildren<QLineEdit *>())
        EXPECT_FALSE(field->isEnabled());
    // Once the empty account list has arrived, the checking notice gives way to the one for no
    // account.
    ASSERT_TRUE(settled(*pane));
    EXPECT_TRUE(visibleTexts(*pane).contains("No GitHub account is connected"));
}

TEST_F(SourceAccountsPaneTest, AccountRowsAndSignOutConfirmation)
{
    // Two accounts cover both kinds of row: ada is active and verified over https, shown as
    // "Connected · HTTPS", while bob is inactive and his state "timeout" is shown as not verified.
    fake.route("GET", "/v1/github/accounts", FakeHelper::Response{200, R"({"ok":true,"cliInstalled":true,"gitUserName":"Ada","gitUserEmail":"a@example.com",
        "accounts":[{"login":"ada","active":true,"state":"success","gitProtocol":"https"},
                    {"login":"bob","active":false,"state":"timeout","gitProtocol":"ssh"}],"message":""})"});
    fake.route("POST", "/v1/github/logout", FakeHelper::Response{200, R"({"ok":true,"cliInstalled":true,"accounts":[]})"});
    auto pane = makePane();
    ASSERT_TRUE(settled(*pane));
    const QStringList texts = visibleTexts(*pane);
    EXPECT_TRUE(texts.contains("@ada"));
    EXPECT_TRUE(texts.contains("Active"));
    EXPECT_TRUE(texts.contains("Connected \u00b7 HTTPS"));
    EXPECT_TRUE(texts.contains("Authentication could not be verified"));
    EXPECT_EQ(texts.count("[Use]"), 1) << "only the inactive account can be made active";
    // Signing out is offered on both rows, whether the account is active or not.
    EXPECT_EQ(texts.count("[Sign Out]"), 2);
    EXPECT_FALSE(texts.contains("No GitHub account is connected"));

    // The object name joins a prefix and the login, which picks one row's button although both
    // have the same text.
    pane->findChild<QPushButton *>(QStringLiteral("signOut:bob"))->click();
    EXPECT_EQ(confirmations, QStringList{"This removes @bob from GitHub CLI on this computer. It does not delete the GitHub account."});
    // A request sent in spite of the refusal would get 100 ms to arrive before the log is searched
    // for it.
    QTest::qWait(100);
    EXPECT_TRUE(std::ranges::none_of(fake.requests(), [](const auto &r) { return r.path == QLatin1String("/v1/github/logout"); }));
    confirmAnswer = true;
    pane->findChild<QPushButton *>(QStringLiteral("signOut:bob"))->click();
    // The accounts route still lists both logins, so an empty list here can only come from the
    // reply to the logout request.
    ASSERT_TRUE(eventually([&] { return pane->model().state().status && pane->model().state().status->accounts.isEmpty(); }));
}

// Signing one account out takes only its row: the other keeps its widgets,
// so the button the user stands on stays.
TEST_F(SourceAccountsPaneTest, ARowThatStaysKeepsItsWidgets)
{
    fake.route("GET", "/v1/github/accounts", FakeHelper::Response{200, R"({"ok":true,"cliInstalled":true,
        "accounts":[{"login":"ada","active":true,"state":"success","gitProtocol":"https"},
                    {"login":"bob","active":false,"state":"success","gitProtocol":"ssh"}]})"});
    // The logout reply carries the accounts that remain, here ada alone, and the pane must update
    // its rows from that.
    fake.route("POST", "/v1/github/logout", FakeHelper::Response{200, R"({"ok":true,"cliInstalled":true,
        "accounts":[{"login":"ada","active":true,"state":"success","gitProtocol":"https"}]})"});
    confirmAnswer = true;
    auto pane = makePane();
    ASSERT_TRUE(settled(*pane));
    // QPointer becomes null if the button is destroyed, which makes a rebuilt row detectable
    // afterwards.
    const QPointer<QPushButton> ada = pane->findChild<QPushButton *>(QStringLiteral("signOut:ada"));
    ASSERT_TRUE(ada);
    pane->findChild<QPushButton *>(QStringLiteral("signOut:bob"))->click();
    ASSERT_TRUE(eventually([&] { return pane->model().state().status && pane->model().state().status->accounts.size() == 1; }));
    // Lets pending events run, including deferred deletion of the removed row's widgets.
    QTest::qWait(50);
    EXPECT_FALSE(pane->findChild<QPushButton *>(QStringLiteral("signOut:bob")));
    EXPECT_TRUE(ada);
    // Finding the very same pointer rules out a new button with the old name.
    EXPECT_EQ(pane->findChild<QPushButton *>(QStringLiteral("signOut:ada")), ada.data());
    EXPECT_EQ(visibleTexts(*pane).count("[Sign Out]"), 1);
}

TEST_F(SourceAccountsPaneTest, IdentityNeedsANameAndAnEmail)
{
    fake.route("GET", "/v1/github/accounts", FakeHelper::Response{200, R"({"ok":true,"cliInstalled":false,"accounts":[],"gitUserName":"Ada","gitUserEmail":"a@example.com"})"});
    auto pane = makePane();
    ASSERT_TRUE(settled(*pane));
    // The tool is missing, yet the identity can be edited.
    EXPECT_TRUE(visibleTexts(*pane).contains("GitHub CLI is required"));
    auto fields = pane->findChildren<QLineEdit *>();
    // The test takes the first field as the name and the second as the email, so their order in
    // the pane matters.
    ASSERT_EQ(fields.size(), 2);
    EXPECT_TRUE(fields[0]->isEnabled());
    QPushButton *save = nullptr;
    for (auto *b : pane->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Save Identity"))
            save = b;
    ASSERT_TRUE(save);
    // The reply filled in both values, so saving is possible before anything is typed.
    EXPECT_TRUE(save->isEnabled());
    // Each pair leaves one field with nothing but spaces and the other filled, which shows that
    // both are needed and that spaces do not count.
    const QList<std::pair<QString, QString>> blank = {{"   ", "a@example.com"}, {"Ada", "  "}};
    for (const auto &[name, email] : blank) {
        fields[0]->clear();
        QTest::keyClicks(fields[0], name);
        fields[1]->clear();
        QTest::keyClicks(fields[1], email);
        EXPECT_FALSE(save->isEnabled()) << name.toStdString() << "|" << email.toStdString();
    }

    // The notice's button opens the tool's page.
    for (auto *b : pane->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("GitHub CLI Website"))
            b->click();
    // Comparing the whole list also shows that the click opened just one address.
    EXPECT_EQ(opened, QList<QUrl>{QuelboSourceAccountsPane::githubCLIURL()});
}

TEST_F(SourceAccountsPaneTest, AHelperThatIsTooOldOffersTheDownload)
{
    // A 404 on the accounts route stands for a Helper that does not know it; the pane must offer
    // an update in place of an account list.
    fake.route("GET", "/v1/github/accounts", FakeHelper::Response{404, R"({"ok":false})"});
    auto pane = makePane();
    ASSERT_TRUE(settled(*pane));
    const QStringList texts = visibleTexts(*pane);
    EXPECT_TRUE(texts.contains("Update Quelbo Helper"));
    EXPECT_TRUE(texts.contains("[Get Latest Helper]"));
    for (auto *b : pane->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Get Latest Helper"))
            b->click();
    EXPECT_EQ(downloads, 1);
}

// Shown again after another pane: the accounts are read anew, once per showing.
TEST_F(SourceAccountsPaneTest, ShownAgainItReadsTheAccountsAnew)
{
    fake.route("GET", "/v1/github/accounts",
               FakeHelper::Response{200, R"({"ok":true,"cliInstalled":true,"accounts":[{"login":"ada","active":true,"state":"success","gitProtocol":"https"}]})"});
    auto pane = makePane();
    ASSERT_TRUE(settled(*pane));
    const auto accountRequests = [this] {
        int count = 0;
        // The comparison adds 0 or 1, so this counts the requests for the accounts path alone.
        for (const auto &request : fake.requests())
            count += request.path == u"/v1/github/accounts";
        return count;
    };
    EXPECT_EQ(accountRequests(), 1);
    pane->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(accountRequests(), 1) << "hiding asks nothing";
    // The route changes while the pane is hidden, so finding bob later proves that the data came
    // from a second read.
    fake.route("GET", "/v1/github/accounts",
               FakeHelper::Response{200, R"({"ok":true,"cliInstalled":true,"accounts":[{"login":"bob","active":true,"state":"success","gitProtocol":"ssh"}]})"});
    pane->show();
    // settled() would not do here, because the status of the first read already satisfies it. The
    // count can also reach 2 while the reply is still under way, hence the check that the model is
    // idle.
    ASSERT_TRUE(eventually([&] { return accountRequests() == 2 && !pane->model().state().isWorking; }));
    ASSERT_TRUE(pane->model().state().status);
    ASSERT_EQ(pane->model().state().status->accounts.size(), 1);
    EXPECT_EQ(pane->model().state().status->accounts[0].login, QStringLiteral("bob"));
}
