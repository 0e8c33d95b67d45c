/*
 * Fills the pane registry with factories, each building a new pane for the parent it is given,
 * then passes the Helper client and updates on for the Helper and provider panes. No pane is built
 * in the factories' registration itself; that waits until the registry calls a factory.
 */
#include "QuelboPreferencesRegistration.h"

#include "QuelboAppearanceSettingsPane.h"
#include "QuelboEditingSettingsPane.h"
#include "QuelboGeneralSettingsPane.h"
#include "QuelboHelperPanesRegistration.h"
#include "QuelboSettingsPanes.h"
#include "QuelboSupportSettingsPane.h"
#include "QuelboToolWindowsSettingsPane.h"

#include "apps/quelbo/workspace/viewkit/QuelboEditorEngineManager.h"
#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspacePanelVisibilityStore.h"

void registerPreferencePanes(QuelboSettingsPanes &panes, QuelboPreferenceServices services)
{
    using S = QuelboSettingsSection;
    // The callback is copied into the factory because services is a by-value parameter, gone once
    // this function returns, while the factory stays in the registry.
    panes.registerPane(S::general, [showGuide = services.showGuide](QWidget *parent) -> QWidget * {
        return new QuelboGeneralSettingsPane(QuelboGeneralSettingsPane::standardServices(showGuide), parent);
    });
    // Captures nothing: the shared stores are fetched when the pane is built, not at registration.
    panes.registerPane(S::appearance, [](QWidget *parent) -> QWidget * {
        return new QuelboAppearanceSettingsPane(QuelboThemeManager::shared(), QuelboEditorSettingsStore::shared(), parent);
    });
    panes.registerPane(S::editor, [](QWidget *parent) -> QWidget * {
        return new QuelboEditingSettingsPane(QuelboEditorSettingsStore::shared(), QuelboEditorEngineManager::shared(), parent);
    });
    panes.registerPane(S::workspace, [](QWidget *parent) -> QWidget * {
        return new QuelboToolWindowsSettingsPane(QuelboWorkspacePanelVisibilityStore::shared(), parent);
    });
    panes.registerPane(S::support, [openFeedback = services.openFeedback](QWidget *parent) -> QWidget * {
        return new QuelboSupportSettingsPane(QuelboSupportSettingsPane::standardServices(openFeedback), parent);
    });
    // qFatal ends the process, so the dereferences below are reached only with both pointers set.
    if (!services.helperClient)
        qFatal("The settings panes were registered without a Helper client.");
    if (!services.helperUpdates)
        qFatal("The settings panes were registered without the application's Helper updates.");
    registerHelperAndProviderPanes(panes, *services.helperClient, *services.helperUpdates);
}
