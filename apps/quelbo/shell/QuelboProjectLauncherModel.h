#pragma once

#include "apps/quelbo/project/QuelboRecentProjectStore.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

// The model of the launcher window: the recent projects as the store gives
// them, a one-line summary of each from its pyproject.toml, the search text
// and the rows it selects. It opens nothing itself: the three things a user
// asks of the launcher are actions given at creation. Main thread only.
class QuelboProjectLauncherModel : public QObject {
    Q_OBJECT
public:
    using OpenAction = std::function<void(const QString &folderPath)>;
    using RemoveAction = std::function<void(const QString &bookmarkID)>;
    using ChooseAction = std::function<void()>;
    // Asks for a folder for a new project ("" when cancelled); the launcher
    // view sets it to its save panel.
    using NewProjectPanel = std::function<QString(const std::optional<QString> &initialFolder)>;
    // Shows a creation failure; the view sets it to its alert.
    using FailureAlert = std::function<void(const QString &message, const QString &detail)>;

    static constexpr int maximumRecentRows = 6;

    QuelboProjectLauncherModel(OpenAction openProjectAction, RemoveAction removeProjectAction, ChooseAction chooseProject,
                               QuelboRecentProjectStore &store = QuelboRecentProjectStore::shared(),
                               QObject *parent = nullptr);

    const QList<QuelboRecentProject> &projects() const { return projects_; }
    const QHash<QString, QString> &summaries() const { return summaries_; }
    QString query() const { return query_; }
    void setQuery(const QString &query);

    // Reads the recent projects and every summary again.
    void reload();
    QList<QuelboRecentProject> filteredProjects() const;
    QList<QuelboRecentProject> visibleProjects() const;
    std::optional<QString> summary(const QuelboRecentProject &project) const;

    // The description of the [project] table of the folder's pyproject.toml.
    static std::optional<QString> projectDescription(const QString &folderPath);
    // The text of a pyproject.toml's description (the rule above, on text).
    static std::optional<QString> projectDescriptionInText(const QString &text);

    // Opens a listed project; a folder that has gone since the list was read
    // only refreshes the list.
    void openProject(const QString &folderPath);
    void removeProject(const QString &bookmarkID) const { removeProjectAction_(bookmarkID); }
    void chooseProject() const { chooseProject_(); }

    // ---- New project -------------------------------------------------------
    NewProjectPanel newProjectPanel;
    FailureAlert failureAlert;
    // Asks for a folder, writes the project's files and opens it.
    void createNewPythonProject();
    // Where a new or cloned project is proposed: "Quelbo Projects" in the
    // user's documents, or the home folder when there is none to be made.
    static QString proposedProjectsFolder();
    // The project name for a folder name ("python-project" when nothing is left).
    static QString pyprojectName(const QString &folderName);
    static QString mainFileText();
    static QString pyprojectText(const QString &projectName);
    // Creates the folder and writes main.py and pyproject.toml where they are
    // missing, so files already there are kept; the failure's words otherwise.
    static std::expected<void, QString> writeNewProject(const QString &folderPath);

    static inline const QString defaultNewProjectName = QStringLiteral("My Python Project");

Q_SIGNALS:
    void changed();

private:
    QuelboRecentProjectStore &store_;
    QList<QuelboRecentProject> projects_;
    QHash<QString, QString> summaries_;
    QString query_;
    OpenAction openProjectAction_;
    RemoveAction removeProjectAction_;
    ChooseAction chooseProject_;
};
