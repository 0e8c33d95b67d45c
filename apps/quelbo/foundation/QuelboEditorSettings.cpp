/*
 * Turns the editor settings into JSON and back and keeps them in the settings store. visitFields()
 * is the one list of the record's keys, and overloads chosen by field type do the conversion:
 * fieldJson() writes, readField() reads leniently, decodeField() reads strictly. The store's
 * load() takes the strict path; for a document it refuses, it tries to keep a copy in a file
 * beside the store, and the current settings stay. Accepted settings go through setSettings(),
 * which ends in save(), so loading also writes the store and emits changed().
 */
#include "QuelboEditorSettings.h"

#include "apps/quelbo/foundation/QuelboFoundationLogging.h"
#include "libs/platform/QuelboStateFile.h"
#include "libs/platform/QuelboSetAsideNotices.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    // The order here is the order toOrderedJson() writes. The keys are the stored format and need
    // not match the member names, as with lineNumbersx: change one and the value saved under the
    // old key is no longer read.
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

// A field of a new type needs an overload in each of the three sets: fieldJson(), readField() and
// decodeField().
QJsonValue fieldJson(bool value) { return value; }
QJsonValue fieldJson(int value) { return value; }
QJsonValue fieldJson(const QString &value) { return value; }
QJsonValue fieldJson(const QuelboEditorThemeChoice &value) { return value.toJson(); }
QJsonValue fieldJson(const QuelboEditorPageEnums::AppAppearance &value) { return value.toJson(); }

// The lenient readers leave the field untouched on a mismatch, so the default it started with
// remains.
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
void readField(const QJsonValue &json, QuelboEditorPageEnums::AppAppearance &field)
{
    if (const auto appearance = QuelboEditorPageEnums::AppAppearance::fromJson(json))
        field = *appearance;
}

// Whole numbers below 1e9 in size, which fit an int: 14 and 14.0 pass, 14.5 and 1e9 do not.
bool isIntegral(const QJsonValue &json)
{
    return json.isDouble() && json.toDouble() == double(qint64(json.toDouble())) && qAbs(json.toDouble()) < 1e9;
}

// Strict reading of one present, non-null key: an empty result or why not.
QString decodeField(const QJsonValue &json, bool &field)
{
    if (!json.isBool())
        return QStringLiteral("is not a boolean");
    field = json.toBool();
    return {};
}
QString decodeField(const QJsonValue &json, int &field)
{
    if (!isIntegral(json))
        return QStringLiteral("is not an integer");
    field = int(json.toDouble());
    return {};
}
QString decodeField(const QJsonValue &json, QString &field)
{
    if (!json.isString())
        return QStringLiteral("is not a string");
    field = json.toString();
    return {};
}
QString decodeField(const QJsonValue &json, QuelboEditorThemeChoice &field)
{
    if (!json.isObject())
        return QStringLiteral("is not an object");
    const QJsonObject object = json.toObject();
    // Filled on the side so that a missing key leaves the caller's field whole. All three keys are
    // required here, unlike the top-level ones, which may be absent.
    QuelboEditorThemeChoice choice;
    const std::pair<const char *, QString *> keys[] = {{"theme_css_light", &choice.themeCssLight},
                                                        {"theme_css_dark", &choice.themeCssDark},
                                                        {"theme_css_current", &choice.themeCssCurrent}};
    for (const auto &[key, target] : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString())
            return QStringLiteral("has no string \"%1\"").arg(QLatin1String(key));
        *target = value.toString();
    }
    field = choice;
    return {};
}
QString decodeField(const QJsonValue &json, QuelboEditorPageEnums::AppAppearance &field)
{
    // Tested first because int() would cut 1.5 down to 1, a valid appearance.
    if (!isIntegral(json))
        return QStringLiteral("is not an integer");
    const auto appearance = QuelboEditorPageEnums::AppAppearance::fromRaw(int(json.toDouble()));
    if (!appearance)
        return QStringLiteral("is not 0, 1 or 2");
    field = *appearance;
    return {};
}
} // namespace

QJsonObject QuelboEditorSettings::toJson() const
{
    QJsonObject object;
    visitFields(*this, [&](const char *key, const auto &field) { object.insert(QLatin1String(key), fieldJson(field)); });
    return object;
}

// Built by hand because QJsonObject sorts its keys and would lose the order of visitFields().
QByteArray QuelboEditorSettings::toOrderedJson() const
{
    QByteArray text = "{";
    bool first = true;
    visitFields(*this, [&](const char *key, const auto &field) {
        if (!first)
            text += ',';
        first = false;
        // QJsonDocument takes an array or object as its root, so the key is wrapped in an array
        // for escaping and the brackets are cut off again: ["links"] becomes "links". The value
        // below gets the same treatment.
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

std::expected<QuelboEditorSettings, QString> QuelboEditorSettings::decode(const QJsonValue &json)
{
    if (!json.isObject())
        return std::unexpected(QStringLiteral("the document is not a JSON object"));
    const QJsonObject object = json.toObject();
    QuelboEditorSettings model;
    QString error;
    visitFields(model, [&](const char *key, auto &field) {
        const QJsonValue value = object.value(QLatin1String(key));
        // Absent and null keys keep their defaults. The visit cannot be stopped, so after the
        // first error the remaining keys are skipped and that error is the one reported, such as
        // "fontSize" is not an integer.
        if (!error.isEmpty() || value.isUndefined() || value.isNull())
            return;
        if (const QString why = decodeField(value, field); !why.isEmpty())
            error = QStringLiteral("\"%1\" %2").arg(QLatin1String(key), why);
    });
    if (!error.isEmpty())
        return std::unexpected(error);
    return model;
}

QuelboEditorSettingsStore &QuelboEditorSettingsStore::shared()
{
    // Never deleted, so no destructor runs for it at exit.
    static QuelboEditorSettingsStore *instance = new QuelboEditorSettingsStore;
    return *instance;
}

QuelboEditorSettingsStore::QuelboEditorSettingsStore(QuelboSettingsStore *defaults, QObject *parent)
    : QObject(parent), defaults_(defaults ? defaults : &QuelboSettingsStore::standard())
{
}

// Saves and signals even when the new settings equal the old ones, so a directly connected
// changed() handler must not call this unconditionally.
void QuelboEditorSettingsStore::setSettings(const QuelboEditorSettings &settings)
{
    settings_ = settings;
    save();
}

void QuelboEditorSettingsStore::load()
{
    const QJsonValue stored = defaults_->value(defaultsKey);
    // Only a stored document counts; a value of another kind is not one.
    if (!stored.isObject() && !stored.isArray())
        return;
    // An array gets this far only to be refused by decode(), so it too goes to keepRejectedCopy().
    auto decoded = QuelboEditorSettings::decode(stored);
    if (!decoded) {
        ALog(quelboFoundationLog()).error(QStringLiteral("load_pref ") + decoded.error());
        // The next save() overwrites the stored document, so the copy is made now.
        lastRejectedCopy_ = keepRejectedCopy(stored);
        return;
    }
    // Writes the document back in full: defaults for absent keys are added and unknown keys are
    // dropped.
    setSettings(*decoded);
}

void QuelboEditorSettingsStore::save()
{
    ALog(quelboFoundationLog()).debug(QStringLiteral("save_pref"));
    // Set before the signal, so a handler that reads the store comes after the new values went in.
    defaults_->setValue(defaultsKey, settings_.toJson());
    Q_EMIT changed();
}

QString QuelboEditorSettingsStore::keepRejectedCopy(const QJsonValue &stored)
{
    const QByteArray bytes = stored.isObject() ? QJsonDocument(stored.toObject()).toJson()
                                               : QJsonDocument(stored.toArray()).toJson();
    // Beside the user defaults; a copy already holding these bytes (the same
    // document rejected at an earlier launch) is not made again.
    const QString base = QFileInfo(defaults_->filePath()).absolutePath() + QStringLiteral("/settings1.rejected.json");
    QString target = base;
    // Names tried are settings1.rejected.json, then the same with .2, .3 and so on, up to the
    // first that is free or already holds these bytes.
    for (int n = 2; QFileInfo::exists(target); ++n) {
        if (const auto existing = QuelboStateFile::read(target); existing && *existing == bytes)
            return target;
        target = base + QStringLiteral(".") + QString::number(n);
    }
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (!QuelboStateFile::write(target, bytes)) {
        ALog(quelboFoundationLog()).error(QStringLiteral("load_pref could not keep the unreadable settings as ") + target);
        return {};
    }
    ALog(quelboFoundationLog()).warning(QStringLiteral("Kept the unreadable settings document as ") + target);
    // Recorded for a new copy only; a document found again above returned earlier without a
    // notice.
    QuelboSetAsideNotices::record(defaults_->filePath() + QStringLiteral(" (\"settings1\")"), target);
    return target;
}
