#include "QuelboProjectReplaceModel.h"

#include <QPromise>

#include <memory>

namespace {

using Failure = QuelboProjectReplace::Failure;

} // namespace

QuelboProjectReplaceModel::QuelboProjectReplaceModel(const QUrl &projectURL, QuelboProjectWriteHooks hooks,
                                                     QObject *parent)
    : QObject(parent), projectURL_(projectURL), hooks_(std::move(hooks))
{
}

QFuture<QuelboProjectReplaceModel::Outcome>
QuelboProjectReplaceModel::replaceAll(const QString &query, const QString &replacement,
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
        finish(std::unexpected(Failure{QuelboFindReplaceError::invalidQuery()}));
        return future;
    }
    // The file the editor's text belongs to is the one selected now.
    const std::optional<QUrl> editorFile = hooks_.selectedFile();
    const auto replaceWith = [this, query, replacement, targets, editorFile](const QString &editorText) -> Outcome {
        const QuelboProjectReplaceContext context{projectURL_, editorFile, editorText};
        auto plan = QuelboProjectReplace::plan(context, query, replacement, targets);
        if (!plan)
            return std::unexpected(plan.error());
        auto applied = QuelboProjectReplace::apply(*plan);
        if (!applied)
            return std::unexpected(applied.error());
        for (const auto &file : plan->files) {
            // What was written is now the document's saved state.
            if (file.isEditorFile) {
                hooks_.adoptWrittenText(file.fileURL, file.newText);
                break;
            }
        }
        hooks_.refreshProjectTree();
        return *applied;
    };
    if (!editorFile) {
        finish(replaceWith(QString()));
        return future;
    }
    hooks_.withEditorText(this, [replaceWith, finish](const std::expected<QString, QString> &text) {
        if (!text)
            return finish(std::unexpected(Failure{text.error()}));
        finish(replaceWith(*text));
    });
    return future;
}
