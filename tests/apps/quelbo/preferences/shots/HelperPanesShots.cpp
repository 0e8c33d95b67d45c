// The settings window at the AI Providers, Helper, MCP & Coding Agents and
// Source Accounts panes, with the built Helper running on the default socket
// (`quelbo_preferences_shots --appearance light --out DIR`). Built with the
// tests, never installed.
#include "tests/support/ShotSupport.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdates.h"
#include "apps/quelbo/preferences/model/QuelboAIProviderSettingsRequests.h"
#include "apps/quelbo/preferences/QuelboPreferencesRegistration.h"
#include "apps/quelbo/preferences/QuelboSettingsPanes.h"
#include "apps/quelbo/preferences/QuelboSettingsWindow.h"
#include "libs/helper_protocol/QuelboHelperSocket.h"
#include "libs/platform/QuelboSettingsStore.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QScrollArea>
#include <QScrollBar>

#include <unistd.h>

int main(int argc, char **argv)
{
    ShotSupport::Program program(argc, argv);
    const QString helper = QFileInfo(QStringLiteral(QUELBO_BINARY_DIR "/bin/quelbo-helper")).canonicalFilePath();
    QuelboSettingsStore::standard().setValue(QStringLiteral("Quelbo.Helper.ExecutablePath"), helper);
    QProcess helperProcess;
    helperProcess.start(helper, {QStringLiteral("--socket"), QuelboHelperSocket::defaultSocketPath()});
    helperProcess.waitForStarted(10000);
    ShotSupport::waitFor([] {
        const auto fd = QuelboHelperSocket::connectTo(QuelboHelperSocket::defaultSocketPath());
        if (fd)
            ::close(*fd);
        return fd.has_value();
    }, 20000);

    // The client of the Helper started above, as the application has it;
    // the settings window made after them goes first.
    static QuelboHelperClient client;
    static QuelboHelperUpdates updates(client);
    registerPreferencePanes(QuelboSettingsPanes::shared(), QuelboPreferenceServices{.helperClient = &client, .helperUpdates = &updates});
    QuelboSettingsWindow &window = QuelboSettingsWindow::shared();
    const auto shoot = [&](const QString &section, const QString &name, int settleMs) {
        QuelboSettingsWindow::showWindow(QuelboSettingsSections::fromRawValue(section));
        ShotSupport::settle(settleMs);
        window.grab().save(program.options.prefix() + name + QStringLiteral(".png"));
    };
    shoot(QStringLiteral("aiProviders"), QStringLiteral("ai-providers-ollama"), 600);
    openAIProviderSettings(QuelboAssistantProviderID::anthropic);
    shoot(QStringLiteral("aiProviders"), QStringLiteral("ai-providers-anthropic"), 1500);
    openAIProviderSettings(QuelboAssistantProviderID::appleIntelligence);
    shoot(QStringLiteral("aiProviders"), QStringLiteral("ai-providers-on-device"), 600);
    shoot(QStringLiteral("helper"), QStringLiteral("helper"), 4000);
    // The lower half of the Helper pane: removal and security.
    if (auto *scroll = window.currentPane() ? window.currentPane()->findChild<QScrollArea *>() : nullptr) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        ShotSupport::settle(200);
        window.grab().save(program.options.prefix() + QStringLiteral("helper-lower.png"));
    }
    shoot(QStringLiteral("mcp"), QStringLiteral("mcp"), 3000);
    // With an MCP program beside the Helper and MCP switched on: the pane
    // shown anew refreshes and offers the copy commands.
    const QDir helperFolder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/QuelboHelper"));
    helperFolder.mkpath(QStringLiteral("bin"));
    QFile mcpProgram(helperFolder.filePath(QStringLiteral("bin/quelbo-mcp")));
    if (mcpProgram.open(QIODevice::WriteOnly)) {
        mcpProgram.write("#!/bin/sh\n");
        mcpProgram.close();
        mcpProgram.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QFile state(helperFolder.filePath(QStringLiteral("mcp.json")));
    if (state.open(QIODevice::WriteOnly))
        state.write(R"({"enabled":true})");
    state.close();
    QuelboSettingsWindow::showWindow(QuelboSettingsSection::helper);
    ShotSupport::settle(300);
    shoot(QStringLiteral("mcp"), QStringLiteral("mcp-enabled"), 3000);
    shoot(QStringLiteral("versionControl"), QStringLiteral("source-accounts"), 4000);
    helperProcess.terminate();
    helperProcess.waitForFinished(5000);
    return 0;
}
