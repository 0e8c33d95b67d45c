#pragma once

#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <QList>
#include <QUrl>

class QuelboEditorTabsModel;
class QuelboGitModel;
class QuelboGitWorkingTreeController;
class QuelboHelperStatusModel;
class QuelboLayoutModel;
class QuelboProjectSettingsModel;
class QuelboProjectStore;
class QuelboRunController;
class QuelboRunModel;
class QuelboTerminalsModel;
class QuelboWorkspaceWindowSurfaces;

class QMenu;
class QuelboChromeButton;
class QuelboGitActionsController;
class QuelboWindowIconButton;

// The bar across the top of a project window, below the system title bar:
// the project and Git menus, the run configuration menu with the run, stop
// and debug buttons, and the application settings.
class QuelboWorkspaceToolbar : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    struct Models {
        QUrl projectURL;
        // Whether the selected file can run as the current configuration.
        QuelboEditorTabsModel &tabs;
        // The run configurations the menu lists, and whether one runs.
        QuelboRunModel &run;
        // The debug surface's session, which the Stop button follows.
        QuelboTerminalsModel &terminals;
        // The branch the Git chip shows.
        QuelboGitModel &gitModel;
        QuelboHelperStatusModel &helper;
        // The configuration chosen, and the settings and clone sheets.
        QuelboProjectSettingsModel &projectSettings;
        QuelboLayoutModel &layout;
        // The last run configuration, checked in the menu.
        QuelboProjectStore &projectStore;
        QuelboRunController &execution;
        QuelboGitWorkingTreeController &workingTree;
        QuelboGitActionsController &git;
        QuelboWorkspaceWindowSurfaces &surfaces;
    };

    explicit QuelboWorkspaceToolbar(Models models, QWidget *parent = nullptr);

    // The recent projects the project menu lists: not this window's, at most six.
    static QList<QUrl> recentProjects(const QList<QUrl> &recent, const QUrl &projectURL);
    // The run configuration menu's items (titles, a divider as an empty
    // text, a leading "✓ " on the checked one).
    QStringList runMenuTitles() const;

    QuelboChromeButton *projectChip() const { return projectChip_; }
    QuelboChromeButton *gitChip() const { return gitChip_; }
    QuelboChromeButton *runMenuChip() const { return runChip_; }
    QuelboWindowIconButton *runButton() const { return runButton_; }
    QuelboWindowIconButton *debugButton() const { return debugButton_; }
    QuelboWindowIconButton *settingsButton() const { return settingsButton_; }
    QMenu *projectMenu() const { return projectMenu_; }
    QMenu *gitMenu() const { return gitMenu_; }
    QMenu *runMenu() const { return runMenu_; }

    void runOrStop();
    void debug();

    QSize sizeHint() const override { return {800, 46}; }

protected:
    void refresh() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fillProjectMenu();
    void fillRunMenu(QMenu *menu) const;

    Models models_;
    QuelboRunController &execution_;
    QuelboGitWorkingTreeController &workingTree_;
    QuelboGitActionsController &git_;
    QuelboWorkspaceWindowSurfaces &surfaces_;
    QuelboChromeButton *projectChip_;
    QuelboChromeButton *gitChip_;
    QuelboChromeButton *runChip_;
    QuelboWindowIconButton *runButton_;
    QuelboWindowIconButton *debugButton_;
    QuelboWindowIconButton *settingsButton_;
    QuelboChromeColors paintedInk_; // the bar itself is redrawn only when its colours change
    QMenu *projectMenu_;
    QMenu *gitMenu_;
    QMenu *runMenu_;
};
