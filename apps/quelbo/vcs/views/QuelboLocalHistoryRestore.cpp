/*
 * Restores a version in two stages: its text is looked up in the listing at once, while the write
 * waits in a callback handed to resolveUnsavedChanges. The model may change or go away in between,
 * so the callback carries its own copies and a guarded pointer, and checks both before it writes.
 */
#include "QuelboLocalHistoryRestore.h"

#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "apps/quelbo/workspace/model/QuelboGitModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "libs/platform/QuelboAtomicFile.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"

#include <QPointer>

namespace {

bool sameFile(const std::optional<QUrl> &a, const QUrl &b)
{
    // Having no URL never counts as a match.
    return a && QuelboTextUtil::standardizedPath(*a) == QuelboTextUtil::standardizedPath(b);
}

} // namespace

void QuelboLocalHistoryRestore::restore(QuelboWorkspaceModel &model, const QString &contentHash)
{
    const auto *listing = model.git().localHistoryState.as<QuelboLocalHistoryListing>();
    if (!listing)
        return;
    // Stays empty both for an unknown hash and for a match without loaded content; either way
    // nothing is restored.
    std::optional<QString> text;
    for (const auto &snapshot : listing->snapshots) {
        if (snapshot.contentHash == contentHash)
            text = snapshot.content;
    }
    if (!text)
        return;
    const QUrl fileURL = listing->fileURL;
    const QString path = listing->path;
    const QPointer<QuelboWorkspaceModel> owner(&model);
    model.editorTabs().resolveUnsavedChanges(fileURL, [owner, fileURL, path, text = *text] {
        if (!owner)
            return;
        // The user may have moved on while being asked.
        if (!sameFile(owner->git().localHistoryState.fileURL(), fileURL))
            return;
        if (auto written = QuelboAtomicFile::writeAtomically(fileURL.toLocalFile(), text.toUtf8()); !written) {
            owner->setErrorMessage(QStringLiteral("Could not restore %1: %2").arg(path, written.error()));
            return;
        }
        // Reached only after a successful write, so a failed one leaves the editor's state and the
        // open history as they were.
        owner->documentState().adoptTextAsSaved(fileURL, text);
        if (owner->editorTabs().isSelected(fileURL))
            owner->documentState().reloadSelectedDocument();
        owner->gitModel().setLocalHistory(QuelboLocalHistoryState::hidden());
        owner->gitModel().refreshStatus();
    });
}
