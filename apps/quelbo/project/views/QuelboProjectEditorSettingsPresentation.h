#pragma once

#include "QuelboRunSettingsStatus.h"

#include "apps/quelbo/project/QuelboInterpreterMode.h"
#include "apps/quelbo/project/QuelboProjectToolStatus.h"

#include <QList>
#include <QString>

#include <optional>

// The editor section's own reading of language-server readiness, from what
// the dialog edits (mode, custom path, switch) and what it last heard.
enum class QuelboProjectEditorLanguageServerStatus {
    off,
    noProject,
    helperRequired,
    virtualEnvironmentMissing,
    pendingInterpreterSelection,
    loading,
    toolsNotInspected,
    setupRequired,
    ready,
    interpreterIssue,
};

struct QuelboProjectEditorSettingsPresentation {
    struct Inputs {
        bool languageServerEnabled = true;
        QuelboInterpreterMode interpreterMode = QuelboInterpreterMode::embedded;
        QString customInterpreterPath;
        std::optional<QString> projectRoot;
        bool helperAvailable = false;
        bool virtualEnvironmentExists = false;
        std::optional<QuelboProjectToolStatus> projectToolStatus;
        bool isPendingInterpreterSelection = false;
    };

    struct Row {
        QString title;
        QuelboRunSettingsStatus status;
        bool operator==(const Row &) const = default;
    };

    QuelboProjectEditorLanguageServerStatus status = QuelboProjectEditorLanguageServerStatus::off;
    // The message of an interpreterIssue status.
    std::optional<QString> interpreterIssue;
    Row statusRow;
    Row analysisPythonRow;
    // "Pyright", "On Save" and the language features, only when ready.
    QList<Row> readyRows;
    bool showsInstallRow = false;
    // "Use Project .venv & Install Pyright" in embedded mode.
    QString installTitle;

    explicit QuelboProjectEditorSettingsPresentation(const Inputs &inputs);

    // Why the custom interpreter cannot serve the language features; none in
    // the other modes.
    static std::optional<QString> interpreterIssueOf(QuelboInterpreterMode mode, const QString &customInterpreterPath);
    static QString analysisPythonText(QuelboInterpreterMode mode, const QString &customInterpreterPath,
                                      const std::optional<QString> &projectRoot);
};
