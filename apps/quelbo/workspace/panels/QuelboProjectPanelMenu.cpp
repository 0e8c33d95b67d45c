// The project tree's context menu, its Git submenu and the dialogs they raise.
#include "QuelboProjectPanel.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/vcs/model/QuelboGitController.h"
#include "apps/quelbo/vcs/model/QuelboGitWorkingTreeController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/model/QuelboProjectFileOperations.h"
#include "apps/quelbo/vcs/model/QuelboGitModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboLayoutModel.h"
#include "apps/quelbo/workspace/model/QuelboProjectTree.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceOperations.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Where a new or pasted item goes: the folder itself, or the one that holds the file, so
// /p/src/app.py gives /p/src. The path is cut as text, without asking the disk.
QUrl targetFolder(const QuelboFileNode &node)
{
    return node.isDirectory ? node.url : QUrl::fromLocalFile(QFileInfo(node.url.toLocalFile()).path());
}

// The menu is the connection's context, so the callback and what it captured go when the menu
// does. A null symbol leaves the item without an icon, as for the path items.
QAction *addItem(QMenu *menu, const QString &title, const char *symbol, std::function<void()> run)
{
    QAction *action = menu->addAction(title);
    if (symbol)
        action->setIcon(QuelboWindowIconButton::menuIcon(QString::fromLatin1(symbol), menu));
    QObject::connect(action, &QAction::triggered, menu, [run = std::move(run)] { run(); });
    return action;
}

// The submenu belongs to `menu` and is deleted with it.
QMenu *addSubmenu(QMenu *menu, const QString &title, const char *symbol)
{
    QMenu *sub = menu->addMenu(title);
    sub->setIcon(QuelboWindowIconButton::menuIcon(QString::fromLatin1(symbol), menu));
    return sub;
}

} // namespace

// The actions run after this method has returned, so they capture copies of the URL, name and
// folder, never the node reference. The menu belongs to `parent`; the panel's own request handler
// also has it deleted on closing.
QMenu *QuelboProjectPanel::contextMenu(const QuelboFileNode &node, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // The window's models go together: while its tree lives, they all do.
    const QPointer<QuelboProjectTree> alive(&models_.tree);
    const QPointer<QuelboProjectPanel> panel(this);
    // Models holds references, so its copy still points at the window's own models and is of use
    // only while they live; the tree's pointer is checked for that before each run. The copy being
    // const does not stop an action from changing the models behind the references.
    auto onModel = [alive, models = models_](std::function<void(const Models &)> run) {
        return [alive, models, run = std::move(run)] {
            if (alive)
                run(models);
        };
    };
    // The dialog's description is kept by value, and the panel is checked when the item is chosen,
    // as it may be gone by then.
    auto present = [panel](ProjectDialog dialog) {
        return [panel, dialog] {
            if (panel)
                panel->presentDialog(dialog);
        };
    };
    const QUrl url = node.url;
    const QUrl folder = targetFolder(node);
    // The project folder is itself a row of the tree. It takes new and pasted items, but is not
    // offered for cutting, copying, renaming, duplicating or deleting.
    const bool isProjectFolder = node.id() == QuelboTextUtil::standardizedPath(models_.projectURL);
    const QString name = url.fileName();
    using Kind = ProjectDialog::Kind;

    QMenu *create = addSubmenu(menu, QStringLiteral("New"), "plus");
    // New items are given the target folder, whereas Rename and Delete below are given the item
    // itself.
    addItem(create, QStringLiteral("Python File"), "doc.badge.plus", present({Kind::newPythonFile, folder, {}}));
    addItem(create, QStringLiteral("File"), "doc", present({Kind::newFile, folder, {}}));
    create->addSeparator();
    addItem(create, QStringLiteral("Directory"), "folder", present({Kind::newFolder, folder, {}}));
    menu->addSeparator();
    if (!isProjectFolder) {
        // Cut and Copy make the same call, and only the flag tells them apart.
        addItem(menu, QStringLiteral("Cut"), "scissors", onModel([url](auto &m) { m.fileOperations.copyProjectItem(url, true); }));
        addItem(menu, QStringLiteral("Copy"), "doc.on.doc", onModel([url](auto &m) { m.fileOperations.copyProjectItem(url, false); }));
    }
    QMenu *paths = addSubmenu(menu, QStringLiteral("Copy Path/Reference\u2026"), "link");
    const QString absolute = QuelboTextUtil::standardizedPath(url);
    addItem(paths, QStringLiteral("Absolute Path"), nullptr, onModel([absolute](auto &m) { m.fileOperations.copyProjectItemPath(absolute); }));
    addItem(paths, QStringLiteral("Path From Project Root"), nullptr,
            onModel([url](auto &m) { m.fileOperations.copyRelativeProjectItemPath(url); }));
    // This call takes text rather than a URL, so the bare file name can go the way of the absolute
    // path.
    addItem(paths, QStringLiteral("File Name"), nullptr, onModel([name](auto &m) { m.fileOperations.copyProjectItemPath(name); }));
    QAction *paste = addItem(menu, QStringLiteral("Paste"), "clipboard", onModel([folder](auto &m) { m.fileOperations.pasteProjectItem(folder); }));
    // Read once while the menu is built, which is enough since each request builds a new menu.
    paste->setEnabled(models_.fileOperations.projectClipboard().has_value());
    if (!isProjectFolder) {
        menu->addSeparator();
        addItem(menu, QStringLiteral("Rename\u2026"), "pencil", present({Kind::rename, url, {}}));
        addItem(menu, QStringLiteral("Duplicate"), "plus.square.on.square",
                onModel([url](auto &m) { m.fileOperations.duplicateProjectItem(url); }));
        addItem(menu, QStringLiteral("Delete\u2026"), "trash", present({Kind::remove, url, {}}));
    }
    menu->addSeparator();
    QMenu *openIn = addSubmenu(menu, QStringLiteral("Open In"), "arrow.up.forward.app");
    // Needs no check of the panel or the models: the method is static and the URL is a copy.
    addItem(openIn, QStringLiteral("File Manager"), "folder", [url] { revealInFileManager(url); });
    // No share sheet exists on this desktop, so "Share…" is not offered.
    if (!node.isDirectory && QFileInfo::exists(models_.projectURL.toLocalFile() + QStringLiteral("/.git"))) {
        // Only files get the Git submenu, and only if the project folder itself holds .git.
        // Existence is enough, since .git is a plain file, not a folder, in a linked worktree or a
        // submodule.
        menu->addSeparator();
        addGitMenu(menu, node);
    }
    addItem(menu, QStringLiteral("Reload from Disk"), "arrow.clockwise",
            onModel([url](auto &m) { m.fileOperations.reloadProjectItemFromDisk(url); }));
    return menu;
}

// The submenu takes one of three forms: the actions for a listed change, a save item for the open
// file with unsaved edits, or a disabled line saying there is nothing to commit. The status
// refresh ends all three.
void QuelboProjectPanel::addGitMenu(QMenu *menu, const QuelboFileNode &node)
{
    QMenu *git = addSubmenu(menu, QStringLiteral("Git"), "arrow.triangle.branch");
    // Each action checks the pointers of just the objects it uses, as the menu may still be up
    // when one of them is deleted.
    const QPointer<QuelboGitModel> weak(&models_.gitModel);
    const QPointer<QuelboLayoutModel> layout(&models_.layout);
    const QPointer<QuelboDocumentSavingModel> saving(&models_.saving);
    const QPointer<QuelboProjectPanel> panel(this);
    const QPointer<QuelboGitWorkingTreeController> workingTree(&models_.workingTree);
    // A copy of the entry, so the actions keep to the change the menu was built for even if the
    // status is read again while it is open.
    const auto change = QuelboProjectGit::change(workingTree->gitChanges(), models_.projectURL, node.url);
    if (change) {
        // The commit choice goes by the change's own path, which may not be the clicked file's:
        // the lookup also matches a renamed file's original path and ignores case as a last
        // resort.
        const bool included = models_.gitModel.state().selectedGitPaths.contains(change->path);
        addItem(git, QStringLiteral("Show Working Tree Diff"), "arrow.left.arrow.right", [workingTree, change] {
            if (workingTree)
                workingTree->showWorkingTreeDiff(*change);
        });
        addItem(git, included ? QStringLiteral("Exclude from Commit") : QStringLiteral("Include in Commit"),
                included ? "checkmark.circle.fill" : "circle", [weak, change] {
                    // An unmerged file cannot move in or out of the commit choice here.
                    if (!weak || QuelboProjectGit::isConflicted(*change))
                        return;
                    weak->togglePathSelected(change->path);
                });
        addItem(git, QStringLiteral("Commit\u2026"), "checkmark.circle", [weak, layout, change] {
            if (!weak || !layout)
                return;
            // Set rather than toggled, so a file already chosen for the commit stays chosen when
            // the commit panel opens.
            weak->setPathSelected(change->path, true);
            layout->showToolWindow(QuelboToolWindowID::commit);
        });
        git->addSeparator();
        // Nothing is discarded from the menu itself: the dialog asks first. The URL stays empty
        // because this kind acts on the change alone.
        QAction *discard = addItem(git, QStringLiteral("Discard Changes\u2026"), "arrow.uturn.backward", [panel, change] {
            if (panel)
                panel->presentDialog({ProjectDialog::Kind::discardGit, {}, change});
        });
        // Not to be started while another Git operation is running.
        discard->setEnabled(!models_.gitModel.state().gitOperationInProgress);
    } else if (isSelected(node) && models_.documents.isDirty()) {
        // Git compares what is on disk, so edits still in the editor do not show as a change. The
        // node is the selected file here, so saving the selected file saves the one clicked.
        addItem(git, QStringLiteral("Save to Update Git Status"), "square.and.arrow.down", [saving] {
            if (saving)
                saving->saveSelectedFile();
        });
    } else {
        QAction *clean = git->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("checkmark.circle"), git),
                                        QStringLiteral("No Uncommitted Changes"));
        // This line only informs; it has no callback and cannot be chosen.
        clean->setEnabled(false);
    }
    git->addSeparator();
    QAction *refresh = addItem(git, QStringLiteral("Refresh Git Status"), "arrow.clockwise", [weak] {
        if (weak)
            weak->refreshStatus();
    });
    // A refresh already under way is not asked for a second time.
    refresh->setEnabled(!models_.gitModel.state().gitStatusRefreshing);
}

void QuelboProjectPanel::revealInFileManager(const QUrl &url)
{
    // The desktop's file manager shows the item selected; when none answers
    // on the session bus, the folder holding it opens.
    const QUrl item = QuelboTextUtil::standardizedFileUrl(url);
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(item.toLocalFile()).path());
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs, so the item goes in a list of one, percent-encoded: a file
    // named my file.py ends in my%20file.py.
    call << QStringList{item.toString(QUrl::FullyEncoded)} << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus there is nobody to ask, so the folder opens at once.
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    // The call does not block the window. No answer within 5000 milliseconds counts as an error,
    // and the folder then opens as it does when no file manager is there.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    // The watcher has no parent, so it deletes itself when finished. The callback holds only the
    // folder, and works even if the panel has closed meanwhile.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher *finished) {
        if (finished->isError())
            QDesktopServices::openUrl(folder);
        finished->deleteLater();
    });
}

// ---- Dialogs ------------------------------------------------------------------

void QuelboProjectPanel::presentDialog(const ProjectDialog &dialog)
{
    using Kind = ProjectDialog::Kind;
    // The suggested name is set before the window is built, since the name field starts with it.
    // The two kinds that ask for no name clear it, so nothing is left over from an earlier dialog.
    switch (dialog.kind) {
    case Kind::newPythonFile: projectDialogName_ = QStringLiteral("untitled.py"); break;
    case Kind::newFile: projectDialogName_ = QStringLiteral("untitled"); break;
    case Kind::newFolder: projectDialogName_ = QStringLiteral("New Folder"); break;
    case Kind::rename: projectDialogName_ = dialog.url.fileName(); break;
    case Kind::remove:
    case Kind::discardGit: projectDialogName_.clear(); break;
    }
    // Must be set before the window is built, because showDialogWindow reads it without checking
    // that it is there.
    projectDialog_ = dialog;
    showDialogWindow();
}

void QuelboProjectPanel::askForNewPythonFile()
{
    presentDialog({ProjectDialog::Kind::newPythonFile, models_.projectURL, {}});
}

void QuelboProjectPanel::showDialogWindow()
{
    // Only one dialog is up at a time; the former one disappears now and is deleted from the event
    // loop.
    if (dialogWindow_) {
        dialogWindow_->hide();
        dialogWindow_->deleteLater();
    }
    using Kind = ProjectDialog::Kind;
    const ProjectDialog &dialog = *projectDialog_;
    // An empty placeholder marks a dialog that asks for no name and gets no field. The destructive
    // ones make Cancel the default button.
    struct Texts {
        QString title, message, placeholder, confirm;
        bool destructive = false;
    } texts;
    switch (dialog.kind) {
    case Kind::newPythonFile:
        texts = {QStringLiteral("New Python File"), QStringLiteral("Enter the Python file name."), QStringLiteral("Python file name"),
                 QStringLiteral("Create")};
        break;
    case Kind::newFile:
        texts = {QStringLiteral("New File"), QStringLiteral("Enter the file name."), QStringLiteral("File name"), QStringLiteral("Create")};
        break;
    case Kind::newFolder:
        texts = {QStringLiteral("New Folder"), QStringLiteral("Enter the folder name."), QStringLiteral("Folder name"),
                 QStringLiteral("Create")};
        break;
    case Kind::rename:
        texts = {QStringLiteral("Rename Item"), QStringLiteral("Enter the new name."), QStringLiteral("New name"), QStringLiteral("Rename")};
        break;
    case Kind::remove:
        texts = {QStringLiteral("Move to Trash?"),
                 QStringLiteral("\u201C") + dialog.url.fileName() + QStringLiteral("\u201D will be moved to the Trash."), {},
                 QStringLiteral("Move to Trash"), true};
        break;
    case Kind::discardGit:
        // The URL is empty for this kind, so the file's name comes from the change: src/app.py is
        // shown as app.py.
        texts = {QStringLiteral("Discard Changes?"),
                 QStringLiteral("All uncommitted changes to \u201C") + QFileInfo(dialog.change ? dialog.change->path : QString()).fileName()
                     + QStringLiteral("\u201D will be permanently discarded."),
                 {}, QStringLiteral("Discard Changes"), true};
        break;
    }
    auto *window = new QDialog(this->window());
    // However the window is closed, it deletes itself, and dialogWindow_, a QPointer, turns null
    // with it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(texts.title);
    window->setModal(true);
    auto *column = new QVBoxLayout(window);
    column->setContentsMargins(QuelboSpacing::section, QuelboSpacing::broad, QuelboSpacing::section, QuelboSpacing::wider);
    column->setSpacing(QuelboSpacing::regular);
    auto *title = new QLabel(texts.title, window);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    auto *message = new QLabel(texts.message, window);
    message->setWordWrap(true);
    column->addWidget(message);
    if (!texts.placeholder.isEmpty()) {
        auto *field = new QLineEdit(projectDialogName_, window);
        field->setObjectName(QStringLiteral("projectDialogName"));
        field->setPlaceholderText(texts.placeholder);
        field->setMinimumWidth(QuelboStyle::textWidth(field, 42));
        // With the whole name selected, typing replaces it at once, extension included.
        field->selectAll();
        // The panel keeps the text as it is typed, because confirmDialog uses it after the window
        // has been closed.
        connect(field, &QLineEdit::textChanged, this, [this](const QString &text) { projectDialogName_ = text; });
        column->addWidget(field);
    }
    auto *buttons = new QDialogButtonBox(window);
    // The roles only arrange and style the buttons. The box's own accepted and rejected signals
    // are not connected, so the clicked handlers below do the work.
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton *confirm = buttons->addButton(texts.confirm, texts.destructive ? QDialogButtonBox::DestructiveRole
                                                                               : QDialogButtonBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("confirm"));
    cancel->setObjectName(QStringLiteral("cancel"));
    // Return creates or renames, but cancels when the dialog would trash an item or discard
    // changes.
    confirm->setDefault(!texts.destructive);
    cancel->setDefault(texts.destructive);
    // A focused push button takes Return for itself unless it is told not to,
    // and the dialog may well focus the destructive one.
    confirm->setAutoDefault(!texts.destructive);
    column->addSpacing(QuelboSpacing::small);
    column->addWidget(buttons);
    const QPointer<QuelboProjectPanel> panel(this);
    connect(confirm, &QPushButton::clicked, window, [panel] {
        if (panel)
            panel->confirmDialog();
    });
    connect(cancel, &QPushButton::clicked, window, [panel] {
        if (panel)
            panel->closeDialog();
    });
    // Covers a window dismissed without its buttons, as with Escape. A window that has been
    // replaced no longer equals dialogWindow_, so its rejection does not wipe the description of
    // the dialog that followed it.
    connect(window, &QDialog::rejected, this, [this, window] {
        if (dialogWindow_ == window)
            projectDialog_.reset();
    });
    // Stored before opening. open() returns at once, so the outcome arrives later through the
    // handlers above.
    dialogWindow_ = window;
    window->open();
}

void QuelboProjectPanel::confirmDialog()
{
    // Without a dialog there is nothing to act on, so a second confirmation does nothing.
    if (!projectDialog_)
        return;
    // Copied because closeDialog resets the original. It leaves projectDialogName_ alone, so the
    // name typed is still there for the calls below.
    const ProjectDialog dialog = *projectDialog_;
    closeDialog();
    auto &operations = models_.fileOperations;
    using Kind = ProjectDialog::Kind;
    switch (dialog.kind) {
    case Kind::newPythonFile:
    // Both file kinds are created alike, with the name as typed; the last argument is false for a
    // file and true for a folder.
    case Kind::newFile: operations.createProjectItem(dialog.url, projectDialogName_, false); break;
    case Kind::newFolder: operations.createProjectItem(dialog.url, projectDialogName_, true); break;
    case Kind::rename: operations.renameProjectItem(dialog.url, projectDialogName_); break;
    case Kind::remove: operations.moveProjectItemToTrash(dialog.url); break;
    case Kind::discardGit:
        if (dialog.change)
            models_.git.discardGitChanges(*dialog.change);
        break;
    }
}

void QuelboProjectPanel::closeDialog()
{
    projectDialog_.reset();
    if (QDialog *window = dialogWindow_) {
        // Cleared before hiding, so the rejected handler no longer takes this window for the
        // current one.
        dialogWindow_ = nullptr;
        window->hide();
        // The buttons' clicked handlers lead here, so the window has to live until they have
        // returned.
        window->deleteLater();
    }
}
