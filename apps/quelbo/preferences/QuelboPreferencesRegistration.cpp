#include "QuelboPreferencesRegistration.h"

#include "QuelboEditingSettingsPane.h"
#include "QuelboHelperPanesRegistration.h"
#include "QuelboSettingsPanes.h"

#include "apps/quelbo/editor/native/QuelboEditorEngineManager.h"
#include "apps/quelbo/foundation/QuelboEditorSettings.h"

void registerPreferencePanes(QuelboSettingsPanes &panes)
{
    panes.registerPane(QuelboSettingsSection::editor, [](QWidget *parent) -> QWidget * {
        return new QuelboEditingSettingsPane(QuelboEditorSettingsStore::shared(), QuelboEditorEngineManager::shared(), parent);
    });
    registerHelperAndProviderPanes(panes);
}
