/*
 * Builds the menu bar of one window and keeps its items in step with the workspace. The build
 * functions add items through add, addOnModel and addSubmenu, which record each action with its
 * rule and its parent's position in entries_. Signals of the session's models, and the opening of
 * a top-level menu, call refresh, which gathers the facts and passes them to apply to set states
 * and titles. The session may be null: the menus are still built, and their actions check for the
 * model before they use it. Recent projects, branches and open windows are listed when their menu
 * opens.
 */
#include "QuelboApplicationCommands.h"

#include "QuelboTextPrompt.h"

#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboDebugSessionModel.h"
#include "apps/quelbo/assistant/views/QuelboAssistantPanelWindow.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/project/QuelboProjectTask.h"
#include "apps/quelbo/project/status/QuelboProjectStatusStripContent.h"
#include "apps/quelbo/project/status/views/QuelboProjectStatusTaskButtons.h"
#include "apps/quelbo/project/QuelboRecentProjectStore.h"
#include "apps/quelbo/shell/QuelboApplicationController.h"
#include "apps/quelbo/shell/QuelboWindowRouter.h"
#include "apps/quelbo/workspace/chrome/QuelboFilterMenu.h"
#include "apps/quelbo/workspace/chrome/QuelboKeymap.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboProjectFileOperations.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceRegistry.h"
#include "apps/quelbo/workspace/panels/QuelboFindPanel.h"
#include "apps/quelbo/workspace/run/QuelboConsoleController.h"
#include "apps/quelbo/workspace/run/QuelboDebugController.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"
#include "apps/quelbo/workspace/run/QuelboToolRunController.h"
#include "apps/quelbo/vcs/model/QuelboGitController.h"
#include "apps/quelbo/vcs/model/QuelboGitWorkingTreeController.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceOperations.h"
#include "apps/quelbo/workspace/viewkit/QuelboProjectOverviewOpener.h"
#include "apps/quelbo/workspace/window/QuelboGitActionsController.h"
#include "apps/quelbo/workspace/window/QuelboProjectWindow.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceView.h"
#include "libs/platform/QuelboSettingsStore.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QWebEngineView>

namespace {

// Appends the single character U+2026, not three dots, so "New File" becomes "New File…". A path
// given to item() has to spell the title with that same character.
QString ellipsis(const char *title) { return QString::fromUtf8(title) + QChar(0x2026); }

// The project view showing `model`: the window's own, or, for a panel in a
// window of its own, the project window's.
QuelboWorkspaceView *workspaceView(QWidget *window, const QuelboWorkspaceModel &model)
{
    // The window's own view is taken without comparing models; the search through the other
    // windows starts only when it has none.
    if (auto *own = window->findChild<QuelboWorkspaceView *>())
        return own;
    for (QWidget *topLevel : QApplication::topLevelWidgets())
        for (auto *view : topLevel->findChildren<QuelboWorkspaceView *>())
            if (&view->model() == &model)
                return view;
    // Callers have to allow for null: the assistant chat then uses the menu's own window, and
    // evaluateExpression does nothing.
    return nullptr;
}

QString plainTitle(const QAction *action)
{
    // Works on a copy of the text, so the action keeps its accelerator: "&File" is compared as
    // "File" while the bar still shows the underlined letter.
    QString text = action->text();
    return text.remove(QLatin1Char('&'));
}

QWebEnginePage::WebAction webAction(const char *slot)
{
    // The byte array makes the comparisons below go by content; comparing the bare pointers would
    // not.
    const QByteArray name(slot);
    if (name == "undo")
        return QWebEnginePage::Undo;
    if (name == "redo")
        return QWebEnginePage::Redo;
    if (name == "cut")
        return QWebEnginePage::Cut;
    if (name == "copy")
        return QWebEnginePage::Copy;
    if (name == "paste")
        return QWebEnginePage::Paste;
    // Whatever is not listed above ends here, which is how "selectAll" is served. A new slot name
    // in the Edit menu needs its own line above, or it would select the whole page.
    return QWebEnginePage::SelectAll;
}

} // namespace

QuelboApplicationCommands *QuelboApplicationCommands::install(QWidget *window, QuelboWorkspaceSession *session, QuelboApplicationController *delegate)
{
    // The commands object is a child of the window and is deleted with it, so the caller keeps the
    // returned pointer without owning it. A window that is neither a QMainWindow nor has a layout
    // still gets the object and its menu bar as a child, but the bar is not placed in any layout.
    auto *commands = new QuelboApplicationCommands(session, delegate, window);
    if (auto *main = qobject_cast<QMainWindow *>(window))
        main->setMenuBar(commands->menuBar());
    else if (window->layout())
        window->layout()->setMenuBar(commands->menuBar());
    return commands;
}

QuelboApplicationCommands::QuelboApplicationCommands(QuelboWorkspaceSession *session, QuelboApplicationController *delegate, QWidget *window)
    : QObject(window)
    , session_(session)
    , model_(session ? &session->model() : nullptr)
    , delegate_(delegate)
    , window_(window)
    , menuBar_(new QMenuBar(window))
{
    // This prompt and the two functions after it are held as members, and the code that calls them
    // checks first that they are set. The answer comes back directly, so the user may take any
    // time, and close the window, before the call returns; callers look at model_ again
    // afterwards.
    namePrompt = [this](const QString &title, const QString &message, const QString &text) {
        return QuelboTextPrompt::ask(window_, {title, message, text, QString(), title, 260});
    };
    // Opens in the file's own folder with its name filled in: for /work/app/main.py the folder is
    // /work/app and the name main.py. Cancelling gives no value, which saveAs takes as nothing to
    // do.
    savePanel = [this](const QUrl &file) -> std::optional<QUrl> {
        QFileDialog panel(window_, QStringLiteral("Save As"));
        panel.setAcceptMode(QFileDialog::AcceptSave);
        panel.setFileMode(QFileDialog::AnyFile);
        panel.setDirectory(QFileInfo(file.toLocalFile()).absolutePath());
        panel.selectFile(QFileInfo(file.toLocalFile()).fileName());
        if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
            return std::nullopt;
        return QUrl::fromLocalFile(panel.selectedFiles().constFirst());
    };
    // The result matters: the Help item shows the address in a message when this returns false.
    openURL = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

    // The calls give the order of the menus in the bar. They all have to come before the loop over
    // the menu bar's actions and the first refresh below, because apply uses items such as
    // runConfiguration_, abort_ and checkForUpdates_ without checking that they exist.
    buildFileMenu();
    buildEditMenu();
    buildViewMenu();
    buildNavigateMenu();
    buildCodeMenu();
    buildRefactorMenu();
    buildRunMenu();
    buildGitMenu();
    buildWindowMenu();
    buildHelpMenu();

    // The model was taken from the session, so a model here means there is a session as well, and
    // session_ is used unchecked in this block.
    if (model_) {
        // The items follow every part of the window they act on, but not
        // its output.
        connect(&session_->parts().editorTabs, &QuelboEditorTabsModel::selectedFileChanged, this, &QuelboApplicationCommands::refresh);
        connect(&session_->parts().editorTabs, &QuelboEditorTabsModel::tabsChanged, this, &QuelboApplicationCommands::refresh);
        connect(&session_->parts().editorTabs, &QuelboEditorTabsModel::viewModeChanged, this, &QuelboApplicationCommands::refresh);
        connect(&session_->parts().documentState, &QuelboDocumentStateModel::dirtyChanged, this, &QuelboApplicationCommands::refresh);
        connect(&model_->debugger(), &QuelboDebugSessionModel::stateChanged, this, &QuelboApplicationCommands::refresh);
        connect(model_, &QuelboWorkspaceModel::rootsChanged, this, &QuelboApplicationCommands::refresh);
        connect(model_, &QuelboWorkspaceModel::clipboardChanged, this, &QuelboApplicationCommands::refresh);
        connect(&session_->parts().editorBridge, &QuelboActiveEditor::engineChanged, this, &QuelboApplicationCommands::refresh);
        connect(&session_->parts().gitModel, &QuelboGitModel::changed, this, &QuelboApplicationCommands::refresh);
        connect(&session_->parts().helperStatus, &QuelboHelperStatusModel::changed, this, &QuelboApplicationCommands::refresh);
        connect(&model_->runModel(), &QuelboRunModel::changed, this, &QuelboApplicationCommands::refresh);
        connect(&model_->terminalsModel(), &QuelboTerminalsModel::revisionChanged, this, &QuelboApplicationCommands::refresh);
        connect(&model_->toolResults(), &QuelboToolResultsModel::changed, this, &QuelboApplicationCommands::refresh);
        connect(&session_->parts().navigationModel, &QuelboNavigationModel::changed, this, &QuelboApplicationCommands::refresh);
        connect(&model_->editorActions(), &QuelboEditorActionsModel::changed, this, &QuelboApplicationCommands::refresh);
    }
    // This stands outside the block above because a window without a session can still have a
    // delegate, and its update item has to follow that.
    if (delegate_)
        connect(delegate_, &QuelboApplicationController::canCheckForUpdatesChanged, this, &QuelboApplicationCommands::refresh);
    // What no signal announces (the editor engine, the application's hooks)
    // is read again whenever a menu opens.
    for (QAction *top : menuBar_->actions())
        if (QMenu *menu = top->menu())
            connect(menu, &QMenu::aboutToShow, this, &QuelboApplicationCommands::refresh);
    // Until this first call the items are in the state Qt gives a new action, which is enabled,
    // and the two configuration items have no title.
    refresh();
}

QuelboApplicationCommands::~QuelboApplicationCommands() = default;

// Null when the commands were made without a session.
QuelboWorkspaceModel *QuelboApplicationCommands::workspace() const { return model_; }

// ---- Building ------------------------------------------------------------------

QMenu *QuelboApplicationCommands::addMenu(const QString &title)
{
    // The bar shows what menuBarTitle makes of the title, while menuPaths_ keeps the plain one,
    // from which the paths of the keyed items grow. A top-level menu gets no row in entries_, so
    // the items directly in it have no parent to inherit a disabled state from.
    QMenu *menu = menuBar_->addMenu(QuelboMenuRules::menuBarTitle(title));
    menuPaths_.insert(menu, {title});
    return menu;
}

int QuelboApplicationCommands::entryIndex(QMenu *menu) const
{
    // A submenu is found by the action that opens it. The position stays valid because rows are
    // only appended to entries_ here and never removed or moved.
    for (int index = 0; index < entries_.size(); ++index)
        if (entries_[index].action == menu->menuAction())
            return index;
    // Means a top-level menu, or one not recorded; apply reads a negative parent as "nothing above
    // can turn this off".
    return -1;
}

QMenu *QuelboApplicationCommands::addSubmenu(QMenu *menu, const QString &title, const QString &symbol, QuelboMenuRule rule,
                                             QMenu *made)
{
    // A caller that needs a special kind of menu passes it in made, as the two branch lists do
    // with their filter menu. It then gets the title and icon here, so both ways lead to the same
    // result and the same bookkeeping.
    QMenu *sub = made;
    if (sub) {
        sub->setTitle(title);
        sub->setIcon(QuelboWindowIconButton::menuIcon(symbol, menuBar_));
        menu->addMenu(sub);
    } else {
        sub = menu->addMenu(QuelboWindowIconButton::menuIcon(symbol, menuBar_), title);
    }
    // The value taken from menuPaths_ is a copy, so the parent's own path does not grow. Browse,
    // for example, gets View, Tool Windows, Browse, while Tool Windows keeps its two parts.
    menuPaths_.insert(sub, menuPaths_.value(menu) << title);
    // The row is appended before the caller can add anything to the submenu, so a parent always
    // stands before its children in entries_. The single pass in apply depends on that order.
    entries_.append({sub->menuAction(), rule, entryIndex(menu)});
    return sub;
}

QAction *QuelboApplicationCommands::add(QMenu *menu, const QString &title, const QString &symbol, std::optional<QuelboShortcutID> key,
                                        QuelboMenuRule rule, std::function<void()> action)
{
    // The menu owns the new action; the pointers kept in entries_ and keyed_ and the one returned
    // do not.
    QAction *item = menu->addAction(title);
    if (!symbol.isEmpty())
        item->setIcon(QuelboWindowIconButton::menuIcon(symbol, menuBar_));
    if (key) {
        item->setShortcut(QuelboKeymap::sequence(*key));
        // The key works while the window of this menu bar is active, so several project windows
        // can each have the same key without clashing.
        item->setShortcutContext(Qt::WindowShortcut);
        // Notes the item with its full path, such as File, Save. keyedItems corrects the last part
        // later for items whose title changes.
        keyed_.append({menuPaths_.value(menu) << title, item, *key});
    }
    // An item may be added with an empty function; choosing it then does nothing. With this object
    // as the receiver, the connection ends when the commands go.
    connect(item, &QAction::triggered, this, [action = std::move(action)] {
        if (action)
            action();
    });
    // The rule is not tested here; apply does that, so a new item is enabled until the next
    // refresh.
    entries_.append({item, rule, entryIndex(menu)});
    return item;
}

void QuelboApplicationCommands::addSecondKey(QMenu *menu, QAction *item, QuelboShortcutID key)
{
    // The menu shows the first key; both run the item.
    item->setShortcuts(item->shortcuts() << QuelboKeymap::sequence(key));
    // The item now has two rows in keyed_, with the same path and different keys, so a reader of
    // keyedItems must not take a path as unique.
    keyed_.append({menuPaths_.value(menu) << item->text(), item, key});
}

QAction *QuelboApplicationCommands::addOnModel(QMenu *menu, const QString &title, const QString &symbol, std::optional<QuelboShortcutID> key,
                                               QuelboMenuRule rule, std::function<void(QuelboWorkspaceModel &)> action)
{
    // Every item checks the model again when chosen: the window may be
    // closing between the last refresh and the choice.
    return add(menu, title, symbol, key, rule, [this, action = std::move(action)] {
        // The action runs directly within the click. Work that should begin only after the menu
        // has finished goes through startWorkspaceTask instead, which queues it.
        if (model_)
            action(*model_);
    });
}

void QuelboApplicationCommands::buildFileMenu()
{
    using I = QuelboShortcutID;
    using R = QuelboMenuRule;
    QMenu *file = addMenu(QStringLiteral("File"));
    // New File is offered without a workspace too, since newFile can turn to the active workspace
    // or the launcher. New Folder has no such way out and therefore follows the workspace.
    add(file, ellipsis("New File"), QuelboIcon("doc.badge.plus"), I::newFile, R::always, [this] { newFile(); });
    add(file, ellipsis("New Folder"), QuelboIcon("folder.badge.plus"), std::nullopt, R::workspaceFocused, [this] { newFolder(); });
    add(file, ellipsis("Open Project"), QuelboIcon("folder"), I::openProject, R::always, [this] {
        if (delegate_)
            delegate_->openProjectPanel();
    });
    add(file, QStringLiteral("Show Project Launcher"), QuelboIcon("square.grid.2x2"), I::showProjectLauncher, R::always,
        [] { QuelboWindowRouter::shared().showLauncher(); });
    // Empty until it is first opened or rebuildLists runs. As it is read again at each opening,
    // nothing has to announce a change in the recent projects.
    recentProjects_ = addSubmenu(file, QStringLiteral("Recent Projects"), QuelboIcon("clock.arrow.circlepath"), R::always);
    connect(recentProjects_, &QMenu::aboutToShow, this, &QuelboApplicationCommands::fillRecentProjects);
    file->addSeparator();
    // Like most actions below, this one holds a copy of session_ taken now and uses it unchecked.
    // That rests on addOnModel, which runs an action only while there is a model. The selected
    // file is still tested, because the selection may have changed since the last refresh.
    addOnModel(file, QStringLiteral("Close Tab"), QuelboIcon("xmark"), I::closeTab, R::fileSelected, [session = session_](QuelboWorkspaceModel &) {
        if (const auto selected = session->parts().editorTabs.selectedFileURL())
            session->parts().editorTabs.closeFile(*selected);
    });
    // Saving is queued, so it starts from the event loop once the click has been handled, and is
    // dropped if the model is gone by then.
    add(file, QStringLiteral("Save"), QuelboIcon("square.and.arrow.down"), I::save, R::fileSelected,
        [this] { startWorkspaceTask([session = session_](QuelboWorkspaceModel &) { session->parts().documentSaving.saveSelectedFile(false); }); });
    add(file, ellipsis("Save As"), QuelboIcon("square.and.arrow.down.on.square"), I::saveAs, R::fileSelected, [this] { saveAs(); });
    addOnModel(file, QStringLiteral("Reload From Disk"), QuelboIcon("arrow.clockwise"), std::nullopt, R::fileSelected,
               [session = session_](QuelboWorkspaceModel &) { session->parts().fileOperations.requestReloadFromDisk(); });
    add(file, ellipsis("Rename File"), QuelboIcon("pencil"), std::nullopt, R::fileSelected, [this] { renameFile(); });
    // The tab's "Show Local History", for the file being edited: its saved
    // versions are compared with the unsaved text as it stands.
    addOnModel(file, QStringLiteral("Show Local History"), QuelboIcon("clock.arrow.circlepath"), std::nullopt, R::fileSelected,
               [this](QuelboWorkspaceModel &) {
                   // Three things have to be there: a selected file, the surfaces and a local
                   // history surface among them. If one is missing the item does nothing, because
                   // the rule covers only the selected file.
                   const auto selected = session_->parts().editorTabs.selectedFileURL();
                   if (!selected || !session_->surfaces() || !session_->surfaces()->localHistory)
                       return;
                   session_->services().workingTree().showLocalHistory(
                       QUrl::fromLocalFile(QuelboTextUtil::standardizedPath(*selected)));
               });
    file->addSeparator();
    addOnModel(file, ellipsis("Project Settings"), QuelboIcon("gearshape"), I::projectSettings, R::workspaceFocused,
               [session = session_](QuelboWorkspaceModel &) { QuelboWorkspaceOperations::showProjectSettings(session->parts().projectSettingsModel); });
    addOnModel(file, QStringLiteral("Prepare Project Environment"), QuelboIcon("shippingbox"), std::nullopt, R::workspaceFocused,
               [session = session_](QuelboWorkspaceModel &) { QuelboWorkspaceOperations::prepareProjectEnvironment(*session); });
    // Queued like Save, while the two project items above act within the click.
    add(file, QStringLiteral("Refresh Project Environment"), QuelboIcon("arrow.triangle.2.circlepath"), std::nullopt, R::workspaceFocused, [this] {
        startWorkspaceTask([session = session_](QuelboWorkspaceModel &) { session->execution().refreshPackages(); });
    });
    // Linux keeps the application's settings and quitting in the File menu.
    file->addSeparator();
    add(file, ellipsis("Settings"), QuelboIcon("gearshape"), I::settings, R::settingsAvailable, [this] {
        if (delegate_)
            delegate_->showSettings();
    });
    // With a delegate the quit goes through its terminate; a window made without one ends the
    // event loop directly, so the item works in both cases.
    add(file, QStringLiteral("Quit Quelbo"), QString(), I::quit, R::always, [this] {
        if (delegate_)
            delegate_->terminate();
        else
            QApplication::quit();
    });
}

void QuelboApplicationCommands::buildEditMenu()
{
    using I = QuelboShortcutID;
    using R = QuelboMenuRule;
    QMenu *edit = addMenu(QStringLiteral("Edit"));
    // The pasteboard group acts on whatever has the keyboard focus; widgets
    // that edit text hear these keys themselves first.
    add(edit, QStringLiteral("Undo"), QString(), I::undo, R::always, [] { sendToFocusWidget("undo"); });
    add(edit, QStringLiteral("Redo"), QString(), I::redo, R::always, [] { sendToFocusWidget("redo"); });
    edit->addSeparator();
    // These strings are names of slots, not labels. sendToFocusWidget turns "cut" into the
    // signature "cut()" for an ordinary widget, and webAction translates the same string for a web
    // page, so a change of spelling breaks both ways.
    add(edit, QStringLiteral("Cut"), QString(), I::cut, R::always, [] { sendToFocusWidget("cut"); });
    add(edit, QStringLiteral("Copy"), QString(), I::copy, R::always, [] { sendToFocusWidget("copy"); });
    add(edit, QStringLiteral("Paste"), QString(), I::paste, R::always, [] { sendToFocusWidget("paste"); });
    add(edit, QStringLiteral("Select All"), QString(), I::selectAll, R::always, [] { sendToFocusWidget("selectAll"); });

    // Makes an item that sends a fixed command to the editor. The name goes to performCommand
    // exactly as written, so the mix of lower case ("findnext") and camel case ("extendSelection")
    // has to stay as it is.
    const auto command = [this](QMenu *menu, const QString &title, const QString &symbol, std::optional<QuelboShortcutID> key,
                                QuelboMenuRule rule, const char *name) {
        addOnModel(menu, title, symbol, key, rule,
                   [name = QString::fromLatin1(name), session = session_](QuelboWorkspaceModel &) { session->parts().editorBridge.performCommand(name); });
    };
    edit->addSeparator();
    command(edit, QStringLiteral("Join Lines"), QuelboIcon("arrow.triangle.merge"), I::joinLines, R::fileSelected, "joinlines");
    command(edit, QStringLiteral("Toggle Case"), QuelboIcon("textformat"), std::nullopt, R::fileSelected, "togglecase");
    command(edit, QStringLiteral("Extend Selection"), QuelboIcon("selection.pin.in.out"), std::nullopt, R::fileSelected, "extendSelection");
    command(edit, QStringLiteral("Shrink Selection"), QuelboIcon("arrow.down.right.and.arrow.up.left"), std::nullopt, R::fileSelected,
            "shrinkSelection");
    // This item has another rule than its neighbours, so it can be off while they are on.
    command(edit, QStringLiteral("Toggle Column Selection"), QuelboIcon("rectangle.split.3x1"), std::nullopt, R::webEditorFileSelected,
            "toggleBlockSelection");
    edit->addSeparator();
    command(edit, ellipsis("Find"), QuelboIcon("magnifyingglass"), I::find, R::fileSelected, "find");
    command(edit, QStringLiteral("Find Next"), QuelboIcon("chevron.down"), I::findNext, R::fileSelected, "findnext");
    command(edit, QStringLiteral("Find Previous"), QuelboIcon("chevron.up"), I::findPrevious, R::fileSelected, "findprevious");
    command(edit, ellipsis("Replace"), QuelboIcon("arrow.left.arrow.right"), I::replace, R::fileSelected, "replace");
}

void QuelboApplicationCommands::buildViewMenu()
{
    using I = QuelboShortcutID;
    using R = QuelboMenuRule;
    using P = QuelboWorkspacePanelID;
    using S = QuelboResultsSurface;
    QMenu *view = addMenu(QStringLiteral("View"));
    // Most items under this submenu have the rule R::always, which does not make them available at
    // all times: apply also asks the parent, so with Tool Windows off everything below it is off.
    // Their conditions therefore stand in one place, here.
    QMenu *tools = addSubmenu(view, QStringLiteral("Tool Windows"), QuelboIcon("macwindow"), R::workspaceFocused);
    addOnModel(view, QStringLiteral("Toggle Sidebar"), QuelboIcon("sidebar.left"), I::toggleSidebar, R::workspaceFocused,
               [session = session_](QuelboWorkspaceModel &) { session->parts().layoutModel.toggleSidebar(); });
    // Added without addOnModel because showProjectOverview tests the session itself.
    add(view, QStringLiteral("Project Overview"), QuelboIcon("info.circle"), std::nullopt, R::workspaceFocused,
        [this] { showProjectOverview(); });

    // A tool window chosen here takes the keyboard, as the user chose it to
    // work in it; the window this menu bar belongs to shows it.
    const auto shownIn = [window = QPointer<QWidget>(window_)]() -> QuelboWorkspaceView * {
        // The guarded pointer turns null when the window has been destroyed, and the callers then
        // leave the focus alone.
        if (!window)
            return nullptr;
        // The window can be the view itself, which findChild would miss since it looks only at
        // descendants.
        auto *own = qobject_cast<QuelboWorkspaceView *>(window.data());
        return own ? own : window->findChild<QuelboWorkspaceView *>();
    };
    // Makes an item for a side panel in two steps: the layout model reveals the panel, then the
    // view moves the keyboard into it. The order matters, as there is nothing to enter before the
    // panel is revealed. Without a view only the first step happens.
    const auto panel = [this, shownIn](QMenu *menu, const QString &title, const QString &symbol, std::optional<QuelboShortcutID> key, P id) {
        addOnModel(menu, title, symbol, key, R::always, [id, shownIn, session = session_](QuelboWorkspaceModel &) {
            session->parts().layoutModel.revealPanel(id);
            if (QuelboWorkspaceView *shown = shownIn())
                shown->enterToolWindow(id);
        });
    };
    // The same for the results area, whose surfaces have identifiers of their own; they are
    // converted to a panel identifier for the view. It takes no key, so surfaces added through it
    // have no shortcut.
    const auto surface = [this, shownIn](QMenu *menu, const QString &title, const QString &symbol, S id) {
        addOnModel(menu, title, symbol, std::nullopt, R::always, [id, shownIn, session = session_](QuelboWorkspaceModel &) {
            session->parts().layoutModel.showResultsSurface(id);
            if (QuelboWorkspaceView *shown = shownIn())
                shown->enterToolWindow(QuelboWorkspacePanelIDs::fromResultsSurface(id));
        });
    };
    // The same for the right column. The view is not told which surface to enter, because the
    // layout model has just chosen what the column shows.
    const auto column = [this, shownIn](QMenu *menu, const QString &title, const QString &symbol, std::optional<QuelboShortcutID> key,
                                     QuelboRightColumnSurface id) {
        addOnModel(menu, title, symbol, key, R::always, [id, shownIn, session = session_](QuelboWorkspaceModel &) {
            session->parts().layoutModel.showRightColumn(id);
            if (QuelboWorkspaceView *shown = shownIn())
                shown->enterRightColumn();
        });
    };

    QMenu *browse = addSubmenu(tools, QStringLiteral("Browse"), QuelboIcon("sidebar.left"), R::always);
    addOnModel(browse, QStringLiteral("Search Workspace"), QuelboIcon("magnifyingglass"), I::searchWorkspace, R::always,
               [window = QPointer<QWidget>(window_), session = session_](QuelboWorkspaceModel &) {
                   session->parts().layoutModel.revealPanel(P::search);
                   // The key is the panel's "Find in Project": what is typed next is the
                   // query. The panel may come only with the window's next refresh.
                   QTimer::singleShot(0, window, [window] {
                       // Both may be missing by now: the window may have closed, or the panel may
                       // not have been made yet. The focus then stays where it was.
                       if (auto *find = window ? window->findChild<QuelboFindPanel *>() : nullptr)
                           find->focusSearchField();
                   });
               });
    panel(browse, QStringLiteral("Project Files"), QuelboIcon("folder"), std::nullopt, P::project);
    panel(browse, QStringLiteral("Code Structure"), QuelboIcon("list.bullet.indent"), std::nullopt, P::structure);
    panel(browse, QStringLiteral("Bookmarks"), QuelboIcon("bookmark"), std::nullopt, P::bookmarks);
    browse->addSeparator();
    // Shows the preview; choosing it again leaves the file in preview.
    addOnModel(browse, QStringLiteral("HTML / Markdown Preview"), QuelboIcon("eye"), std::nullopt, R::previewableFileSelected,
               [session = session_](QuelboWorkspaceModel &) { session->parts().editorTabs.setEditorViewMode(QuelboEditorViewMode::preview, session->parts().editorTabs.selectedFileURL()); });

    // The items in this group open results surfaces and start nothing themselves; running is the
    // Run menu's part.
    QMenu *execute = addSubmenu(tools, QStringLiteral("Execute"), QuelboIcon("play.rectangle"), R::always);
    surface(execute, QStringLiteral("Run Output"), QuelboIcon("text.alignleft"), S::run);
    surface(execute, QStringLiteral("Tests"), QuelboIcon("checkmark.diamond"), S::tests);
    surface(execute, QStringLiteral("Coverage"), QuelboIcon("chart.pie"), S::coverage);
    surface(execute, QStringLiteral("Diagnostics"), QuelboIcon("exclamationmark.triangle"), S::problems);
    surface(execute, QStringLiteral("Python Console"), QuelboIcon("terminal"), S::console);
    surface(execute, QStringLiteral("Terminal"), QuelboIcon("terminal"), S::terminal);

    // Three of the helpers meet here, because these tools live in different places: the side
    // panel, the results area and the right column.
    QMenu *systems = addSubmenu(tools, QStringLiteral("Project Systems"), QuelboIcon("square.stack.3d.up"), R::always);
    column(systems, QStringLiteral("AI Assistant"), QuelboIcon("sparkles"), I::aiAssistant, QuelboRightColumnSurface::assistant);
    panel(systems, QStringLiteral("Commit"), QuelboIcon("checkmark.seal"), std::nullopt, P::commit);
    surface(systems, QStringLiteral("Packages"), QuelboIcon("shippingbox"), S::packages);
    column(systems, QStringLiteral("Services"), QuelboIcon("server.rack"), std::nullopt, QuelboRightColumnSurface::services);
    column(systems, QStringLiteral("Ollama"), QuelboIcon("cpu"), std::nullopt, QuelboRightColumnSurface::ollama);
    surface(systems, QStringLiteral("Git Log"), QuelboIcon("clock.arrow.circlepath"), S::gitLog);
    panel(systems, QStringLiteral("Learn"), QuelboIcon("book"), std::nullopt, P::learn);
}

void QuelboApplicationCommands::showProjectOverview()
{
    // The function that shows the overview is registered from elsewhere; while none is registered
    // the item does nothing.
    const auto &show = QuelboProjectOverviewOpener::registered();
    if (!session_ || !show)
        return;
    // Above the project window, also when asked from one of its detached panels.
    QWidget *owner = window_;
    // The project window is recognised by its session, not its position in the list. If no project
    // window has this session, the owner stays the window of this menu bar.
    for (QWidget *topLevel : QApplication::topLevelWidgets())
        if (auto *project = qobject_cast<class QuelboProjectWindow *>(topLevel); project && &project->session() == session_)
            owner = project;
    show(*session_, owner);
}

void QuelboApplicationCommands::buildNavigateMenu()
{
    using I = QuelboShortcutID;
    using R = QuelboMenuRule;
    using Mode = QuelboNavigationPaletteMode;
    QMenu *navigate = addMenu(QStringLiteral("Navigate"));
    // The palette items differ only in title, key, rule and mode. Choosing one sets the mode in
    // the navigation model and leaves the rest to whatever follows that model.
    const auto palette = [this, navigate](const QString &title, const QString &symbol, QuelboShortcutID key, QuelboMenuRule rule, Mode mode) {
        addOnModel(navigate, title, symbol, key, rule, [mode, session = session_](QuelboWorkspaceModel &) { session->parts().navigationModel.setPaletteMode(mode); });
    };
    palette(ellipsis("Go to File"), QuelboIcon("doc.text.magnifyingglass"), I::goToFile, R::workspaceFocused, Mode::file);
    palette(ellipsis("Go to Symbol"), QuelboIcon("number.square"), I::goToSymbol, R::fileSelected, Mode::symbol);
    palette(ellipsis("Recent Files"), QuelboIcon("clock"), I::recentFiles, R::recentFiles, Mode::recent);
    navigate->addSeparator();
    addOnModel(navigate, QStringLiteral("Back"), QuelboIcon("chevron.backward"), I::navigateBack, R::backHistory,
               [session = session_](QuelboWorkspaceModel &) { session->parts().navigationModel.navigateBack(); });
    addOnModel(navigate, QStringLiteral("Forward"), QuelboIcon("chevron.forward"), I::navigateForward, R::forwardHistory,
               [session = session_](QuelboWorkspaceModel &) { session->parts().navigationModel.navigateForward(); });
    navigate->addSeparator();
    addOnModel(navigate, QStringLiteral("Go to Definition"), QuelboIcon("arrow.right.to.line"), std::nullopt, R::fileSelected,
               [session = session_](QuelboWorkspaceModel &) { session->parts().editorBridge.performCommand(QStringLiteral("projectGoToDefinition")); });
    addOnModel(navigate, QStringLiteral("Find References"), QuelboIcon("link"), I::findReferences, R::fileSelected, [session = session_](QuelboWorkspaceModel &m) {
        // The rule lets any selected file through, so for a file that is not Python the key gives
        // a message instead of seeming dead.
        if (session->parts().editorTabs.isSelectedFilePython())
            session->parts().editorBridge.performCommand(QStringLiteral("projectFindReferences"));
        else
            m.setErrorMessage(QStringLiteral("Select a Python file and place the cursor on a symbol first."));
    });
    navigate->addSeparator();
    // Next and Previous share one function; the flag gives the direction, true for forward.
    addOnModel(navigate, QStringLiteral("Next Problem"), QuelboIcon("arrow.down.circle"), I::nextProblem, R::diagnostics,
               [session = session_](QuelboWorkspaceModel &) { session->parts().editorActions.goToAdjacentDiagnostic(true); });
    addOnModel(navigate, QStringLiteral("Previous Problem"), QuelboIcon("arrow.up.circle"), I::previousProblem, R::diagnostics,
               [session = session_](QuelboWorkspaceModel &) { session->parts().editorActions.goToAdjacentDiagnostic(false); });
    navigate->addSeparator();
    addOnModel(navigate, ellipsis("Go to Line"), QuelboIcon("arrow.right.to.line"), I::goToLine, R::fileSelected,
               [this](QuelboWorkspaceModel &m) { goToLine(m); });
    addOnModel(navigate, QStringLiteral("Add Bookmark"), QuelboIcon("bookmark"), I::addBookmark, R::fileSelected,
               [session = session_](QuelboWorkspaceModel &) { session->parts().bookmarksModel.addBookmarkAtCursor(); });
}

// Asks for "line" or "line:column" and puts the caret there in the selected file.
void QuelboApplicationCommands::goToLine(QuelboWorkspaceModel &model)
{
    // The file is copied before the question is asked, so the caret goes to the file that was
    // selected then, even if the selection changes while the prompt is open.
    const std::optional<QUrl> file = model.editorTabs().selectedFileURL();
    if (!file || !namePrompt)
        return;
    const auto &status = model.documentState().editorStatus();
    const std::optional<QString> answer =
        namePrompt(QStringLiteral("Go to Line"), QStringLiteral("Line number, or line:column."),
                   QStringLiteral("%1:%2").arg(std::max<qint64>(1, status.line)).arg(std::max<qint64>(1, status.column)));
    if (!answer)
        return;
    const QStringList parts = answer->trimmed().split(u':');
    bool lineOK = false;
    // Starts as true because an answer without a colon has no column to parse; otherwise "42"
    // would be refused.
    bool columnOK = true;
    const qint64 line = parts.value(0).trimmed().toLongLong(&lineOK);
    const qint64 column = parts.size() > 1 ? parts.value(1).trimmed().toLongLong(&columnOK) : 1;
    // Only the form and the lower limit are checked. Whether the file has that many lines is left
    // to the editor bridge.
    if (!lineOK || !columnOK || parts.size() > 2 || line < 1 || column < 1) {
        model.setErrorMessage(QStringLiteral("\"%1\" is not a line number.").arg(answer->trimmed()));
        return;
    }
    session_->parts().editorBridge.reveal(*file, line, column);
}

void QuelboApplicationCommands::buildCodeMenu()
{
    using I = QuelboShortcutID;
    using R = QuelboMenuRule;
    QMenu *code = addMenu(QStringLiteral("Code"));
    // Unlike its namesake in the Edit menu, this helper fixes the menu and the rule: each command
    // added through it needs a selected file.
    const auto command = [this, code](const QString &title, const QString &symbol, std::optional<QuelboShortcutID> key, const char *name) {
        addOnModel(code, title, symbol, key, R::fileSelected,
                   [name = QString::fromLatin1(name), session = session_](QuelboWorkspaceModel &) { session->parts().editorBridge.performCommand(name); });
    };
    // This item and the next call the same function; the flag separates them, false for
    // reformatting and true for the imports.
    addOnModel(code, QStringLiteral("Reformat Code"), QuelboIcon("wand.and.stars"), I::reformatCode, R::canTransform,
               [session = session_](QuelboWorkspaceModel &) { session->parts().editorActions.optimizeImports(false); });
    addOnModel(code, QStringLiteral("Optimize Imports"), QuelboIcon("list.number"), I::optimizeImports, R::canTransform,
               [session = session_](QuelboWorkspaceModel &) { session->parts().editorActions.optimizeImports(true); });
    code->addSeparator();
    command(QStringLiteral("Complete Symbol"), QuelboIcon("sparkle"), I::completeSymbol, "startAutocomplete");
    command(QStringLiteral("Add Selection for Next Occurrence"), QuelboIcon("plus.rectangle.on.rectangle"), I::addSelectionForNextOccurrence,
            "selectNextOccurrence");
    command(QStringLiteral("Select All Occurrences"), QuelboIcon("rectangle.on.rectangle"), std::nullopt, "selectAllOccurrences");
    code->addSeparator();
    command(QStringLiteral("Quick Documentation"), QuelboIcon("questionmark.circle"), std::nullopt, "projectQuickDocumentation");
    code->addSeparator();
    command(QStringLiteral("Toggle Fold"), QuelboIcon("chevron.up.chevron.down"), std::nullopt, "toggleFold");
    command(QStringLiteral("Unfold All"), QuelboIcon("arrow.up.left.and.arrow.down.right"), std::nullopt, "unfoldAll");
    code->addSeparator();
    command(QStringLiteral("Toggle Line Comment"), QuelboIcon("text.bubble"), I::toggleLineComment, "togglecomment");
    command(QStringLiteral("Duplicate Line or Selection"), QuelboIcon("plus.square.on.square"), I::duplicateLineOrSelection, "duplicateSelection");
    command(QStringLiteral("Move Line Up"), QuelboIcon("arrow.up"), std::nullopt, "movelinesup");
    command(QStringLiteral("Move Line Down"), QuelboIcon("arrow.down"), std::nullopt, "movelinesdown");
}

void QuelboApplicationCommands::buildRefactorMenu()
{
    using R = QuelboMenuRule;
    QMenu *refactor = addMenu(QStringLiteral("Refactor"));
    addOnModel(refactor, ellipsis("Rename Symbol"), QuelboIcon("pencil"), std::nullopt, R::fileSelected,
               [session = session_](QuelboWorkspaceModel &) { session->parts().editorBridge.performCommand(QStringLiteral("projectRenameSymbol")); });
    refactor->addSeparator();
    // Both extract items share one function, with false for a variable and true for a method. It
    // asks for the name itself, so neither needs addOnModel.
    add(refactor, ellipsis("Extract Variable"), QuelboIcon("arrow.up.right.square"), std::nullopt, R::canTransform,
        [this] { extract(false); });
    add(refactor, ellipsis("Extract Method"), QuelboIcon("function"), std::nullopt, R::canTransform, [this] { extract(true); });
}

void QuelboApplicationCommands::buildRunMenu()
{
    using I = QuelboShortcutID;
    using R = QuelboMenuRule;
    // Items run only while the model is there, and with it its session.
    const auto exec = [session = session_](QuelboWorkspaceModel &) -> QuelboRunController & {
        // The model passed in is not read. Having to pass one means that the caller has a model,
        // and the session is then there to ask for its run controller.
        return session->execution();
    };
    QMenu *run = addMenu(QStringLiteral("Run"));
    // Offered for any file, as the toolbar's Run is: a file that cannot run
    // says why where the key was pressed, rather than the key doing nothing.
    QAction *runFile = add(run, QStringLiteral("Run Current File"), QuelboIcon("play.fill"), I::runCurrentFile, R::workspaceFocused,
                           [this, exec] { startWorkspaceTask([exec](QuelboWorkspaceModel &m) { exec(m).runCurrentFile(); }); });
    // The item has to exist with its first key before this, since the second is appended to the
    // keys it already has.
    addSecondKey(run, runFile, I::runCurrentFileSecondKey);
    // The flag tells debug what to start: true for the selected file here, false for the active
    // configuration further down.
    addOnModel(run, QStringLiteral("Debug Current File"), QuelboIcon("ladybug"), I::debugCurrentFile, R::pythonFileWithHelper,
               [this](QuelboWorkspaceModel &m) { debug(m, true); });
    addOnModel(run, QStringLiteral("Run Current File with Coverage"), QuelboIcon("shield.lefthalf.filled"), std::nullopt, R::pythonFile,
               [session = session_](QuelboWorkspaceModel &) { session->tools().runCoverage(); });
    addOnModel(run, QStringLiteral("Profile Active Configuration"), QuelboIcon("speedometer"), std::nullopt, R::pythonFileWithHelper,
               [session = session_](QuelboWorkspaceModel &) { session->tools().runProfiler(); });
    addOnModel(run, QStringLiteral("Run File in Python Console"), QuelboIcon("terminal"), std::nullopt, R::pythonFileWithHelper,
               [session = session_](QuelboWorkspaceModel &) { session->console().runSelectedFileInConsole(); });
    run->addSeparator();
    // This item and the next are made without a title; apply writes one at each refresh, naming
    // what would run. Their rows in keyed_ therefore end in an empty string, which keyedItems
    // replaces with the title of the moment.
    runConfiguration_ = add(run, QString(), QuelboIcon("play.fill"), I::runActiveConfiguration, R::canRunConfiguration,
                            [this, exec] { startWorkspaceTask([exec](QuelboWorkspaceModel &m) { exec(m).runActiveConfiguration(); }); });
    debugConfiguration_ = addOnModel(run, QString(), QuelboIcon("ladybug"), I::debugActiveConfiguration, R::canRunConfigurationWithHelper,
                                     [this](QuelboWorkspaceModel &m) { debug(m, false); });
    addOnModel(run, ellipsis("Edit Configurations"), QuelboIcon("slider.horizontal.3"), std::nullopt, R::workspaceFocused,
               [session = session_](QuelboWorkspaceModel &) { session->parts().projectSettingsModel.editRunConfigurations(); });
    run->addSeparator();
    // Stopping acts within the click, while the run items are queued, so a stop does not wait for
    // another turn of the event loop.
    addOnModel(run, QStringLiteral("Stop"), QuelboIcon("stop.fill"), I::stop, R::activeExecution,
               [exec](QuelboWorkspaceModel &m) { exec(m).stopExecution(); });
    addOnModel(run, QStringLiteral("Show Run Panel"), QuelboIcon("list.bullet.rectangle"), std::nullopt, R::workspaceFocused,
               [session = session_](QuelboWorkspaceModel &) { session->parts().layoutModel.showToolWindow(QuelboToolWindowID::run); });
    run->addSeparator();

    QMenu *debugging = addSubmenu(run, QStringLiteral("Debugging Actions"), QuelboIcon("ladybug"), R::workspaceFocused);
    // The capture by reference is fine for this helper, which is used only while the menu is being
    // built. The action inside outlives the function and so holds its own copies of the session
    // and the command.
    const auto step = [&](const QString &title, const QString &symbol, QuelboShortcutID key, const char *command) {
        addOnModel(debugging, title, symbol, key, R::debuggerPaused,
                   [session = session_, command = QString::fromLatin1(command)](QuelboWorkspaceModel &) {
                       session->debugging().sendDebuggerCommand(command);
                   });
    };
    // The last argument is the debugger's own word, as pdb has it: "next" stays in the function,
    // "step" goes into a call, "return" runs to the end of the function, and "continue", below,
    // resumes.
    step(QStringLiteral("Step Over"), QuelboIcon("arrow.turn.up.right"), I::stepOver, "next");
    step(QStringLiteral("Step Into"), QuelboIcon("arrow.down.to.line"), I::stepInto, "step");
    step(QStringLiteral("Step Out"), QuelboIcon("arrow.up.to.line"), I::stepOut, "return");
    // In the visual debugger a temporary breakpoint and continue; pdb's "until N" otherwise.
    addOnModel(debugging, QStringLiteral("Run to Cursor"), QuelboIcon("arrow.right.to.line"), I::runToCursor, R::pausedInSelectedFile,
               [session = session_](QuelboWorkspaceModel &) { session->debugging().runToCursor(); });
    debugging->addSeparator();
    step(QStringLiteral("Resume Program"), QuelboIcon("playpause"), I::resumeProgram, "continue");
    addOnModel(debugging, ellipsis("Evaluate Expression"), QuelboIcon("equal.square"), I::evaluateExpression, R::debuggerPaused,
               [this](QuelboWorkspaceModel &m) { evaluateExpression(m); });
    debugging->addSeparator();
    addOnModel(debugging, QStringLiteral("Restart Debugger"), QuelboIcon("arrow.clockwise"), std::nullopt, R::pythonFileWithHelper,
               [this](QuelboWorkspaceModel &) {
                   // The tool window is shown first, as in debug(), so it is already open when the
                   // restart begins to report.
                   session_->parts().layoutModel.showToolWindow(QuelboToolWindowID::debug);
                   session_->debugging().restartDebugging();
               });

    // Here the submenu can always be opened and the item inside has the condition, the reverse of
    // Tool Windows.
    QMenu *breakpoint = addSubmenu(run, QStringLiteral("Toggle Breakpoint"), QuelboIcon("stop.circle"), R::always);
    addOnModel(breakpoint, QStringLiteral("Toggle Line Breakpoint"), QuelboIcon("circle.fill"), I::toggleLineBreakpoint, R::fileSelected,
               [session = session_](QuelboWorkspaceModel &) { session->parts().bookmarksModel.toggleBreakpointAtCursor(); });
    addOnModel(run, ellipsis("View Breakpoints"), QuelboIcon("list.bullet.circle"), I::viewBreakpoints, R::workspaceFocused,
               [session = session_](QuelboWorkspaceModel &) { session->parts().bookmarksModel.showPanel(); });
    run->addSeparator();

    QMenu *tests = addSubmenu(run, QStringLiteral("Tests"), QuelboIcon("checkmark.diamond"), R::workspaceFocused);
    addOnModel(tests, QStringLiteral("Run Project Tests"), QuelboIcon("checkmark.diamond"), std::nullopt, R::always,
               [session = session_](QuelboWorkspaceModel &) { session->tools().runAllTests(); });
    addOnModel(tests, QStringLiteral("Open Tests"), QuelboIcon("list.bullet.clipboard"), std::nullopt, R::always,
               [session = session_](QuelboWorkspaceModel &) { session->parts().layoutModel.showResultsSurface(QuelboResultsSurface::tests); });
    addOnModel(run, QStringLiteral("Show Coverage"), QuelboIcon("chart.pie"), I::showCoverage, R::workspaceFocused,
               [session = session_](QuelboWorkspaceModel &) { session->parts().layoutModel.showResultsSurface(QuelboResultsSurface::coverage); });
    run->addSeparator();
    addOnModel(run, QStringLiteral("Clear Run Output"), QuelboIcon("trash"), std::nullopt, R::workspaceFocused,
               [exec](QuelboWorkspaceModel &m) { exec(m).clearOutput(); });
    // The tasks get R::always because what stops them differs from task to task: apply turns
    // single ones off in a second pass, by the refusals in the facts. The submenu's own rule still
    // turns them off together.
    projectActions_ = addSubmenu(run, QStringLiteral("Project Actions"), QuelboIcon("hammer"), R::workspaceFocused);
    // Each is enabled by the rule the overview's task buttons follow (see apply).
    for (QuelboProjectTask task : QuelboProjectStatusTaskMenu::offeredTasks())
        projectTaskItems_.append({task, addOnModel(projectActions_, quelboProjectTaskTitle(task), QuelboIcon("hammer"), std::nullopt,
                                                   R::always,
                                                   [session = session_, task](QuelboWorkspaceModel &) { session->tools().runProjectTask(task); })});
}

void QuelboApplicationCommands::buildGitMenu()
{
    using I = QuelboShortcutID;
    using R = QuelboMenuRule;
    QMenu *git = addMenu(QStringLiteral("Git"));
    // Commit and Working Tree share this action, as both lead to the commit panel.
    const auto reveal = [session = session_](QuelboWorkspaceModel &) { session->parts().layoutModel.revealPanel(QuelboWorkspacePanelID::commit); };
    addOnModel(git, ellipsis("Commit"), QuelboIcon("checkmark.seal"), I::gitCommit, R::repository, reveal);
    // This item and the next differ by the flag, true meaning a pull with rebase. Both are off
    // while a git operation runs, as the rule's facts are read again on each change of the git
    // model.
    addOnModel(git, QStringLiteral("Pull"), QuelboIcon("arrow.down.circle"), I::gitPull, R::repositoryWithBranchesIdle,
               [this](QuelboWorkspaceModel &m) { gitActions(m).pull(false); });
    addOnModel(git, QStringLiteral("Pull with Rebase"), QuelboIcon("arrow.triangle.branch"), std::nullopt, R::repositoryWithBranchesIdle,
               [this](QuelboWorkspaceModel &m) { gitActions(m).pull(true); });
    addOnModel(git, QStringLiteral("Fetch"), QuelboIcon("arrow.down.to.line"), I::gitFetch, R::repositoryWithBranchesIdle,
               [this](QuelboWorkspaceModel &m) { gitActions(m).fetch(); });
    addOnModel(git, ellipsis("Push"), QuelboIcon("arrow.up.circle"), I::gitPush, R::repositoryWithHelperIdle,
               [this](QuelboWorkspaceModel &m) { gitActions(m).push(); });
    // Typing narrows the branch lists, Home and End go to their ends.
    switchBranch_ = addSubmenu(git, QStringLiteral("Switch Branch"), QuelboIcon("arrow.triangle.branch"), R::repositoryWithBranches,
                               new QuelboFilterMenu(QString(), git));
    mergeBranch_ = addSubmenu(git, QStringLiteral("Merge Branch"), QuelboIcon("arrow.triangle.merge"), R::repositoryWithBranches,
                              new QuelboFilterMenu(QString(), git));
    // Opening either list fills both, since fillBranches always works on the two together. The
    // signal comes before the menu is shown, so clearing and filling it at that moment is not
    // seen.
    connect(switchBranch_, &QMenu::aboutToShow, this, &QuelboApplicationCommands::fillBranches);
    connect(mergeBranch_, &QMenu::aboutToShow, this, &QuelboApplicationCommands::fillBranches);
    addOnModel(git, ellipsis("New Branch"), QuelboIcon("plus.circle"), std::nullopt, R::repositoryWithBranchesIdle,
               [this](QuelboWorkspaceModel &m) { gitActions(m).newBranch(); });
    // The title here is only the first one; apply replaces it with what abortTitle makes of the
    // facts, so a lookup by path has to use the title of the moment.
    abort_ = addOnModel(git, QStringLiteral("Abort Merge"), QuelboIcon("xmark.circle"), std::nullopt, R::conflictIdle,
                        [this](QuelboWorkspaceModel &m) { gitActions(m).abortConflict(); });
    addOnModel(git, QStringLiteral("Refresh Git Status"), QuelboIcon("arrow.clockwise"), std::nullopt, R::repository,
               [this](QuelboWorkspaceModel &m) { gitActions(m).refreshStatus(); });
    git->addSeparator();
    addOnModel(git, QStringLiteral("Working Tree"), QuelboIcon("list.bullet.indent"), std::nullopt, R::repository, reveal);
    addOnModel(git, QStringLiteral("Show Git Log"), QuelboIcon("clock.arrow.circlepath"), std::nullopt, R::repository,
               [this](QuelboWorkspaceModel &m) { gitActions(m).showGitLog(); });
    git->addSeparator();
    addOnModel(git, ellipsis("Clone"), QuelboIcon("square.and.arrow.down.on.square"), std::nullopt, R::workspaceFocused,
               [session = session_](QuelboWorkspaceModel &) { session->parts().projectSettingsModel.presentCloneRepository(); });
    addOnModel(git, ellipsis("Initialize Git Repository"), QuelboIcon("plus.square.on.square"), std::nullopt, R::noRepositoryWithHelperIdle,
               [this](QuelboWorkspaceModel &m) { gitActions(m).createRepository(); });
}

void QuelboApplicationCommands::buildWindowMenu()
{
    using I = QuelboShortcutID;
    using R = QuelboMenuRule;
    QMenu *window = addMenu(QStringLiteral("Window"));
    // The argument is a step from the selected tab, 1 to the next and -1 to the previous.
    add(window, QStringLiteral("Show Next Tab"), QuelboIcon("arrow.forward"), I::showNextTab, R::twoOrMoreTabs, [this] { selectAdjacentTab(1); });
    add(window, QStringLiteral("Show Previous Tab"), QuelboIcon("arrow.backward"), I::showPreviousTab, R::twoOrMoreTabs,
        [this] { selectAdjacentTab(-1); });
    // Beside the project window, also when asked from one of its detached panels.
    addOnModel(window, QStringLiteral("Assistant Chat"), QuelboIcon("sparkles"), std::nullopt, R::workspaceFocused,
               [this](QuelboWorkspaceModel &m) {
                   // The menu may belong to a detached panel, so the project window is found
                   // through the view that shows the model; without one the chat opens beside this
                   // window.
                   QuelboWorkspaceView *view = workspaceView(window_, m);
                   QuelboAssistantPanelWindow::showBeside(view ? view->window() : window_, *session_);
               });
    // The open windows follow, listed afresh each time the menu opens.
    windowMenu_ = window;
    connect(window, &QMenu::aboutToShow, this, &QuelboApplicationCommands::fillWindowList);
}

void QuelboApplicationCommands::fillWindowList()
{
    // Removes just what the last call added, the separator included, and leaves the fixed items
    // alone. The actions are deleted as well, because removeAction only takes them out of the menu
    // and they would pile up with each opening.
    for (QAction *old : std::as_const(windowItems_)) {
        windowMenu_->removeAction(old);
        delete old;
    }
    // Emptied before the early return below, or the next opening would delete the same actions
    // again.
    windowItems_.clear();
    // The application's windows in the order they were first shown.
    const QList<QWindow *> handles = QGuiApplication::topLevelWindows();
    // Null while no window of the application is active; then no row is marked.
    const QWidget *active = QApplication::activeWindow();
    QList<QuelboOpenWindow> open;
    // Each handle gets a row here, hidden ones and popups too, with the flags by which
    // windowMenuEntries chooses. Since nothing is skipped, the positions in open and handles
    // agree, and entry.window can be used as an index into handles below.
    for (QWindow *handle : handles)
        open.append({handle->title(), handle->isVisible(), handle->type() == Qt::Window, active && active->windowHandle() == handle});
    const QList<QuelboWindowMenuEntry> entries = QuelboMenuRules::windowMenuEntries(open);
    // Leaves before the separator is added, so an empty list does not end the menu with a stray
    // line.
    if (entries.isEmpty())
        return;
    windowItems_.append(windowMenu_->addSeparator());
    for (const QuelboWindowMenuEntry &entry : entries) {
        QAction *item = windowMenu_->addAction(entry.text);
        // Only the active window carries a mark: the others show none, not an empty box.
        item->setCheckable(entry.checked);
        // Has an effect only on a checkable action, so it has to come after the line above.
        item->setChecked(entry.checked);
        // A window can close while the list still names it. The guarded pointer is null then, and
        // the item does nothing.
        connect(item, &QAction::triggered, this, [target = QPointer<QWindow>(handles[entry.window])] {
            if (target)
                bringForward(target);
        });
        windowItems_.append(item);
    }
}

void QuelboApplicationCommands::bringForward(QWindow *window)
{
    // Looks for the widget that belongs to this handle, since restoring and activating go through
    // the widget where there is one.
    QWidget *widget = nullptr;
    for (QWidget *candidate : QApplication::topLevelWidgets())
        if (candidate->windowHandle() == window)
            widget = candidate;
    // A window that is not made of widgets is raised through its handle alone.
    if (!widget) {
        window->raise();
        window->requestActivate();
        return;
    }
    // Raising does not bring back a minimised window, so it is restored first.
    if (widget->isMinimized())
        widget->showNormal();
    widget->raise();
    widget->activateWindow();
}

void QuelboApplicationCommands::buildHelpMenu()
{
    using I = QuelboShortcutID;
    using R = QuelboMenuRule;
    QMenu *help = addMenu(QStringLiteral("Help"));
    add(help, QStringLiteral("Quelbo Help"), QuelboIcon("questionmark.circle"), I::help, R::always, [this] {
        const QUrl url = manualURL();
        // Leaves when there is no valid address, when no opener is set, or when the browser took
        // the address. What follows is reached only after an attempt that failed.
        if (!url.isValid() || !openURL || openURL(url))
            return;
        // With no browser to hand the address to, say so and show it.
        const QString message = QStringLiteral("No web browser could be opened for the manual. Its address is %1").arg(url.toString());
        // A window with a workspace shows the message where its other errors appear; only one
        // without a workspace needs the box below.
        if (QuelboWorkspaceModel *model = workspace()) {
            model->setErrorMessage(message);
        } else {
            // open() returns at once, so the box has to live on the heap; it deletes itself when
            // closed. Its text can be selected, so the address can be copied.
            auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Quelbo Help"), message, QMessageBox::Ok, window_);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setTextInteractionFlags(Qt::TextSelectableByMouse);
            box->open();
        }
    });
    help->addSeparator();
    add(help, ellipsis("Send Product Feedback"), QuelboIcon("envelope"), std::nullopt, R::feedbackAvailable, [this] {
        if (delegate_)
            delegate_->showProductFeedback();
    });
    // Shown only where the application updates itself.
    checkForUpdates_ = add(help, ellipsis("Check for Updates"), QuelboIcon("arrow.triangle.2.circlepath"), std::nullopt, R::updateCheckPossible, [this] {
        if (delegate_)
            delegate_->checkForUpdates();
    });
}

// ---- Enabling ------------------------------------------------------------------

void QuelboApplicationCommands::refresh()
{
    // Starts from what the session can tell and is called with a null session too. The delegate's
    // facts are added after it; without a delegate they stay as of() left them.
    QuelboMenuFacts facts = QuelboMenuFacts::of(session_);
    if (delegate_) {
        facts.canCheckForUpdates = delegate_->canCheckForUpdates();
        // Depends on nothing but there being a delegate to show the feedback window.
        facts.canShowFeedback = true;
        facts.canShowSettings = delegate_->canShowSettings();
    }
    apply(facts);
}

void QuelboApplicationCommands::apply(const QuelboMenuFacts &facts)
{
    facts_ = facts;
    // One value for each row of entries_, at the same position, so that a child can look up the
    // result of its parent.
    QList<bool> enabled(entries_.size());
    for (int index = 0; index < entries_.size(); ++index) {
        const Entry &entry = entries_[index];
        // With Tool Windows off, its value is false, so Browse gets false, and then Project Files
        // too, although the rule of both is R::always. One pass is enough because parents stand
        // before their children; a row placed before its parent would read a value not yet worked
        // out.
        const bool inherited = entry.parent < 0 || enabled[entry.parent];
        enabled[index] = inherited && QuelboMenuRules::holds(entry.rule, facts);
        // A disabled action does not answer its shortcut either, so this decides about the keys as
        // well as the look of the menu.
        entry.action->setEnabled(enabled[index]);
    }
    // Has to come after the loop above, which has just set each task item afresh from its rule and
    // its submenu. This pass can only take that away, so an item refused last time comes back once
    // its refusal is gone.
    for (const auto &[task, item] : std::as_const(projectTaskItems_)) {
        const auto refusal = facts.projectTaskRefusals.constFind(task);
        // Refusals count only with a workspace in focus; without one the submenu is off already
        // and no reason is shown.
        const bool refused = facts.workspaceFocused && refusal != facts.projectTaskRefusals.cend();
        item->setEnabled(item->isEnabled() && !refused);
        // Both tips are emptied when there is no refusal, so an old reason does not stay on an
        // item that works again.
        item->setToolTip(refused ? *refusal : QString());
        item->setStatusTip(refused ? *refusal : QString());
    }
    // A disabled item says why in the menu itself.
    QuelboProjectStatusTaskButtons::showReasons(projectActions_, facts.workspaceFocused ? facts.projectTaskReasonLines : QStringList());
    // The titles are written on each pass, even if nothing changed, so they cannot fall behind the
    // facts.
    runConfiguration_->setText(QuelboMenuRules::runConfigurationTitle(facts));
    debugConfiguration_->setText(QuelboMenuRules::debugConfigurationTitle(facts));
    abort_->setText(QuelboMenuRules::abortTitle(facts));
    // This item is hidden, not just greyed, when no check can be made.
    checkForUpdates_->setVisible(facts.canCheckForUpdates);
}

void QuelboApplicationCommands::rebuildLists()
{
    // Fills the lists without a menu being opened, for code that reads the menus directly. The
    // window list is not among them.
    fillRecentProjects();
    fillBranches();
}

void QuelboApplicationCommands::fillRecentProjects()
{
    // Cleared before the delegate is tested, so without a delegate the menu ends up empty and
    // shows no old rows.
    recentProjects_->clear();
    if (!delegate_)
        return;
    for (const QuelboRecentProject &project : delegate_->recentProjects().recentProjects()) {
        const QString path = QUrl(project.url).toLocalFile();
        // The folder's own name, never an accelerator.
        QString label = QFileInfo(QDir::cleanPath(path)).fileName();
        // A folder called R&D is written as "R&&D", which the menu shows as R&D. The path was
        // cleaned first, because a closing slash, as in /work/app/, would leave fileName empty.
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *item = recentProjects_->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("folder"), menuBar_), label);
        // Lets code that holds the action tell which project it stands for, as two folders can
        // have the same name.
        item->setData(project.bookmarkID);
        // Captures the path by value, since the project in the loop does not outlive its turn, and
        // tests the delegate again at the click.
        connect(item, &QAction::triggered, this, [this, path] {
            if (delegate_)
                delegate_->openProject(path);
        });
    }
}

void QuelboApplicationCommands::fillBranches()
{
    // Both lists are emptied before the session is tested, so without one they stay empty.
    switchBranch_->clear();
    mergeBranch_->clear();
    auto *git = session_ ? &session_->services().git() : nullptr;
    if (!git)
        return;
    // Read once for this filling: while a git operation runs the rows are listed but cannot be
    // chosen.
    const bool busy = model_->git().gitOperationInProgress;
    const auto branches = git->gitBranches();
    const QIcon icon = QuelboWindowIconButton::menuIcon(QuelboIcon("arrow.triangle.branch"), menuBar_);
    // Makes one row for either menu; merge decides what a click does. The row is returned so that
    // each caller can set whether it is enabled.
    const auto row = [&](QMenu *menu, const QuelboGitController::GitBranch &branch, const QString &title, bool merge) {
        QAction *item = menu->addAction(icon, QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // Keeps its own copy of the branch, so a click acts on the branch that was listed even if
        // the list has been read again since. The session is tested once more at the click.
        connect(item, &QAction::triggered, this, [this, branch, merge] {
            auto *s = session_ ? &session_->services().git() : nullptr;
            if (!s)
                return;
            if (merge)
                s->mergeGitBranch(branch);
            else
                s->switchGitBranch(branch);
        });
        return item;
    };
    // Found in the first pass, so that the separator appears only if there are remote branches to
    // follow it.
    bool anyRemote = false;
    for (const auto &branch : branches) {
        if (branch.isRemote) {
            anyRemote = true;
            continue;
        }
        // Local branches come first. With main checked out and dev beside it, the rows are "✓
        // main", which is off because it is already checked out, and "dev", which can be chosen
        // unless git is busy.
        row(switchBranch_, branch, (branch.isCurrent ? QStringLiteral("\u2713 ") : QString()) + branch.name, false)
            ->setEnabled(!branch.isCurrent && !busy);
    }
    if (anyRemote) {
        switchBranch_->addSeparator();
        for (const auto &branch : branches)
            if (branch.isRemote)
                row(switchBranch_, branch, branch.name, false)->setEnabled(!busy);
    }
    // The current branch is left out altogether, as it cannot be merged into itself. Local and
    // remote branches stay in the order they came, with no separator between them.
    for (const auto &branch : branches)
        if (!branch.isCurrent)
            row(mergeBranch_, branch, branch.name, true)->setEnabled(!busy);
}

QAction *QuelboApplicationCommands::item(const QStringList &path) const
{
    // Goes down one menu for each title. For File, Save it finds File in the bar, takes the
    // actions of its menu and finds Save there. Titles are compared without their ampersands, and
    // the first match wins.
    QList<QAction *> level = menuBar_->actions();
    QAction *found = nullptr;
    for (const QString &title : path) {
        found = nullptr;
        for (QAction *action : level)
            if (!action->isSeparator() && plainTitle(action) == title) {
                found = action;
                break;
            }
        // One unknown title ends the search with null. An empty path gives null too, as nothing
        // was ever found.
        if (!found)
            return nullptr;
        // An item without a menu leaves nothing to search, so a path that goes on beyond it gives
        // null.
        level = found->menu() ? found->menu()->actions() : QList<QAction *>();
    }
    return found;
}

QList<QuelboApplicationCommands::KeyedItem> QuelboApplicationCommands::keyedItems() const
{
    // A copy is corrected and returned, so keyed_ keeps the titles from building. Each path was
    // made by adding a title to that of a menu, so it has a last part to replace.
    QList<KeyedItem> items = keyed_;
    // The configuration items' titles follow the model; their paths name them as they read now.
    for (KeyedItem &entry : items)
        entry.path.last() = plainTitle(entry.action);
    return items;
}

// ---- Shared operations ------------------------------------------------------------

std::optional<QString> QuelboApplicationCommands::promptForName(const QString &title, const QString &message, const QString &defaultName)
{
    // No value is returned in three cases: there is no prompt, the user cancelled, or trimmedName
    // turned the text down. Callers treat these alike and do nothing.
    if (!namePrompt)
        return std::nullopt;
    const std::optional<QString> typed = namePrompt(title, message, defaultName);
    return typed ? QuelboMenuRules::trimmedName(*typed) : std::nullopt;
}

void QuelboApplicationCommands::startWorkspaceTask(const std::function<void(QuelboWorkspaceModel &)> &operation)
{
    // Without a model the operation is dropped without a message.
    if (!model_)
        return;
    // The operation starts now and reports in the model; the menu keeps no handle.
    QPointer<QuelboWorkspaceModel> model = model_;
    // Queued, so the operation runs on a later turn of the model's event loop, after the click has
    // returned. It is copied into the call, as the caller's function object may be gone by then,
    // and the guarded pointer is tested again before the model is used.
    QMetaObject::invokeMethod(model, [model, operation] {
        if (model)
            operation(*model);
    }, Qt::QueuedConnection);
}

void QuelboApplicationCommands::selectAdjacentTab(int offset)
{
    if (!model_)
        return;
    auto &tabs = session_->parts().editorTabs;
    // adjacentTabIndex gives no value when there is no tab to go to, and the selection then stays.
    // Otherwise the tab is chosen by opening its file again, which takes the same way as any other
    // opening.
    if (const auto index = QuelboMenuRules::adjacentTabIndex(tabs.openFiles(), tabs.selectedFileURL(), offset))
        tabs.openFile(tabs.openFiles()[*index]);
}

QUrl QuelboApplicationCommands::manualURL()
{
    // Only the host can be changed by the setting; the scheme and the path are fixed below.
    const QString host = QuelboSettingsStore::standard().string(QStringLiteral("Quelbo.Help.ManualHost"), QStringLiteral("quelbo.app"));
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // Strict parsing refuses a malformed host and does not try to repair it.
    url.setHost(host, QUrl::StrictMode);
    url.setPath(QStringLiteral("/manual/draft-4/"));
    // A refused or empty host gives an empty address, which the Help item recognises by isValid
    // and does not open.
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

// ---- Item actions -------------------------------------------------------------------

void QuelboApplicationCommands::newFile()
{
    if (model_) {
        // Copied before the prompt, because the window may close while it is open. The model is
        // tested again below, before the session is used.
        const QUrl project = model_->projectURL();
        const auto name = promptForName(QStringLiteral("New File"), QuelboMenuRules::createdInMessage(project), QStringLiteral("untitled.py"));
        // The last argument separates files from folders: false makes a file here, true a folder
        // in newFolder.
        if (name && model_)
            session_->parts().fileOperations.createProjectItem(project, *name, false);
        return;
    }
    // A window without a workspace hands the wish to the active one, which is not asked for a name
    // here. If there is none, the launcher opens, so the key has a visible effect in each case.
    if (QuelboWorkspaceSession *active = QuelboWorkspaceRegistry::shared().activeWorkspace()) {
        active->parts().fileOperations.createPythonFile();
        return;
    }
    QuelboWindowRouter::shared().showLauncher();
}

void QuelboApplicationCommands::newFolder()
{
    if (!model_)
        return;
    const QUrl project = model_->projectURL();
    // No name is suggested for a folder, whereas a new file starts as untitled.py.
    const auto name = promptForName(QStringLiteral("New Folder"), QuelboMenuRules::createdInMessage(project), QString());
    if (name && model_)
        session_->parts().fileOperations.createProjectItem(project, *name, true);
}

void QuelboApplicationCommands::renameFile()
{
    // The rule was tested at the last refresh, so the selection is checked again before it is
    // dereferenced.
    if (!model_ || !session_->parts().editorTabs.selectedFileURL())
        return;
    // The address is kept from before the prompt, so the file that was selected when the question
    // was asked is the one renamed.
    const QUrl selected = *session_->parts().editorTabs.selectedFileURL();
    const QString current = QFileInfo(selected.toLocalFile()).fileName();
    const auto name = promptForName(QStringLiteral("Rename"), current, current);
    // An unchanged name stops here and does not reach the file operations as a rename onto itself.
    if (name && *name != current && model_)
        session_->parts().fileOperations.renameProjectItem(selected, *name);
}

void QuelboApplicationCommands::sendToFocusWidget(const char *slot)
{
    // Null when no widget of the application has the keyboard; there is then nothing to act on.
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    // The lookup needs the full signature, "undo()", while the call below takes the bare name.
    // Text widgets such as QLineEdit have these slots, and inherited ones are found too, so no
    // list of widget types is needed here.
    const QByteArray signature = QByteArray(slot) + "()";
    if (focus->metaObject()->indexOfMethod(signature.constData()) >= 0) {
        QMetaObject::invokeMethod(focus, slot);
        // Returns so that a widget with its own slot does not also set off the page action of a
        // web view around it.
        return;
    }
    // The web engine's focus sits on a child of its view.
    for (QWidget *up = focus; up; up = up->parentWidget())
        if (auto *web = qobject_cast<QWebEngineView *>(up)) {
            // The first web view on the way up gets the action. If there is neither a slot nor a
            // web view, the command has no effect.
            web->triggerPageAction(webAction(slot));
            return;
        }
}

QuelboGitActionsController &QuelboApplicationCommands::gitActions(QuelboWorkspaceModel &)
{
    // The project window's own controller, shared with its toolbar; another
    // window (a detached panel, tests) keeps one of its own.
    // (The shortcut table names a window kind the same; the class is meant.)
    if (auto *project = qobject_cast<class QuelboProjectWindow *>(window_))
        return *project->workspaceView()->gitActions();
    // Made at first use and then kept as a child of this object, so the git items of this window
    // share one controller and a window that never uses them makes none. The session is used
    // unchecked, as callers come through addOnModel.
    if (!ownGitActions_)
        ownGitActions_ = new QuelboGitActionsController(
            {session_->model().gitWindow(), session_->parts().layoutModel, session_->services().git(),
             session_->services().workingTree()},
            this);
    return *ownGitActions_;
}

void QuelboApplicationCommands::debug(QuelboWorkspaceModel &, bool currentFile)
{
    // The tool window opens first in both cases, so what the start reports has somewhere to
    // appear.
    session_->parts().layoutModel.showToolWindow(QuelboToolWindowID::debug);
    if (currentFile)
        session_->debugging().debugCurrentFile();
    else
        session_->debugging().startDebugging();
}

void QuelboApplicationCommands::evaluateExpression(QuelboWorkspaceModel &model)
{
    // The project window's own dialog, which stays open for further expressions.
    if (auto *view = workspaceView(window_, model))
        view->presentEvaluateExpression();
}

void QuelboApplicationCommands::saveAs()
{
    if (!model_ || !session_->parts().editorTabs.selectedFileURL())
        return;
    const QUrl selected = *session_->parts().editorTabs.selectedFileURL();
    // With no panel set this counts as a cancel. The panel waits for the user, which is why the
    // model is tested again afterwards.
    const std::optional<QUrl> destination = savePanel ? savePanel(selected) : std::nullopt;
    // The address is unwrapped and copied into the queued operation, because destination itself is
    // gone when that runs.
    if (destination && model_)
        startWorkspaceTask([destination = *destination, session = session_](QuelboWorkspaceModel &) { session->parts().documentSaving.saveFileTo(destination); });
}

void QuelboApplicationCommands::extract(bool method)
{
    // The name is asked for first; the model decides what it can extract.
    const auto name = method ? promptForName(QStringLiteral("Extract Method"), QStringLiteral("Name for the selected statements."),
                                             QStringLiteral("extracted_method"))
                             : promptForName(QStringLiteral("Extract Variable"), QStringLiteral("Name for the selected expression."),
                                             QStringLiteral("value"));
    // extractVariable serves both items: with method true it is asked for a method, with false for
    // a variable. A cancelled prompt or a closed workspace ends here.
    if (name && model_)
        session_->parts().editorActions.extractVariable(method, *name);
}
