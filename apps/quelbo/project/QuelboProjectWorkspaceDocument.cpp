/*
 * Stores one project record as a JSON object in workspace.json and finds or creates the folder
 * that holds it. A caller gets the folder from directoryURL, turns it into a file name with
 * filePath and passes that name to load or save. save calls load itself to decide whether a file
 * already there has to be backed up before it is replaced. These functions keep no state between
 * calls, so the file is the only link between a save and a later load.
 */
#include "apps/quelbo/project/QuelboProjectWorkspaceDocument.h"

#include "apps/quelbo/project/QuelboDocumentBackup.h"
#include "libs/platform/QuelboStateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

// Reading and writing share this list, so a key renamed here changes in both directions at once,
// while files already on disk still carry the old key.
const auto quelboProjectWorkspaceDocumentFields = [](auto &m, auto &v) {
    m.required("schemaVersion", v.schemaVersion);
    m.required("project", v.project);
};

std::expected<QuelboProjectWorkspaceDocument, QuelboJsonError> QuelboProjectWorkspaceDocument::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<QuelboProjectWorkspaceDocument, QuelboJsonError>(object, quelboProjectWorkspaceDocumentFields);
}

QJsonObject QuelboProjectWorkspaceDocument::toJson() const
{
    return QuelboJson::write(*this, quelboProjectWorkspaceDocumentFields);
}

std::expected<QString, QuelboProjectConfigurationError>
QuelboProjectWorkspaceDocument::directoryURL(const QString &projectInstanceID, const std::optional<QString> &projectsFolder)
{
    if (!projectsFolder)
        return std::unexpected(QuelboProjectConfigurationError::projectFolderMissing());
    // The identifier comes from the bookmark archive, which anything could
    // have written: only a single plain name becomes a folder name.
    if (projectInstanceID.isEmpty() || projectInstanceID == QLatin1String(".") || projectInstanceID == QLatin1String("..")
        || projectInstanceID.contains(QLatin1Char('/')) || projectInstanceID.contains(QChar(0))) {
        // Joined to the projects folder, ".." would name its parent, "a/b" a nested folder and an
        // absolute path would replace the folder altogether, so such identifiers are refused
        // before anything is created.
        QuelboProjectConfigurationError e;
        e.kind = QuelboProjectConfigurationError::Kind::folderCreationFailed;
        e.path = projectInstanceID;
        e.detail = QStringLiteral("The folder \"%1\" couldn't be created.").arg(projectInstanceID);
        return std::unexpected(e);
    }
    const QString folder = QDir(*projectsFolder).filePath(projectInstanceID);
    // mkpath also succeeds when the folder exists, so repeated calls with one identifier return
    // the same path.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        QuelboProjectConfigurationError e;
        e.kind = QuelboProjectConfigurationError::Kind::folderCreationFailed;
        e.path = folder;
        e.detail = QStringLiteral("The folder \"%1\" couldn't be created.").arg(projectInstanceID);
        return std::unexpected(e);
    }
    return folder;
}

QString QuelboProjectWorkspaceDocument::filePath(const QString &directory)
{
    return QDir(directory).filePath(QStringLiteral("workspace.json"));
}

std::optional<QuelboProjectWorkspaceDocument> QuelboProjectWorkspaceDocument::load(const QString &filePath)
{
    const auto bytes = QuelboStateFile::read(filePath);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    auto d = fromJson(doc.object());
    // A newer schema is refused even when it decodes, which makes save treat that file as
    // unreadable and back it up before overwriting it.
    if (!d || d->schemaVersion > 1)
        return std::nullopt;
    return *d;
}

std::expected<void, QString> QuelboProjectWorkspaceDocument::save(const QString &filePath, const QuelboProject &project)
{
    // A document that does not read is replaced only once a copy is kept.
    if (QFileInfo(filePath).isFile() && !load(filePath) && quelboBackUpDocument(filePath).isEmpty())
        return std::unexpected(QStringLiteral("The unreadable project file could not be kept aside before replacing it."));
    QuelboProjectWorkspaceDocument d;
    d.schemaVersion = 1;
    d.project = project;
    return quelboWriteFileAtomically(filePath, quelboPrettyJson(d.toJson()));
}
