/*
 * Passes a feature's requests on to the parts of one workspace model. It keeps no state of its own
 * beyond the reference to that model, so each answer is the model's current one and the model must
 * outlive this object. Most calls are plain forwards; reading the text and saving under a new name
 * also adapt the result to the feature's simpler types.
 */
#include "QuelboWorkspaceDocuments.h"

#include "QuelboActiveEditor.h"
#include "QuelboWorkspaceModel.h"

#include "libs/utilities/QuelboFuture.h"

#include <memory>

QList<QUrl> QuelboWorkspaceDocuments::openFiles() const { return workspace_.ownParts().editorTabs.openFiles(); }
std::optional<QUrl> QuelboWorkspaceDocuments::selectedFileURL() const { return workspace_.ownParts().editorTabs.selectedFileURL(); }
bool QuelboWorkspaceDocuments::selectedDocumentDirty() const { return workspace_.ownParts().documentState.isDirty(); }

QFuture<std::expected<QString, QString>> QuelboWorkspaceDocuments::selectedDocumentText()
{
    // The answer comes later, with the workspace as its context. The editor's error is reduced to
    // its description, so a feature needs no knowledge of the editor's error type.
    return QuelboFuture::then(workspace_.ownParts().editorBridge.currentText(), &workspace_, [](const QuelboEditorResult<QString> &text) -> std::expected<QString, QString> {
        if (!text)
            return std::unexpected(text.error().description);
        return *text;
    });
}

void QuelboWorkspaceDocuments::openFile(const QUrl &fileURL) { workspace_.ownParts().editorTabs.openFile(fileURL); }
void QuelboWorkspaceDocuments::closeFileWithoutSaving(const QUrl &fileURL) { workspace_.ownParts().editorTabs.closeFileWithoutSaving(fileURL); }

void QuelboWorkspaceDocuments::resolveUnsavedChanges(const QUrl &fileURL, std::function<void()> proceed)
{
    workspace_.ownParts().editorTabs.resolveUnsavedChanges(fileURL, std::move(proceed));
}

void QuelboWorkspaceDocuments::saveSelectedDocument(std::function<void()> done)
{
    workspace_.ownParts().documentSaving.saveSelectedFile(false, std::move(done));
}

void QuelboWorkspaceDocuments::saveSelectedDocumentAs(const QString &text, std::function<void(bool written)> done)
{
    const auto selected = workspace_.ownParts().editorTabs.selectedFileURL();
    if (!selected) {
        // With no file selected the callback runs at once, before this method returns; callers
        // must be ready for that.
        done(false);
        return;
    }
    // The save path calls back however it ends; only its saved() says the
    // file was written.
    auto written = std::make_shared<bool>(false);
    // The connection is shared because the completion callback has to end it, and that callback is
    // built after the connection is made and may be copied.
    const auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&workspace_.ownParts().documentSaving, &QuelboDocumentSavingModel::saved, &workspace_,
                                   [written, fileURL = *selected](const QUrl &saved) {
                                       // The signal is not limited to this request, so a save of
                                       // another file must not count as this one. The address was
                                       // copied above, so a later change of selection does not
                                       // matter.
                                       if (saved == fileURL)
                                           *written = true;
                                   });
    workspace_.ownParts().documentSaving.saveSelectedFileAs(text, [written, connection, done = std::move(done)] {
        // Disconnected before the caller is told: a new save started from inside done() then
        // cannot reach this listener. If no matching signal came, the flag is still false and
        // done(false) reports it.
        QObject::disconnect(*connection);
        done(*written);
    });
}

void QuelboWorkspaceDocuments::setSelectedDocumentDirty(bool dirty) { workspace_.ownParts().documentState.setSelectedDocumentDirty(dirty); }
void QuelboWorkspaceDocuments::reloadSelectedDocument() { workspace_.ownParts().documentState.reloadSelectedDocument(); }
void QuelboWorkspaceDocuments::reloadSelectedDocumentFromDisk() { workspace_.ownParts().editorBridge.reloadDocumentFromDisk(); }

void QuelboWorkspaceDocuments::adoptTextAsSaved(const QUrl &fileURL, const QString &text)
{
    workspace_.ownParts().documentState.adoptTextAsSaved(fileURL, text);
}

void QuelboWorkspaceDocuments::refreshProjectTree() { workspace_.refreshProjectTree(); }
void QuelboWorkspaceDocuments::showError(const QString &message) { workspace_.setErrorMessage(message); }
