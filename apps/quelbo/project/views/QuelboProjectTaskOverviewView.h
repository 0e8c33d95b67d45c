#pragma once

#include "QuelboProjectOverviewSection.h"

#include <QMap>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QuelboProjectTaskOutputBlock;

// The "Project Tasks" section: the tools installed, the task runners the
// folder holds, a button per project task with Stop while one runs, and
// the last task's result with its output.
class QuelboProjectTaskOverviewView : public QuelboProjectOverviewSection {
    Q_OBJECT
public:
    QuelboProjectTaskOverviewView(std::function<void(QuelboProjectTask)> onRunProjectTask, std::function<void()> onStopProjectTask,
                                  QWidget *parent = nullptr);

    void setValue(const std::optional<QuelboProjectSnapshot> &snapshot, const QuelboProjectStatusActivity &activity,
                  const std::optional<QuelboProjectNeedCheck> &needs = std::nullopt);

    QuelboProjectOverviewRows *statusRows() const { return status_; }
    QPushButton *taskButton(QuelboProjectTask task) const { return taskButtons_.value(task); }
    QPushButton *stopButton() const { return stop_; }
    // Why the disabled task buttons are disabled, under them; empty when none is.
    QString refusalText() const;
    QuelboProjectOverviewRows *resultRows() const { return result_; }
    // The output blocks shown, in order (stdout before stderr).
    QList<QuelboProjectTaskOutputBlock *> outputBlocks() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void paintRefusals();

    QuelboProjectOverviewRows *status_;
    QMap<QuelboProjectTask, QPushButton *> taskButtons_;
    QPushButton *stop_;
    QLabel *refusals_;
    QuelboProjectOverviewRows *result_;
    QList<QuelboProjectTaskOutputBlock *> outputs_;
    int shownOutputs_ = 0;
};
