#pragma once

#include <QChar>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// App-wide enumerations. Their raw values are stored in the settings document
// and sent to the editor page, so they are a format.
namespace EnumManager {

struct app_appearance {
    enum Value { UseSystem = 0, DarkMode = 1, LightMode = 2 };
    Value value = UseSystem;

    static std::optional<app_appearance> fromRaw(int raw);
    static std::optional<app_appearance> fromJson(const QJsonValue &json); // any other number: corrupt data
    int rawValue() const { return int(value); }
    QJsonValue toJson() const { return rawValue(); }
    bool operator==(const app_appearance &) const = default;
};

struct editor_file_types {
    enum Value { html, htm, php, css, scss, sass, less, js, txt };
    Value value = txt;

    static std::optional<editor_file_types> fromRaw(const QString &raw);
    // The kind of a document path: its extension matched exactly, `txt` otherwise.
    static editor_file_types forPath(const QString &path);
    QString rawValue() const;
    QJsonValue toJson() const { return rawValue(); }
    bool operator==(const editor_file_types &) const = default;
};

struct ace_editor_theme {
    enum Value {
        chrome = 1, clouds_light, crimson, dawn, dreamweaver, eclipse, github, iplastic, solarized_light, textmate,
        tomorrow, xcode, kuroir, katzenmilch, sql_server, ambiance, chaos, clouds_dark, dracula, cobalt, gruvbox,
        matrix, idle_fingers, kr, merbivore, merbivore_soft, mono_industrial, monokai, nord, one, pastel,
        solarized_dark, terminal, tomorrow_night, tomorrow_night_blue, tomorrow_night_bright, tomorrow_night_80s,
        twilight, vibrant_ink
    };
    Value value = chrome;

    static std::optional<ace_editor_theme> fromRaw(int raw);
    static std::optional<ace_editor_theme> fromJson(const QJsonValue &json);
    static QList<ace_editor_theme> allCases();
    int rawValue() const { return int(value); }
    QString theme_path() const;
    QString display_name() const;
    QJsonValue toJson() const { return rawValue(); }
    bool operator==(const ace_editor_theme &) const = default;
};

// Errors of the older file, session and editor-window layer.
struct kel_error_throws {
    enum Value {
        invalidCharacterFound, undeterminedError, noName, guardReturnNoFileProvider, no_data, no_url, load_url_fail,
        cannot_close_session, cannot_save_ace_file_session, no_multiple_session, no_webview, no_file_window,
        no_editor_window, no_doc_int_manager, update_service_failed, no_permission_no_data, no_compact_editor
    };
    Value value = undeterminedError;
    QChar character{}; // only for invalidCharacterFound

    QString errorDescription() const;
};

} // namespace EnumManager

// The editor's key-binding scheme; `id` is the keyboard module the page loads.
struct WEMKeyBinding {
    enum Value { Ace, Vim, Emacs, Sublime, VSCode };
    Value value = Ace;

    static std::optional<WEMKeyBinding> fromRaw(const QString &raw);
    static QList<WEMKeyBinding> allCases();
    QString rawValue() const;
    QString id() const;
    QJsonValue toJson() const { return rawValue(); }
    bool operator==(const WEMKeyBinding &) const = default;
};
