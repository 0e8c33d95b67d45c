#pragma once

#include <QChar>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// App-wide enumerations. Their raw values are stored in the settings document
// and sent to the editor page, so they are a format.
namespace QuelboEditorPageEnums {

struct AppAppearance {
    enum Value { UseSystem = 0, DarkMode = 1, LightMode = 2 };
    Value value = UseSystem;

    static std::optional<AppAppearance> fromRaw(int raw);
    static std::optional<AppAppearance> fromJson(const QJsonValue &json); // any other number: corrupt data
    int rawValue() const { return int(value); }
    QJsonValue toJson() const { return rawValue(); }
    bool operator==(const AppAppearance &) const = default;
};

struct EditorFileType {
    enum Value { html, htm, php, css, scss, sass, less, js, txt };
    Value value = txt;

    static std::optional<EditorFileType> fromRaw(const QString &raw);
    // The kind of a document path: its extension matched exactly, `txt` otherwise.
    static EditorFileType forPath(const QString &path);
    QString rawValue() const;
    QJsonValue toJson() const { return rawValue(); }
    bool operator==(const EditorFileType &) const = default;
};

struct AceTheme {
    enum Value {
        chrome = 1, cloudsLight, crimson, dawn, dreamweaver, eclipse, github, iplastic, solarizedLight, textmate,
        tomorrow, xcode, kuroir, katzenmilch, sqlServer, ambiance, chaos, cloudsDark, dracula, cobalt, gruvbox,
        matrix, idleFingers, kr, merbivore, merbivoreSoft, monoIndustrial, monokai, nord, one, pastel,
        solarizedDark, terminal, tomorrowNight, tomorrowNightBlue, tomorrowNightBright, tomorrowNight80s,
        twilight, vibrantInk
    };
    Value value = chrome;

    static std::optional<AceTheme> fromRaw(int raw);
    static std::optional<AceTheme> fromJson(const QJsonValue &json);
    static QList<AceTheme> allCases();
    int rawValue() const { return int(value); }
    QString themePath() const;
    QString displayName() const;
    QJsonValue toJson() const { return rawValue(); }
    bool operator==(const AceTheme &) const = default;
};

// Errors of the older file, session and editor-window layer.
struct EditorLayerError {
    enum Value {
        invalidCharacterFound, undeterminedError, noName, guardReturnNoFileProvider, noData, noUrl, loadUrlFail,
        cannotCloseSession, cannotSaveAceFileSession, noMultipleSession, noWebview, noFileWindow,
        noEditorWindow, noDocIntManager, updateServiceFailed, noPermissionNoData, noCompactEditor
    };
    Value value = undeterminedError;
    QChar character{}; // only for invalidCharacterFound

    QString errorDescription() const;
};

} // namespace QuelboEditorPageEnums

// The editor's key-binding scheme; `id` is the keyboard module the page loads.
struct QuelboKeyBinding {
    enum Value { Ace, Vim, Emacs, Sublime, VSCode };
    Value value = Ace;

    static std::optional<QuelboKeyBinding> fromRaw(const QString &raw);
    static QList<QuelboKeyBinding> allCases();
    QString rawValue() const;
    QString id() const;
    QJsonValue toJson() const { return rawValue(); }
    bool operator==(const QuelboKeyBinding &) const = default;
};
