#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

class QuelboSettingsStore;

// One project window's layout: a small document in the project instance's
// `window-state.json`, mirrored into the user defaults under a prefix derived
// from the folder's path. Reads take the document, then the defaults, then
// the caller's default. Every setter writes the file once. Main thread only.
class QuelboWorkspaceWindowStateStore {
public:
    enum class Key {
        activeLeftTool,
        leftContentVisible,
        leftContentWidth,
        selectedBottomTool,
        bottomCollapsed,
        bottomHeight,
        selectedRightTool,
        rightCollapsed,
        rightWidth,
        leftTopTool,
        leftBottomTool,
        leftBottomVisible,
        leftSlotSplit,
        resultsSurface,
        resultsCollapsed,
        aiCollapsed,
        aiWidth,
        recentFiles,
        navigationBack,
        navigationForward,
        openTabs,
    };

    // The whole content of window-state.json. Entries under names that are no
    // key are kept and written back, never consulted.
    struct StateDocument {
        qint64 schemaVersion = 1;
        QJsonObject booleans;
        QJsonObject numbers;
        QJsonObject strings;

        // Nothing unless all four members are present with their types.
        static std::optional<StateDocument> fromJson(const QJsonObject &object);
        QJsonObject toJson() const;
    };

    // Finds the state file through the bookmark store and the project's
    // storage folder; without a folder, a bookmark or an instance there is
    // none and the values live in memory and the defaults only.
    QuelboWorkspaceWindowStateStore(const std::optional<QUrl> &projectURL, QuelboSettingsStore &defaults);

    static QString rawValue(Key key);
    // "Quelbo.Workspace.Window." + the path's FNV-1a 64 in hex + "."
    static QString keyPrefix(const std::optional<QUrl> &projectURL);
    static quint64 fnv1a64(const QByteArray &bytes);

    QString keyPrefix() const { return keyPrefix_; }
    std::optional<QString> stateFilePath() const { return stateFilePath_; }
    const StateDocument &state() const { return state_; }

    bool boolValue(Key key, bool fallback) const;
    double doubleValue(Key key, double fallback) const;
    std::optional<QString> string(Key key) const;

    void setBool(bool value, Key key);
    void setDouble(double value, Key key);
    // An absent value removes the key from the document and the defaults.
    void setString(const std::optional<QString> &value, Key key);
    // Applies every entry like setString and writes the file once.
    void setStrings(const QHash<Key, std::optional<QString>> &values);

    // Writes the document atomically; errors are dropped (the values stay in
    // memory and in the defaults).
    void save();

    // How many times the file was written; for inspection by tests.
    int writeCount() const { return writeCount_; }

private:
    // The document's entry, else the defaults' value under the prefixed key.
    std::optional<QJsonValue> stored(const QJsonObject &map, Key key) const;
    void storeString(const std::optional<QString> &value, Key key);

    QuelboSettingsStore &defaults_;
    QString keyPrefix_;
    std::optional<QString> stateFilePath_;
    StateDocument state_;
    int writeCount_ = 0;
};

inline size_t qHash(QuelboWorkspaceWindowStateStore::Key key, size_t seed = 0) { return qHash(int(key), seed); }
