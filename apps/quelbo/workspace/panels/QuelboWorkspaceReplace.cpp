#include "QuelboWorkspaceReplace.h"

#include "apps/quelbo/foundation/KelTextOps.h"
#include "apps/quelbo/workspace/model/QuelboACEBridgeModel.h"
#include "apps/quelbo/workspace/model/QuelboNativeWorkspaceModel.h"
#include "libs/utilities/QuelboFuture.h"

#include <QPointer>
#include <QPromise>

#include <memory>

namespace QuelboWorkspaceReplace {

namespace {

Outcome replaceWith(QuelboNativeWorkspaceModel &model, const QString &query, const QString &replacement,
                    const QList<QuelboReplaceTarget> &targets, const QString &editorText)
{
    const QuelboProjectReplaceContext context{model.projectURL(), model.documents().selectedFileURL, editorText};
    auto plan = QuelboProjectReplace::plan(context, query, replacement, targets);
    if (!plan)
        return std::unexpected(plan.error().description());
    auto applied = QuelboProjectReplace::apply(*plan);
    if (!applied)
        return std::unexpected(applied.error().description());
    for (const auto &file : plan->files) {
        if (!file.isEditorFile)
            continue;
        // What was written is now the document's saved state.
        const QString key = KelTextOps::standardizedPath(file.fileURL);
        model.mutableEditor().dirtyTracker.persistedContents.insert(key, file.newText);
        if (const auto stamp = QuelboNativeWorkspaceModel::FileStamp::of(key))
            model.mutableDocuments().knownModificationDates.insert(key, *stamp);
        model.mutableDocuments().isDirty = false;
        model.publish();
        model.editorBridge().reloadDocumentFromDisk();
    }
    model.refreshProjectTree();
    return *applied;
}

} // namespace

QFuture<Outcome> replaceAllInProject(QuelboNativeWorkspaceModel &model, const QString &query, const QString &replacement,
                                     const QList<QuelboReplaceTarget> &targets)
{
    auto promise = std::make_shared<QPromise<Outcome>>();
    promise->start();
    QFuture<Outcome> future = promise->future();
    const auto finish = [promise](Outcome outcome) {
        promise->addResult(std::move(outcome));
        promise->finish();
    };
    if (query.isEmpty()) {
        finish(std::unexpected(QuelboFindReplaceError::invalidQuery().errorDescription()));
        return future;
    }
    if (!model.documents().selectedFileURL) {
        finish(replaceWith(model, query, replacement, targets, QString()));
        return future;
    }
    // The open document is replaced in its current text, unsaved edits included.
    const QPointer<QuelboNativeWorkspaceModel> weak(&model);
    QuelboFuture::whenFinished(model.editorBridge().currentText(), &model,
                               [weak, query, replacement, targets, finish](const QFuture<QuelboEditorResult<QString>> &text) {
                                   if (!weak)
                                       return finish(std::unexpected(QStringLiteral("The window was closed.")));
                                   const auto result = text.isValid() && text.resultCount() ? text.result()
                                                                                          : QuelboEditorResult<QString>(std::unexpected(QuelboEditorError::editorUnavailable()));
                                   if (!result)
                                       return finish(std::unexpected(result.error().description.isEmpty()
                                                                         ? QuelboEditorError::errorDescription(*result.error().bridgeError)
                                                                         : result.error().description));
                                   finish(replaceWith(*weak, query, replacement, targets, *result));
                               });
    return future;
}

QFuture<Outcome> replaceAllInFiles(QuelboNativeWorkspaceModel &model, const QString &query, const QString &replacement,
                                   const QList<QUrl> &files)
{
    QList<QuelboReplaceTarget> targets;
    for (const QUrl &file : files)
        targets.append({KelTextOps::standardizedFileUrl(file), std::nullopt});
    return replaceAllInProject(model, query, replacement, targets);
}

} // namespace QuelboWorkspaceReplace
