/*
 * Carries out a find-and-replace across a project and hands back the results as futures.
 * replaceAll plans and writes in one go, while plan and apply split the work so that the count can
 * be shown in between. Both routes first fetch the editor's current text through the hooks when a
 * file is selected, and both writing routes end in write, which updates the files, then the open
 * document, then the project tree.
 */
#include "QuelboProjectReplaceModel.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "libs/utilities/QuelboFuture.h"

#include <QFileInfo>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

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
    auto [future, finish] = QuelboFuture::promised<Outcome>();
    // Refused before the hooks are called, so an empty query never asks the editor for its text.
    if (query.isEmpty()) {
        finish(std::unexpected(Failure{QuelboFindReplaceError::invalidQuery()}));
        return future;
    }
    // The file the editor's text belongs to is the one selected now.
    const std::optional<QUrl> editorFile = hooks_.selectedFile();
    // Captures its inputs by value because the editor's text may arrive after replaceAll has
    // returned.
    const auto replaceWith = [this, query, replacement, targets, editorFile](const QString &editorText) -> Outcome {
        const QuelboProjectReplaceContext context{projectURL_, editorFile, editorText};
        auto plan = QuelboProjectReplace::plan(context, query, replacement, targets);
        if (!plan)
            return std::unexpected(plan.error());
        return write(*plan);
    };
    // With no file selected there is no text to wait for: the targets are planned without an
    // editor file, and the replace has run by the time this call returns.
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

QuelboProjectReplaceModel::Outcome QuelboProjectReplaceModel::write(const QuelboProjectReplace::Plan &plan)
{
    // A failed apply returns before the hooks below, so the open document is not marked as saved
    // for text that did not reach the disk.
    auto applied = QuelboProjectReplace::apply(plan);
    if (!applied)
        return std::unexpected(applied.error());
    for (const auto &file : plan.files) {
        // What was written is now the document's saved state.
        if (file.isEditorFile) {
            hooks_.adoptWrittenText(file.fileURL, file.newText);
            break;
        }
    }
    hooks_.refreshProjectTree();
    return *applied;
}

QFuture<QuelboProjectReplaceModel::PlanOutcome>
QuelboProjectReplaceModel::plan(const QString &query, const QString &replacement, TargetSource targets)
{
    auto [future, finish] = QuelboFuture::promised<PlanOutcome>();
    if (query.isEmpty()) {
        finish(std::unexpected(Failure{QuelboFindReplaceError::invalidQuery()}));
        return future;
    }
    // Copies the project URL instead of capturing the model, since the body runs on a pool thread
    // and must not depend on the model's lifetime.
    const auto planWith = [projectURL = projectURL_, query, replacement, targets = std::move(targets),
                           finish](const std::optional<QUrl> &editorFile, const QString &editorText) {
        (void)QtConcurrent::run(QuelboApplicationThreadPool::current(QuelboApplicationThreadPool::Feature::search), [projectURL, query, replacement, targets, editorFile, editorText, finish] {
            const QuelboProjectReplaceContext context{projectURL, editorFile, editorText};
            // The target source is called here, on the worker, so what it captures must be usable
            // off the caller's thread.
            finish(QuelboProjectReplace::plan(context, query, replacement, targets()));
        });
    };
    const std::optional<QUrl> editorFile = hooks_.selectedFile();
    if (!editorFile) {
        planWith(std::nullopt, QString());
        return future;
    }
    hooks_.withEditorText(this, [planWith, finish, editorFile](const std::expected<QString, QString> &text) {
        if (!text)
            return finish(std::unexpected(Failure{text.error()}));
        planWith(editorFile, *text);
    });
    return future;
}

QFuture<QuelboProjectReplaceModel::Outcome> QuelboProjectReplaceModel::apply(const QuelboProjectReplace::Plan &plan)
{
    auto [future, finish] = QuelboFuture::promised<Outcome>();
    // A plan made without an editor file has no editor text to compare, so it goes straight to the
    // write, which does its own check of the bytes on disk.
    if (!plan.editorFileURL) {
        finish(write(plan));
        return future;
    }
    // The editor's text may have changed since the plan was made: then the
    // plan no longer says what would be written.
    const QString editorPath = QuelboTextUtil::standardizedPath(*plan.editorFileURL);
    // The refusal for both a changed selection and a changed text; it names the file by its last
    // path component, so /p/src/main.py is reported as main.py.
    const auto changed = [editorPath] {
        return Outcome(std::unexpected(
            Failure{QuelboFindReplaceError::changedOnDisk(QFileInfo(editorPath).fileName())}));
    };
    const std::optional<QUrl> selected = hooks_.selectedFile();
    // Both sides are compared as standardized paths, so two spellings of one path still match.
    if (!selected || QuelboTextUtil::standardizedPath(*selected) != editorPath) {
        finish(changed());
        return future;
    }
    hooks_.withEditorText(this, [this, plan, finish, changed](const std::expected<QString, QString> &text) {
        if (!text)
            return finish(std::unexpected(Failure{text.error()}));
        // The comparison is exact: planned from "a = 1" with "a = 2" now in the editor, nothing is
        // written. An edit that was undone again matches and goes ahead.
        finish(*text == plan.editorText ? write(plan) : changed());
    });
    return future;
}
