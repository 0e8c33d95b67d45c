#pragma once

#include "QuelboProjectOverviewSection.h"

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// The "Run Configuration" section: what the selected run configuration
// will do, the environment files and scripts the scan found, and Run and
// Stop. A press only calls the action; the host answers with new flags.
class QuelboProjectRunOverviewView : public QuelboProjectOverviewSection {
    Q_OBJECT
public:
    QuelboProjectRunOverviewView(std::function<void()> onRunConfiguration, std::function<void()> onStopRunConfiguration,
                                 QWidget *parent = nullptr);

    void setValue(const std::optional<QuelboProjectSnapshot> &snapshot, const QuelboProjectStatusActivity &activity,
                  const std::optional<QuelboProjectNeedCheck> &needs = std::nullopt);

    QuelboProjectOverviewRows *rows() const { return rows_; }
    QPushButton *runButton() const { return run_; }
    QPushButton *stopButton() const { return stop_; }
    // Why Run is disabled, beside it; empty while it may be pressed or runs.
    QString refusalText() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void paintRefusal();

    QuelboProjectOverviewRows *rows_;
    QPushButton *run_;
    QPushButton *stop_;
    QLabel *refusal_;
};
