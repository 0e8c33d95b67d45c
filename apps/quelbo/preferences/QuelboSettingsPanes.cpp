/*
 * Keeps one factory per section and calls it for each new pane. Both registering and looking up go
 * through shownFor, so a request for shortcuts finds the factory registered for editor.
 */
#include "QuelboSettingsPanes.h"

#include <QWidget>

QuelboSettingsPanes &QuelboSettingsPanes::shared()
{
    static QuelboSettingsPanes panes;
    return panes;
}

void QuelboSettingsPanes::registerPane(QuelboSettingsSection section, Factory factory)
{
    factories_.insert(QuelboSettingsSections::shownFor(section), std::move(factory));
}

bool QuelboSettingsPanes::hasPane(QuelboSettingsSection section) const
{
    return bool(factories_.value(QuelboSettingsSections::shownFor(section)));
}

QWidget *QuelboSettingsPanes::make(QuelboSettingsSection section, QWidget *parent) const
{
    // An unregistered section yields an empty function, which must be tested because calling it
    // would throw.
    const Factory factory = factories_.value(QuelboSettingsSections::shownFor(section));
    return factory ? factory(parent) : nullptr;
}
