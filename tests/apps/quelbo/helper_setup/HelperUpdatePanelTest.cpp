/*
 * Checks the update panel at two levels: the content computed from plain inputs, and the window as
 * it follows a real coordinator and download. The content test is a table with no event loop. The
 * window tests give the coordinator finished futures, attach the panel host before starting a
 * check, and then find the window among the application's top-level widgets. Button clicks travel
 * back to the coordinator, whose state is compared with what the window shows.
 */
#include "HelperSetupTestSupport.h"
#include "apps/quelbo/helper_client/QuelboHelperFeatureGate.h"
#include "apps/quelbo/helper_setup/QuelboHelperInstallerDownload.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdateCoordinator.h"
#include "apps/quelbo/helper_setup/views/QuelboHelperUpdatePanel.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdatePanelContent.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using Content = QuelboHelperUpdatePanelContent;
using DownloadState = QuelboHelperInstallerDownload::State;

namespace {

// A download still under way; progress is a fraction from 0 to 1, not a percentage.
DownloadState downloading(double progress)
{
    DownloadState s;
    s.isDownloading = true;
    s.progress = progress;
    return s;
}

} // namespace

TEST(HelperUpdatePanelContent, FollowsTheReleaseAndTheDownload)
{
    // The states differ in what they leave behind. With an error and no installer path the
    // download itself failed, so the button offers to download again; with an error and a path the
    // file is there, so the button offers to install again.
    DownloadState failed;
    failed.errorMessage = QStringLiteral("boom");
    DownloadState installed;
    installed.installerPath = QStringLiteral("/tmp/h.tar.gz");
    installed.hasOpenedInstaller = true;
    installed.statusMessage = QStringLiteral("done");
    DownloadState notStarted;
    notStarted.installerPath = QStringLiteral("/tmp/h.tar.gz");
    notStarted.errorMessage = QStringLiteral("did not start");
    // Already has a path but is still opening, so the button reads Install Again and stays
    // disabled.
    DownloadState installing;
    installing.isOpening = true;
    installing.installerPath = QStringLiteral("/tmp/h.tar.gz");
    const struct {
        const char *name;
        // In order: the release, the installed version, whether the update is required, and the
        // state of the download.
        Content::Inputs in;
        QString title;
        QString subtitle;
        // Follows the release's own mandatory flag and not the required input: 3 rows for a
        // mandatory release, 2 for another, 0 with no release. The title and subtitle follow the
        // required input instead, as the row with no answering Helper shows.
        int rows;
        Content::Status status;
        QString statusText;
        // A required update with nothing running gives no second button until an error appears,
        // and then offers to set it aside. An optional one offers Later, and work in progress
        // offers a way to cancel.
        Content::Secondary secondary;
        QString primary;
        bool primaryEnabled;
        // Left out in most rows, so it defaults to false. It is true once an installation has
        // ended, whether or not the Helper started, but not while one is still running.
        bool checkAgain = false; // what the texts after an install ask for
    } cases[] = {
        {"optional update", {releaseOf("2.0"), QStringLiteral("1.0"), false, {}}, "Quelbo Helper Update",
         "Version 2.0 is ready to replace Helper 1.0.", 2, Content::Status::none, "", Content::Secondary::later,
         "Download and Install", true},
        {"required, nothing busy", {releaseOf("2.0", true), QStringLiteral("1.0"), true, {}}, "Required Quelbo Helper Update",
         "Version 2.0 is required. Update Helper before continuing to use Helper-backed features.", 3, Content::Status::none, "",
         Content::Secondary::none, "Download and Install", true},
        {"mandatory but no Helper answers", {releaseOf("2.0", true), std::nullopt, false, {}}, "Quelbo Helper Update",
         "Version 2.0 is ready to replace Helper currently installed.", 3, Content::Status::none, "", Content::Secondary::later,
         "Download and Install", true},
        {"no release", {std::nullopt, QStringLiteral("1.0"), false, {}}, "Quelbo Helper Update",
         "Stable release information is temporarily unavailable.", 0, Content::Status::none, "", Content::Secondary::later,
         "Download and Install", false},
        {"downloading 42.7 %", {releaseOf("2.0"), QStringLiteral("1.0"), false, downloading(0.427)}, "Quelbo Helper Update",
         "Version 2.0 is ready to replace Helper 1.0.", 2, Content::Status::downloading, "Downloading\u2026 42%",
         Content::Secondary::cancelDownload, "Download and Install", false},
        {"installing", {releaseOf("2.0"), QStringLiteral("1.0"), true, installing}, "Required Quelbo Helper Update",
         "Version 2.0 is required. Update Helper before continuing to use Helper-backed features.", 2, Content::Status::installing,
         "Installing Helper\u2026", Content::Secondary::cancel, "Install Again", false},
        {"failed", {releaseOf("2.0"), QStringLiteral("1.0"), false, failed}, "Quelbo Helper Update",
         "Version 2.0 is ready to replace Helper 1.0.", 2, Content::Status::failure, "boom", Content::Secondary::later,
         "Download and Install", true},
        {"installed but it did not start", {releaseOf("2.0", true), QStringLiteral("1.0"), true, notStarted}, "Required Quelbo Helper Update",
         "Version 2.0 is required. Update Helper before continuing to use Helper-backed features.", 3, Content::Status::failure,
         "did not start", Content::Secondary::setAside, "Install Again", true, true},
        {"required, its download failed", {releaseOf("2.0", true), QStringLiteral("1.0"), true, failed}, "Required Quelbo Helper Update",
         "Version 2.0 is required. Update Helper before continuing to use Helper-backed features.", 3, Content::Status::failure, "boom",
         Content::Secondary::setAside, "Download and Install", true},
        {"installed", {releaseOf("2.0"), QStringLiteral("2.0"), false, installed}, "Quelbo Helper Update",
         "Version 2.0 is ready to replace Helper 2.0.", 2, Content::Status::notice, "done", Content::Secondary::later,
         "Install Again", true, true},
    };
    // Progress is cut, not rounded: 0.427 must read 42%, and so must 0.429.
    for (const auto &c : cases) {
        const Content content = Content::make(c.in);
        EXPECT_EQ(content.title, c.title) << c.name;
        EXPECT_EQ(content.subtitle, c.subtitle) << c.name;
        EXPECT_EQ(content.rows.size(), c.rows) << c.name;
        EXPECT_EQ(content.status, c.status) << c.name;
        EXPECT_EQ(content.statusText, c.statusText) << c.name;
        EXPECT_EQ(content.secondary, c.secondary) << c.name;
        EXPECT_EQ(content.primaryTitle, c.primary) << c.name;
        EXPECT_EQ(content.primaryEnabled, c.primaryEnabled) << c.name;
        EXPECT_EQ(content.checkAgain, c.checkAgain) << c.name;
    }
}

// The panel against a real coordinator: Later puts an optional update off;
// a required one offers no way out and Escape does not close its window.
TEST(HelperUpdatePanel, LaterPutsAnOptionalUpdateOffButNotARequiredOne)
{
    // Both passes build everything anew, so the optional and the required case share no state.
    for (const bool mandatory : {false, true}) {
        QuelboHelperInstallerDownload download{QuelboHelperInstallerDownload::Services{}};
        QuelboHelperUpdateCoordinator::Services services;
        services.requestStatus = [] {
            QPromise<std::optional<QuelboHelperWire::HelperStatus>> p;
            p.start();
            QuelboHelperWire::HelperStatus s;
            s.ok = true;
            s.authenticated = true;
            s.version = QStringLiteral("1.0");
            p.addResult(s);
            p.finish();
            return p.future();
        };
        // The flag is captured by value, so the callback holds its own copy for this pass.
        services.requestLatestRelease = [mandatory] {
            QPromise<std::optional<QuelboHelperWire::HelperRelease>> p;
            p.start();
            p.addResult(releaseOf(QStringLiteral("2.0"), mandatory));
            p.finish();
            return p.future();
        };
        services.installerDownload = &download;
        // Drops the continuation, so no later check can start by itself during the test.
        services.wait = [](int, std::function<void()>) {};
        QuelboHelperUpdateCoordinator updates(services);
        // Has to come before the check, which presents the panel through this host; without a host
        // there would be no window to find.
        QuelboHelperUpdatePanelWindow::hostPanelsOf(updates, download);
        updates.checkForUpdates(true);
        QCoreApplication::processEvents();
        ASSERT_TRUE(updates.state().isUpdatePanelPresented) << mandatory;
        QuelboHelperUpdatePanelWindow *shown = nullptr;
        // The host hands back no window, so it is looked up by type. Asking for a visible one
        // skips panels that exist but are closed.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *candidate = qobject_cast<QuelboHelperUpdatePanelWindow *>(w); candidate && candidate->isVisible())
                shown = candidate;
        ASSERT_NE(shown, nullptr);
        // Modal exactly when required: an optional update leaves the rest of the application
        // usable.
        EXPECT_EQ(shown->isModal(), mandatory);
        QuelboHelperUpdatePanel *panel = shown->panel();
        // The comparison is case-sensitive and looks at the subtitle, which says is required in
        // one case and is ready to replace in the other.
        EXPECT_EQ(panel->subtitleLabel()->text().contains(QStringLiteral("required")), mandatory);
        if (mandatory) {
            EXPECT_FALSE(panel->secondaryButton()->isVisible());
            // Takes the way the Escape key takes through a dialog, without depending on keyboard
            // focus.
            shown->reject();
            EXPECT_TRUE(shown->isVisible()) << "Escape does not put a required update off";
            // The forced close is the one a required panel obeys, and it brings both passes to the
            // same end state for the checks below.
            updates.closeUpdatePanel(true);
        } else {
            EXPECT_EQ(panel->secondaryButton()->text(), QStringLiteral("Later"));
            panel->secondaryButton()->click();
        }
        EXPECT_FALSE(shown->isVisible());
        EXPECT_FALSE(updates.state().isUpdatePanelPresented);
        // The check was waiting for the panel, so closing the panel must also end the check.
        EXPECT_FALSE(updates.state().isChecking);
        // Closing only hid the window, which is why it could still be asked above. It is deleted
        // while its coordinator and download still exist, and the next pass cannot come across it.
        delete shown;
    }
}

// A required update whose download failed can be set aside from its panel:
// the panel goes and the Helper's features stay off, saying why.
TEST(HelperUpdatePanel, ARequiredUpdateWhoseDownloadFailedCanBeSetAside)
{
    // Declared first so that the folder outlives the download that writes to it.
    QTemporaryDir scratch;
    QuelboHelperInstallerDownload::Services downloadServices;
    downloadServices.temporaryRoot = scratch.path();
    downloadServices.downloadsFolder = scratch.path();
    // Answers at once with a path in the scratch folder, where a user would pick one in a dialog,
    // so the download goes ahead without input.
    downloadServices.chooseDestination = [&scratch](const QString &, std::function<void(std::optional<QString>)> answer) {
        answer(scratch.filePath(QStringLiteral("helper.tar.gz")));
    };
    QuelboHelperInstallerDownload download(downloadServices);
    // Nothing listens there: the download fails at once.
    QuelboHelperWire::HelperRelease required = releaseOf(QStringLiteral("2.0"), true);
    required.downloadURL = QUrl(QStringLiteral("http://127.0.0.1:1/helper.tar.gz"));
    QuelboHelperFeatureGate gate;
    QuelboHelperUpdateCoordinator::Services services;
    // The explicit optional matters: ready() takes its future's type from the argument, and a
    // future of a bare status would not fit the service.
    services.requestStatus = [] { return ready(std::optional(running(QStringLiteral("1.0")))); };
    services.requestLatestRelease = [required] { return ready(std::optional(required)); };
    services.installerDownload = &download;
    services.wait = [](int, std::function<void()>) {};
    services.featureGate = &gate;
    QuelboHelperUpdateCoordinator updates(services);
    QuelboHelperUpdatePanelWindow::hostPanelsOf(updates, download);
    updates.checkForUpdates(true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(updates.isUpdateRequired());
    // Both returns of the lambda must have one type, hence the cast on the null pointer. Null
    // means that no panel is visible.
    const auto shownPanel = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *candidate = qobject_cast<QuelboHelperUpdatePanelWindow *>(w); candidate && candidate->isVisible())
                return candidate;
        return static_cast<QuelboHelperUpdatePanelWindow *>(nullptr);
    };
    QuelboHelperUpdatePanelWindow *shown = shownPanel();
    ASSERT_NE(shown, nullptr);
    QuelboHelperUpdatePanel *panel = shown->panel();
    EXPECT_FALSE(panel->secondaryButton()->isVisible()) << "no way out before the download failed";

    // Starts the real download. Its failure arrives through the event loop, so the lines that
    // follow keep the loop running until the error is in the state, for up to 20 seconds.
    panel->primaryButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(download.state().errorMessage.has_value(), 20000);
    QTRY_VERIFY(shownPanel());
    // Looked up again, because the pointers from before the download need not belong to the window
    // that is visible now.
    shown = shownPanel();
    panel = shown->panel();
    ASSERT_TRUE(panel->secondaryButton()->isVisible());
    EXPECT_EQ(panel->secondaryButton()->text(), QStringLiteral("Continue Without Helper"));
    EXPECT_EQ(panel->secondaryButton()->toolTip(), QuelboHelperUpdateCoordinator::setAsideReason());
    // The failure by itself holds nothing off; that takes the user's click on the button.
    EXPECT_FALSE(gate.heldOffReason());

    panel->secondaryButton()->click();
    EXPECT_TRUE(updates.state().requiredUpdateSetAside);
    EXPECT_FALSE(updates.state().isUpdatePanelPresented);
    EXPECT_FALSE(shown->isVisible());
    // The gate gives the same sentence as the button's tooltip, so the user is told beforehand
    // what will be said afterwards.
    EXPECT_EQ(gate.heldOffReason(), QuelboHelperUpdateCoordinator::setAsideReason());
    delete shown;
}
