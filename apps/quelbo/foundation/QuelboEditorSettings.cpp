#include "QuelboEditorSettings.h"

#include <QJsonArray>
#include <QJsonDocument>

QJsonObject WEMEditorThemePreference::toJson() const
{
    return {{QStringLiteral("theme_css_light"), theme_css_light}, {QStringLiteral("theme_css_dark"), theme_css_dark},
            {QStringLiteral("theme_css_current"), theme_css_current}};
}

WEMEditorThemePreference WEMEditorThemePreference::fromJson(const QJsonObject &object)
{
    WEMEditorThemePreference preference;
    if (const QJsonValue light = object.value(QStringLiteral("theme_css_light")); light.isString())
        preference.theme_css_light = light.toString();
    if (const QJsonValue dark = object.value(QStringLiteral("theme_css_dark")); dark.isString())
        preference.theme_css_dark = dark.toString();
    if (const QJsonValue current = object.value(QStringLiteral("theme_css_current")); current.isString())
        preference.theme_css_current = current.toString();
    return preference;
}

namespace {
// One list of the record's keys in their order, for writing and reading alike.
template <typename Visit>
void visitFields(auto &model, Visit &&visit)
{
    visit("gutter_visible", model.gutter_visible);
    visit("auto_suggest_enabled", model.auto_suggest_enabled);
    visit("fontSize", model.fontSize);
    visit("fontFamily", model.fontFamily);
    visit("lineNumbersx", model.lineNumbersx);
    visit("autoSave", model.autoSave);
    visit("links", model.links);
    visit("showInvisibles", model.showInvisibles);
    visit("is_dark", model.is_dark);
    visit("keybinding_path", model.keybinding_path);
    visit("theme_pref", model.theme_pref);
    visit("theme_css", model.theme_css);
    visit("soft_wrapx", model.soft_wrapx);
    visit("soft_wrap_custom_value", model.soft_wrap_custom_value);
    visit("appearancex", model.appearancex);
}

QJsonValue fieldJson(bool value) { return value; }
QJsonValue fieldJson(int value) { return value; }
QJsonValue fieldJson(const QString &value) { return value; }
QJsonValue fieldJson(const WEMEditorThemePreference &value) { return value.toJson(); }

void readField(const QJsonValue &json, bool &field) { if (json.isBool()) field = json.toBool(); }
void readField(const QJsonValue &json, int &field)
{
    if (json.isDouble() && json.toDouble() == double(qint64(json.toDouble())) && qAbs(json.toDouble()) < 1e9)
        field = int(json.toDouble());
}
void readField(const QJsonValue &json, QString &field) { if (json.isString()) field = json.toString(); }
void readField(const QJsonValue &json, WEMEditorThemePreference &field)
{
    if (json.isObject())
        field = WEMEditorThemePreference::fromJson(json.toObject());
}
} // namespace

QJsonObject DOVPrefDataModel::toJson() const
{
    QJsonObject object;
    visitFields(*this, [&](const char *key, const auto &field) { object.insert(QLatin1String(key), fieldJson(field)); });
    return object;
}

QByteArray DOVPrefDataModel::toOrderedJson() const
{
    QByteArray text = "{";
    bool first = true;
    visitFields(*this, [&](const char *key, const auto &field) {
        if (!first)
            text += ',';
        first = false;
        text += QJsonDocument(QJsonArray{QString::fromLatin1(key)}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
        text += ':';
        const QJsonValue value = fieldJson(field);
        text += QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
    });
    return text + '}';
}

DOVPrefDataModel DOVPrefDataModel::fromJson(const QJsonObject &object)
{
    DOVPrefDataModel model;
    visitFields(model, [&](const char *key, auto &field) { readField(object.value(QLatin1String(key)), field); });
    return model;
}

DOVPreferenceWrapper &DOVPreferenceWrapper::shared()
{
    static DOVPreferenceWrapper *instance = new DOVPreferenceWrapper;
    return *instance;
}

void DOVPreferenceWrapper::setSettings(const DOVPrefDataModel &settings)
{
    if (settings == settings_)
        return;
    settings_ = settings;
    Q_EMIT changed();
}
