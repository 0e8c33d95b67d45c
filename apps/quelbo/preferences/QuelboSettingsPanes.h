#pragma once

#include "apps/quelbo/preferences/QuelboSettingsSection.h"

#include <QHash>

#include <functional>

class QWidget;

// The panes of the settings window, one factory per sidebar section. Each
// part of the application registers its pane once at start-up; a section
// without one shows an empty page. The window builds a pane when its section
// is selected and drops it when another one is, so a pane that owns a model
// starts afresh each time it is shown. Main thread only.
class QuelboSettingsPanes {
public:
    using Factory = std::function<QWidget *(QWidget *parent)>;

    static QuelboSettingsPanes &shared();

    // Replaces the factory of a section ("shortcuts" and "files" register
    // nothing: they show Editing).
    void registerPane(QuelboSettingsSection section, Factory factory);
    bool hasPane(QuelboSettingsSection section) const;
    // A new pane of the section, or none when none is registered.
    QWidget *make(QuelboSettingsSection section, QWidget *parent) const;

private:
    QHash<QuelboSettingsSection, Factory> factories_;
};
