#include "QuelboEditorSettings.h"

#include <QJsonArray>
#include <QJsonDocument>

QJsonObject QuelboEditorThemeChoice::toJson() const
{
    return {{QStringLiteral("theme_css_light"), themeCssLight}, {QStringLiteral("theme_css_dark"), themeCssDark},
            {QStringLiteral("theme_css_current"), themeCssCurrent}};
}

QuelboEditorThemeChoice QuelboEditorThemeChoice::fromJson(const QJsonObject &object)
{
    QuelboEditorThemeChoice preference;
    if (const QJsonValue light = object.value(QStringLiteral("theme_css_light")); light.isString())
        preference.themeCssLight = light.toString();
    if (const QJsonValue dark = object.value(QStringLiteral("theme_css_dark")); dark.isString())
        preference.themeCssDark = dark.toString();
    if (const QJsonValue current = object.value(QStringLiteral("theme_css_current")); current.isString())
        preference.themeCssCurrent = current.toString();
    return preference;
}

namespace {
// One list of the record's keys in their order, for writing and reading alike.
template <typename Visit>
void visitFields(auto &model, Visit &&visit)
{
    visit("gutter_visible", model.gutterVisible);
    visit("auto_suggest_enabled", model.autoSuggestEnabled);
    visit("fontSize", model.fontSize);
    visit("fontFamily", model.fontFamily);
    visit("lineNumbersx", model.lineNumbers);
    visit("autoSave", model.autoSave);
    visit("links", model.links);
    visit("showInvisibles", model.showInvisibles);
    visit("is_dark", model.isDark);
    visit("keybinding_path", model.keybindingPath);
    visit("theme_pref", model.themePref);
    visit("theme_css", model.themeCss);
    visit("soft_wrapx", model.softWrap);
    visit("soft_wrap_custom_value", model.softWrapCustomValue);
    visit("appearancex", model.appearance);
}

QJsonValue fieldJson(bool value) { return value; }
QJsonValue fieldJson(int value) { return value; }
QJsonValue fieldJson(const QString &value) { return value; }
QJsonValue fieldJson(const QuelboEditorThemeChoice &value) { return value.toJson(); }

void readField(const QJsonValue &json, bool &field) { if (json.isBool()) field = json.toBool(); }
void readField(const QJsonValue &json, int &field)
{
    if (json.isDouble() && json.toDouble() == double(qint64(json.toDouble())) && qAbs(json.toDouble()) < 1e9)
        field = int(json.toDouble());
}
void readField(const QJsonValue &json, QString &field) { if (json.isString()) field = json.toString(); }
void readField(const QJsonValue &json, QuelboEditorThemeChoice &field)
{
    if (json.isObject())
        field = QuelboEditorThemeChoice::fromJson(json.toObject());
}
} // namespace

QJsonObject QuelboEditorSettings::toJson() const
{
    QJsonObject object;
    visitFields(*this, [&](const char *key, const auto &field) { object.insert(QLatin1String(key), fieldJson(field)); });
    return object;
}

QByteArray QuelboEditorSettings::toOrderedJson() const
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

QuelboEditorSettings QuelboEditorSettings::fromJson(const QJsonObject &object)
{
    QuelboEditorSettings model;
    visitFields(model, [&](const char *key, auto &field) { readField(object.value(QLatin1String(key)), field); });
    return model;
}

QuelboEditorSettingsStore &QuelboEditorSettingsStore::shared()
{
    static QuelboEditorSettingsStore *instance = new QuelboEditorSettingsStore;
    return *instance;
}

void QuelboEditorSettingsStore::setSettings(const QuelboEditorSettings &settings)
{
    if (settings == settings_)
        return;
    settings_ = settings;
    Q_EMIT changed();
}
