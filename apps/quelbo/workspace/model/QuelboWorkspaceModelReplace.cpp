// Project-wide replace: every target planned first, then all written or
// none. The file open in the editor is replaced in its current text,
// unsaved edits included, and afterwards counts as saved.
#include "QuelboWorkspaceModel.h"

#include "QuelboActiveEditor.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "libs/utilities/QuelboFuture.h"

#include <QPromise>

namespace {

using Failure = QuelboProjectReplace::Failure;

} // namespace

// The returned future may already be finished: an empty query, or no selected file, is settled
// before the function returns. Otherwise it finishes once the editor has delivered its text. Each
// path calls finish exactly once.
QFuture<QuelboWorkspaceModel::ReplaceOutcome>
QuelboWorkspaceModel::replaceAllInProject(const QString &query, const QString &replacement,
                                                const QList<QuelboReplaceTarget> &targets)
{
    // QPromise can be moved but not copied, while the callbacks holding it are copied, so they
    // share one through the pointer.
    auto promise = std::make_shared<QPromise<ReplaceOutcome>>();
    promise->start();
    QFuture<ReplaceOutcome> future = promise->future();
    const auto finish = [promise](ReplaceOutcome outcome) {
        promise->addResult(std::move(outcome));
        promise->finish();
    };
    if (query.isEmpty()) {
        finish(std::unexpected(Failure{QuelboFindReplaceError::invalidQuery()}));
        return future;
    }
    // The file the editor's text belongs to is the one selected now.
    const std::optional<QUrl> editorFile = documents().selectedFileURL;
    // editorFile is captured by value, so the text stays paired with the file it was requested for
    // even if another tab is selected while the editor answers.
    const auto replaceWith = [this, query, replacement, targets, editorFile](const QString &editorText) -> ReplaceOutcome {
        const QuelboProjectReplaceContext context{projectURL_, editorFile, editorText};
        // Planning comes before any writing: when it fails, the error is returned with apply()
        // never called.
        auto plan = QuelboProjectReplace::plan(context, query, replacement, targets);
        if (!plan)
            return std::unexpected(plan.error());
        auto applied = QuelboProjectReplace::apply(*plan);
        if (!applied)
            return std::unexpected(applied.error());
        for (const auto &file : plan->files) {
            if (!file.isEditorFile)
                continue;
            // What was written is now the document's saved state.
            const QString key = QuelboTextUtil::standardizedPath(file.fileURL);
            documentsModel_->adoptTextAsSaved(file.fileURL, file.newText);
            // The selection is looked up afresh, since it may have moved during the wait. Only if
            // the replaced file is still selected are the dirty flag cleared and the editor
            // reloaded; another file's unsaved edits must not be touched.
            if (documents().selectedFileURL && QuelboTextUtil::standardizedPath(*documents().selectedFileURL) == key) {
                documentsModel_->setSelectedDocumentDirty(false);
                editorBridge_->reloadDocumentFromDisk();
            }
            break;
        }
        refreshProjectTree();
        return *applied;
    };
    // With no file selected there is no editor text to wait for, so the empty string merely fills
    // the parameter.
    if (!editorFile) {
        finish(replaceWith(QString()));
        return future;
    }
    QuelboFuture::whenFinished(editorBridge_->currentText(), this,
                               [replaceWith, finish](const QFuture<QuelboEditorResult<QString>> &text) {
        // A future can finish without a result, for instance when cancelled, and result() must not
        // be called then. An unavailable editor error takes its place, so the caller's future
        // still finishes.
        const auto result = text.resultCount() ? text.result()
                                               : QuelboEditorResult<QString>(std::unexpected(QuelboEditorError::editorUnavailable()));
        if (!result)
            return finish(std::unexpected(Failure{result.error().bridgeError
                                                      ? QuelboEditorError::errorDescription(*result.error().bridgeError)
                                                      : result.error().description}));
        finish(replaceWith(*result));
    });
    return future;
}
