#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

// The least of the editor settings that the theme reads; the preferences
// subsystem owns the whole settings document and grows these types.
struct WEMEditorThemePreference {
    QString theme_css_light = QStringLiteral("ace/theme/chrome");
    QString theme_css_dark = QStringLiteral("ace/theme/monokai");

    QJsonObject toJson() const;
    static WEMEditorThemePreference fromJson(const QJsonObject &object);
    bool operator==(const WEMEditorThemePreference &) const = default;
};

struct DOVPrefDataModel {
    WEMEditorThemePreference theme_pref;
    // Leaving a file with unsaved changes saves it instead of asking.
    bool autoSave = false;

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
