#pragma once

class QuelboSettingsPanes;

// Registers the settings panes of this library (General, Appearance,
// Editing, Tool Windows, Feedback & Support) over the process-wide
// settings, theme, engine and panel stores.
void registerPreferencePanes(QuelboSettingsPanes &panes);
