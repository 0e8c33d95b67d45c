#pragma once

#include "QuelboProjectOverviewContent.h"

#include "apps/quelbo/project/QuelboProjectDiagnostic.h"
#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/project/QuelboProjectTask.h"
#include "apps/quelbo/project/status/QuelboProjectStatusController.h"
#include "apps/quelbo/workspace/run/QuelboProjectNeedCheck.h"

#include <QWidget>

#include <functional>
#include <optional>

class QuelboProjectOverviewFooter;
class QuelboProjectOverviewHeader;
class QuelboProjectHealthOverviewView;
class QuelboProjectInterpreterOverviewView;
class QuelboProjectProblemsOverviewView;
class QuelboProjectRunOverviewView;
class QuelboProjectSummaryOverviewView;
class QuelboProjectTaskOverviewView;
class QuelboThemedScrollView;

// Everything the overview shows and every way back to its host: the
// snapshot (absent while the status is loading), what is under way, and
// the twelve actions. The host builds a new value after every change.
struct QuelboProjectOverviewValue {
    std::optional<QuelboProjectSnapshot> snapshot;
    QuelboProjectStatusActivity activity;
    // What the window's run side checks before a task starts; the task
    // buttons are enabled by the same rule.
    std::optional<QuelboProjectNeedCheck> needs;
    // Bringing up the Helper the project's .venv waits on.
    QuelboProjectHelperStart helperStart;

    std::function<void()> onOpenSettings;
    std::function<void()> onRunConfiguration;
    std::function<void()> onStopRunConfiguration;
    std::function<void()> onCreateVirtualEnvironment;
    std::function<void()> onInstallProjectDependencies;
    std::function<void(QuelboProjectTask)> onRunProjectTask;
    std::function<void()> onStopProjectTask;
    std::function<void()> onRefreshStatus;
    std::function<void()> onOpenProject;
    std::function<void()> onRevealVirtualEnvironment;
    std::function<void()> onOpenHelperDownload;
    // Starts the installed Helper, or sets it up where it is not installed or would not start.
    std::function<void()> onStartHelper;
    std::function<void(const QuelboProjectDiagnostic &)> onOpenDiagnostic;
};

// The content of the project overview window: a header naming the project,
// six sections in a scroll view (project, health, interpreter, run
// configuration, project tasks, problems) and a footer of set-up actions.
// It shows the last value it was given and does nothing on its own: every
// button calls the value's action, and the host answers with a new value.
// The scroll position survives a new value.
class QuelboProjectOverviewView : public QWidget {
    Q_OBJECT
public:
    explicit QuelboProjectOverviewView(QWidget *parent = nullptr);
    ~QuelboProjectOverviewView() override;

    void setValue(const QuelboProjectOverviewValue &value);
    const QuelboProjectOverviewValue &value() const { return value_; }

    QSize sizeHint() const override;

    QuelboProjectOverviewHeader *header() const { return header_; }
    QuelboProjectSummaryOverviewView *summarySection() const { return summary_; }
    QuelboProjectHealthOverviewView *healthSection() const { return health_; }
    QuelboProjectInterpreterOverviewView *interpreterSection() const { return interpreter_; }
    QuelboProjectRunOverviewView *runSection() const { return run_; }
    QuelboProjectTaskOverviewView *taskSection() const { return tasks_; }
    QuelboProjectProblemsOverviewView *problemsSection() const { return problems_; }
    QuelboProjectOverviewFooter *footer() const { return footer_; }
    QuelboThemedScrollView *scrollView() const { return scroll_; }

private:
    QuelboProjectOverviewValue value_;
    QuelboProjectOverviewHeader *header_;
    QuelboThemedScrollView *scroll_;
    QuelboProjectSummaryOverviewView *summary_;
    QuelboProjectHealthOverviewView *health_;
    QuelboProjectInterpreterOverviewView *interpreter_;
    QuelboProjectRunOverviewView *run_;
    QuelboProjectTaskOverviewView *tasks_;
    QuelboProjectProblemsOverviewView *problems_;
    QuelboProjectOverviewFooter *footer_;
};
