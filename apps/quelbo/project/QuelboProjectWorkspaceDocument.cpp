#include "apps/quelbo/project/QuelboProjectWorkspaceDocument.h"

#include "apps/quelbo/project/QuelboDocumentBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

std::expected<QuelboProjectWorkspaceDocument, QuelboJsonError>
QuelboProjectWorkspaceDocument::fromJson(const QJsonObject &object)
{
    quelbo_json::Reader r(object);
    QuelboProjectWorkspaceDocument d;
    d.schemaVersion = r.required<int>(QStringLiteral("schemaVersion"));
    d.project = r.required<QuelboProject>(QStringLiteral("project"));
    if (!r.ok())
        return std::unexpected(r.error());
    return d;
}

QJsonObject QuelboProjectWorkspaceDocument::toJson() const
{
    return quelbo_json::Writer()
        .put(QStringLiteral("schemaVersion"), schemaVersion)
        .put(QStringLiteral("project"), project)
        .object();
}

std::expected<QString, QuelboProjectConfigurationError>
QuelboProjectWorkspaceDocument::directoryURL(const QString &projectInstanceID, const std::optional<QString> &projectsFolder)
{
    if (!projectsFolder)
        return std::unexpected(QuelboProjectConfigurationError::projectFolderMissing());
    const QString folder = QDir(*projectsFolder).filePath(projectInstanceID);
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
    QFile file(filePath);
    if (QFileInfo(filePath).isDir() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    auto d = fromJson(doc.object());
    if (!d || d->schemaVersion > 1)
        return std::nullopt;
    return *d;
}

bool QuelboProjectWorkspaceDocument::save(const QString &filePath, const QuelboProject &project)
{
    if (QFileInfo(filePath).isFile() && !load(filePath))
        quelboBackUpDocument(filePath);
    QuelboProjectWorkspaceDocument d;
    d.schemaVersion = 1;
    d.project = project;
    return quelboWriteFileAtomically(filePath, quelboPrettyJson(d.toJson()));
}
