/*
 * Ties settings sections to functions that build their panes, and gives provider requests a way to
 * open the settings window. Nothing is built during registration: each function creates a new
 * pane, with services of its own, when it is called.
 */
#include "QuelboHelperPanesRegistration.h"

#include "apps/quelbo/preferences/model/QuelboAIProviderSettingsRequests.h"
#include "QuelboAIProvidersPane.h"
#include "QuelboHelperPane.h"
#include "QuelboMCPPane.h"
#include "QuelboSettingsPanes.h"
#include "QuelboSettingsWindow.h"
#include "QuelboSourceAccountsPane.h"

void registerHelperAndProviderPanes(QuelboSettingsPanes &panes, QuelboHelperClient &helper, QuelboHelperUpdates &updates)
{
    // Each pane makes its own model when its section is shown.
    panes.registerPane(QuelboSettingsSection::aiProviders, [](QWidget *parent) -> QWidget * {
        return new QuelboAIProvidersPane(QuelboAIProvidersPane::defaultServices(), parent);
    });
    // The reference captures here and in the two registrations below are used long after this
    // function returns, so helper and updates must both outlive the registered functions.
    panes.registerPane(QuelboSettingsSection::helper, [&helper, &updates](QWidget *parent) -> QWidget * {
        return new QuelboHelperPane(QuelboHelperPane::defaultServices(helper, updates), parent);
    });
    panes.registerPane(QuelboSettingsSection::mcp, [&helper, &updates](QWidget *parent) -> QWidget * {
        return new QuelboMCPPane(QuelboMCPPane::defaultServices(helper, updates), parent);
    });
    panes.registerPane(QuelboSettingsSection::versionControl, [&helper, &updates](QWidget *parent) -> QWidget * {
        return new QuelboSourceAccountsPane(QuelboSourceAccountsPane::defaultServices(helper, updates), parent);
    });
    // The section arrives as text and is converted before the window opens on it.
    setAIProviderSettingsWindowOpener([](const QString &section) {
        QuelboSettingsWindow::showWindow(QuelboSettingsSections::fromRawValue(section));
    });
}
