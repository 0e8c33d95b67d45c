/*
 * Adapts the embedded interpreter, the formatting tools, rope and the language server to the
 * workspace runtime's interface. Formatting and extraction start a tool executor call and pass its
 * future through told(), while diagnostics converts its own future in the same way. In each case
 * the tool's error object becomes its description text, so callers handle one kind of failure.
 * Interpreter queries are answered directly, without a future.
 */
#include "QuelboEmbeddedWorkspaceRuntime.h"

#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "apps/quelbo/runtime/QuelboLanguageServerClient.h"
#include "apps/quelbo/runtime/QuelboProjectToolExecutor.h"
#include "apps/quelbo/runtime/QuelboToolchain.h"
#include "libs/utilities/QuelboFuture.h"

namespace {

using Transformed = QuelboWorkspaceRuntime::Transformed;
using ToolTransform = QuelboProjectToolExecutor::Result<QuelboProjectToolExecutor::TransformResult>;

// Converts once the transform has finished: a success keeps the new text and the label of the
// tool, a failure keeps only its description.
QFuture<QuelboWorkspaceRuntime::Result<Transformed>> told(const QFuture<ToolTransform> &transform)
{
    return QuelboFuture::then(transform, [](const ToolTransform &result) -> QuelboWorkspaceRuntime::Result<Transformed> {
        if (!result)
            return std::unexpected(result.error().errorDescription());
        return Transformed{result->text, result->toolLabel};
    });
}

} // namespace

std::optional<QuelboHelperWire::InterpreterChoice>
QuelboEmbeddedWorkspaceRuntime::interpreterChoice(const QuelboProject &project,
                                                  const std::optional<QString> &projectRoot) const
{
    // The choice comes from the process-wide interpreter object, so every window consults the same
    // one.
    return QuelboEmbeddedPython::shared().interpreterChoice(project, projectRoot);
}

QuelboProjectStore::EmbeddedRuntime QuelboEmbeddedWorkspaceRuntime::projectStoreRuntime() const
{
    return QuelboEmbeddedPython::projectStoreRuntime();
}

QFuture<QuelboWorkspaceRuntime::Result<Transformed>>
QuelboEmbeddedWorkspaceRuntime::formatCode(QuelboHelperClient &helper, const QString &text, const QString &filePath,
                                           const QString &projectPath, bool organizesImports,
                                           const std::optional<QString> &customInterpreterPath)
{
    // The toolchain's formatter and import sorter report the toolchain's
    // unavailable error when they are missing too.
    if (QuelboToolchain::executablePath(QStringLiteral("ruff")))
        return told(QuelboProjectToolExecutor::transformWithRuff(helper, text, filePath, projectPath, organizesImports,
                                                                 customInterpreterPath));
    // Reached only when no ruff executable is found. The helper and the custom interpreter path
    // play no part on this route.
    return told(QuelboProjectToolExecutor::formatWithToolchain(text, filePath, projectPath, organizesImports));
}

QFuture<QuelboWorkspaceRuntime::Result<Transformed>>
QuelboEmbeddedWorkspaceRuntime::extract(const QString &text, int selectionStart, int selectionLength,
                                        const QString &filePath, bool extractsMethod, const QString &newName)
{
    return told(QuelboProjectToolExecutor::extractWithRope(text, selectionStart, selectionLength, filePath,
                                                           extractsMethod, newName));
}

QFuture<QuelboWorkspaceRuntime::Result<QList<QuelboProjectDiagnostic>>>
QuelboEmbeddedWorkspaceRuntime::diagnostics(const QString &projectPath, const QString &filePath, const QString &content)
{
    using Listed = QuelboLanguageServerClient::Result<QList<QuelboProjectDiagnostic>>;
    // The list is passed on unchanged, so an empty one still counts as success and stays distinct
    // from a failed request.
    return QuelboFuture::then(QuelboLanguageServerClient::diagnostics(projectPath, filePath, content),
                              [](const Listed &list) -> Result<QList<QuelboProjectDiagnostic>> {
                                  if (!list)
                                      return std::unexpected(list.error().errorDescription());
                                  return *list;
                              });
}
