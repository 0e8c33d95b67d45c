#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

// The least of the editor settings that the theme reads; the preferences
// subsystem owns the whole settings document and grows these types.
struct WEMEditorThemePreference {
    QString theme_css_light = QStringLiteral("ace/theme/chrome");
    QString theme_css_dark = QStringLiteral("ace/theme/monokai");
    QString theme_css_current;

    QJsonObject toJson() const;
    static WEMEditorThemePreference fromJson(const QJsonObject &object);
    bool operator==(const WEMEditorThemePreference &) const = default;
};

// The editor settings record. Its JSON keys are a format: the editor page
// receives the whole record, every key always written, in this order.
struct DOVPrefDataModel {
    bool gutter_visible = true;
    bool auto_suggest_enabled = true;
    int fontSize = 14;
    QString fontFamily = QStringLiteral("Menlo");
    bool lineNumbersx = true;
    // Leaving a file with unsaved changes (or closing its window) saves it
    // instead of asking.
    bool autoSave = true;
    bool links = true;
    bool showInvisibles = false;
    bool is_dark = false;
    QString keybinding_path;
    WEMEditorThemePreference theme_pref;
    QString theme_css;
    bool soft_wrapx = true;
    int soft_wrap_custom_value = 80;
    QString appearancex = QStringLiteral("UseSystem"); // "UseSystem", "DarkMode" or "LightMode"

    // Compact JSON text with the keys in the record's order (QJsonObject sorts them).
    QByteArray toOrderedJson() const;

    QJsonObject toJson() const;
    static DOVPrefDataModel fromJson(const QJsonObject &object);
    bool operator==(const DOVPrefDataModel &) const = default;
};

// The process-wide, observable holder of the editor settings. Main thread only.
class DOVPreferenceWrapper : public QObject {
    Q_OBJECT
public:
    static DOVPreferenceWrapper &shared();

    const DOVPrefDataModel &settings() const { return settings_; }
    void setSettings(const DOVPrefDataModel &settings);

Q_SIGNALS:
    void changed();

private:
    DOVPreferenceWrapper() = default;
    DOVPrefDataModel settings_;
};
