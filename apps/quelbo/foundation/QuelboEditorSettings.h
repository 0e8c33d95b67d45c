#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

// The least of the editor settings that the theme reads; the preferences
// subsystem owns the whole settings document and grows these types.
struct QuelboEditorThemeChoice {
    QString themeCssLight = QStringLiteral("ace/theme/chrome");
    QString themeCssDark = QStringLiteral("ace/theme/monokai");
    QString themeCssCurrent;

    QJsonObject toJson() const;
    static QuelboEditorThemeChoice fromJson(const QJsonObject &object);
    bool operator==(const QuelboEditorThemeChoice &) const = default;
};

// The editor settings record. Its JSON keys are a format: the editor page
// receives the whole record, every key always written, in this order.
struct QuelboEditorSettings {
    bool gutterVisible = true;
    bool autoSuggestEnabled = true;
    int fontSize = 14;
    QString fontFamily = QStringLiteral("Menlo");
    bool lineNumbers = true;
    // Leaving a file with unsaved changes (or closing its window) saves it
    // instead of asking.
    bool autoSave = true;
    bool links = true;
    bool showInvisibles = false;
    bool isDark = false;
    QString keybindingPath;
    QuelboEditorThemeChoice themePref;
    QString themeCss;
    bool softWrap = true;
    int softWrapCustomValue = 80;
    QString appearance = QStringLiteral("UseSystem"); // "UseSystem", "DarkMode" or "LightMode"

    // Compact JSON text with the keys in the record's order (QJsonObject sorts them).
    QByteArray toOrderedJson() const;

    QJsonObject toJson() const;
    static QuelboEditorSettings fromJson(const QJsonObject &object);
    bool operator==(const QuelboEditorSettings &) const = default;
};

// The process-wide, observable holder of the editor settings. Main thread only.
class QuelboEditorSettingsStore : public QObject {
    Q_OBJECT
public:
    static QuelboEditorSettingsStore &shared();

    const QuelboEditorSettings &settings() const { return settings_; }
    void setSettings(const QuelboEditorSettings &settings);

Q_SIGNALS:
    void changed();

private:
    QuelboEditorSettingsStore() = default;
    QuelboEditorSettings settings_;
};
