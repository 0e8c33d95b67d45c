#pragma once

#include "apps/quelbo/workspace/run/QuelboProjectNeedCheck.h"

#include "QuelboRunSettingsStatus.h"

#include "apps/quelbo/project/QuelboProjectDiagnostic.h"
#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/project/QuelboProjectTask.h"
#include "apps/quelbo/project/status/QuelboProjectStatusController.h"
#include "apps/quelbo/project/status/QuelboToolchainFacts.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// One label and value of an overview section. Without help the value is
// its own tooltip.
struct QuelboProjectOverviewRow {
    QString title;
    QString value;
    QuelboSettingsTone tone = QuelboSettingsTone::primary;
    std::optional<QString> help;

    bool operator==(const QuelboProjectOverviewRow &) const = default;
};

// A small button of the overview: its face, its tooltip (none: no tooltip)
// and whether it takes presses now.
struct QuelboProjectOverviewButton {
    QString title;
    QString symbol;
    std::optional<QString> help;
    bool enabled = true;

    bool operator==(const QuelboProjectOverviewButton &) const = default;
};

// A captioned excerpt of a task's output.
struct QuelboProjectTaskOutput {
    QString title;
    QString output;

    bool operator==(const QuelboProjectTaskOutput &) const = default;
};

// What each part of the project overview shows for a snapshot (absent while
// the status loads) and the activity values: rows, button faces, enabled
// states and tooltips. Decided here, drawn by the widgets beside it.
// How the Helper a project's .venv needs is being brought up from the
// overview: whether its program is on this computer, a start under way and
// how the last one ended.
struct QuelboProjectHelperStart {
    bool installed = false;
    bool starting = false;
    bool started = false;
    std::optional<QString> failure;
    bool operator==(const QuelboProjectHelperStart &) const = default;
};

// The line under the health findings that acts on "Start Quelbo Helper to
// use the project .venv.": a button (Start, or Set Up where the Helper is
// not installed or did not start) and what is happening, in its tone.
struct QuelboProjectHelperStartLine {
    std::optional<QuelboProjectOverviewButton> button;
    QString message;
    QuelboSettingsTone tone = QuelboSettingsTone::secondary;
    bool operator==(const QuelboProjectHelperStartLine &) const = default;
};

namespace QuelboProjectOverviewContent {

// The header: the project's name, or "Loading".
QString headerProjectName(const std::optional<QuelboProjectSnapshot> &snapshot);

// ---- Footer ---------------------------------------------------------------
enum class FooterItem { openProject, refresh, getHelper, revealVirtualEnvironment, createVirtualEnvironment, installDependencies, settings };
struct FooterButton {
    FooterItem item;
    QuelboProjectOverviewButton button;
    bool operator==(const FooterButton &) const = default;
};
// In order; Open Project and Refresh stand before the flexible space, the
// rest after it.
QList<FooterButton> footerButtons(const std::optional<QuelboProjectSnapshot> &snapshot, const QuelboProjectStatusActivity &activity);

// ---- Sections ---------------------------------------------------------------
QList<QuelboProjectOverviewRow> healthRows(const std::optional<QuelboProjectSnapshot> &snapshot);
QList<QuelboProjectOverviewRow> interpreterRows(const std::optional<QuelboProjectSnapshot> &snapshot,
                                                const QuelboToolchainFacts &toolchain = QuelboToolchainFacts::application());

QList<QuelboProjectOverviewRow> runRows(const std::optional<QuelboProjectSnapshot> &snapshot);
QuelboProjectOverviewButton runButton(const std::optional<QuelboProjectSnapshot> &snapshot, const QuelboProjectStatusActivity &activity,
                                      const std::optional<QuelboProjectNeedCheck> &needs = std::nullopt);
// Only while the configuration runs.
std::optional<QuelboProjectOverviewButton> stopRunButton(const QuelboProjectStatusActivity &activity);

// The problems of the last analyze run: up to twelve diagnostics, then a
// "More" row; or a single "Diagnostics" row when there are none to list.
struct Problems {
    QList<QuelboProjectDiagnostic> diagnostics;
    QList<QuelboProjectOverviewRow> rows; // after the diagnostics
    bool operator==(const Problems &) const = default;
};
inline constexpr int listedDiagnosticsLimit = 12;
Problems problems(const std::optional<QuelboProjectSnapshot> &snapshot);
// The icon of a diagnostic row by its severity, in any letter case.
struct DiagnosticMark {
    QString symbol;
    QuelboSettingsTone tone;
    bool operator==(const DiagnosticMark &) const = default;
};
DiagnosticMark diagnosticMark(const QuelboProjectDiagnostic &diagnostic);
QString diagnosticHelp(const QuelboProjectDiagnostic &diagnostic);

// The "Project" section: where the project lives, what the folder scan
// found, the Helper and the packages.
QList<QuelboProjectOverviewRow> summaryRows(const std::optional<QuelboProjectSnapshot> &snapshot);

// None unless the project waits on its Helper, or a start just brought it up.
std::optional<QuelboProjectHelperStartLine> helperStartLine(const std::optional<QuelboProjectSnapshot> &snapshot,
                                                            const QuelboProjectHelperStart &start);
inline const QString setUpHelperTitle = QStringLiteral("Set Up Quelbo Helper\u2026");

// The "Project Tasks" section.
struct Tasks {
    QuelboProjectOverviewRow tools;
    QuelboProjectOverviewRow taskRunners;
    QList<std::pair<QuelboProjectTask, QuelboProjectOverviewButton>> taskButtons;
    std::optional<QuelboProjectOverviewButton> stop;
    // Why the disabled task buttons are disabled, shown beside them.
    QStringList refusals;
    // "Last result" "None", or the rows of the last task record.
    QList<QuelboProjectOverviewRow> lastResult;
    QList<QuelboProjectTaskOutput> outputs;
    bool operator==(const Tasks &) const = default;
};
// A task button is enabled by the one availability rule of project tasks,
// given the run side's needs where the overview has them.
Tasks tasks(const std::optional<QuelboProjectSnapshot> &snapshot, const QuelboProjectStatusActivity &activity,
            const QuelboToolchainFacts &toolchain = QuelboToolchainFacts::application(),
            const std::optional<QuelboProjectNeedCheck> &needs = std::nullopt);

} // namespace QuelboProjectOverviewContent
