#pragma once

#include <functional>

class QuelboHelperClient;
class QuelboHelperUpdates;
class QuelboSettingsPanes;

// What the panes of this library reach outside it.
struct QuelboPreferenceServices {
    std::function<void()> openFeedback; // the product feedback window
    std::function<void()> showGuide;    // the guide, once the project windows offer it
    // The process's Helper client the Helper panes talk to; it outlives them.
    QuelboHelperClient *helperClient = nullptr;
    // The application's Helper installer download and update coordinator,
    // which the Helper panes offer; it outlives them too.
    QuelboHelperUpdates *helperUpdates = nullptr;
};

// Registers the settings panes of this library (General, Appearance,
// Editing, Tool Windows, Feedback & Support) over the process-wide
// settings, theme, engine and panel stores.
void registerPreferencePanes(QuelboSettingsPanes &panes, QuelboPreferenceServices services);
