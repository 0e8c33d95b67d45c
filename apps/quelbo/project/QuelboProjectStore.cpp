/*
 * Holds the active project's record in `project` and keeps it in step with its workspace file and,
 * when asked to, with legacy copies in the settings. Switching projects goes through
 * setActiveProject(), which has load() save the old record, find the new one and lay the project's
 * configuration file over it. The other setters change `project` and end in save(), which writes
 * and then emits changed(). `activeWorkspaceURL_` says which file belongs to the record and
 * `recordOnDisk_` what that file was last known to hold; the two have to change together with the
 * project.
 */
#include "apps/quelbo/project/QuelboProjectStore.h"

#include "apps/quelbo/foundation/QuelboFolderBookmarks.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/project/QuelboProjectConfiguration.h"
#include "apps/quelbo/project/QuelboProjectFiles.h"
#include "apps/quelbo/project/QuelboProjectStorage.h"
#include "apps/quelbo/project/QuelboProjectWorkspaceDocument.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboLog.h"
#include "apps/quelbo/project/QuelboProjectLogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QStandardPaths>

namespace {

QString standardized(const QString &path)
{
    // Works on the text alone: "/a/b/../c/" becomes "/a/c", but symbolic links are not resolved,
    // so two routes to one folder stay different paths.
    return QDir::cleanPath(path);
}

// The legacy copies are kept as the record's compact JSON text.
std::optional<QuelboProject> decodeDefaultsRecord(const QString &key)
{
    // Accepts the record as JSON text or as a JSON object. A missing key, malformed text or a
    // record that does not decode gives nothing, and the caller goes on to its next source.
    const QJsonValue value = QuelboSettingsStore::standard().value(key);
    QJsonObject object;
    if (value.isString()) {
        const auto document = QJsonDocument::fromJson(value.toString().toUtf8());
        if (!document.isObject())
            return std::nullopt;
        object = document.object();
    } else if (value.isObject()) {
        object = value.toObject();
    } else {
        return std::nullopt;
    }
    auto decoded = QuelboProject::fromJson(object);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// The lock is held for this lookup only and is released before setActiveProject() goes on to
// createBookmark().
std::optional<QString> lookUpBookmarkID(const QString &path)
{
    QuelboFolderBookmarks &bookmarks = QuelboFolderBookmarks::shared();
    QMutexLocker locker(&bookmarks.lock());
    return bookmarks.bookmarkID(QUrl::fromLocalFile(path));
}

} // namespace

QuelboProjectStore &QuelboProjectStore::shared()
{
    // Held by pointer and not deleted, so the store is still there for code that runs while static
    // objects are destroyed at exit.
    static QuelboProjectStore *store = new QuelboProjectStore(std::nullopt, true);
    return *store;
}

QString QuelboProjectStore::helperSupportDirectoryURL()
{
    // Looked up on each use: it follows XDG_DATA_HOME, which tests move.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/QuelboHelper");
}

QuelboProjectStore::QuelboProjectStore(const std::optional<QString> &projectPath, bool persistsLegacyDefaults,
                                       QObject *parent)
    : QObject(parent), persistsLegacyDefaults_(persistsLegacyDefaults)
{
    // Registered by type so that queued signal connections can carry these values.
    qRegisterMetaType<QuelboProjectSnapshot>();
    qRegisterMetaType<QList<QuelboRunConfiguration>>();
    if (auto legacy = decodeDefaultsRecord(defaultsKey)) {
        project = *legacy;
        // Earlier versions switched the mode on their own; only a choice the
        // user made in the settings survives.
        if (!QuelboSettingsStore::standard().boolean(interpreterModeExplicitDefaultsKey)) {
            project.interpreterMode = QuelboInterpreterMode::embedded;
            // No workspace file is active yet, so this reaches at most the legacy copies.
            save();
        }
    } else {
        project = QuelboProject::defaultProject();
    }
    if (projectPath)
        setActiveProject(projectPath);
}

// Writes the legacy copies first, then the workspace file, and emits changed() even when nothing
// was written or the write failed. Callers that must know of a failure use saveRecord().
void QuelboProjectStore::save()
{
    const QJsonObject json = project.toJson();
    if (persistsLegacyDefaults_) {
        const QString compact = QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
        QuelboSettingsStore::standard().setValue(defaultsKey, compact);
        // The copy under the project's own key is the one load() falls back on when the workspace
        // file gives no record.
        if (project.rootBookmarkID)
            QuelboSettingsStore::standard().setValue(projectDefaultsKeyPrefix + *project.rootBookmarkID, compact);
    }
    // An unchanged record is not written again. After a failed write `recordOnDisk_` keeps its old
    // value, so the next save() tries once more.
    if (activeWorkspaceURL_ && recordOnDisk_ != json) {
        if (const auto written = QuelboProjectWorkspaceDocument::save(*activeWorkspaceURL_, project))
            recordOnDisk_ = json;
        else
            ALog(quelboProjectLog()).error(QStringLiteral("[Project] Could not save the project's workspace file %1: %2")
                                               .arg(*activeWorkspaceURL_, written.error()));
    }
    Q_EMIT changed();
}

// Writes the file before touching `project`, so on failure the record in hand, the legacy copies
// and the watchers see no change. Without an active workspace file there is nothing that can fail
// here, and the record is simply taken over.
std::expected<void, QString> QuelboProjectStore::saveRecord(const QuelboProject &record)
{
    if (activeWorkspaceURL_) {
        const QJsonObject json = record.toJson();
        if (recordOnDisk_ != json) {
            const auto written = QuelboProjectWorkspaceDocument::save(*activeWorkspaceURL_, record);
            if (!written) {
                ALog(quelboProjectLog()).error(QStringLiteral("[Project] Could not save the project's workspace file %1: %2")
                                                   .arg(*activeWorkspaceURL_, written.error()));
                return std::unexpected(QStringLiteral("Could not write %1: %2.").arg(*activeWorkspaceURL_, written.error()));
            }
            recordOnDisk_ = json;
        }
    }
    project = record;
    // The file is current already; this writes the legacy copies and tells the watchers.
    save();
    return {};
}

// Makes the folder the active project, or clears the active project when there is no path. Either
// way it ends in save(), so watchers hear of it even when the folder is the same as before.
void QuelboProjectStore::setActiveProject(const std::optional<QString> &rootPath)
{
    std::optional<QString> root;
    std::optional<QString> bookmarkID;
    if (rootPath) {
        root = standardized(*rootPath);
        const QUrl url = QUrl::fromLocalFile(*root);
        const auto existing = lookUpBookmarkID(*root);
        bookmarkID = QuelboFolderBookmarks::shared().createBookmark(url, existing, false);
        if (!bookmarkID)
            bookmarkID = lookUpBookmarkID(*rootPath);
        // load() needs an identifier, so one derived from the URL serves when a bookmark could be
        // neither created nor found.
        if (!bookmarkID)
            bookmarkID = QuelboFolderBookmarks::derivedIdentifier(url);
        load(*rootPath, *bookmarkID);
    }

    // Read after load(), which has already put the new root in the record on a switch, so a loaded
    // record keeps its own last task result. The reset below is for a cleared project, or for the
    // same bookmark at a new path.
    const auto previousRoot = project.rootPath;
    project.rootPath = root;
    project.rootBookmarkID = bookmarkID;
    if (previousRoot != root)
        project.lastTaskResult.reset();
    if (!root) {
        // The last project's file keeps its record; the cleared one is not its.
        activeWorkspaceURL_.reset();
        recordOnDisk_.reset();
        project.rootBookmarkID.reset();
        project.virtualEnvironmentPath.reset();
        project.terminalWorkingDirectoryPath.reset();
    } else {
        // The environment path follows the root each time, while a terminal folder the record
        // already names is kept.
        project.virtualEnvironmentPath = *root + QStringLiteral("/.venv");
        if (!project.terminalWorkingDirectoryPath)
            project.terminalWorkingDirectoryPath = *root;
    }
    save();
}

// Takes the record from the first source that has one: the workspace file, the legacy copy under
// the bookmark's key, then the defaults.
void QuelboProjectStore::load(const QString &rootPath, const QString &bookmarkID)
{
    const QString root = standardized(rootPath);
    // The identifier alone is not enough to skip loading: the constructor can take over a legacy
    // record with this very bookmark while no workspace file is active yet.
    if (project.rootBookmarkID == bookmarkID && activeWorkspaceURL_)
        return;

    // The record in hand belongs to the previous project: keep it there.
    save();

    std::optional<QString> instanceID;
    {
        QuelboFolderBookmarks &bookmarks = QuelboFolderBookmarks::shared();
        QMutexLocker locker(&bookmarks.lock());
        instanceID = bookmarks.projectInstanceID(bookmarkID);
    }
    // Has to come after the save() above, which still needs the old file path; otherwise the
    // previous project's record would miss its file. Emptying `recordOnDisk_` makes the next
    // save() write unless a record is read first.
    activeWorkspaceURL_.reset();
    recordOnDisk_.reset();
    if (instanceID) {
        if (auto folder = QuelboProjectStorage::workspaceDirectory(*instanceID))
            activeWorkspaceURL_ = QuelboProjectWorkspaceDocument::filePath(*folder);
    }

    bool found = false;
    if (activeWorkspaceURL_) {
        if (auto document = QuelboProjectWorkspaceDocument::load(*activeWorkspaceURL_)) {
            project = document->project;
            // Taken before the root and the configuration are applied, so the save() at the end
            // writes only if they changed something.
            recordOnDisk_ = project.toJson();
            found = true;
        }
    }
    if (!found) {
        if (auto legacy = decodeDefaultsRecord(projectDefaultsKeyPrefix + bookmarkID)) {
            project = *legacy;
            found = true;
        }
    }
    if (!found) {
        project = QuelboProject::defaultProject();
        // A project without a record starts in the Helper's mode only if both its .venv Python and
        // the Helper's support folder exist.
        if (QFileInfo::exists(root + QStringLiteral("/.venv/bin/python")) &&
            QFileInfo(helperSupportDirectoryURL()).isDir())
            project.interpreterMode = QuelboInterpreterMode::helperVirtualEnvironment;
    }
    // A stored record may still name the folder's former place, so the path and identifier just
    // asked for replace its own.
    project.rootPath = root;
    project.rootBookmarkID = bookmarkID;
    // Comes after the record is chosen, so that the project's configuration acts on it, and before
    // save(), so that the result is stored.
    applyProjectConfiguration(root);
    save();
}

// Tries the resolved bookmark, then the saved path, then the package folder. This is more than a
// getter: when the bookmark leads to a new place, it stores that path, saves and emits changed().
std::optional<QString> QuelboProjectStore::projectRootURL()
{
    if (project.rootBookmarkID) {
        const auto model = QuelboFolderBookmarks::shared().bookmarkModel(*project.rootBookmarkID);
        if (model && model->resolvedUrl) {
            const QString path = standardized(model->resolvedUrl->toLocalFile());
            if (project.rootPath != path) {
                // Set before save() emits, so a watcher that asks for the root again finds the
                // paths equal and does not start another save.
                project.rootPath = path;
                save();
            }
            return path;
        }
    }
    if (project.rootPath)
        return standardized(*project.rootPath);
    if (QuelboAppFolders::projectPackageFolderURL)
        return standardized(QuelboAppFolders::projectPackageFolderURL->toLocalFile());
    return std::nullopt;
}

// Unlike projectRootURL(), this does not go on to the saved path when a bookmark fails to resolve:
// it reports bookmarkMissing, even though the root may still come from that path.
QuelboProjectAccessStatus QuelboProjectStore::projectAccessStatus() const
{
    if (project.rootBookmarkID) {
        const auto model = QuelboFolderBookmarks::shared().bookmarkModel(*project.rootBookmarkID);
        return model && model->resolvedUrl ? QuelboProjectAccessStatus::bookmark
                                           : QuelboProjectAccessStatus::bookmarkMissing;
    }
    if (project.rootPath)
        return QuelboProjectAccessStatus::savedPath;
    if (QuelboAppFolders::projectPackageFolderURL)
        return QuelboProjectAccessStatus::active;
    return QuelboProjectAccessStatus::none;
}

// Gives nothing in the other modes, even when the record still holds a custom path from before.
std::optional<QString> QuelboProjectStore::validatedCustomInterpreterPath() const
{
    if (project.interpreterMode != QuelboInterpreterMode::custom || !project.customInterpreterPath)
        return std::nullopt;
    const QString path = project.customInterpreterPath->trimmed();
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    // Folders commonly carry the execute permission too, so they have to be ruled out separately.
    if (!info.exists() || info.isDir() || !info.isExecutable())
        return std::nullopt;
    return path;
}

QStringList QuelboProjectStore::projectTaskArguments(QuelboProjectTask task) const
{
    return project.projectTaskArguments.value(quelboProjectTaskRaw(task));
}

// Replaces all stored arguments. The keys and the filter match those of
// QuelboProjectSettingsRecord::applied(); if only one list changed, one way of saving would drop
// what the other keeps. Leaving out empty lists loses nothing, as projectTaskArguments() gives an
// empty list for an absent task.
void QuelboProjectStore::setProjectTaskArguments(const QMap<QString, QStringList> &arguments)
{
    static const QStringList kept = {QStringLiteral("compile"), QStringLiteral("test"), QStringLiteral("ruff"),
                                     QStringLiteral("mypy"), QStringLiteral("analyze")};
    QMap<QString, QStringList> result;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        if (kept.contains(it.key()) && !it.value().isEmpty())
            result.insert(it.key(), it.value());
    project.projectTaskArguments = result;
    save();
}

void QuelboProjectStore::setTerminalWorkingDirectory(const std::optional<QString> &path)
{
    const QString trimmed = path.value_or(QString()).trimmed();
    // No path and a blank one both mean the project root, which may itself be absent. Asking for
    // it can already save and emit once before the save() below.
    project.terminalWorkingDirectoryPath = trimmed.isEmpty() ? projectRootURL() : std::optional<QString>(trimmed);
    save();
}

// Derives the outcome from the diagnostics: a single "Error", in whatever case, gives exit code 1,
// while warnings alone or an empty list give 0.
void QuelboProjectStore::updateAnalyzeResult(const QList<QuelboProjectDiagnostic> &diagnostics)
{
    bool ok = true;
    for (const auto &d : diagnostics)
        if (d.severity.toLower() == QStringLiteral("error"))
            ok = false;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (project.lastTaskResult && project.lastTaskResult->task == QuelboProjectTask::analyze) {
        // An earlier analyze record is updated in place, so its arguments stay. The result of
        // another task is replaced by a new record with an empty argument list.
        auto &record = *project.lastTaskResult;
        record.ok = ok;
        record.exitCode = ok ? 0 : 1;
        record.finishedAt = now;
        record.diagnostics = diagnostics;
        record.stopped = false;
    } else {
        QuelboProjectTaskRecord record;
        record.task = QuelboProjectTask::analyze;
        record.ok = ok;
        record.exitCode = ok ? 0 : 1;
        record.finishedAt = now;
        record.arguments = QStringList{};
        record.diagnostics = diagnostics;
        record.stopped = false;
        project.lastTaskResult = record;
    }
    save();
}

void QuelboProjectStore::linkCloudService(const QuelboCloudServiceLink &link)
{
    auto &links = project.cloudServiceLinks;
    // Keeps one link per provider: the new link replaces the provider's old one and moves to the
    // end of the list.
    links.removeIf([&](const QuelboCloudServiceLink &l) { return l.provider == link.provider; });
    links.append(link);
    save();
}

void QuelboProjectStore::removeCloudServiceLink(const QString &id)
{
    // An unknown id removes nothing, but the record is still saved and changed() emitted.
    project.cloudServiceLinks.removeIf([&](const QuelboCloudServiceLink &l) { return l.id() == id; });
    save();
}

// ---- Project configuration file ----------------------------------------------

bool QuelboProjectStore::projectConfigurationExists(const QString &root)
{
    return QuelboProjectConfiguration::exists(root);
}

// Changes `project` without saving it; load() does that afterwards. A failure to read or apply the
// configuration is logged and does not stop the project from opening.
void QuelboProjectStore::applyProjectConfiguration(const QString &root)
{
    const auto loaded = QuelboProjectConfiguration::load(root);
    std::optional<QuelboProjectConfigurationError> failure;
    // There are three outcomes: an error, success without a configuration, which is passed over
    // silently, and a configuration to apply.
    if (!loaded)
        failure = loaded.error();
    else if (loaded->has_value()) {
        if (auto applied = (*loaded)->apply(project, root); !applied)
            failure = applied.error();
    }
    if (failure)
        ALog(quelboProjectLog()).log(QStringLiteral("[Project Configuration] ") + failure->errorDescription(),
                           QuelboLogLevel::error);
}

// ---- Requirement checks --------------------------------------------------------

bool QuelboProjectStore::projectRequiresHelper(const QString &root)
{
    // The scanner's reader: a regular file inside the project, of bounded size.
    const QString folder = standardized(root);
    const QuelboProjectFiles::ReadConfinement confinement(folder);
    const auto text = QuelboProjectFiles::readText(folder + QStringLiteral("/pyproject.toml"));
    // Both texts are searched for exactly as spelled here, spaces included. Without a readable
    // pyproject.toml the answer is false.
    return text && text->contains(QStringLiteral("[tool.quelbo]")) && text->contains(QStringLiteral("requires-helper = true"));
}
