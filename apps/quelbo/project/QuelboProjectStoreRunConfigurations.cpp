/*
 * Manages the run configurations in the project record: choosing, storing and listing them, and
 * making one for the file in the editor. Methods that change the record end in save(), while the
 * listing methods and currentEditorRunConfiguration leave it alone. The list offered to the user
 * is the stored one plus a detected entry point, which withDetectedEntryPoint adds to a copy. That
 * function is static and takes its input by value or reference, so the direct and the background
 * listing share it.
 */
#include "apps/quelbo/project/QuelboProjectStore.h"

#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Gives the first match, or -1. With duplicate identifiers the later entries cannot be reached
// through it.
qsizetype indexOfID(const QList<QuelboRunConfiguration> &list, const QString &id)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].id == id)
            return i;
    return -1;
}

// Replaces the first entry with the same identifier, or appends.
void putConfiguration(QList<QuelboRunConfiguration> &list, const QuelboRunConfiguration &configuration)
{
    const qsizetype at = indexOfID(list, configuration.id);
    if (at >= 0)
        list[at] = configuration;
    else
        list.append(configuration);
}

} // namespace

std::optional<QuelboRunConfiguration> QuelboProjectStore::selectedRunConfiguration() const
{
    const auto &list = project.runConfigurations;
    // The remembered identifier may name an entry that is no longer in the list; the first entry
    // then takes its place, and the record is not corrected here.
    if (project.lastRunConfigurationID) {
        const qsizetype at = indexOfID(list, *project.lastRunConfigurationID);
        if (at >= 0)
            return list[at];
    }
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

bool QuelboProjectStore::selectRunConfiguration(const QString &id)
{
    // An unknown identifier changes nothing and saves nothing. This includes a detected entry
    // point that has not been stored yet, since only the record's own list is searched.
    if (indexOfID(project.runConfigurations, id) < 0)
        return false;
    project.lastRunConfigurationID = id;
    save();
    return true;
}

// Stores the configuration together with the folder, arguments and environment given here, which
// replace its own values, and selects it. Without a configuration the shared current-editor entry
// is written, so repeated calls update one entry rather than add more.
void QuelboProjectStore::adoptRunConfiguration(const std::optional<QuelboRunConfiguration> &configuration,
                                               const std::optional<QString> &workingDirectory,
                                               const QStringList &arguments,
                                               const QMap<QString, QString> &environmentVariables)
{
    QuelboRunConfiguration result;
    if (configuration) {
        result = *configuration;
    } else {
        result.id = currentEditorID;
        result.name = QStringLiteral("Current Editor");
    }
    const QString trimmed = workingDirectory.value_or(QString()).trimmed();
    // A blank folder means the project root, not an empty path.
    result.workingDirectoryPath = trimmed.isEmpty() ? projectRootURL() : std::optional<QString>(trimmed);
    result.arguments = arguments;
    result.environmentVariables = environmentVariables;
    putConfiguration(project.runConfigurations, result);
    project.lastRunConfigurationID = result.id;
    save();
}

QList<QuelboRunConfiguration> QuelboProjectStore::withDetectedEntryPoint(QList<QuelboRunConfiguration> list,
                                                                         const std::optional<QString> &root)
{
    if (!root)
        return list;
    // Reads the project folder, so the cost grows with the project;
    // refreshAvailableRunConfigurations exists to move this off the calling thread.
    const auto structure = QuelboProjectStructure::scan(*root);
    const auto detected = detectedEntryPointConfiguration(root, &structure);
    if (!detected)
        return list;
    // A stored entry with the same identifier or the same script hides the detected one, so the
    // user's own version is kept and the script is not listed twice.
    for (const auto &entry : list) {
        if (entry.id == detected->id)
            return list;
        if (entry.scriptPath && detected->scriptPath && *entry.scriptPath == *detected->scriptPath)
            return list;
    }
    list.append(*detected);
    return list;
}

QList<QuelboRunConfiguration> QuelboProjectStore::availableRunConfigurations()
{
    return withDetectedEntryPoint(project.runConfigurations, projectRootURL());
}

void QuelboProjectStore::refreshAvailableRunConfigurations()
{
    // Each request takes a new number, and a result is delivered only if its number is still the
    // latest. If request 2 starts while 1 is running, the list from 1 is dropped whichever
    // finishes first.
    const quint64 generation = ++runListGeneration_;
    QPointer<QuelboProjectStore> self(this);
    // The list and the root are captured as copies before the work starts, so the worker never
    // touches the record, which belongs to the main thread.
    QuelboFuture::then(QtConcurrent::run(QuelboApplicationThreadPool::current(QuelboApplicationThreadPool::Feature::project), [list = project.runConfigurations, root = projectRootURL()] {
                           return withDetectedEntryPoint(list, root);
                       }),
                       this, [self, generation](const QList<QuelboRunConfiguration> &list) {
                           // The store may be gone by the time the scan ends; the guarded pointer
                           // is then null and must be tested before the number is read.
                           if (self && self->runListGeneration_ == generation)
                               Q_EMIT self->availableRunConfigurationsReady(list);
                       });
}

QuelboRunConfiguration QuelboProjectStore::currentEditorRunConfiguration(const std::optional<QString> &filePath,
                                                                         const QString &displayName)
{
    const auto root = projectRootURL();
    const std::optional<QString> file = filePath ? std::optional<QString>(QDir::cleanPath(*filePath)) : std::nullopt;

    // The folder is chosen in steps: the project's terminal folder, then its root, then the folder
    // of the file itself. With no project and no file it stays unset.
    std::optional<QString> defaultDirectory = project.terminalWorkingDirectoryPath;
    if (!defaultDirectory)
        defaultDirectory = root;
    if (!defaultDirectory && file)
        defaultDirectory = QFileInfo(*file).path();

    std::optional<QString> relative;
    QString name = displayName;
    if (file) {
        relative = projectRelativePath(*file, root);
        // A file in the project is named by its relative path, one outside by its file name; the
        // given display name remains only when there is no file, as with an unsaved editor.
        name = relative ? *relative : file->section(QLatin1Char('/'), -1);
    }

    QuelboRunConfiguration configuration;
    configuration.id = currentEditorID;
    configuration.name = name;
    configuration.scriptPath = file;
    configuration.scriptRelativePath = relative;

    // A current-editor configuration the user saved lends its folder,
    // arguments and environment; nothing is stored by running the file.
    const qsizetype at = indexOfID(project.runConfigurations, currentEditorID);
    if (at >= 0) {
        const auto &existing = project.runConfigurations[at];
        configuration.workingDirectoryPath =
            existing.workingDirectoryPath ? existing.workingDirectoryPath : defaultDirectory;
        configuration.arguments = existing.arguments;
        configuration.environmentVariables = existing.environmentVariables;
    } else {
        configuration.workingDirectoryPath = defaultDirectory;
    }
    return configuration;
}

void QuelboProjectStore::setRunConfigurations(const QList<QuelboRunConfiguration> &configurations,
                                              const QString &selectedID)
{
    project.runConfigurations = configurations;
    // The selection must name an entry of the new list. An unknown identifier falls back to the
    // first entry, and an empty list clears the selection.
    if (indexOfID(configurations, selectedID) >= 0)
        project.lastRunConfigurationID = selectedID;
    else if (!configurations.isEmpty())
        project.lastRunConfigurationID = configurations.first().id;
    else
        project.lastRunConfigurationID.reset();
    save();
}

std::optional<QString> QuelboProjectStore::projectRelativePath(const QString &filePath, const std::optional<QString> &root)
{
    if (!root)
        return std::nullopt;
    // Cleaning first removes ".." parts, so /p/lib/../main.py under /p gives "main.py".
    const QString file = QDir::cleanPath(filePath);
    const auto rest = QuelboPathContainment::relativePath(file, *root);
    if (!rest)
        return std::nullopt;
    if (!rest->isEmpty())
        return *rest;
    // When nothing is left after the root, the last path component is returned in place of an
    // empty string: /work/shop against the root /work/shop gives "shop".
    return file.section(QLatin1Char('/'), -1);
}
