#pragma once

#include <expected>

#include "apps/quelbo/project/QuelboProject.h"
#include "apps/quelbo/project/QuelboProjectConfigurationError.h"

// workspace.json in a project instance's storage folder: the project record.
struct QuelboProjectWorkspaceDocument {
    int schemaVersion = 1;
    QuelboProject project;

    static std::expected<QuelboProjectWorkspaceDocument, QuelboJsonError> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    // The instance's storage folder under the "Projects" folder, created on
    // demand. `projectsFolder` is the Application Support "Projects" folder,
    // absent until the layout has been set up.
    static std::expected<QString, QuelboProjectConfigurationError>
    directoryURL(const QString &projectInstanceID, const std::optional<QString> &projectsFolder);

    // <folder>/workspace.json
    static QString filePath(const QString &directory);

    // The stored document, or nothing when it is missing, does not decode or
    // has a schema version above 1.
    static std::optional<QuelboProjectWorkspaceDocument> load(const QString &filePath);

    // Writes {schemaVersion 1, project} pretty-printed with sorted keys,
    // atomically. A file already there that this version cannot read (bad
    // JSON or a newer schema) is copied aside first.
    // The reason as the user reads it when the file cannot be written.
    static std::expected<void, QString> save(const QString &filePath, const QuelboProject &project);
};
