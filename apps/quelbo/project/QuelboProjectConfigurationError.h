#pragma once

#include <QString>

// Why a project's own configuration file was not applied, or why its
// per-project folder could not be made.
struct QuelboProjectConfigurationError {
    enum class Kind {
        unsupportedSchema,
        invalidRelativePath,
        projectFolderMissing,
        // The file exists but could not be read, or is not a valid document;
        // `detail` carries the reader's own description.
        unreadable,
        undecodable,
        // The per-project folder could not be created.
        folderCreationFailed,
    };

    Kind kind = Kind::projectFolderMissing;
    int schemaVersion = 0;
    QString path;
    QString detail;

    static QuelboProjectConfigurationError unsupportedSchema(int version) { return {Kind::unsupportedSchema, version, {}, {}}; }
    static QuelboProjectConfigurationError invalidRelativePath(const QString &p) { return {Kind::invalidRelativePath, 0, p, {}}; }
    static QuelboProjectConfigurationError projectFolderMissing() { return {Kind::projectFolderMissing, 0, {}, {}}; }

    QString errorDescription() const;
    bool operator==(const QuelboProjectConfigurationError &) const = default;
};
