/*
 * Shows the MCP pane over a real model, coordinator and client, feeds it a status reply chosen by
 * the test, and checks what its menu, buttons and clipboard commands offer. The rig's constructor
 * starts the scripted Helper and builds the coordinator; pane() then adds the model, shows the
 * widget and waits for its refresh, so a test begins with a pane that reflects the reply. Extra
 * routes such as the one for the switch have to be set before the test presses anything. The rig
 * must outlive the pane, which is why tests create it first.
 */
#include "PreferencesTestSupport.h"

#include "apps/quelbo/helper_setup/QuelboHelperInstallerDownload.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdateCoordinator.h"
#include "apps/quelbo/preferences/model/QuelboHelperPreferenceModel.h"
#include "apps/quelbo/preferences/QuelboMCPPane.h"
#include "apps/quelbo/preferences/QuelboMCPPaneState.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPromise>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Kind = QuelboMCPPaneState::Kind;

struct MCPRig {
    explicit MCPRig(std::function<FakeHelper::Response(const FakeHelper::Request &)> status)
        : download(QuelboHelperInstallerDownload::Services{})
    {
        // EXPECT is used because an ASSERT returns from its function, which googletest doesn't
        // allow in a constructor.
        EXPECT_TRUE(fake.start());
        fake.route("GET", "/v1/status", std::move(status));
        // The diagnostics fail throughout, which neither stops the refresh from ending nor affects
        // what these tests look at.
        fake.route("GET", "/v1/helper/technical-status", FakeHelper::Response{404, R"({"ok":false})"});
        client = makePreferencesHelperClient(fake);
        QuelboHelperUpdateCoordinator::Services services;
        // Takes the bare pointer by value, which stays good as long as the rig owns the client.
        services.requestStatus = [c = client.get()] { return c->async([c] { return c->status(); }); };
        services.requestLatestRelease = [] {
            // Builds a finished future that says there is no release. The result has to be added
            // between start() and finish(), since a promise ignores results once it is finished.
            QPromise<std::optional<QuelboHelperWire::HelperRelease>> none;
            none.start();
            none.addResult(std::nullopt);
            none.finish();
            return none.future();
        };
        services.installerDownload = &download;
        services.wait = [](int ms, std::function<void()> then) { QTimer::singleShot(ms, std::move(then)); };
        coordinator = std::make_unique<QuelboHelperUpdateCoordinator>(services);
    }

    // The caller owns the returned pane. The default answer to a confirmation is no, so a test
    // that doesn't pass its own can't disable MCP through the question by accident.
    QuelboMCPPane *pane(std::function<bool()> confirm = [] { return false; })
    {
        QuelboHelperPreferenceModel::Services services;
        services.client = client.get();
        services.coordinator = coordinator.get();
        services.installerDownload = &download;
        services.wait = [](int ms, std::function<void()> then) { QTimer::singleShot(ms, std::move(then)); };
        services.helperExecutablePath = QStringLiteral("/opt/helper/bin/quelbo-helper");
        QuelboMCPPane::Services paneServices;
        paneServices.model = new QuelboHelperPreferenceModel(services);
        // Drops the parent and the texts and passes on only the answer, so no dialog opens to
        // block the test.
        paneServices.confirm = [confirm](QWidget *, const QString &, const QString &, const QString &) { return confirm(); };
        auto *made = new QuelboMCPPane(paneServices);
        made->show();
        EXPECT_TRUE(refreshEnds(made->model()));
        return made;
    }

    // Members are destroyed from the bottom up: the coordinator goes before the download and the
    // client it uses, and the Helper that answers them goes last.
    FakeHelper fake;
    std::unique_ptr<QuelboHelperClient> client;
    QuelboHelperInstallerDownload download;
    std::unique_ptr<QuelboHelperUpdateCoordinator> coordinator;
};

FakeHelper::Response statusReply(const QJsonObject &object)
{
    return FakeHelper::Response{200, QJsonDocument(object).toJson(QJsonDocument::Compact)};
}

// Finds hidden and disabled buttons too, which the checks on visibility need. The text must match
// exactly; the first match wins, and null means that there is none.
QPushButton *button(QWidget &pane, const QString &text)
{
    for (auto *b : pane.findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Lists the menu as a user would see it: hidden actions are left out, and one that can't be chosen
// gets a suffix, as in "Disable MCP… (disabled)".
QStringList visibleActions(QMenu *menu)
{
    QStringList names;
    for (QAction *action : menu->actions())
        if (action->isVisible())
            names.append(action->text() + (action->isEnabled() ? "" : " (disabled)"));
    return names;
}

class MCPPaneTest : public TempHomeTest {};

} // namespace

TEST_F(MCPPaneTest, StatusRowMenuAndInstallationFollowTheHelper)
{
    struct Case {
        const char *name;
        QJsonObject status;
        Kind kind;
        QStringList actions;
        // installation says whether the download button shows, copyable whether the copy button is
        // enabled.
        bool installation, copyable;
    };
    const QJsonObject connected{{"ok", true}, {"authenticated", true}};
    // Works on a copy of connected, so fields added for one row don't leak into the next.
    const auto with = [&](std::initializer_list<std::pair<QString, QJsonValue>> extra) {
        QJsonObject o = connected;
        for (const auto &[k, v] : extra)
            o.insert(k, v);
        return o;
    };
    // Copying needs MCP to be enabled; being installed isn't enough, as the disabled row shows.
    // The install button appears when MCP is missing, with or without a Helper. With 0.3.2 the
    // pane still reports enabled and still copies, and just the switch is greyed out. The
    // disabling entry ends in an ellipsis because it asks first, while enabling doesn't carry one.
    const QList<Case> cases = {
        {"no Helper", QJsonObject{{"ok", false}, {"authenticated", false}}, Kind::notInstalledNoHelper, {"Refresh Status"}, true, false},
        {"no MCP fields", with({{"version", "0.3.9"}}), Kind::notInstalledHelperConnected, {"Refresh Status"}, true, false},
        {"enabled", with({{"version", "0.3.9"}, {"mcpInstalled", true}, {"mcpEnabled", true}}), Kind::enabled,
         {"Refresh Status", "Disable MCP\u2026"}, false, true},
        {"disabled", with({{"version", "0.3.9"}, {"mcpInstalled", true}, {"mcpEnabled", false}}), Kind::disabled,
         {"Refresh Status", "Enable MCP"}, false, false},
        {"too old to switch", with({{"version", "0.3.2"}, {"mcpInstalled", true}, {"mcpEnabled", true}}), Kind::enabled,
         {"Refresh Status", "Disable MCP\u2026 (disabled)"}, false, true},
    };
    for (const Case &c : cases) {
        MCPRig rig([status = c.status](const FakeHelper::Request &) { return statusReply(status); });
        std::unique_ptr<QuelboMCPPane> pane(rig.pane());
        EXPECT_EQ(QuelboMCPPaneState::of(pane->model()).kind, c.kind) << c.name;
        EXPECT_EQ(visibleActions(pane->actionsMenu()), c.actions) << c.name;
        QWidget *install = button(*pane, QStringLiteral("Download MCP-capable Helper"));
        ASSERT_TRUE(install);
        // isVisibleTo asks whether the button would show if the pane did, so the result doesn't
        // depend on the state of the window.
        EXPECT_EQ(install->isVisibleTo(pane.get()), c.installation) << c.name;
        EXPECT_EQ(button(*pane, QStringLiteral("Copy Codex command"))->isEnabled(), c.copyable) << c.name;
    }
}

TEST_F(MCPPaneTest, CopiedCommandsQuoteThePathForTheShell)
{
    const QString path = QStringLiteral("/home/ada/it's mine/$(x)/quelbo-mcp");
    MCPRig rig([path](const FakeHelper::Request &) {
        return statusReply({{"ok", true}, {"authenticated", true}, {"version", "0.3.9"}, {"mcpInstalled", true},
                            {"mcpEnabled", true}, {"mcpExecutablePath", path}});
    });
    std::unique_ptr<QuelboMCPPane> pane(rig.pane());
    button(*pane, QStringLiteral("Copy Claude command"))->click();
    // Single quotes keep $(x) and the spaces literal. A quote inside the path has to close the
    // string, add an escaped quote and open it again, so it's becomes it'\''s; the doubled
    // backslash here is C++ escaping.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("claude mcp add --scope user quelbo -- '/home/ada/it'\\''s mine/$(x)/quelbo-mcp' --mcp"));
    button(*pane, QStringLiteral("Copy Codex command"))->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("codex mcp add quelbo -- '/home/ada/it'\\''s mine/$(x)/quelbo-mcp' --mcp"));
}

TEST_F(MCPPaneTest, APathWithALineBreakIsNotCopied)
{
    MCPRig rig([](const FakeHelper::Request &) {
        // The \n is a real line break in the path. JSON escapes it on the way out and the client's
        // parsing restores it, so the pane receives the break itself.
        return statusReply({{"ok", true}, {"authenticated", true}, {"version", "0.3.9"}, {"mcpInstalled", true},
                            {"mcpEnabled", true}, {"mcpExecutablePath", "/tmp/a\ntouch /tmp/pwned"}});
    });
    std::unique_ptr<QuelboMCPPane> pane(rig.pane());
    // A known text beforehand tells a refused copy, which leaves it in place, from one that writes
    // an empty string.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // Called directly and not through the button, so the refusal is tested whatever state the
    // button is in.
    pane->copyCommand(QuelboCodingAgent::codex);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(MCPPaneTest, DisablingAsksFirst)
{
    std::atomic<int> switches = 0;
    MCPRig rig([](const FakeHelper::Request &) {
        return statusReply({{"ok", true}, {"authenticated", true}, {"version", "0.3.9"}, {"mcpInstalled", true}, {"mcpEnabled", true}});
    });
    rig.fake.route("POST", "/v1/mcp/enabled", [&switches](const FakeHelper::Request &request) {
        ++switches;
        // Compared as a JSON value, because toBool() would also turn a missing field into false
        // and let an incomplete body pass.
        EXPECT_EQ(QJsonDocument::fromJson(request.body).object().value("enabled"), QJsonValue(false));
        return FakeHelper::Response{200, R"({"ok":true,"installed":true,"enabled":false,"message":"MCP disabled."})"};
    });
    bool answer = false;
    // answer is captured by reference, so changing it later changes the reply of the same pane.
    std::unique_ptr<QuelboMCPPane> pane(rig.pane([&answer] { return answer; }));
    pane->pressDisable();
    // Nothing signals that a request was not sent, so the event loop runs for a moment to give a
    // wrong one time to arrive.
    QTest::qWait(100);
    EXPECT_EQ(switches, 0);
    answer = true;
    pane->pressDisable();
    // The status route goes on saying enabled, so the message from the switch's reply is the sign
    // that the call has ended.
    ASSERT_TRUE(eventually([&] { return pane->model().state().mcpMessage.has_value(); }));
    EXPECT_EQ(switches, 1);
}
