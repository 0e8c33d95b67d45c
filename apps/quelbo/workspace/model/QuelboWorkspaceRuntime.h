#pragma once

#include "apps/quelbo/project/QuelboProjectDiagnostic.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "libs/helper_protocol/QuelboHelperInterpreterChoice.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

class QuelboHelperClient;

// What a project window asks of the embedded Python runtime and the
// toolchain: the interpreter its requests name, the embedded interpreter's
// facts for a snapshot, the editor's code transforms and the toolchain
// checker's diagnostics. Whoever makes the window hands the model one; the
// model itself never reaches the interpreter. Failures carry the text the
// user reads.
class QuelboWorkspaceRuntime {
public:
    // An editor transform's new text and the tool that made it ("bundled
    // Ruff", "bundled Rope", ...).
    struct Transformed {
        QString text;
        QString toolLabel;
    };
    template <typename T>
    using Result = std::expected<T, QString>;

    virtual ~QuelboWorkspaceRuntime() = default;

    // The choice of interpreter a request about the project carries.
    virtual std::optional<QuelboHelperWire::InterpreterChoice> interpreterChoice(
        const QuelboProject &project, const std::optional<QString> &projectRoot) const = 0;
    // What the project store's snapshot asks of the embedded interpreter.
    virtual QuelboProjectStore::EmbeddedRuntime projectStoreRuntime() const = 0;

    // Reformat Code, or Optimize Imports when organizesImports, of the
    // editor's text of filePath, asking the window's Helper where it can.
    virtual QFuture<Result<Transformed>> formatCode(QuelboHelperClient &helper, const QString &text,
                                                    const QString &filePath, const QString &projectPath,
                                                    bool organizesImports,
                                                    const std::optional<QString> &customInterpreterPath) = 0;
    // Extract Method (extractsMethod) or Extract Variable on the selection,
    // whose offsets count UTF-16 code units.
    virtual QFuture<Result<Transformed>> extract(const QString &text, int selectionStart, int selectionLength,
                                                 const QString &filePath, bool extractsMethod,
                                                 const QString &newName) = 0;
    // The toolchain checker's problems of one file with the given content.
    virtual QFuture<Result<QList<QuelboProjectDiagnostic>>> diagnostics(const QString &projectPath,
                                                                        const QString &filePath,
                                                                        const QString &content) = 0;
};
