#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace QuelboHelperWire {

// One source position of a definition or reference.
struct LanguageDefinition {
    QString filePath;
    std::optional<QString> relativePath;
    qint64 line = 0;
    qint64 column = 0;

    static std::expected<LanguageDefinition, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const LanguageDefinition &) const = default;
};

// One completion candidate; the web editor forwards it to its page.
struct LanguageCompletion {
    QString label;
    std::optional<QString> detail;
    std::optional<qint64> kind; // passed on unchanged
    std::optional<QString> insertText;

    static std::expected<LanguageCompletion, QString> fromJson(const QJsonObject &object);
    // "label" always; the others only when present.
    QJsonObject toJson() const;
    bool operator==(const LanguageCompletion &) const = default;
};

// One file a rename touched.
struct LanguageChangedFile {
    QString filePath;
    std::optional<QString> relativePath;
    qint64 editCount = 0;

    static std::expected<LanguageChangedFile, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const LanguageChangedFile &) const = default;
};

// Reply of "v1/project/language-feature". Every key may be missing (or
// null) and then takes its default; a key of the wrong type, or one bad
// element, fails the whole reply.
struct LanguageFeatureResult {
    bool ok = false;
    QString feature;
    std::optional<QString> hover;
    QList<LanguageDefinition> definitions;
    QList<LanguageDefinition> references;
    QList<LanguageCompletion> completions;
    QList<LanguageChangedFile> changedFiles;
    QString stderrText; // "stderr"
    std::optional<QString> pythonExecutable;
    std::optional<QString> virtualEnvironment;

    static std::expected<LanguageFeatureResult, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const LanguageFeatureResult &) const = default;
};

// What an editor asks for at one position of the file it holds.
struct LanguageFeatureRequest {
    QString projectPath;
    QString filePath;
    QString content;
    qint64 line = 0;
    qint64 column = 0;
    QString feature; // "hover", "definition", "references", "rename" or "completion"
    std::optional<QString> newName;               // sent only for "rename"
    std::optional<QString> customInterpreterPath; // sent only when given

    QJsonObject toJson() const;
};

} // namespace QuelboHelperWire
