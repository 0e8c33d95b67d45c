/*
 * Tests the Helper pane at two levels. Most cases build a preference model over a fake Helper,
 * refresh it, and check the content that QuelboHelperPaneContent::make() derives from the model
 * and a download state: titles, sections, buttons and diagnostics rows. The others show the real
 * pane, press its buttons, and check the confirmations asked, the requests sent and the update
 * panel opened. PaneRig holds the fake, the client, the download and the coordinator that both
 * levels share, and it has to outlive the models and panes made from it.
 */
#include "PreferencesTestSupport.h"

#include "apps/quelbo/helper_setup/QuelboHelperInstallerDownload.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdateCoordinator.h"
#include "apps/quelbo/preferences/QuelboHelperPane.h"
#include "apps/quelbo/preferences/QuelboHelperPaneContent.h"
#include "apps/quelbo/preferences/model/QuelboHelperPreferenceModel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Download = QuelboHelperInstallerDownload::State;

// A Helper played by the fake with the given status reply, a model over
// it, and the pieces a pane needs.
struct PaneRig {
    // Without a releaseVersion the coordinator learns of no release. EXPECT is used because a
    // fatal ASSERT returns from its function, which a constructor does not allow.
    explicit PaneRig(const QByteArray &status, std::optional<QString> releaseVersion = std::nullopt)
        : download(QuelboHelperInstallerDownload::Services{})
    {
        EXPECT_TRUE(fake.start());
        fake.route("GET", "/v1/status", FakeHelper::Response{200, status});
        // The same diagnostics are served whatever version the status reply names; the numbers
        // come back as text in the diagnostics test.
        fake.route("GET", "/v1/helper/technical-status",
                   FakeHelper::Response{200, R"({"ok":true,"version":"0.3.9","serviceIdentifier":"com.quelbo.macOS.helper","transport":"Unix domain socket",
                    "processIdentifier":4242,"uptimeSeconds":725,"activeProcessCount":2,"queuedCancellationCount":0,"terminalSessionCount":1,
                    "terminalSessionLimit":8,"gitCommandChannel":"git process per request","outputLimitBytes":8388608})"});
        client = makePreferencesHelperClient(fake);
        std::optional<QuelboHelperWire::HelperRelease> release;
        if (releaseVersion) {
            release.emplace();
            release->version = *releaseVersion;
        }
        QuelboHelperUpdateCoordinator::Services services;
        // Captures the bare client pointer, so the client has to live as long as the coordinator
        // may ask for a status.
        services.requestStatus = [c = client.get()] { return c->async([c] { return c->status(); }); };
        // An already finished future: the release is known as soon as it is asked for, and no
        // network is involved.
        services.requestLatestRelease = [release] { return QtFuture::makeReadyFuture(release); };
        services.installerDownload = &download;
        // Real timers, so waits only end while the event loop runs.
        services.wait = [](int ms, std::function<void()> then) { QTimer::singleShot(ms, std::move(then)); };
        coordinator = std::make_unique<QuelboHelperUpdateCoordinator>(services);
    }

    // The caller owns the result: the content tests wrap it in a unique_ptr, and the pane tests
    // hand it to the pane. It points into the rig, so the rig must be declared first.
    QuelboHelperPreferenceModel *newModel()
    {
        QuelboHelperPreferenceModel::Services services;
        services.client = client.get();
        services.coordinator = coordinator.get();
        services.installerDownload = &download;
        services.wait = [](int ms, std::function<void()> then) { QTimer::singleShot(ms, std::move(then)); };
        services.helperExecutablePath = QStringLiteral("/opt/helper/bin/quelbo-helper");
        return new QuelboHelperPreferenceModel(services);
    }

    // Returns the same model once its refresh is over. When the wait runs out, the test is marked
    // as failed but goes on.
    QuelboHelperPreferenceModel &refreshed(QuelboHelperPreferenceModel &model)
    {
        model.refresh();
        EXPECT_TRUE(eventually([&] { return !model.state().isRefreshing; }));
        return model;
    }

    // The order counts at the end: the coordinator goes first, then the download and the client it
    // points to, and the fake last.
    FakeHelper fake;
    std::unique_ptr<QuelboHelperClient> client;
    QuelboHelperInstallerDownload download;
    std::unique_ptr<QuelboHelperUpdateCoordinator> coordinator;
};

class HelperPaneTest : public TempHomeTest {};

} // namespace

TEST(HelperPaneContentTest, UptimeAndByteCounts)
{
    // Only the two largest units are shown and days are not used. 725 is 12 * 60 + 5, so "12m 5s";
    // 11545 is 3 hours and 745 seconds, and the 25 seconds left after 12 minutes are dropped;
    // 90061 stays at 25 hours.
    const QList<std::pair<qint64, QString>> uptimes = {
        {0, "0s"}, {42, "42s"}, {59, "59s"}, {60, "1m 0s"}, {725, "12m 5s"}, {3599, "59m 59s"},
        {3600, "1h 0m"}, {11545, "3h 12m"}, {90061, "25h 1m"},
    };
    for (const auto &[seconds, text] : uptimes)
        EXPECT_EQ(quelboHelperUptimeText(seconds), text) << seconds;
    // Counted in steps of 1024, so 8388608 bytes make a round 8 MB.
    EXPECT_EQ(quelboHelperByteCountText(8 * 1024 * 1024), QStringLiteral("8 MB"));
}

TEST_F(HelperPaneTest, WhatThePaneShowsInTheMainSituations)
{
    // Each row: the Helper's status reply, the release known, the installer
    // download's state, and what the pane decides.
    struct Case {
        const char *name;
        QByteArray status;
        std::optional<QString> release;
        // Given straight to make(); the rig's own download object stays idle in every row.
        Download download;
        QString title, detail;
        bool installation;
        QString downloadTitle;
        bool downloadEnabled, restart, remove, uninstallEnabled;
    };
    Download idle;
    Download failed;
    failed.errorMessage = QStringLiteral("The download failed.");
    Download kept;
    kept.installerPath = QStringLiteral("/home/u/Downloads/helper.tar.gz");
    // Being connected takes "authenticated", as "ok" alone in the second row is not enough. The
    // version decides the actions: 0.3.2 can neither restart nor uninstall, 0.3.3 can only
    // uninstall, 0.3.9 can do both, and an unknown version counts as able to do neither. With no
    // release known the download button is off, unless an installer was kept that can be opened
    // again. The installation section shows when there is no Helper, an update, or a failed
    // download.
    const QList<Case> cases = {
        {"no Helper, no release", R"({"ok":false})", std::nullopt, idle, "Helper could not be verified",
         "Download and install the Helper again, then click Refresh.", true, "Download Helper", false, false, false, false},
        {"no Helper, installer kept", R"({"ok":true})", std::nullopt, kept, "Helper could not be verified",
         "Download and install the Helper again, then click Refresh.", true, "Open Installer Again", true, false, false, false},
        {"current 0.3.9", R"({"ok":true,"authenticated":true,"version":"0.3.9"})", "0.3.9", idle, "Helper connected",
         "Version 0.3.9 is running and ready.", false, "Download Again", true, true, true, true},
        {"current, installer failed", R"({"ok":true,"authenticated":true,"version":"0.3.9"})", "0.3.9", failed, "Helper connected",
         "Version 0.3.9 is running and ready.", true, "Download Again", true, true, true, true},
        {"update for 0.3.2", R"({"ok":true,"authenticated":true,"version":"0.3.2"})", "0.4.0", idle, "Helper connected",
         "Version 0.3.2 is running; an update is available.", true, "Download Update", true, false, true, false},
        {"0.3.3 uninstalls, no restart", R"({"ok":true,"authenticated":true,"version":"0.3.3"})", std::nullopt, idle, "Helper connected",
         "Version 0.3.3 is running and ready.", false, "Download Again", false, false, true, true},
        {"connected, no version", R"({"ok":true,"authenticated":true})", std::nullopt, idle, "Helper connected",
         "The embedded Python runtime still works without Helper.", false, "Download Again", false, false, true, false},
    };
    for (const Case &c : cases) {
        // A new rig for each row, since the status reply and the release are fixed when it is
        // built.
        PaneRig rig(c.status, c.release);
        std::unique_ptr<QuelboHelperPreferenceModel> model(rig.newModel());
        rig.refreshed(*model);
        const auto content = QuelboHelperPaneContent::make(*model, c.download);
        EXPECT_EQ(content.connectionTitle, c.title) << c.name;
        EXPECT_EQ(content.connectionDetail, c.detail) << c.name;
        EXPECT_EQ(content.showsInstallation, c.installation) << c.name;
        EXPECT_EQ(content.downloadTitle, c.downloadTitle) << c.name;
        EXPECT_EQ(content.downloadEnabled, c.downloadEnabled) << c.name;
        EXPECT_EQ(content.showsRestart, c.restart) << c.name;
        EXPECT_EQ(content.showsRemove, c.remove) << c.name;
        EXPECT_EQ(content.uninstallEnabled, c.uninstallEnabled) << c.name;
        // The note has to explain a disabled uninstall button, so it appears exactly where the
        // section is shown and the button is off: for 0.3.2 and for the unknown version.
        EXPECT_EQ(content.uninstallNote.has_value(), c.remove && !c.uninstallEnabled) << c.name;
    }
}

TEST_F(HelperPaneTest, DownloadProgressAndDiagnosticsRows)
{
    PaneRig rig(R"({"ok":true,"authenticated":true,"version":"0.3.9"})");
    std::unique_ptr<QuelboHelperPreferenceModel> model(rig.newModel());
    Download downloading;
    downloading.isDownloading = true;
    // Close to the end but not there: it must read 99%, so the percentage is cut off and not
    // rounded, and 100% is kept for a finished download.
    downloading.progress = 0.999;
    // Diagnostics are still being read while the first refresh runs.
    model->refresh();
    // Made before the event loop has run again, so no reply can have been handled and the model is
    // still in its first refresh.
    auto content = QuelboHelperPaneContent::make(*model, downloading);
    EXPECT_EQ(content.connectionTitle, QStringLiteral("Checking Helper\u2026"));
    EXPECT_TRUE(content.readingDiagnostics);
    ASSERT_TRUE(content.installerLine);
    EXPECT_EQ(content.installerLine->text, QStringLiteral("Downloading\u2026 99%"));
    ASSERT_TRUE(eventually([&] { return !model->state().isRefreshing; }));

    downloading.progress = 1.0;
    content = QuelboHelperPaneContent::make(*model, downloading);
    EXPECT_EQ(content.installerLine->text, QStringLiteral("Downloading\u2026 100%"));
    EXPECT_TRUE(content.showsInstallation) << "a busy installer keeps the section for a current Helper";
    // The rows are read by position below, so their number is asserted first. They come from the
    // rig's technical status: 725 seconds of uptime, 1 of 8 sessions, and 8388608 bytes.
    ASSERT_EQ(content.diagnosticsRows.size(), 8);
    EXPECT_EQ(content.diagnosticsRows[2], (QPair<QString, QString>{"Process", "PID 4242 \u00b7 up 12m 5s"}));
    EXPECT_EQ(content.diagnosticsRows[5], (QPair<QString, QString>{"Terminal sessions", "1 / 8"}));
    EXPECT_EQ(content.diagnosticsRows[7], (QPair<QString, QString>{"Output safety limit", "8 MB"}));
}

TEST_F(HelperPaneTest, RestartAndUninstallAskFirst)
{
    PaneRig rig(R"({"ok":true,"authenticated":true,"version":"0.3.9"})");
    // The restart is made to fail so that the test can see the error text as well as the request.
    rig.fake.route("POST", "/v1/helper/restart", FakeHelper::Response{500, R"({"ok":false,"stderr":"cannot restart"})"});
    QStringList asked;
    // Captured by reference, so the same callback can stand for Cancel first and for consent
    // later.
    bool answer = false;
    QuelboHelperPane::Services services;
    services.model = rig.newModel();
    services.installerDownload = &rig.download;
    services.confirm = [&](QWidget *, const QString &title, const QString &, const QString &) {
        asked.append(title);
        return answer;
    };
    QuelboHelperPane pane(services);
    pane.resize(700, 600);
    pane.show();
    // Nothing here calls refresh(): the pane starts reading the status by itself.
    ASSERT_TRUE(eventually([&] { return pane.model().state().technicalStatus.has_value(); }));
    auto *restart = pane.findChild<QPushButton *>();
    ASSERT_TRUE(restart);

    // Counts anew on each call from the fake's log, which also holds the status requests of the
    // pane.
    const auto restarts = [&] {
        return std::ranges::count_if(rig.fake.requests(), [](const auto &r) { return r.path == QLatin1String("/v1/helper/restart"); });
    };
    pane.pressRestart();
    pane.pressUninstall();
    // The titles are there as soon as the presses return, in the order of the presses, so each
    // action asks before anything else happens.
    EXPECT_EQ(asked, (QStringList{"Restart Quelbo Helper?", "Uninstall Quelbo Helper?"}));
    // Leaves time for a wrongly sent request to arrive; without the wait the checks below would
    // pass too early.
    QTest::qWait(100);
    EXPECT_EQ(restarts(), 0) << "Cancel sends nothing";
    EXPECT_TRUE(std::ranges::none_of(rig.fake.requests(), [](const auto &r) { return r.path == QLatin1String("/v1/helper/uninstall"); }));

    answer = true;
    pane.pressRestart();
    ASSERT_TRUE(eventually([&] { return pane.model().state().restartError.has_value(); }));
    // One press sends one request, and the failed restart is not tried again.
    EXPECT_EQ(restarts(), 1);
    // The failure shows in place, under the restart block.
    bool shown = false;
    // isVisible() is true only when the parents are visible too, which is why the pane was shown
    // at the start.
    for (QLabel *label : pane.findChildren<QLabel *>())
        shown = shown || (label->isVisible() && label->text() == QStringLiteral("cannot restart"));
    EXPECT_TRUE(shown);
}

TEST_F(HelperPaneTest, AnUpdateGoesThroughTheUpdatePanel)
{
    // 0.3.2 runs while 0.4.0 is released, which is what turns the button into "Download Update".
    PaneRig rig(R"({"ok":true,"authenticated":true,"version":"0.3.2"})", QStringLiteral("0.4.0"));
    int panels = 0;
    QuelboHelperPane::Services services;
    services.model = rig.newModel();
    services.installerDownload = &rig.download;
    // Only counts the calls and opens nothing, so the download would start here only if the pane
    // did it itself.
    services.presentUpdatePanel = [&panels] { ++panels; };
    QuelboHelperPane pane(services);
    pane.show();
    // The button's text depends on the running version and the release, so it is looked for only
    // after the first refresh.
    ASSERT_TRUE(refreshEnds(pane.model()));
    QPushButton *download = nullptr;
    for (auto *b : pane.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Download Update"))
            download = b;
    ASSERT_TRUE(download);
    ASSERT_TRUE(download->isVisibleTo(&pane));
    download->click();
    EXPECT_EQ(panels, 1);
    EXPECT_FALSE(rig.download.isBusy()) << "the panel, not the pane, starts the download";
}
