/*
 * Forwards the project file operations' requests to the objects that hold the documents' state:
 * tabs and selection to the tabs model, unsaved flag and saved texts to the state model, the
 * discard question to the saving model, and moves and reloads to the editor. It keeps no document
 * state of its own, so a query answers with whatever the models hold at that moment. The rest of
 * the window is reached through hooks, and a hook left empty turns its request into a no-op.
 */
#include "QuelboDocumentsFileOperationsHost.h"

#include "QuelboActiveEditor.h"
#include "QuelboDocumentSavingModel.h"
#include "QuelboDocumentStateModel.h"
#include "QuelboEditorTabsModel.h"

#include "apps/quelbo/foundation/QuelboAppFolders.h"

// The editor and the three models are held by reference and have to outlive this host; the project
// URL and the hooks are its own copies.
QuelboDocumentsFileOperationsHost::QuelboDocumentsFileOperationsHost(const QUrl &projectURL, QuelboActiveEditor &editor,
                                                                     QuelboEditorTabsModel &tabs,
                                                                     QuelboDocumentStateModel &documents,
                                                                     QuelboDocumentSavingModel &saving, Hooks hooks)
    : projectURL_(projectURL), editor_(editor), tabs_(tabs), documents_(documents), saving_(saving), hooks_(std::move(hooks))
{
}

std::optional<QUrl> QuelboDocumentsFileOperationsHost::selectedFileURL() const { return tabs_.selectedFileURL(); }

bool QuelboDocumentsFileOperationsHost::isDirty() const { return documents_.isDirty(); }

QList<QUrl> QuelboDocumentsFileOperationsHost::openFiles() const { return tabs_.openFiles(); }

void QuelboDocumentsFileOperationsHost::setErrorMessage(const QString &message)
{
    if (hooks_.showError)
        hooks_.showError(message);
}

// The flag is dropped: the hook takes no argument, so a listener learns only that the clipboard
// state changed.
void QuelboDocumentsFileOperationsHost::setCanPasteProjectItem(bool)
{
    if (hooks_.clipboardChanged)
        hooks_.clipboardChanged();
}

void QuelboDocumentsFileOperationsHost::refreshProjectTree()
{
    if (hooks_.refreshProjectTree)
        hooks_.refreshProjectTree();
}

void QuelboDocumentsFileOperationsHost::openFile(const QUrl &url) { tabs_.openFile(url); }

void QuelboDocumentsFileOperationsHost::setOpenFiles(const QList<QUrl> &files) { tabs_.setOpenFiles(files); }

void QuelboDocumentsFileOperationsHost::setSelectedFileURL(const std::optional<QUrl> &url) { tabs_.select(url); }

void QuelboDocumentsFileOperationsHost::setIsDirty(bool dirty) { documents_.setSelectedDocumentDirty(dirty); }

void QuelboDocumentsFileOperationsHost::documentDidMove(const QUrl &from, const QUrl &to) { editor_.documentDidMove(from, to); }

// Both models get the same map, so a renamed file's tab and its recorded kind, stamp and read-only
// reason end up under the same new path.
void QuelboDocumentsFileOperationsHost::remapPerFileStates(const std::function<std::optional<QUrl>(const QUrl &)> &map)
{
    tabs_.remapFiles(map);
    documents_.remapFiles(map);
}

void QuelboDocumentsFileOperationsHost::moveBookmarks(const QUrl &from, const QUrl &to)
{
    if (hooks_.moveBookmarks)
        hooks_.moveBookmarks(from, to);
}

// Takes the selection as it is at the call, so a caller that changes the selection has to do that
// first.
void QuelboDocumentsFileOperationsHost::writeMCPState() { QuelboAppFolders::writeMCPState(projectURL_, tabs_.selectedFileURL()); }

std::optional<QUrl> QuelboDocumentsFileOperationsHost::reloadDiscardConfirmationURL() const
{
    return saving_.reloadDiscardConfirmationURL();
}

void QuelboDocumentsFileOperationsHost::setReloadDiscardConfirmationURL(const std::optional<QUrl> &url)
{
    saving_.setReloadDiscardConfirmationURL(url);
}

// Records the text as saved and does no more; the editor's revision and its reload are separate
// calls below.
void QuelboDocumentsFileOperationsHost::recordReloadedText(const QUrl &url, const QString &text)
{
    documents_.adoptTextAsSaved(url, text);
}

void QuelboDocumentsFileOperationsHost::incrementEditorRevision() { documents_.bumpEditorRevision(); }

void QuelboDocumentsFileOperationsHost::reloadDocumentFromDisk() { editor_.reloadDocumentFromDisk(); }
