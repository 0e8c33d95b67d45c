#pragma once

#include <functional>

class QuelboSettingsPanes;

// What the panes of this library reach outside it.
struct QuelboPreferenceServices {
    std::function<void()> openFeedback; // the product feedback window
    std::function<void()> showGuide;    // the guide, once the project windows offer it
};

// Registers the settings panes of this library (General, Appearance,
// Editing, Tool Windows, Feedback & Support) over the process-wide
// settings, theme, engine and panel stores.
void registerPreferencePanes(QuelboSettingsPanes &panes, QuelboPreferenceServices services);
