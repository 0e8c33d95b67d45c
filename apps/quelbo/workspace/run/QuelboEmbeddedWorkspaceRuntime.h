#pragma once

#include "apps/quelbo/workspace/model/QuelboWorkspaceRuntime.h"

// The window's runtime as the application has it: the process's embedded
// interpreter, the toolchain's formatters, rope and its language server.
// It holds no state of its own, so each window's composition may make one.
class QuelboEmbeddedWorkspaceRuntime final : public QuelboWorkspaceRuntime {
public:
    std::optional<QuelboHelperWire::InterpreterChoice> interpreterChoice(
        const QuelboProject &project, const std::optional<QString> &projectRoot) const override;
    QuelboProjectStore::EmbeddedRuntime projectStoreRuntime() const override;
    // Ruff when the toolchain has it; otherwise the toolchain's own
    // formatter and import sorter.
    QFuture<Result<Transformed>> formatCode(QuelboHelperClient &helper, const QString &text, const QString &filePath,
                                            const QString &projectPath, bool organizesImports,
                                            const std::optional<QString> &customInterpreterPath) override;
    QFuture<Result<Transformed>> extract(const QString &text, int selectionStart, int selectionLength,
                                         const QString &filePath, bool extractsMethod, const QString &newName) override;
    QFuture<Result<QList<QuelboProjectDiagnostic>>> diagnostics(const QString &projectPath, const QString &filePath,
                                                                const QString &content) override;
};
