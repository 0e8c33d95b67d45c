/*
 * Runs the Helper preference model end to end: a rig joins it to an update coordinator and a
 * client, the client puts its requests to a scripted Helper, and the tests read the state that
 * results. A test usually sets the routes first, then builds the client and the rig, starts an
 * action and waits for that action's flag in state() to fall before it checks the outcome. The
 * model and the coordinator share one client, so requests from both land in the same Helper's log.
 * One test runs against the built Helper instead, and one leaves the scripted Helper unstarted.
 */
#include "PreferencesTestSupport.h"

#include "apps/quelbo/helper_setup/QuelboHelperInstallerDownload.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdateCoordinator.h"
#include "apps/quelbo/preferences/model/QuelboHelperPreferenceModel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Status = QuelboHelperWire::HelperStatus;
using Release = QuelboHelperWire::HelperRelease;

// A model over its own coordinator, asking the Helper on client for the
// status and getting release from the feed.
struct ModelRig {
    // The services keep client by reference and by pointer, so it has to be built before the rig
    // and outlive it. Without a release the feed answers that there is none.
    ModelRig(QuelboHelperClient &client, std::optional<Release> release = std::nullopt,
             QString helperExecutable = QStringLiteral("/opt/helper/bin/quelbo-helper"))
        : download(QuelboHelperInstallerDownload::Services{})
    {
        QuelboHelperUpdateCoordinator::Services services;
        services.requestStatus = [&client] { return client.async([&client] { return client.status(); }); };
        // This future is finished before it is handed over, so a check is held up by the status
        // request or by the panel, not by the feed.
        services.requestLatestRelease = [release] { return QtFuture::makeReadyFuture(release); };
        services.installerDownload = &download;
        // The coordinator's delays stay out of waits; mixing them in would spoil the poll counts
        // that the restart tests take from the model's delays.
        services.wait = [](int ms, std::function<void()> then) { QTimer::singleShot(ms, std::move(then)); };
        coordinator = std::make_unique<QuelboHelperUpdateCoordinator>(services);

        QuelboHelperPreferenceModel::Services modelServices;
        modelServices.client = &client;
        modelServices.coordinator = coordinator.get();
        modelServices.installerDownload = &download;
        // Notes the delay asked for and then really waits that long, so a test that polls takes
        // real time. The lambda holds this, so the rig must stay at the address where it was
        // built.
        modelServices.wait = [this](int ms, std::function<void()> then) {
            waits.append(ms);
            QTimer::singleShot(ms, std::move(then));
        };
        modelServices.helperExecutablePath = std::move(helperExecutable);
        model = std::make_unique<QuelboHelperPreferenceModel>(modelServices);
    }

    // Returns false if isRefreshing is still up when eventually gives up. The flag has to be up by
    // the time refresh() returns, otherwise the wait would pass at once on the old state.
    bool refreshed()
    {
        model->refresh();
        return eventually([this] { return !model->state().isRefreshing; });
    }

    // The order matters: members are destroyed in reverse, so the model goes before the
    // coordinator it points to, and both go before the download they share.
    QuelboHelperInstallerDownload download;
    std::unique_ptr<QuelboHelperUpdateCoordinator> coordinator;
    std::unique_ptr<QuelboHelperPreferenceModel> model;
    // Delays in milliseconds in the order the model asked for them. The restart tests read the
    // size as a number of polls, the uninstall test compares the values themselves.
    QList<int> waits;
};

FakeHelper::Response json(const QJsonObject &object, qint64 status = 200)
{
    return FakeHelper::Response{status, QJsonDocument(object).toJson(QJsonDocument::Compact)};
}

// A full diagnostics reply in which only the process id varies, which is how the restart tests
// tell the old process from the new one. The fields are needed: a reply with nothing but ok is
// reported as unreadable, as DiagnosticsFailuresAreNamed shows.
QJsonObject technical(int pid)
{
    return QJsonObject{{"ok", true}, {"version", "0.3.9"}, {"serviceIdentifier", "com.quelbo.macOS.helper"},
                       {"transport", "Unix domain socket"}, {"processIdentifier", pid}, {"uptimeSeconds", 5},
                       {"activeProcessCount", 0}, {"queuedCancellationCount", 0}, {"terminalSessionCount", 0},
                       {"terminalSessionLimit", 8}, {"gitCommandChannel", "git"}, {"outputLimitBytes", 8388608}};
}

class HelperPreferenceModelTest : public TempHomeTest {};

} // namespace

TEST_F(HelperPreferenceModelTest, DerivedStatesFollowTheStatusReply)
{
    // Each row: the Helper's status reply and what the panes read from it.
    struct Case {
        const char *name;
        const char *reply;
        bool connected, unverified, mcpInstalled, mcpEnabled, controls, restart;
    };
    // The rows sit close to the limits. A reply without a true authenticated leaves the Helper
    // unverified, whatever ok says. Controls are off at 0.3.2 and on at 0.3.3. Restart is off at
    // 0.3.6 and on at 0.3.10, which also shows that versions compare by number: as text, 0.3.10
    // would sort below 0.3.6. Without a version both are off. An explicit mcpInstalled of false
    // beats mcpAvailable, which counts only when mcpInstalled is absent.
    const Case cases[] = {
        {"no authentication", R"({"ok":true,"version":"0.4.0"})", false, true, false, false, false, false},
        {"refused and not ok", R"({"ok":false,"authenticated":false})", false, true, false, false, false, false},
        {"mcp only available", R"({"ok":true,"authenticated":true,"version":"0.3.3","mcpAvailable":true})", true, false, true, false, true, false},
        {"installed wins over available", R"({"ok":true,"authenticated":true,"version":"0.3.2","mcpInstalled":false,"mcpAvailable":true})", true, false, false, false, false, false},
        {"enabled, 0.3.10 restarts", R"({"ok":true,"authenticated":true,"version":"0.3.10","mcpInstalled":true,"mcpEnabled":true})", true, false, true, true, true, true},
        {"0.3.6 no restart", R"({"ok":true,"authenticated":true,"version":"0.3.6"})", true, false, false, false, true, false},
        {"no version", R"({"ok":true,"authenticated":true})", true, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        FakeHelper fake;
        ASSERT_TRUE(fake.start());
        fake.route("GET", "/v1/status", FakeHelper::Response{200, c.reply});
        // The route exists in the unconnected rows too, so a diagnostics request sent by mistake
        // would be answered and show up in the log below.
        fake.route("GET", "/v1/helper/technical-status", json(technical(7)));
        auto client = makePreferencesHelperClient(fake);
        ModelRig rig(*client);
        ASSERT_TRUE(rig.refreshed()) << c.name;
        const auto &m = *rig.model;
        EXPECT_EQ(m.isConnected(), c.connected) << c.name;
        EXPECT_EQ(m.isUnverified(), c.unverified) << c.name;
        EXPECT_EQ(m.isMCPInstalled(), c.mcpInstalled) << c.name;
        EXPECT_EQ(m.isMCPEnabled(), c.mcpEnabled) << c.name;
        EXPECT_EQ(m.supportsHelperControls(), c.controls) << c.name;
        EXPECT_EQ(m.supportsRestart(), c.restart) << c.name;
        // Diagnostics are asked for only from a connected Helper.
        const bool askedDiagnostics = std::ranges::any_of(fake.requests(), [](const FakeHelper::Request &r) {
            return r.path == QLatin1String("/v1/helper/technical-status");
        });
        EXPECT_EQ(askedDiagnostics, c.connected) << c.name;
    }
}

TEST_F(HelperPreferenceModelTest, RefreshAgainstTheBuiltHelper)
{
    BuiltHelper helper(home);
    ASSERT_TRUE(helper.start());
    Release newer;
    // Far above what the built Helper reports, so that the comparison yields an update without
    // tying the test to the Helper's current version.
    newer.version = QStringLiteral("99.0.0");
    ModelRig rig(helper.client(), newer);
    ASSERT_TRUE(rig.refreshed());
    const auto &m = *rig.model;
    EXPECT_TRUE(m.isConnected());
    EXPECT_TRUE(m.updateAvailable());
    ASSERT_TRUE(m.state().technicalStatus);
    // Equal process ids show that the diagnostics came from the very process this test started.
    EXPECT_EQ(m.state().technicalStatus->processIdentifier, helper.pid());
    EXPECT_FALSE(m.state().technicalStatusError);
    // The Helper names its MCP program itself.
    EXPECT_EQ(m.mcpExecutablePath(), *m.state().status->mcpExecutablePath);
    EXPECT_TRUE(m.mcpExecutablePath().endsWith(QStringLiteral("/quelbo-mcp")));
}

TEST_F(HelperPreferenceModelTest, NoHelperMeansNothingIsConnectedAndTheMCPPathFallsBesideTheHelper)
{
    FakeHelper fake; // never started: nothing listens
    auto client = makePreferencesHelperClient(fake);
    Release release;
    release.version = QStringLiteral("1.0.0");
    // The fallback swaps the last path component and keeps the folder, space included: /opt/helper
    // dir/bin/quelbo-helper gives /opt/helper dir/bin/quelbo-mcp.
    ModelRig rig(*client, release, QStringLiteral("/opt/helper dir/bin/quelbo-helper"));
    ASSERT_TRUE(rig.refreshed());
    const auto &m = *rig.model;
    EXPECT_FALSE(m.state().status);
    EXPECT_FALSE(m.isConnected());
    // The feed does offer 1.0.0 here, so the answer is false because of the missing connection and
    // not for want of a release.
    EXPECT_FALSE(m.updateAvailable()) << "no update is offered to a Helper that is not connected";
    EXPECT_FALSE(m.state().technicalStatus);
    EXPECT_EQ(m.mcpExecutablePath(), QStringLiteral("/opt/helper dir/bin/quelbo-mcp"));
    // The Helper actions do nothing without a Helper.
    rig.model->uninstallHelper();
    rig.model->restartHelper();
    rig.model->setMCPEnabled(false);
    // Read straight after the calls, with no wait between. A restart that does begin raises its
    // flag before restartHelper() returns, as RestartWaitsForANewProcess checks, so a lowered flag
    // here means that nothing was started.
    EXPECT_FALSE(m.state().isUninstalling || m.state().isRestarting || m.state().isChangingMCPState);
}

TEST_F(HelperPreferenceModelTest, DiagnosticsFailuresAreNamed)
{
    struct Case {
        FakeHelper::Response reply;
        QString expected;
    };
    // The first row is a Helper that lacks the route, which the model turns into advice to update.
    // The second answers with success but leaves out the diagnostics fields, so the reply can't be
    // read. Either way technicalStatus stays empty and the error carries the text.
    const QList<Case> cases = {
        {FakeHelper::Response{404, R"({"ok":false})"}, QStringLiteral("Update Helper to use technical diagnostics.")},
        {FakeHelper::Response{200, R"({"ok":true})"}, QStringLiteral("The data couldn't be read because it isn't in the correct format.")},
    };
    for (const Case &c : cases) {
        FakeHelper fake;
        ASSERT_TRUE(fake.start());
        fake.route("GET", "/v1/status", FakeHelper::Response{200, R"({"ok":true,"authenticated":true,"version":"0.3.9"})"});
        fake.route("GET", "/v1/helper/technical-status", c.reply);
        auto client = makePreferencesHelperClient(fake);
        ModelRig rig(*client);
        ASSERT_TRUE(rig.refreshed());
        EXPECT_FALSE(rig.model->state().technicalStatus);
        EXPECT_EQ(rig.model->state().technicalStatusError, c.expected);
    }
}

TEST_F(HelperPreferenceModelTest, ASecondRefreshWhileOneRunsAsksNothing)
{
    FakeHelper fake;
    ASSERT_TRUE(fake.start());
    FakeHelper::Response slow{200, R"({"ok":true,"authenticated":true,"version":"0.3.9"})"};
    // Keeps the first status request open well past the second refresh() call, so the two overlap.
    slow.delayMs = 300;
    fake.route("GET", "/v1/status", slow);
    fake.route("GET", "/v1/helper/technical-status", json(technical(7)));
    auto client = makePreferencesHelperClient(fake);
    ModelRig rig(*client);
    rig.model->refresh();
    rig.model->refresh();
    ASSERT_TRUE(eventually([&] { return !rig.model->state().isRefreshing; }));
    // The coordinator asks for the status through the same client, so this count would also expose
    // a second request that came from its side.
    int statusRequests = 0;
    for (const auto &r : fake.requests())
        statusRequests += r.path == QLatin1String("/v1/status") ? 1 : 0;
    EXPECT_EQ(statusRequests, 1);
}

TEST_F(HelperPreferenceModelTest, RestartWaitsForANewProcess)
{
    FakeHelper fake;
    ASSERT_TRUE(fake.start());
    fake.route("GET", "/v1/status", FakeHelper::Response{200, R"({"ok":true,"authenticated":true,"version":"0.3.9"})"});
    // The old process answers the first two polls, then a new one.
    std::atomic<int> asked = 0;
    fake.route("GET", "/v1/helper/technical-status", [&asked](const FakeHelper::Request &) {
        // The first request, n = 0, belongs to the refresh before the restart. The polls then see
        // n = 1 and n = 2 with process 100, and n = 3 with process 200, which ends the wait. That
        // makes three polls, each after one recorded delay.
        const int n = asked++;
        return json(technical(n <= 2 ? 100 : 200));
    });
    fake.route("POST", "/v1/helper/restart", FakeHelper::Response{202, R"({"ok":true,"message":"restarting"})"});
    auto client = makePreferencesHelperClient(fake);
    ModelRig rig(*client);
    ASSERT_TRUE(rig.refreshed());
    // Settles the old process id before the restart, since a reply counts as the new process only
    // by differing from it.
    ASSERT_EQ(rig.model->state().technicalStatus->processIdentifier, 100);

    rig.model->restartHelper();
    // The flag must be up as soon as the call returns, or the wait on the next line could pass
    // before the restart had begun.
    EXPECT_TRUE(rig.model->state().isRestarting);
    ASSERT_TRUE(eventually([&] { return !rig.model->state().isRestarting; }));
    EXPECT_EQ(rig.model->state().restartMessage, QStringLiteral("Quelbo Helper restarted and reconnected."));
    EXPECT_FALSE(rig.model->state().restartError);
    EXPECT_EQ(rig.model->state().technicalStatus->processIdentifier, 200);
    EXPECT_EQ(rig.waits.size(), 3) << "two polls reached the old process";
}

TEST_F(HelperPreferenceModelTest, RestartGivesUpAfterFortyPolls)
{
    FakeHelper fake;
    ASSERT_TRUE(fake.start());
    fake.route("GET", "/v1/status", FakeHelper::Response{200, R"({"ok":true,"authenticated":true,"version":"0.3.9"})"});
    // The process id stays at 100 for good: the Helper accepts the restart and goes on answering,
    // yet a reachable Helper alone doesn't count as restarted.
    fake.route("GET", "/v1/helper/technical-status", json(technical(100)));
    fake.route("POST", "/v1/helper/restart", FakeHelper::Response{202, R"({"ok":true,"message":"restarting"})"});
    auto client = makePreferencesHelperClient(fake);
    ModelRig rig(*client);
    ASSERT_TRUE(rig.refreshed());
    rig.model->restartHelper();
    // The longer limit leaves room for the full run of polls, because the rig's delays are real
    // timers.
    ASSERT_TRUE(eventually([&] { return !rig.model->state().isRestarting; }, 60000));
    EXPECT_EQ(rig.model->state().restartError, QStringLiteral("The Helper restart was requested, but Quelbo could not reconnect."));
    EXPECT_FALSE(rig.model->state().restartMessage);
    EXPECT_EQ(rig.waits.size(), QuelboHelperPreferenceModel::restartAttempts);
}

TEST_F(HelperPreferenceModelTest, AnUninstallThatLeavesTheHelperRunningIsAFailure)
{
    FakeHelper fake;
    ASSERT_TRUE(fake.start());
    // Shared by two handlers: the second uninstall route sets it and the status route reads it,
    // which links the removal to the Helper falling silent.
    std::atomic<bool> gone = false;
    fake.route("GET", "/v1/status", [&gone](const FakeHelper::Request &) {
        FakeHelper::Response r{200, R"({"ok":true,"authenticated":true,"version":"0.3.9"})"};
        r.dropConnection = gone.load();
        return r;
    });
    fake.route("GET", "/v1/helper/technical-status", json(technical(7)));
    fake.route("POST", "/v1/helper/uninstall", FakeHelper::Response{202, R"({"ok":true,"message":"Helper removed."})"});
    auto client = makePreferencesHelperClient(fake);
    ModelRig rig(*client);
    ASSERT_TRUE(rig.refreshed());
    rig.model->uninstallHelper();
    ASSERT_TRUE(eventually([&] { return !rig.model->state().isUninstalling; }));
    // The 202 reply with its friendly message isn't taken as proof. The model asks for the status
    // again, still gets an answer and reports an error, leaving the reply's message out of the
    // state.
    EXPECT_EQ(rig.model->state().uninstallError, QStringLiteral("Quelbo Helper is still running. Try again or log out and back in."));
    EXPECT_FALSE(rig.model->state().uninstallMessage);
    // Comparing the whole list shows a single settling delay before the status is asked again, not
    // a series of polls as after a restart.
    EXPECT_EQ(rig.waits, QList<int>{QuelboHelperPreferenceModel::uninstallSettleMs});

    // Once the Helper is gone the same request reports its own message.
    fake.route("POST", "/v1/helper/uninstall", [&gone](const FakeHelper::Request &) {
        gone = true;
        return FakeHelper::Response{202, R"({"ok":true,"message":"Helper removed."})"};
    });
    rig.model->uninstallHelper();
    ASSERT_TRUE(eventually([&] { return !rig.model->state().isUninstalling; }));
    EXPECT_EQ(rig.model->state().uninstallMessage, QStringLiteral("Helper removed."));
    // The error of the first attempt has to be gone, or the pane would hold a failure and a
    // success at once.
    EXPECT_FALSE(rig.model->state().uninstallError);
    EXPECT_FALSE(rig.model->isConnected());
}

TEST_F(HelperPreferenceModelTest, TheMCPSwitchFollowsTheRefreshedStatusAndAFailureKeepsIt)
{
    FakeHelper fake;
    ASSERT_TRUE(fake.start());
    // Plays the Helper's own switch: the POST handler writes it and the status handler reports it,
    // so the model sees the change when it refreshes.
    std::atomic<bool> enabled = true;
    fake.route("GET", "/v1/status", [&enabled](const FakeHelper::Request &) {
        return json(QJsonObject{{"ok", true}, {"authenticated", true}, {"version", "0.3.3"}, {"mcpInstalled", true}, {"mcpEnabled", enabled.load()}});
    });
    fake.route("GET", "/v1/helper/technical-status", json(technical(7)));
    fake.route("POST", "/v1/mcp/enabled", [&enabled](const FakeHelper::Request &request) {
        enabled = QJsonDocument::fromJson(request.body).object().value("enabled").toBool();
        return json(QJsonObject{{"ok", true}, {"installed", true}, {"enabled", enabled.load()}, {"message", "MCP is off."}});
    });
    auto client = makePreferencesHelperClient(fake);
    ModelRig rig(*client);
    ASSERT_TRUE(rig.refreshed());
    ASSERT_TRUE(rig.model->isMCPEnabled());

    rig.model->setMCPEnabled(false);
    ASSERT_TRUE(eventually([&] { return !rig.model->state().isChangingMCPState; }));
    EXPECT_EQ(rig.model->state().mcpMessage, QStringLiteral("MCP is off."));
    EXPECT_FALSE(rig.model->isMCPEnabled());

    fake.route("POST", "/v1/mcp/enabled", FakeHelper::Response{500, R"({"ok":false,"stderr":"switch failed"})"});
    // A copy, not a reference, so the comparison at the end sets the status before the failed call
    // against the one after it.
    const auto before = rig.model->state().status;
    rig.model->setMCPEnabled(true);
    ASSERT_TRUE(eventually([&] { return !rig.model->state().isChangingMCPState; }));
    // The failure sets an error and clears the message left by the successful switch. The status
    // still says off, because the requested value isn't taken over in advance.
    EXPECT_TRUE(rig.model->state().mcpError);
    EXPECT_FALSE(rig.model->state().mcpMessage);
    EXPECT_EQ(rig.model->state().status, before);
}

// A required update's check holds until its panel closes; a refresh of the
// panes meanwhile asks for the status alone and ends.
TEST_F(HelperPreferenceModelTest, ARefreshNeverWaitsOnACheckThatIsHeld)
{
    FakeHelper fake;
    ASSERT_TRUE(fake.start());
    fake.route("GET", "/v1/status", FakeHelper::Response{200, R"({"ok":true,"authenticated":true,"version":"0.3.9"})"});
    fake.route("GET", "/v1/helper/technical-status", json(technical(7)));
    auto client = makePreferencesHelperClient(fake);
    Release required;
    required.version = QStringLiteral("9.0.0");
    // A mandatory release is what keeps the check open while its panel is up.
    required.mandatory = true;
    ModelRig rig(*client, required);
    // Both callbacks do nothing, so the test itself never closes the panel and the check stays
    // held to the end.
    rig.coordinator->setPanelHost({[](bool) {}, [] {}});
    const QFuture<void> held = rig.coordinator->checkForUpdates(true);
    ASSERT_TRUE(eventually([&] { return rig.coordinator->state().isUpdatePanelPresented; }));
    // Without a check in progress at this point the refresh below would prove nothing.
    ASSERT_TRUE(rig.coordinator->state().isChecking);

    ASSERT_TRUE(rig.refreshed());
    EXPECT_TRUE(rig.model->isConnected());
    EXPECT_TRUE(rig.model->state().technicalStatus);
    EXPECT_FALSE(held.isFinished()) << "the held check still waits for its panel";
}
