/*
 * Converts the editor settings to and from JSON and holds the current copy for the whole process.
 * Reading falls back to a default for each missing or mistyped value, and a real change of the
 * settings is announced through changed().
 */
#include "DOVPreferenceWrapper.h"

QJsonObject WEMEditorThemePreference::toJson() const
{
    return {{QStringLiteral("theme_css_light"), theme_css_light}, {QStringLiteral("theme_css_dark"), theme_css_dark}};
}

WEMEditorThemePreference WEMEditorThemePreference::fromJson(const QJsonObject &object)
{
    WEMEditorThemePreference preference;
    // A missing or non-string value leaves the member's default in place.
    if (const QJsonValue light = object.value(QStringLiteral("theme_css_light")); light.isString())
        preference.theme_css_light = light.toString();
    if (const QJsonValue dark = object.value(QStringLiteral("theme_css_dark")); dark.isString())
        preference.theme_css_dark = dark.toString();
    return preference;
}

QJsonObject DOVPrefDataModel::toJson() const
{
    return {{QStringLiteral("theme_pref"), theme_pref.toJson()}, {QStringLiteral("autoSave"), autoSave}};
}

DOVPrefDataModel DOVPrefDataModel::fromJson(const QJsonObject &object)
{
    return {WEMEditorThemePreference::fromJson(object.value(QStringLiteral("theme_pref")).toObject()),
            object.value(QStringLiteral("autoSave")).toBool(false)};
}

DOVPreferenceWrapper &DOVPreferenceWrapper::shared()
{
    // Created on first use and never deleted, so no destructor runs at exit.
    static DOVPreferenceWrapper *instance = new DOVPreferenceWrapper;
    return *instance;
}

void DOVPreferenceWrapper::setSettings(const DOVPrefDataModel &settings)
{
    if (settings == settings_)
        return;
    // Stored before the signal, so that slots calling settings() read the new values.
    settings_ = settings;
    Q_EMIT changed();
}
