#include "QuelboEditorActionsModel.h"

#include "QuelboActiveEditor.h"
#include "QuelboToolResultsModel.h"
#include "QuelboWorkspaceOrder.h"
#include "QuelboWorkspaceRuntime.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "libs/utilities/QuelboFuture.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace {

using Transform = QuelboWorkspaceRuntime::Result<QuelboWorkspaceRuntime::Transformed>;

bool isPythonFile(const QUrl &url) { return QFileInfo(url.path()).suffix().toLower() == QLatin1String("py"); }

QString transformTitle(bool organizesImports)
{
    return organizesImports ? QStringLiteral("Optimize Imports") : QStringLiteral("Reformat Code");
}

QString extractTitle(bool extractsMethod)
{
    return extractsMethod ? QStringLiteral("Extract Method") : QStringLiteral("Extract Variable");
}

QString failed(const QString &title, const QString &description) { return title + QStringLiteral(" failed: ") + description; }

QString editorFailure(const QuelboEditorError &error)
{
    return error.bridgeError ? QuelboEditorError::errorDescription(*error.bridgeError) : error.description;
}

// "Ruff" of "bundled Ruff", "Black" of "bundled Black": the tool that found
// nothing to change.
QString toolName(const QString &label) { return label.section(u' ', -1); }

} // namespace

QuelboEditorActionsModel::QuelboEditorActionsModel(const QUrl &projectURL, QuelboActiveEditor &editor,
                                                   QuelboProjectStore &projectStore, QuelboHelperClient &helper,
                                                   QuelboWorkspaceRuntime &runtime, QuelboToolResultsModel &toolResults,
                                                   Hooks hooks, QObject *parent)
    : QObject(parent)
    , projectURL_(projectURL)
    , editor_(editor)
    , projectStore_(projectStore)
    , helper_(helper)
    , runtime_(runtime)
    , toolResults_(toolResults)
    , hooks_(std::move(hooks))
{
    statusExpiry_.setParent(this);
    statusExpiry_.setObjectName(QStringLiteral("statusExpiry"));
    statusExpiry_.setSingleShot(true);
    connect(&statusExpiry_, &QTimer::timeout, this, [this] {
        state_.status.reset();
        Q_EMIT changed();
    });
}

std::optional<QUrl> QuelboEditorActionsModel::selectedFile() const
{
    return hooks_.selectedFile ? hooks_.selectedFile() : std::nullopt;
}

void QuelboEditorActionsModel::setStatus(const QString &status)
{
    state_.status = status;
    // A status stays four seconds, unless a newer one replaces it.
    statusExpiry_.start(4000);
    Q_EMIT changed();
}

// ---- Problems -------------------------------------------------------------------

void QuelboEditorActionsModel::goToAdjacentDiagnostic(bool forward)
{
    QList<QuelboProjectDiagnostic> sorted = toolResults_.state().diagnostics;
    if (sorted.isEmpty()) {
        if (hooks_.showError)
            hooks_.showError(QStringLiteral("No project diagnostics are available."));
        return;
    }
    std::stable_sort(sorted.begin(), sorted.end(), QuelboWorkspaceOrder::diagnosticNavigationBefore);
    const std::optional<QUrl> selected = selectedFile();
    const QuelboEditorCaretStatus status = hooks_.caret ? hooks_.caret() : QuelboEditorCaretStatus{};
    QuelboProjectDiagnostic caret;
    caret.filePath = selected ? QuelboTextUtil::standardizedPath(*selected) : QString();
    caret.line = std::max<qint64>(status.line, 1);
    caret.column = std::max<qint64>(status.column, 1);

    const QuelboProjectDiagnostic *chosen = nullptr;
    if (forward) {
        for (const auto &diagnostic : sorted) {
            if (QuelboWorkspaceOrder::diagnosticNavigationBefore(caret, diagnostic)) {
                chosen = &diagnostic;
                break;
            }
        }
        if (!chosen)
            chosen = &sorted.first();
    } else {
        for (auto it = sorted.crbegin(); it != sorted.crend(); ++it) {
            if (QuelboWorkspaceOrder::diagnosticNavigationBefore(*it, caret)) {
                chosen = &*it;
                break;
            }
        }
        if (!chosen)
            chosen = &sorted.last();
    }
    if (hooks_.openFile)
        hooks_.openFile(QUrl::fromLocalFile(chosen->filePath), chosen->line);
}

// ---- Transforms -----------------------------------------------------------------

bool QuelboEditorActionsModel::canTransformSelectedFile() const
{
    const std::optional<QUrl> selected = selectedFile();
    return selected && isPythonFile(*selected) && !state_.transformRunning;
}

void QuelboEditorActionsModel::finishEditorTransform(const QString &status)
{
    state_.transformRunning = false;
    setStatus(status);
}

std::optional<QString> QuelboEditorActionsModel::beginEditorTransform(const QString &title)
{
    const std::optional<QUrl> selected = selectedFile();
    if (!selected || !isPythonFile(*selected)) {
        setStatus(title + QStringLiteral(" is available for Python files."));
        return std::nullopt;
    }
    if (state_.transformRunning)
        return std::nullopt;
    state_.transformRunning = true;
    setStatus(title + u'\u2026');
    return QuelboTextUtil::standardizedPath(*selected);
}

void QuelboEditorActionsModel::applyEditorTransform(const QString &title, const QString &path, const QString &startText,
                                                    const QString &busyWords, const QString &newText,
                                                    const QString &toolLabel, const std::optional<QString> &unchangedStatus)
{
    const std::optional<QUrl> selected = selectedFile();
    if (!selected || QuelboTextUtil::standardizedPath(*selected) != path)
        return finishEditorTransform(title + QStringLiteral(" cancelled because the active file changed."));
    QuelboFuture::then(editor_.currentText(), this, [=, this](const QuelboEditorResult<QString> &now) {
        if (!now)
            return finishEditorTransform(failed(title, editorFailure(now.error())));
        if (*now != startText)
            return finishEditorTransform(QStringLiteral("Buffer changed during ") + busyWords
                                         + QStringLiteral(" \u2014 run again."));
        if (newText == startText && unchangedStatus)
            return finishEditorTransform(*unchangedStatus);
        QuelboFuture::then(editor_.replaceContentUndoable(newText), this,
                           [=, this](const QuelboEditorResult<void> &replaced) {
                               if (!replaced)
                                   return finishEditorTransform(failed(title, editorFailure(replaced.error())));
                               finishEditorTransform(title + QStringLiteral(" completed with ") + toolLabel + u'.');
                           });
    });
}

void QuelboEditorActionsModel::optimizeImports(bool organizesImports)
{
    const QString title = transformTitle(organizesImports);
    const std::optional<QString> path = beginEditorTransform(title);
    if (!path)
        return;
    const QString key = *path;
    const QString words = organizesImports ? QStringLiteral("import optimization") : QStringLiteral("format");
    QuelboFuture::then(editor_.currentText(), this, [=, this](const QuelboEditorResult<QString> &start) {
        if (!start)
            return finishEditorTransform(failed(title, editorFailure(start.error())));
        const QString startText = *start;
        const auto transformed = runtime_.formatCode(helper_, startText, key, projectURL_.toLocalFile(), organizesImports,
                                                     projectStore_.validatedCustomInterpreterPath());
        QuelboFuture::then(transformed, this, [=, this](const Transform &result) {
            if (!result)
                return finishEditorTransform(failed(title, result.error()));
            applyEditorTransform(title, key, startText, words, result->text, result->toolLabel,
                                 QFileInfo(key).fileName() + QStringLiteral(" already matches ")
                                     + toolName(result->toolLabel) + QStringLiteral(" formatting."));
        });
    });
}

void QuelboEditorActionsModel::extractVariable(bool extractsMethod, const QString &name)
{
    const QString title = extractTitle(extractsMethod);
    const std::optional<QString> path = beginEditorTransform(title);
    if (!path)
        return;
    const QString key = *path;
    QuelboFuture::then(editor_.currentText(), this, [=, this](const QuelboEditorResult<QString> &start) {
        if (!start)
            return finishEditorTransform(failed(title, editorFailure(start.error())));
        const QString startText = *start;
        QuelboFuture::then(editor_.selectionRange(), this, [=, this](const QuelboEditorResult<QuelboEditorSelection> &selection) {
            if (!selection)
                return finishEditorTransform(failed(title, editorFailure(selection.error())));
            if (selection->length < 1)
                return finishEditorTransform(QStringLiteral("Select an expression or statements before extracting."));
            const auto extracted = runtime_.extract(
                startText, int(selection->location), int(selection->length), key, extractsMethod, name);
            QuelboFuture::then(extracted, this, [=, this](const Transform &result) {
                if (!result)
                    return finishEditorTransform(failed(title, result.error()));
                // Applied even when rope changed nothing.
                applyEditorTransform(title, key, startText, title.toLower(), result->text, result->toolLabel, std::nullopt);
            });
        });
    });
}
