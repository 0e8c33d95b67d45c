// The editor menu's actions on the active document: problem navigation,
// Reformat Code and Optimize Imports, Extract Variable and Extract Method,
// and Toggle Sidebar. The transforms never touch the file on disk: they
// hand a copy of the buffer to a tool and put the answer back as one
// undoable edit, only when the user neither switched files nor typed.
#include "QuelboWorkspaceModel.h"

#include "QuelboActiveEditor.h"
#include "QuelboWorkspaceOrder.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/runtime/QuelboToolchain.h"
#include "apps/quelbo/runtime/QuelboProjectToolExecutor.h"
#include "apps/quelbo/workspace/chrome/QuelboWorkspaceWindowStateStore.h"
#include "libs/utilities/QuelboFuture.h"

#include <QFileInfo>

namespace {

using Transform = QuelboProjectToolExecutor::Result<QuelboProjectToolExecutor::TransformResult>;

// Only the last suffix counts, in either case: "A.PY" is accepted, "a.pyi" is not.
bool isPythonFile(const QUrl &url) { return QFileInfo(url.path()).suffix().toLower() == QLatin1String("py"); }

QString transformTitle(bool organizesImports)
{
    return organizesImports ? QStringLiteral("Optimize Imports") : QStringLiteral("Reformat Code");
}

// extractVariable also passes this title in lower case as the busy words, giving "Buffer changed
// during extract method".
QString extractTitle(bool extractsMethod)
{
    return extractsMethod ? QStringLiteral("Extract Method") : QStringLiteral("Extract Variable");
}

QString failed(const QString &title, const QString &description) { return title + QStringLiteral(" failed: ") + description; }

// A bridge error, when present, takes precedence over the error's own description.
QString editorFailure(const QuelboEditorError &error)
{
    return error.bridgeError ? QuelboEditorError::errorDescription(*error.bridgeError) : error.description;
}

// Ruff when the toolchain has it; otherwise the toolchain's own formatter
// and import sorter, which report the toolchain's unavailable error when
// they are missing too.
QFuture<Transform> runTransform(const QString &text, const QString &filePath, const QString &projectPath,
                                bool organizesImports, const std::optional<QString> &customInterpreterPath)
{
    // Only the Ruff path receives the custom interpreter; the toolchain's formatter runs without
    // it.
    if (QuelboToolchain::executablePath(QStringLiteral("ruff")))
        return QuelboProjectToolExecutor::transformWithRuff(text, filePath, projectPath, organizesImports,
                                                            customInterpreterPath);
    return QuelboProjectToolExecutor::formatWithToolchain(text, filePath, projectPath, organizesImports);
}

// "Ruff" of "bundled Ruff", "Black" of "bundled Black": the tool that found
// nothing to change.
QString toolName(const QString &label) { return label.section(u' ', -1); }

} // namespace

// The caret is dressed up as a diagnostic, so it can be compared with the same ordering that sorts
// the list. With A, B and C in order and the caret between B and C, forward picks C and backward
// B; past C, forward wraps round to A.
void QuelboWorkspaceModel::goToAdjacentDiagnostic(bool forward)
{
    // A copy, so sorting leaves the shown results in their order. The chosen pointer below points
    // into it and is valid only within this call.
    QList<QuelboProjectDiagnostic> sorted = results().diagnostics;
    if (sorted.isEmpty()) {
        setErrorMessage(QStringLiteral("No project diagnostics are available."));
        return;
    }
    std::stable_sort(sorted.begin(), sorted.end(), QuelboWorkspaceOrder::diagnosticNavigationBefore);
    QuelboProjectDiagnostic caret;
    // With no file selected the path is empty, and the search still runs from that position.
    caret.filePath = documents().selectedFileURL ? QuelboTextUtil::standardizedPath(*documents().selectedFileURL) : QString();
    caret.line = std::max<qint64>(editor().editorStatus.line, 1);
    caret.column = std::max<qint64>(editor().editorStatus.column, 1);

    const QuelboProjectDiagnostic *chosen = nullptr;
    if (forward) {
        for (const auto &diagnostic : sorted) {
            // The comparison is strict: a diagnostic that ranks equal to the caret is passed over
            // in both directions.
            if (QuelboWorkspaceOrder::diagnosticNavigationBefore(caret, diagnostic)) {
                chosen = &diagnostic;
                break;
            }
        }
        if (!chosen)
            chosen = &sorted.first();
    } else {
        // Walking from the end makes the first match the nearest one before the caret.
        for (auto it = sorted.crbegin(); it != sorted.crend(); ++it) {
            if (QuelboWorkspaceOrder::diagnosticNavigationBefore(*it, caret)) {
                chosen = &*it;
                break;
            }
        }
        if (!chosen)
            chosen = &sorted.last();
    }
    documentsModel_->openFile(QUrl::fromLocalFile(chosen->filePath), chosen->line);
}

// Tests the same conditions as beginEditorTransform, but sets neither the running flag nor the
// status.
bool QuelboWorkspaceModel::canTransformSelectedFile() const
{
    return documents().selectedFileURL && isPythonFile(*documents().selectedFileURL) && !editor().editorTransformRunning;
}

// A transform that has begun must end here on success, failure and cancellation alike. Left out on
// one path, the running flag would stay set and beginEditorTransform would refuse every later
// transform.
void QuelboWorkspaceModel::finishEditorTransform(const QString &status)
{
    documentsModel_->editor_.editorTransformRunning = false;
    setEditorActionStatus(status);
}

// Claims the single transform slot and returns the path that applyEditorTransform later checks
// against the selection. On an empty result the caller just returns and must not call
// finishEditorTransform, which would release a slot held by another transform.
std::optional<QString> QuelboWorkspaceModel::beginEditorTransform(const QString &title)
{
    if (!documents().selectedFileURL || !isPythonFile(*documents().selectedFileURL)) {
        setEditorActionStatus(title + QStringLiteral(" is available for Python files."));
        return std::nullopt;
    }
    // Refused silently, so the running transform's status stays on show.
    if (editor().editorTransformRunning)
        return std::nullopt;
    // Set before any asynchronous step starts, so a second command given meanwhile is turned away.
    documentsModel_->editor_.editorTransformRunning = true;
    setEditorActionStatus(title + u'\u2026');
    return QuelboTextUtil::standardizedPath(*documents().selectedFileURL);
}

// The last stage shared by the format and extract actions. It checks the file, then the buffer,
// and only then replaces the text; each way out goes through finishEditorTransform. The callbacks
// copy their values, because they can run after this call has returned.
void QuelboWorkspaceModel::applyEditorTransform(const QString &title, const QString &path, const QString &startText,
                                                      const QString &busyWords, const QString &newText,
                                                      const QString &toolLabel, const std::optional<QString> &unchangedStatus)
{
    if (!documents().selectedFileURL || QuelboTextUtil::standardizedPath(*documents().selectedFileURL) != path)
        return finishEditorTransform(title + QStringLiteral(" cancelled because the active file changed."));
    // The buffer is read again because the tool worked on an earlier copy. Contents are compared,
    // not edit counts, so typing that was undone meanwhile does not stop the transform.
    QuelboFuture::then(editorBridge_->currentText(), this, [=, this](const QuelboEditorResult<QString> &now) {
        if (!now)
            return finishEditorTransform(failed(title, editorFailure(now.error())));
        if (*now != startText)
            return finishEditorTransform(QStringLiteral("Buffer changed during ") + busyWords
                                         + QStringLiteral(" \u2014 run again."));
        // Skips the edit, and with it an empty undo step, when the tool changed nothing. A caller
        // that passes no unchanged status has the text replaced even then.
        if (newText == startText && unchangedStatus)
            return finishEditorTransform(*unchangedStatus);
        QuelboFuture::then(editorBridge_->replaceContentUndoable(newText), this,
                           [=, this](const QuelboEditorResult<void> &replaced) {
                               if (!replaced)
                                   return finishEditorTransform(failed(title, editorFailure(replaced.error())));
                               finishEditorTransform(title + QStringLiteral(" completed with ") + toolLabel + u'.');
                           });
    });
}

// Serves both actions: true sorts imports, false reformats. The steps are chained: claim the slot,
// read the buffer, run the tool on that text, then hand the answer to applyEditorTransform.
void QuelboWorkspaceModel::optimizeImports(bool organizesImports)
{
    const QString title = transformTitle(organizesImports);
    const std::optional<QString> path = beginEditorTransform(title);
    if (!path)
        return;
    const QString key = *path;
    const QString words = organizesImports ? QStringLiteral("import optimization") : QStringLiteral("format");
    QuelboFuture::then(editorBridge_->currentText(), this, [=, this](const QuelboEditorResult<QString> &start) {
        if (!start)
            return finishEditorTransform(failed(title, editorFailure(start.error())));
        // This one snapshot goes both to the tool and to the later comparison, so an answer is
        // applied only to the text it was made from.
        const QString startText = *start;
        const auto transformed = runTransform(startText, key, projectURL_.toLocalFile(), organizesImports,
                                              projectStore_->validatedCustomInterpreterPath());
        QuelboFuture::then(transformed, this, [=, this](const Transform &result) {
            if (!result)
                return finishEditorTransform(failed(title, result.error().errorDescription()));
            // For app.py and the label "bundled Ruff" the unchanged status reads "app.py already
            // matches Ruff formatting."
            applyEditorTransform(title, key, startText, words, result->text, result->toolLabel,
                                 QFileInfo(key).fileName() + QStringLiteral(" already matches ")
                                     + toolName(result->toolLabel) + QStringLiteral(" formatting."));
        });
    });
}

// Serves both extractions: false extracts a variable, true a method. It runs like optimizeImports
// with one more step, since the tool also needs the selected range.
void QuelboWorkspaceModel::extractVariable(bool extractsMethod, const QString &name)
{
    const QString title = extractTitle(extractsMethod);
    const std::optional<QString> path = beginEditorTransform(title);
    if (!path)
        return;
    const QString key = *path;
    QuelboFuture::then(editorBridge_->currentText(), this, [=, this](const QuelboEditorResult<QString> &start) {
        if (!start)
            return finishEditorTransform(failed(title, editorFailure(start.error())));
        const QString startText = *start;
        // The selection is asked for only once the text has arrived, and both are passed to the
        // tool together, as the range has meaning only within that text.
        QuelboFuture::then(editorBridge_->selectionRange(), this, [=, this](const QuelboEditorResult<QuelboEditorSelection> &selection) {
            if (!selection)
                return finishEditorTransform(failed(title, editorFailure(selection.error())));
            // A bare caret has length 0 and ends the transform before the tool is started.
            if (selection->length < 1)
                return finishEditorTransform(QStringLiteral("Select an expression or statements before extracting."));
            const auto extracted = QuelboProjectToolExecutor::extractWithRope(
                startText, int(selection->location), int(selection->length), key, extractsMethod, name);
            QuelboFuture::then(extracted, this, [=, this](const Transform &result) {
                if (!result)
                    return finishEditorTransform(failed(title, result.error().errorDescription()));
                // Applied even when rope changed nothing.
                applyEditorTransform(title, key, startText, title.toLower(), result->text, result->toolLabel, std::nullopt);
            });
        });
    });
}
