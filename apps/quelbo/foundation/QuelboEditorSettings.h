#pragma once

#include "apps/quelbo/foundation/QuelboEditorPageEnums.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <expected>

class QuelboSettingsStore;

// The user's light and dark editor themes. Two choices are the same when
// their light and dark paths are; the third path takes no part in that.
struct QuelboEditorThemeChoice {
    QString themeCssLight = QStringLiteral("ace/theme/chrome");
    QString themeCssDark = QStringLiteral("ace/theme/monokai");
    QString themeCssCurrent;

    // "light - dark": what tells two choices apart.
    QString identity() const { return themeCssLight + QStringLiteral(" - ") + themeCssDark; }

    QJsonObject toJson() const;
    static QuelboEditorThemeChoice fromJson(const QJsonObject &object);
    bool operator==(const QuelboEditorThemeChoice &other) const { return identity() == other.identity(); }
};

// The editor settings document: one record for the whole application, kept
// under "settings1" in the user defaults. Its JSON keys are a format: the
// editor page receives the whole record, every key always written, in this
// order.
struct QuelboEditorSettings {
    bool gutterVisible = true;
    bool autoSuggestEnabled = true;
    int fontSize = 14;
    QString fontFamily = QStringLiteral("DejaVu Sans Mono");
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
    QuelboEditorPageEnums::AppAppearance appearance;

    // Compact JSON text with the keys in the record's order (QJsonObject sorts them).
    QByteArray toOrderedJson() const;

    QJsonObject toJson() const;
    // Lenient: a key of the wrong type keeps its default.
    static QuelboEditorSettings fromJson(const QJsonObject &object);
    // Strict, as a stored document is read: a missing or null key keeps its
    // default, but one key of the wrong type (or a theme record without one of
    // its keys, or an appearance outside 0…2) rejects the whole document. The
    // error says which key and why.
    static std::expected<QuelboEditorSettings, QString> decode(const QJsonValue &json);
    bool operator==(const QuelboEditorSettings &) const = default;
};

// The process-wide holder of the settings document. Assigning the document
// saves it at once and announces the change (changed()); editors and windows
// re-read what they use. Main thread only.
class QuelboEditorSettingsStore : public QObject {
    Q_OBJECT
public:
    static QuelboEditorSettingsStore &shared();
    static inline const QString defaultsKey = QStringLiteral("settings1");

    // Tests hand their own user defaults; empty: the standard ones.
    explicit QuelboEditorSettingsStore(QuelboSettingsStore *defaults = nullptr, QObject *parent = nullptr);

    const QuelboEditorSettings &settings() const { return settings_; }
    // Replaces the document, saves it and announces it, also when nothing changed.
    void setSettings(const QuelboEditorSettings &settings);

    // Takes the stored document when there is a readable one (and saves it
    // back in full form). A stored value that is not a document is left
    // alone; one that fails to decode is copied aside first, so the next save
    // cannot lose it, and the defaults stay.
    void load();
    // Stores the document and announces it.
    void save();

    // Where the last rejected document was copied; empty when none was.
    QString lastRejectedCopy() const { return lastRejectedCopy_; }

Q_SIGNALS:
    void changed();

private:
    QString keepRejectedCopy(const QJsonValue &stored);

    QuelboSettingsStore *defaults_;
    QuelboEditorSettings settings_;
    QString lastRejectedCopy_;
};
