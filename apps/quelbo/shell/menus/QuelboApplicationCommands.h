#pragma once

#include "QuelboMenuRules.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QuelboApplicationController;
enum class QuelboShortcutID;
class QAction;
class QMenu;
class QMenuBar;
class QuelboGitActionsController;
class QWidget;
class QWindow;
class QuelboWorkspaceModel;
class QuelboWorkspaceSession;

// The menu bar of one top-level window: File, Edit, View, Navigate, Code,
// Refactor, Run, Git, Window and Help. A project window's menus, and those
// of the panels detached from it, act on its workspace model; the
// launcher's have none, so their project items are off. Enabling and the titles that change follow the model: they are
// worked out again whenever it announces a change, because a disabled
// item's shortcut does not fire. Main thread only.
class QuelboApplicationCommands : public QObject {
    Q_OBJECT
public:
    // Gives `window` (a QMainWindow, or a widget with a layout) its menu bar.
    static QuelboApplicationCommands *install(QWidget *window, QuelboWorkspaceSession *session, QuelboApplicationController *delegate);

    QuelboApplicationCommands(QuelboWorkspaceSession *session, QuelboApplicationController *delegate, QWidget *window);
    ~QuelboApplicationCommands() override;

    QMenuBar *menuBar() const { return menuBar_; }
    QuelboWorkspaceModel *workspace() const;

    // Reads the model again and applies what it found.
    void refresh();
    // Enables items and sets the changing titles for these facts.
    void apply(const QuelboMenuFacts &facts);
    // Refills the submenus built from lists (recent projects, branches);
    // each does so itself when it opens.
    void rebuildLists();
    const QuelboMenuFacts &facts() const { return facts_; }

    // An item by its path of titles, e.g. {"Run", "Debugging Actions", "Step Over"};
    // none when there is no such item.
    QAction *item(const QStringList &path) const;
    // Every item with a key, with the keymap entry it took the key from
    // (an item with two keys is listed with each).
    struct KeyedItem {
        QStringList path;
        QAction *action;
        QuelboShortcutID shortcut;
    };
    QList<KeyedItem> keyedItems() const;

    // ---- Operations the items share -------------------------------------------
    // Asks for a name; the typed text without spaces and tabs around it, or
    // none when cancelled or blank.
    std::optional<QString> promptForName(const QString &title, const QString &message, const QString &defaultName);
    // Runs an operation on the window's model, when it has one.
    void startWorkspaceTask(const std::function<void(QuelboWorkspaceModel &)> &operation);
    void selectAdjacentTab(int offset);
    // The project overview of the window's project, above its project window.
    void showProjectOverview();

    // What the items ask of the user; tests answer in their place.
    using TextPrompt = std::function<std::optional<QString>(const QString &title, const QString &message, const QString &text)>;
    TextPrompt namePrompt;
    // The destination chosen for Save As, starting at the file's own folder and name.
    std::function<std::optional<QUrl>(const QUrl &file)> savePanel;
    // Hands an address to the desktop's browser; false when none took it.
    std::function<bool(const QUrl &)> openURL;

    // The manual's address; the host comes from "Quelbo.Help.ManualHost".
    static QUrl manualURL();

private:
    struct Entry {
        QAction *action;
        QuelboMenuRule rule;
        int parent; // index of the submenu's entry, -1 at the top
    };

    QMenu *addMenu(const QString &title);
    // `made`: a menu of a kind of its own to add, else a plain one is made.
    QMenu *addSubmenu(QMenu *menu, const QString &title, const QString &symbol, QuelboMenuRule rule, QMenu *made = nullptr);
    QAction *add(QMenu *menu, const QString &title, const QString &symbol, std::optional<QuelboShortcutID> key, QuelboMenuRule rule,
                 std::function<void()> action);
    // Gives an item with a key a second key of the keymap.
    void addSecondKey(QMenu *menu, QAction *item, QuelboShortcutID key);
    // The same with the window's model, when there is one.
    QAction *addOnModel(QMenu *menu, const QString &title, const QString &symbol, std::optional<QuelboShortcutID> key,
                        QuelboMenuRule rule, std::function<void(QuelboWorkspaceModel &)> action);
    int entryIndex(QMenu *menu) const;
    void scheduleRefresh();

    void buildFileMenu();
    void buildEditMenu();
    void buildViewMenu();
    void buildNavigateMenu();
    void buildCodeMenu();
    void buildRefactorMenu();
    void buildRunMenu();
    void buildGitMenu();
    void buildWindowMenu();
    void buildHelpMenu();
    void fillRecentProjects();
    void fillBranches();
    void fillWindowList();
    static void bringForward(QWindow *window);

    // Navigate
    void goToLine(QuelboWorkspaceModel &model);
    // File
    void newFile();
    void newFolder();
    void renameFile();
    // Edit: the standard items act on the widget with the keyboard focus.
    static void sendToFocusWidget(const char *slot);
    // Run
    // The selected file, or what the active run configuration runs.
    void debug(QuelboWorkspaceModel &model, bool currentFile);
    void evaluateExpression(QuelboWorkspaceModel &model);
    // Refactor
    void extract(bool method);
    void saveAs();
    // The window's Git actions, which its toolbar's Git menu uses too.
    QuelboGitActionsController &gitActions(QuelboWorkspaceModel &model);

    QPointer<QuelboGitActionsController> ownGitActions_;
    QPointer<QuelboWorkspaceSession> session_;
    QPointer<QuelboWorkspaceModel> model_;
    QPointer<QuelboApplicationController> delegate_;
    QWidget *window_;
    QMenuBar *menuBar_;
    QList<Entry> entries_;
    QList<KeyedItem> keyed_;
    QHash<QMenu *, QStringList> menuPaths_;
    QuelboMenuFacts facts_;
    QAction *runConfiguration_ = nullptr;
    QMenu *projectActions_ = nullptr;
    QList<std::pair<QuelboProjectTask, QAction *>> projectTaskItems_;
    QAction *debugConfiguration_ = nullptr;
    QAction *abort_ = nullptr;
    QAction *checkForUpdates_ = nullptr;
    QMenu *recentProjects_ = nullptr;
    QMenu *switchBranch_ = nullptr;
    QMenu *mergeBranch_ = nullptr;
    QMenu *windowMenu_ = nullptr;
    QList<QAction *> windowItems_; // the open-window list at the end of the Window menu
};
