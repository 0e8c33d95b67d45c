#include "QuelboApplicationCommands.h"

#include "QuelboTextPrompt.h"

#include "apps/quelbo/foundation/QuelboIcons.h"
#include "apps/quelbo/project/QuelboProjectTask.h"
#include "apps/quelbo/project/QuelboRecentProjectStore.h"
#include "apps/quelbo/shell/QuelboApplicationController.h"
#include "apps/quelbo/shell/QuelboWindowRouter.h"
#include "apps/quelbo/workspace/chrome/QuelboKeymap.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/model/QuelboProjectFileOperations.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceRegistry.h"
#include "apps/quelbo/workspace/panels/QuelboFindPanel.h"
#include "apps/quelbo/workspace/run/QuelboExecutionController.h"
#include "apps/quelbo/workspace/window/QuelboGitActionsController.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceView.h"
#include "apps/quelbo/workspace/window/QuelboWindowIconButton.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceOperations.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceRunExecution.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceServicesModel.h"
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
#include <QMetaMethod>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QWebEngineView>

namespace {

QString ellipsis(const char *title) { return QString::fromUtf8(title) + QChar(0x2026); }

// The project view showing `model`: the window's own, or, for a panel in a
// window of its own, the project window's.
QuelboNativeWorkspaceView *workspaceView(QWidget *window, const QuelboNativeWorkspaceModel &model)
{
    if (auto *own = window->findChild<QuelboNativeWorkspaceView *>())
        return own;
    for (QWidget *topLevel : QApplication::topLevelWidgets())
        for (auto *view : topLevel->findChildren<QuelboNativeWorkspaceView *>())
            if (&view->model() == &model)
                return view;
    return nullptr;
}

QString plainTitle(const QAction *action)
{
    QString text = action->text();
    return text.remove(QLatin1Char('&'));
}

QWebEnginePage::WebAction webAction(const char *slot)
{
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
    return QWebEnginePage::SelectAll;
}

} // namespace

QuelboApplicationCommands *QuelboApplicationCommands::install(QWidget *window, QuelboNativeWorkspaceModel *model, AppDelegate *delegate)
{
    auto *commands = new QuelboApplicationCommands(model, delegate, window);
    if (auto *main = qobject_cast<QMainWindow *>(window))
        main->setMenuBar(commands->menuBar());
    else if (window->layout())
        window->layout()->setMenuBar(commands->menuBar());
    return commands;
}

QuelboApplicationCommands::QuelboApplicationCommands(QuelboNativeWorkspaceModel *model, AppDelegate *delegate, QWidget *window)
    : QObject(window)
    , model_(model)
    , delegate_(delegate)
    , window_(window)
    , menuBar_(new QMenuBar(window))
{
    namePrompt = [this](const QString &title, const QString &message, const QString &text) {
        return QuelboTextPrompt::ask(window_, {title, message, text, QString(), title, 260});
    };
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
    openURL = [](const QUrl &url) { QDesktopServices::openUrl(url); };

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

    if (model_)
        connect(model_, &QuelboNativeWorkspaceModel::changed, this, &QuelboApplicationCommands::refresh);
    if (delegate_)
        connect(delegate_, &AppDelegate::canCheckForUpdatesChanged, this, &QuelboApplicationCommands::refresh);
    // What no signal announces (the editor engine, the application's hooks)
    // is read again whenever a menu opens.
    for (QAction *top : menuBar_->actions())
        if (QMenu *menu = top->menu())
            connect(menu, &QMenu::aboutToShow, this, &QuelboApplicationCommands::refresh);
    refresh();
}

QuelboApplicationCommands::~QuelboApplicationCommands() = default;

QuelboNativeWorkspaceModel *QuelboApplicationCommands::workspace() const { return model_; }

// ---- Building ------------------------------------------------------------------

QMenu *QuelboApplicationCommands::addMenu(const QString &title)
{
    QMenu *menu = menuBar_->addMenu(QuelboMenuRules::menuBarTitle(title));
    menuPaths_.insert(menu, {title});
    return menu;
}

int QuelboApplicationCommands::entryIndex(QMenu *menu) const
{
    for (int index = 0; index < entries_.size(); ++index)
        if (entries_[index].action == menu->menuAction())
            return index;
    return -1;
}

QMenu *QuelboApplicationCommands::addSubmenu(QMenu *menu, const QString &title, const QString &symbol, QuelboMenuRule rule)
{
    QMenu *sub = menu->addMenu(QuelboWindowIconButton::menuIcon(symbol, menuBar_), title);
    menuPaths_.insert(sub, menuPaths_.value(menu) << title);
    entries_.append({sub->menuAction(), rule, entryIndex(menu)});
    return sub;
}

QAction *QuelboApplicationCommands::add(QMenu *menu, const QString &title, const QString &symbol, std::optional<QuelboShortcutID> key,
                                        QuelboMenuRule rule, std::function<void()> action)
{
    QAction *item = menu->addAction(title);
    if (!symbol.isEmpty())
        item->setIcon(QuelboWindowIconButton::menuIcon(symbol, menuBar_));
    if (key) {
        item->setShortcut(QuelboKeymap::sequence(*key));
        item->setShortcutContext(Qt::WindowShortcut);
        keyed_.append({menuPaths_.value(menu) << title, item, *key});
    }
    connect(item, &QAction::triggered, this, [action = std::move(action)] {
        if (action)
            action();
    });
    entries_.append({item, rule, entryIndex(menu)});
    return item;
}

QAction *QuelboApplicationCommands::addOnModel(QMenu *menu, const QString &title, const QString &symbol, std::optional<QuelboShortcutID> key,
                                               QuelboMenuRule rule, std::function<void(QuelboNativeWorkspaceModel &)> action)
{
    // Every item checks the model again when chosen: the window may be
    // closing between the last refresh and the choice.
    return add(menu, title, symbol, key, rule, [this, action = std::move(action)] {
        if (model_)
            action(*model_);
    });
}

void QuelboApplicationCommands::buildFileMenu()
{
    using I = QuelboShortcutID;
    using R = QuelboMenuRule;
    QMenu *file = addMenu(QStringLiteral("File"));
    add(file, ellipsis("New File"), QuelboSymbol("doc.badge.plus"), I::newFile, R::always, [this] { newFile(); });
    add(file, ellipsis("New Folder"), QuelboSymbol("folder.badge.plus"), std::nullopt, R::workspaceFocused, [this] { newFolder(); });
    add(file, ellipsis("Open Project"), QuelboSymbol("folder"), I::openProject, R::always, [this] {
        if (delegate_)
            delegate_->openProjectPanel();
    });
    add(file, QStringLiteral("Show Project Launcher"), QuelboSymbol("square.grid.2x2"), I::showProjectLauncher, R::always,
        [] { QuelboSceneRouter::shared().showLauncher(); });
    recentProjects_ = addSubmenu(file, QStringLiteral("Recent Projects"), QuelboSymbol("clock.arrow.circlepath"), R::always);
    connect(recentProjects_, &QMenu::aboutToShow, this, &QuelboApplicationCommands::fillRecentProjects);
    file->addSeparator();
    addOnModel(file, QStringLiteral("Close Tab"), QuelboSymbol("xmark"), I::closeTab, R::fileSelected, [](QuelboNativeWorkspaceModel &m) {
        if (const auto selected = m.documents().selectedFileURL)
            m.closeFile(*selected);
    });
    add(file, QStringLiteral("Save"), QuelboSymbol("square.and.arrow.down"), I::save, R::fileSelected,
        [this] { startWorkspaceTask([](QuelboNativeWorkspaceModel &m) { m.saveSelectedFile(false); }); });
    add(file, ellipsis("Save As"), QuelboSymbol("square.and.arrow.down.on.square"), I::saveAs, R::fileSelected, [this] { saveAs(); });
    addOnModel(file, QStringLiteral("Reload From Disk"), QuelboSymbol("arrow.clockwise"), std::nullopt, R::fileSelected,
               [](QuelboNativeWorkspaceModel &m) { m.fileOperations().requestReloadFromDisk(); });
    add(file, ellipsis("Rename File"), QuelboSymbol("pencil"), std::nullopt, R::fileSelected, [this] { renameFile(); });
    file->addSeparator();
    addOnModel(file, ellipsis("Project Settings"), QuelboSymbol("gearshape"), I::projectSettings, R::workspaceFocused,
               [](QuelboNativeWorkspaceModel &m) { QuelboWorkspaceOperations::showProjectSettings(m); });
    addOnModel(file, QStringLiteral("Prepare Project Environment"), QuelboSymbol("shippingbox"), std::nullopt, R::workspaceFocused,
               [](QuelboNativeWorkspaceModel &m) { QuelboWorkspaceOperations::prepareProjectEnvironment(m); });
    add(file, QStringLiteral("Refresh Project Environment"), QuelboSymbol("arrow.triangle.2.circlepath"), std::nullopt, R::workspaceFocused, [this] {
        startWorkspaceTask([](QuelboNativeWorkspaceModel &m) { QuelboNativeWorkspaceExecution::attach(m).refreshPackages(); });
    });
    // Linux keeps the application's settings and quitting in the File menu.
    file->addSeparator();
    add(file, ellipsis("Settings"), QuelboSymbol("gearshape"), I::settings, R::settingsAvailable, [this] {
        if (delegate_)
            delegate_->showSettings();
    });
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
    add(edit, QStringLiteral("Cut"), QString(), I::cut, R::always, [] { sendToFocusWidget("cut"); });
    add(edit, QStringLiteral("Copy"), QString(), I::copy, R::always, [] { sendToFocusWidget("copy"); });
    add(edit, QStringLiteral("Paste"), QString(), I::paste, R::always, [] { sendToFocusWidget("paste"); });
    add(edit, QStringLiteral("Select All"), QString(), I::selectAll, R::always, [] { sendToFocusWidget("selectAll"); });

    const auto command = [this](QMenu *menu, const QString &title, const QString &symbol, std::optional<QuelboShortcutID> key,
                                QuelboMenuRule rule, const char *name) {
        addOnModel(menu, title, symbol, key, rule,
                   [name = QString::fromLatin1(name)](QuelboNativeWorkspaceModel &m) { m.editorBridge().performCommand(name); });
    };
    edit->addSeparator();
    command(edit, QStringLiteral("Join Lines"), QuelboSymbol("arrow.triangle.merge"), I::joinLines, R::fileSelected, "joinlines");
    command(edit, QStringLiteral("Toggle Case"), QuelboSymbol("textformat"), std::nullopt, R::fileSelected, "togglecase");
    command(edit, QStringLiteral("Extend Selection"), QuelboSymbol("selection.pin.in.out"), std::nullopt, R::fileSelected, "extendSelection");
    command(edit, QStringLiteral("Shrink Selection"), QuelboSymbol("arrow.down.right.and.arrow.up.left"), std::nullopt, R::fileSelected,
            "shrinkSelection");
    command(edit, QStringLiteral("Toggle Column Selection"), QuelboSymbol("rectangle.split.3x1"), std::nullopt, R::webEditorFileSelected,
            "toggleBlockSelection");
    edit->addSeparator();
    command(edit, ellipsis("Find"), QuelboSymbol("magnifyingglass"), I::find, R::fileSelected, "find");
    command(edit, QStringLiteral("Find Next"), QuelboSymbol("chevron.down"), I::findNext, R::fileSelected, "findnext");
    command(edit, QStringLiteral("Find Previous"), QuelboSymbol("chevron.up"), I::findPrevious, R::fileSelected, "findprevious");
    command(edit, ellipsis("Replace"), QuelboSymbol("arrow.left.arrow.right"), I::replace, R::fileSelected, "replace");
}

void QuelboApplicationCommands::buildViewMenu()
{
    using I = QuelboShortcutID;
    using R = QuelboMenuRule;
    using P = QuelboWorkspacePanelID;
    using S = QuelboResultsSurface;
    QMenu *view = addMenu(QStringLiteral("View"));
    QMenu *tools = addSubmenu(view, QStringLiteral("Tool Windows"), QuelboSymbol("macwindow"), R::workspaceFocused);
    addOnModel(view, QStringLiteral("Toggle Sidebar"), QuelboSymbol("sidebar.left"), I::toggleSidebar, R::workspaceFocused,
               [](QuelboNativeWorkspaceModel &m) { m.toggleSidebar(); });

    const auto panel = [this](QMenu *menu, const QString &title, const QString &symbol, std::optional<QuelboShortcutID> key, P id) {
        addOnModel(menu, title, symbol, key, R::always, [id](QuelboNativeWorkspaceModel &m) { m.revealPanel(id); });
    };
    const auto surface = [this](QMenu *menu, const QString &title, const QString &symbol, S id) {
        addOnModel(menu, title, symbol, std::nullopt, R::always, [id](QuelboNativeWorkspaceModel &m) { m.showResultsSurface(id); });
    };
    const auto column = [this](QMenu *menu, const QString &title, const QString &symbol, std::optional<QuelboShortcutID> key,
                               QuelboRightColumnSurface id) {
        addOnModel(menu, title, symbol, key, R::always, [id](QuelboNativeWorkspaceModel &m) { m.showRightColumn(id); });
    };

    QMenu *browse = addSubmenu(tools, QStringLiteral("Browse"), QuelboSymbol("sidebar.left"), R::always);
    addOnModel(browse, QStringLiteral("Search Workspace"), QuelboSymbol("magnifyingglass"), I::searchWorkspace, R::always,
               [window = QPointer<QWidget>(window_)](QuelboNativeWorkspaceModel &m) {
                   m.revealPanel(P::search);
                   // The key is the panel's "Find in Project": what is typed next is the
                   // query. The panel may come only with the window's next refresh.
                   QTimer::singleShot(0, window, [window] {
                       if (auto *find = window ? window->findChild<QuelboFindPanel *>() : nullptr)
                           find->focusSearchField();
                   });
               });
    panel(browse, QStringLiteral("Project Files"), QuelboSymbol("folder"), std::nullopt, P::project);
    panel(browse, QStringLiteral("Code Structure"), QuelboSymbol("list.bullet.indent"), std::nullopt, P::structure);
    panel(browse, QStringLiteral("Bookmarks"), QuelboSymbol("bookmark"), std::nullopt, P::bookmarks);
    browse->addSeparator();
    // Shows the preview; choosing it again leaves the file in preview.
    addOnModel(browse, QStringLiteral("HTML / Markdown Preview"), QuelboSymbol("eye"), std::nullopt, R::previewableFileSelected,
               [](QuelboNativeWorkspaceModel &m) { m.setEditorViewMode(QuelboEditorViewMode::preview, m.documents().selectedFileURL); });

    QMenu *execute = addSubmenu(tools, QStringLiteral("Execute"), QuelboSymbol("play.rectangle"), R::always);
    surface(execute, QStringLiteral("Run Output"), QuelboSymbol("text.alignleft"), S::run);
    surface(execute, QStringLiteral("Tests"), QuelboSymbol("checkmark.diamond"), S::tests);
    surface(execute, QStringLiteral("Coverage"), QuelboSymbol("chart.pie"), S::coverage);
    surface(execute, QStringLiteral("Diagnostics"), QuelboSymbol("exclamationmark.triangle"), S::problems);
    surface(execute, QStringLiteral("Python Console"), QuelboSymbol("terminal"), S::console);
    surface(execute, QStringLiteral("Terminal"), QuelboSymbol("terminal"), S::terminal);

    QMenu *systems = addSubmenu(tools, QStringLiteral("Project Systems"), QuelboSymbol("square.stack.3d.up"), R::always);
    column(systems, QStringLiteral("AI Assistant"), QuelboSymbol("sparkles"), I::aiAssistant, QuelboRightColumnSurface::assistant);
    panel(systems, QStringLiteral("Commit"), QuelboSymbol("checkmark.seal"), std::nullopt, P::commit);
    surface(systems, QStringLiteral("Packages"), QuelboSymbol("shippingbox"), S::packages);
    column(systems, QStringLiteral("Services"), QuelboSymbol("server.rack"), std::nullopt, QuelboRightColumnSurface::services);
    column(systems, QStringLiteral("Ollama"), QuelboSymbol("cpu"), std::nullopt, QuelboRightColumnSurface::ollama);
    surface(systems, QStringLiteral("Git Log"), QuelboSymbol("clock.arrow.circlepath"), S::gitLog);
    panel(systems, QStringLiteral("Learn"), QuelboSymbol("book"), std::nullopt, P::learn);
}

void QuelboApplicationCommands::buildNavigateMenu()
{
    using I = QuelboShortcutID;
    using R = QuelboMenuRule;
    using Mode = QuelboNavigationPaletteMode;
    QMenu *navigate = addMenu(QStringLiteral("Navigate"));
    const auto palette = [this, navigate](const QString &title, const QString &symbol, QuelboShortcutID key, QuelboMenuRule rule, Mode mode) {
        addOnModel(navigate, title, symbol, key, rule, [mode](QuelboNativeWorkspaceModel &m) { m.setNavigationPaletteMode(mode); });
    };
    palette(ellipsis("Go to File"), QuelboSymbol("doc.text.magnifyingglass"), I::goToFile, R::workspaceFocused, Mode::file);
    palette(ellipsis("Go to Symbol"), QuelboSymbol("number.square"), I::goToSymbol, R::fileSelected, Mode::symbol);
    palette(ellipsis("Recent Files"), QuelboSymbol("clock"), I::recentFiles, R::recentFiles, Mode::recent);
    navigate->addSeparator();
    addOnModel(navigate, QStringLiteral("Back"), QuelboSymbol("chevron.backward"), I::navigateBack, R::backHistory,
               [](QuelboNativeWorkspaceModel &m) { m.navigateBack(); });
    addOnModel(navigate, QStringLiteral("Forward"), QuelboSymbol("chevron.forward"), I::navigateForward, R::forwardHistory,
               [](QuelboNativeWorkspaceModel &m) { m.navigateForward(); });
    navigate->addSeparator();
    addOnModel(navigate, QStringLiteral("Go to Definition"), QuelboSymbol("arrow.right.to.line"), std::nullopt, R::fileSelected,
               [](QuelboNativeWorkspaceModel &m) { m.editorBridge().performCommand(QStringLiteral("projectGoToDefinition")); });
    addOnModel(navigate, QStringLiteral("Find References"), QuelboSymbol("link"), std::nullopt, R::fileSelected, [](QuelboNativeWorkspaceModel &m) {
        if (m.isSelectedFilePython())
            m.editorBridge().performCommand(QStringLiteral("projectFindReferences"));
        else
            m.setErrorMessage(QStringLiteral("Select a Python file and place the cursor on a symbol first."));
    });
    navigate->addSeparator();
    addOnModel(navigate, QStringLiteral("Next Problem"), QuelboSymbol("arrow.down.circle"), I::nextProblem, R::diagnostics,
               [](QuelboNativeWorkspaceModel &m) { m.goToAdjacentDiagnostic(true); });
    addOnModel(navigate, QStringLiteral("Previous Problem"), QuelboSymbol("arrow.up.circle"), I::previousProblem, R::diagnostics,
               [](QuelboNativeWorkspaceModel &m) { m.goToAdjacentDiagnostic(false); });
}

void QuelboApplicationCommands::buildCodeMenu()
{
    using I = QuelboShortcutID;
    using R = QuelboMenuRule;
    QMenu *code = addMenu(QStringLiteral("Code"));
    const auto command = [this, code](const QString &title, const QString &symbol, std::optional<QuelboShortcutID> key, const char *name) {
        addOnModel(code, title, symbol, key, R::fileSelected,
                   [name = QString::fromLatin1(name)](QuelboNativeWorkspaceModel &m) { m.editorBridge().performCommand(name); });
    };
    addOnModel(code, QStringLiteral("Reformat Code"), QuelboSymbol("wand.and.stars"), I::reformatCode, R::canTransform,
               [](QuelboNativeWorkspaceModel &m) { m.optimizeImports(false); });
    addOnModel(code, QStringLiteral("Optimize Imports"), QuelboSymbol("list.number"), I::optimizeImports, R::canTransform,
               [](QuelboNativeWorkspaceModel &m) { m.optimizeImports(true); });
    code->addSeparator();
    command(QStringLiteral("Complete Symbol"), QuelboSymbol("sparkle"), I::completeSymbol, "startAutocomplete");
    command(QStringLiteral("Add Selection for Next Occurrence"), QuelboSymbol("plus.rectangle.on.rectangle"), I::addSelectionForNextOccurrence,
            "selectNextOccurrence");
    command(QStringLiteral("Select All Occurrences"), QuelboSymbol("rectangle.on.rectangle"), std::nullopt, "selectAllOccurrences");
    code->addSeparator();
    command(QStringLiteral("Quick Documentation"), QuelboSymbol("questionmark.circle"), std::nullopt, "projectQuickDocumentation");
    code->addSeparator();
    command(QStringLiteral("Toggle Fold"), QuelboSymbol("chevron.up.chevron.down"), std::nullopt, "toggleFold");
    command(QStringLiteral("Unfold All"), QuelboSymbol("arrow.up.left.and.arrow.down.right"), std::nullopt, "unfoldAll");
    code->addSeparator();
    command(QStringLiteral("Toggle Line Comment"), QuelboSymbol("text.bubble"), I::toggleLineComment, "togglecomment");
    command(QStringLiteral("Duplicate Line or Selection"), QuelboSymbol("plus.square.on.square"), I::duplicateLineOrSelection, "duplicateSelection");
    command(QStringLiteral("Move Line Up"), QuelboSymbol("arrow.up"), std::nullopt, "movelinesup");
    command(QStringLiteral("Move Line Down"), QuelboSymbol("arrow.down"), std::nullopt, "movelinesdown");
}

void QuelboApplicationCommands::buildRefactorMenu()
{
    using R = QuelboMenuRule;
    QMenu *refactor = addMenu(QStringLiteral("Refactor"));
    addOnModel(refactor, ellipsis("Rename Symbol"), QuelboSymbol("pencil"), std::nullopt, R::fileSelected,
               [](QuelboNativeWorkspaceModel &m) { m.editorBridge().performCommand(QStringLiteral("projectRenameSymbol")); });
    refactor->addSeparator();
    add(refactor, ellipsis("Extract Variable"), QuelboSymbol("arrow.up.right.square"), std::nullopt, R::canTransform,
        [this] { extract(false); });
    add(refactor, ellipsis("Extract Method"), QuelboSymbol("function"), std::nullopt, R::canTransform, [this] { extract(true); });
}

void QuelboApplicationCommands::buildRunMenu()
{
    using I = QuelboShortcutID;
    using R = QuelboMenuRule;
    const auto exec = [](QuelboNativeWorkspaceModel &m) -> QuelboNativeWorkspaceExecution & {
        return QuelboNativeWorkspaceExecution::attach(m);
    };
    QMenu *run = addMenu(QStringLiteral("Run"));
    add(run, QStringLiteral("Run Current File"), QuelboSymbol("play.fill"), I::runCurrentFile, R::pythonFile,
        [this, exec] { startWorkspaceTask([exec](QuelboNativeWorkspaceModel &m) { exec(m).runCurrentFile(); }); });
    addOnModel(run, QStringLiteral("Debug Current File"), QuelboSymbol("ladybug"), I::debugCurrentFile, R::pythonFileWithHelper,
               [this](QuelboNativeWorkspaceModel &m) { debug(m); });
    addOnModel(run, QStringLiteral("Run Current File with Coverage"), QuelboSymbol("shield.lefthalf.filled"), std::nullopt, R::pythonFile,
               [exec](QuelboNativeWorkspaceModel &m) { exec(m).runCoverage(); });
    addOnModel(run, QStringLiteral("Profile Active Configuration"), QuelboSymbol("speedometer"), std::nullopt, R::pythonFileWithHelper,
               [exec](QuelboNativeWorkspaceModel &m) { exec(m).runProfiler(); });
    addOnModel(run, QStringLiteral("Run File in Python Console"), QuelboSymbol("terminal"), std::nullopt, R::pythonFileWithHelper,
               [exec](QuelboNativeWorkspaceModel &m) { exec(m).runSelectedFileInConsole(); });
    run->addSeparator();
    runConfiguration_ = add(run, QString(), QuelboSymbol("play.fill"), I::runActiveConfiguration, R::canRunConfiguration,
                            [this, exec] { startWorkspaceTask([exec](QuelboNativeWorkspaceModel &m) { exec(m).runActiveConfiguration(); }); });
    debugConfiguration_ = addOnModel(run, QString(), QuelboSymbol("ladybug"), I::debugActiveConfiguration, R::canRunConfigurationWithHelper,
                                     [this](QuelboNativeWorkspaceModel &m) { debug(m); });
    addOnModel(run, ellipsis("Edit Configurations"), QuelboSymbol("slider.horizontal.3"), std::nullopt, R::workspaceFocused,
               [](QuelboNativeWorkspaceModel &m) { QuelboWorkspaceOperations::editRunConfigurations(m); });
    run->addSeparator();
    addOnModel(run, QStringLiteral("Stop"), QuelboSymbol("stop.fill"), I::stop, R::activeExecution,
               [exec](QuelboNativeWorkspaceModel &m) { exec(m).stopExecution(); });
    addOnModel(run, QStringLiteral("Show Run Panel"), QuelboSymbol("list.bullet.rectangle"), std::nullopt, R::workspaceFocused,
               [](QuelboNativeWorkspaceModel &m) { m.showToolWindow(QuelboToolWindowID::run); });
    run->addSeparator();

    QMenu *debugging = addSubmenu(run, QStringLiteral("Debugging Actions"), QuelboSymbol("ladybug"), R::workspaceFocused);
    const auto step = [&](const QString &title, const QString &symbol, QuelboShortcutID key, const char *command) {
        addOnModel(debugging, title, symbol, key, R::debuggerPaused,
                   [exec, command = QString::fromLatin1(command)](QuelboNativeWorkspaceModel &m) { exec(m).sendDebuggerCommand(command); });
    };
    step(QStringLiteral("Step Over"), QuelboSymbol("arrow.turn.up.right"), I::stepOver, "next");
    step(QStringLiteral("Step Into"), QuelboSymbol("arrow.down.to.line"), I::stepInto, "step");
    step(QStringLiteral("Step Out"), QuelboSymbol("arrow.up.to.line"), I::stepOut, "return");
    // In the visual debugger a temporary breakpoint and continue; pdb's "until N" otherwise.
    addOnModel(debugging, QStringLiteral("Run to Cursor"), QuelboSymbol("arrow.right.to.line"), I::runToCursor, R::pausedInSelectedFile,
               [exec](QuelboNativeWorkspaceModel &m) { exec(m).runToCursor(); });
    debugging->addSeparator();
    step(QStringLiteral("Resume Program"), QuelboSymbol("playpause"), I::resumeProgram, "continue");
    addOnModel(debugging, ellipsis("Evaluate Expression"), QuelboSymbol("equal.square"), I::evaluateExpression, R::debuggerPaused,
               [this](QuelboNativeWorkspaceModel &m) { evaluateExpression(m); });
    debugging->addSeparator();
    addOnModel(debugging, QStringLiteral("Restart Debugger"), QuelboSymbol("arrow.clockwise"), std::nullopt, R::pythonFileWithHelper,
               [this](QuelboNativeWorkspaceModel &m) { debug(m); });

    QMenu *breakpoint = addSubmenu(run, QStringLiteral("Toggle Breakpoint"), QuelboSymbol("stop.circle"), R::always);
    addOnModel(breakpoint, QStringLiteral("Toggle Line Breakpoint"), QuelboSymbol("circle.fill"), std::nullopt, R::fileSelected,
               [](QuelboNativeWorkspaceModel &m) { m.toggleBreakpointAtCursor(); });
    addOnModel(run, ellipsis("View Breakpoints"), QuelboSymbol("list.bullet.circle"), I::viewBreakpoints, R::workspaceFocused,
               [](QuelboNativeWorkspaceModel &m) { m.showBookmarksPanel(); });
    run->addSeparator();

    QMenu *tests = addSubmenu(run, QStringLiteral("Tests"), QuelboSymbol("checkmark.diamond"), R::workspaceFocused);
    addOnModel(tests, QStringLiteral("Run Project Tests"), QuelboSymbol("checkmark.diamond"), std::nullopt, R::always, [exec](QuelboNativeWorkspaceModel &m) {
        exec(m).runTests({QStringLiteral("-vv"), QStringLiteral("--tb=short"), QStringLiteral("--durations=10")});
    });
    addOnModel(tests, QStringLiteral("Open Tests"), QuelboSymbol("list.bullet.clipboard"), std::nullopt, R::always,
               [](QuelboNativeWorkspaceModel &m) { m.showResultsSurface(QuelboResultsSurface::tests); });
    addOnModel(run, QStringLiteral("Show Coverage"), QuelboSymbol("chart.pie"), I::showCoverage, R::workspaceFocused,
               [](QuelboNativeWorkspaceModel &m) { m.showResultsSurface(QuelboResultsSurface::coverage); });
    run->addSeparator();
    addOnModel(run, QStringLiteral("Clear Run Output"), QuelboSymbol("trash"), std::nullopt, R::workspaceFocused,
               [exec](QuelboNativeWorkspaceModel &m) { exec(m).clearOutput(); });
    QMenu *actions = addSubmenu(run, QStringLiteral("Project Actions"), QuelboSymbol("hammer"), R::workspaceFocused);
    for (QuelboProjectTask task : {QuelboProjectTask::compile, QuelboProjectTask::test, QuelboProjectTask::ruff, QuelboProjectTask::mypy,
                                   QuelboProjectTask::analyze})
        addOnModel(actions, quelboProjectTaskTitle(task), QuelboSymbol("hammer"), std::nullopt, R::always,
                   [exec, task](QuelboNativeWorkspaceModel &m) { exec(m).runProjectTask(task); });
}

void QuelboApplicationCommands::buildGitMenu()
{
    using I = QuelboShortcutID;
    using R = QuelboMenuRule;
    QMenu *git = addMenu(QStringLiteral("Git"));
    const auto reveal = [](QuelboNativeWorkspaceModel &m) { m.revealPanel(QuelboWorkspacePanelID::commit); };
    addOnModel(git, ellipsis("Commit"), QuelboSymbol("checkmark.seal"), I::gitCommit, R::repository, reveal);
    addOnModel(git, QStringLiteral("Pull"), QuelboSymbol("arrow.down.circle"), I::gitPull, R::repositoryWithBranchesIdle,
               [this](QuelboNativeWorkspaceModel &m) { gitActions(m).pull(false); });
    addOnModel(git, QStringLiteral("Pull with Rebase"), QuelboSymbol("arrow.triangle.branch"), std::nullopt, R::repositoryWithBranchesIdle,
               [this](QuelboNativeWorkspaceModel &m) { gitActions(m).pull(true); });
    addOnModel(git, QStringLiteral("Fetch"), QuelboSymbol("arrow.down.to.line"), I::gitFetch, R::repositoryWithBranchesIdle,
               [this](QuelboNativeWorkspaceModel &m) { gitActions(m).fetch(); });
    addOnModel(git, ellipsis("Push"), QuelboSymbol("arrow.up.circle"), I::gitPush, R::repositoryWithHelperIdle,
               [this](QuelboNativeWorkspaceModel &m) { gitActions(m).push(); });
    switchBranch_ = addSubmenu(git, QStringLiteral("Switch Branch"), QuelboSymbol("arrow.triangle.branch"), R::repositoryWithBranches);
    mergeBranch_ = addSubmenu(git, QStringLiteral("Merge Branch"), QuelboSymbol("arrow.triangle.merge"), R::repositoryWithBranches);
    connect(switchBranch_, &QMenu::aboutToShow, this, &QuelboApplicationCommands::fillBranches);
    connect(mergeBranch_, &QMenu::aboutToShow, this, &QuelboApplicationCommands::fillBranches);
    addOnModel(git, ellipsis("New Branch"), QuelboSymbol("plus.circle"), std::nullopt, R::repositoryWithBranchesIdle,
               [this](QuelboNativeWorkspaceModel &m) { gitActions(m).newBranch(); });
    abort_ = addOnModel(git, QStringLiteral("Abort Merge"), QuelboSymbol("xmark.circle"), std::nullopt, R::conflictIdle,
                        [this](QuelboNativeWorkspaceModel &m) { gitActions(m).abortConflict(); });
    addOnModel(git, QStringLiteral("Refresh Git Status"), QuelboSymbol("arrow.clockwise"), std::nullopt, R::repository,
               [this](QuelboNativeWorkspaceModel &m) { gitActions(m).refreshStatus(); });
    git->addSeparator();
    addOnModel(git, QStringLiteral("Working Tree"), QuelboSymbol("list.bullet.indent"), std::nullopt, R::repository, reveal);
    addOnModel(git, QStringLiteral("Show Git Log"), QuelboSymbol("clock.arrow.circlepath"), std::nullopt, R::repository,
               [this](QuelboNativeWorkspaceModel &m) { gitActions(m).showGitLog(); });
    git->addSeparator();
    addOnModel(git, ellipsis("Clone"), QuelboSymbol("square.and.arrow.down.on.square"), std::nullopt, R::workspaceFocused,
               [](QuelboNativeWorkspaceModel &m) { QuelboWorkspaceOperations::presentCloneRepository(m); });
    addOnModel(git, ellipsis("Initialize Git Repository"), QuelboSymbol("plus.square.on.square"), std::nullopt, R::noRepositoryWithHelperIdle,
               [this](QuelboNativeWorkspaceModel &m) { gitActions(m).createRepository(); });
}

void QuelboApplicationCommands::buildWindowMenu()
{
    using I = QuelboShortcutID;
    using R = QuelboMenuRule;
    QMenu *window = addMenu(QStringLiteral("Window"));
    add(window, QStringLiteral("Show Next Tab"), QuelboSymbol("arrow.forward"), I::showNextTab, R::twoOrMoreTabs, [this] { selectAdjacentTab(1); });
    add(window, QStringLiteral("Show Previous Tab"), QuelboSymbol("arrow.backward"), I::showPreviousTab, R::twoOrMoreTabs,
        [this] { selectAdjacentTab(-1); });
    // The open windows follow, listed afresh each time the menu opens.
    windowMenu_ = window;
    connect(window, &QMenu::aboutToShow, this, &QuelboApplicationCommands::fillWindowList);
}

void QuelboApplicationCommands::fillWindowList()
{
    for (QAction *old : std::as_const(windowItems_)) {
        windowMenu_->removeAction(old);
        delete old;
    }
    windowItems_.clear();
    // The application's windows in the order they were first shown.
    const QList<QWindow *> handles = QGuiApplication::topLevelWindows();
    const QWidget *active = QApplication::activeWindow();
    QList<QuelboOpenWindow> open;
    for (QWindow *handle : handles)
        open.append({handle->title(), handle->isVisible(), handle->type() == Qt::Window, active && active->windowHandle() == handle});
    const QList<QuelboWindowMenuEntry> entries = QuelboMenuRules::windowMenuEntries(open);
    if (entries.isEmpty())
        return;
    windowItems_.append(windowMenu_->addSeparator());
    for (const QuelboWindowMenuEntry &entry : entries) {
        QAction *item = windowMenu_->addAction(entry.text);
        // Only the active window carries a mark: the others show none, not an empty box.
        item->setCheckable(entry.checked);
        item->setChecked(entry.checked);
        connect(item, &QAction::triggered, this, [target = QPointer<QWindow>(handles[entry.window])] {
            if (target)
                bringForward(target);
        });
        windowItems_.append(item);
    }
}

void QuelboApplicationCommands::bringForward(QWindow *window)
{
    QWidget *widget = nullptr;
    for (QWidget *candidate : QApplication::topLevelWidgets())
        if (candidate->windowHandle() == window)
            widget = candidate;
    if (!widget) {
        window->raise();
        window->requestActivate();
        return;
    }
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
    add(help, QStringLiteral("Quelbo Help"), QuelboSymbol("questionmark.circle"), I::help, R::always, [this] {
        if (const QUrl url = manualURL(); url.isValid() && openURL)
            openURL(url);
    });
    help->addSeparator();
    add(help, ellipsis("Send Product Feedback"), QuelboSymbol("envelope"), std::nullopt, R::feedbackAvailable, [this] {
        if (delegate_)
            delegate_->showProductFeedback();
    });
    // Shown only where the application updates itself.
    checkForUpdates_ = add(help, ellipsis("Check for Updates"), QuelboSymbol("arrow.triangle.2.circlepath"), std::nullopt, R::updateCheckPossible, [this] {
        if (delegate_)
            delegate_->checkForUpdates();
    });
}

// ---- Enabling ------------------------------------------------------------------

void QuelboApplicationCommands::refresh()
{
    QuelboMenuFacts facts = QuelboMenuFacts::of(model_);
    if (delegate_) {
        facts.canCheckForUpdates = delegate_->canCheckForUpdates();
        facts.canShowFeedback = true;
        facts.canShowSettings = delegate_->canShowSettings();
    }
    apply(facts);
}

void QuelboApplicationCommands::apply(const QuelboMenuFacts &facts)
{
    facts_ = facts;
    QList<bool> enabled(entries_.size());
    for (int index = 0; index < entries_.size(); ++index) {
        const Entry &entry = entries_[index];
        const bool inherited = entry.parent < 0 || enabled[entry.parent];
        enabled[index] = inherited && QuelboMenuRules::holds(entry.rule, facts);
        entry.action->setEnabled(enabled[index]);
    }
    runConfiguration_->setText(QuelboMenuRules::runConfigurationTitle(facts));
    debugConfiguration_->setText(QuelboMenuRules::debugConfigurationTitle(facts));
    abort_->setText(QuelboMenuRules::abortTitle(facts));
    checkForUpdates_->setVisible(facts.canCheckForUpdates);
}

void QuelboApplicationCommands::rebuildLists()
{
    fillRecentProjects();
    fillBranches();
}

void QuelboApplicationCommands::fillRecentProjects()
{
    recentProjects_->clear();
    if (!delegate_)
        return;
    for (const QuelboRecentProject &project : delegate_->recentProjects().recentProjects()) {
        const QString path = QUrl(project.url).toLocalFile();
        // The folder's own name, never an accelerator.
        QString label = QFileInfo(QDir::cleanPath(path)).fileName();
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *item = recentProjects_->addAction(QuelboWindowIconButton::menuIcon(QuelboSymbol("folder"), menuBar_), label);
        item->setData(project.bookmarkID);
        connect(item, &QAction::triggered, this, [this, path] {
            if (delegate_)
                delegate_->openProject(path);
        });
    }
}

void QuelboApplicationCommands::fillBranches()
{
    switchBranch_->clear();
    mergeBranch_->clear();
    auto *services = model_ ? QuelboWorkspaceOperations::services(*model_) : nullptr;
    if (!services)
        return;
    const bool busy = model_->git().gitOperationInProgress;
    const auto branches = services->gitBranches();
    const QIcon icon = QuelboWindowIconButton::menuIcon(QuelboSymbol("arrow.triangle.branch"), menuBar_);
    const auto row = [&](QMenu *menu, const QuelboWorkspaceServicesModel::GitBranch &branch, const QString &title, bool merge) {
        QAction *item = menu->addAction(icon, QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
        connect(item, &QAction::triggered, this, [this, branch, merge] {
            auto *s = model_ ? QuelboWorkspaceOperations::services(*model_) : nullptr;
            if (!s)
                return;
            if (merge)
                s->mergeGitBranch(branch);
            else
                s->switchGitBranch(branch);
        });
        return item;
    };
    bool anyRemote = false;
    for (const auto &branch : branches) {
        if (branch.isRemote) {
            anyRemote = true;
            continue;
        }
        row(switchBranch_, branch, (branch.isCurrent ? QStringLiteral("\u2713 ") : QString()) + branch.name, false)
            ->setEnabled(!branch.isCurrent && !busy);
    }
    if (anyRemote) {
        switchBranch_->addSeparator();
        for (const auto &branch : branches)
            if (branch.isRemote)
                row(switchBranch_, branch, branch.name, false)->setEnabled(!busy);
    }
    for (const auto &branch : branches)
        if (!branch.isCurrent)
            row(mergeBranch_, branch, branch.name, true)->setEnabled(!busy);
}

QAction *QuelboApplicationCommands::item(const QStringList &path) const
{
    QList<QAction *> level = menuBar_->actions();
    QAction *found = nullptr;
    for (const QString &title : path) {
        found = nullptr;
        for (QAction *action : level)
            if (!action->isSeparator() && plainTitle(action) == title) {
                found = action;
                break;
            }
        if (!found)
            return nullptr;
        level = found->menu() ? found->menu()->actions() : QList<QAction *>();
    }
    return found;
}

QList<QuelboApplicationCommands::KeyedItem> QuelboApplicationCommands::keyedItems() const
{
    QList<KeyedItem> items = keyed_;
    // The configuration items' titles follow the model; their paths name them as they read now.
    for (KeyedItem &entry : items)
        entry.path.last() = plainTitle(entry.action);
    return items;
}

// ---- Shared operations ------------------------------------------------------------

std::optional<QString> QuelboApplicationCommands::promptForName(const QString &title, const QString &message, const QString &defaultName)
{
    if (!namePrompt)
        return std::nullopt;
    const std::optional<QString> typed = namePrompt(title, message, defaultName);
    return typed ? QuelboMenuRules::trimmedName(*typed) : std::nullopt;
}

void QuelboApplicationCommands::startWorkspaceTask(const std::function<void(QuelboNativeWorkspaceModel &)> &operation)
{
    if (!model_)
        return;
    // The operation starts now and reports in the model; the menu keeps no handle.
    QPointer<QuelboNativeWorkspaceModel> model = model_;
    QMetaObject::invokeMethod(model, [model, operation] {
        if (model)
            operation(*model);
    }, Qt::QueuedConnection);
}

void QuelboApplicationCommands::selectAdjacentTab(int offset)
{
    if (!model_)
        return;
    const auto &documents = model_->documents();
    if (const auto index = QuelboMenuRules::adjacentTabIndex(documents.openFiles, documents.selectedFileURL, offset))
        model_->openFile(documents.openFiles[*index]);
}

QUrl QuelboApplicationCommands::manualURL()
{
    const QString host = QuelboUserDefaults::standard().string(QStringLiteral("Quelbo.Help.ManualHost"), QStringLiteral("quelbo.app"));
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host, QUrl::StrictMode);
    url.setPath(QStringLiteral("/manual/draft-4/"));
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

// ---- Item actions -------------------------------------------------------------------

void QuelboApplicationCommands::newFile()
{
    if (model_) {
        const QUrl project = model_->projectURL();
        const auto name = promptForName(QStringLiteral("New File"), QuelboMenuRules::createdInMessage(project), QStringLiteral("untitled.py"));
        if (name && model_)
            model_->fileOperations().createProjectItem(project, *name, false);
        return;
    }
    if (QuelboNativeWorkspaceModel *active = QuelboWorkspaceRegistry::shared().activeWorkspace()) {
        QuelboWorkspaceOperations::createPythonFile(*active);
        return;
    }
    QuelboSceneRouter::shared().showLauncher();
}

void QuelboApplicationCommands::newFolder()
{
    if (!model_)
        return;
    const QUrl project = model_->projectURL();
    const auto name = promptForName(QStringLiteral("New Folder"), QuelboMenuRules::createdInMessage(project), QString());
    if (name && model_)
        model_->fileOperations().createProjectItem(project, *name, true);
}

void QuelboApplicationCommands::renameFile()
{
    if (!model_ || !model_->documents().selectedFileURL)
        return;
    const QUrl selected = *model_->documents().selectedFileURL;
    const QString current = QFileInfo(selected.toLocalFile()).fileName();
    const auto name = promptForName(QStringLiteral("Rename"), current, current);
    if (name && *name != current && model_)
        model_->fileOperations().renameProjectItem(selected, *name);
}

void QuelboApplicationCommands::sendToFocusWidget(const char *slot)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    const QByteArray signature = QByteArray(slot) + "()";
    if (focus->metaObject()->indexOfMethod(signature.constData()) >= 0) {
        QMetaObject::invokeMethod(focus, slot);
        return;
    }
    // The web engine's focus sits on a child of its view.
    for (QWidget *up = focus; up; up = up->parentWidget())
        if (auto *web = qobject_cast<QWebEngineView *>(up)) {
            web->triggerPageAction(webAction(slot));
            return;
        }
}

QuelboGitActionsController &QuelboApplicationCommands::gitActions(QuelboNativeWorkspaceModel &model)
{
    if (auto *controller = window_->findChild<QuelboGitActionsController *>())
        return *controller;
    // A window without the project view (tests) keeps a controller of its own.
    return *new QuelboGitActionsController(model, window_);
}

void QuelboApplicationCommands::debug(QuelboNativeWorkspaceModel &model)
{
    model.showToolWindow(QuelboToolWindowID::debug);
    QuelboNativeWorkspaceExecution::attach(model).startDebugging();
}

void QuelboApplicationCommands::evaluateExpression(QuelboNativeWorkspaceModel &model)
{
    // The project window's own dialog, which stays open for further expressions.
    if (auto *view = workspaceView(window_, model))
        view->presentEvaluateExpression();
}

void QuelboApplicationCommands::saveAs()
{
    if (!model_ || !model_->documents().selectedFileURL)
        return;
    const QUrl selected = *model_->documents().selectedFileURL;
    const std::optional<QUrl> destination = savePanel ? savePanel(selected) : std::nullopt;
    if (destination && model_)
        startWorkspaceTask([destination = *destination](QuelboNativeWorkspaceModel &m) { m.saveFileTo(destination); });
}

void QuelboApplicationCommands::extract(bool method)
{
    // The name is asked for first; the model decides what it can extract.
    const auto name = method ? promptForName(QStringLiteral("Extract Method"), QStringLiteral("Name for the selected statements."),
                                             QStringLiteral("extracted_method"))
                             : promptForName(QStringLiteral("Extract Variable"), QStringLiteral("Name for the selected expression."),
                                             QStringLiteral("value"));
    if (name && model_)
        model_->extractVariable(method, *name);
}
