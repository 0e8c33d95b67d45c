#pragma once

#include "QuelboProjectOverviewSection.h"

#include <functional>
#include <optional>

class QPushButton;

// The "Run Configuration" section: what the selected run configuration
// will do, the environment files and scripts the scan found, and Run and
// Stop. A press only calls the action; the host answers with new flags.
class QuelboProjectRunOverviewView : public QuelboProjectOverviewSection {
    Q_OBJECT
public:
    QuelboProjectRunOverviewView(std::function<void()> onRunConfiguration, std::function<void()> onStopRunConfiguration,
                                 QWidget *parent = nullptr);

    void setValue(const std::optional<QuelboProjectSnapshot> &snapshot, const QuelboProjectStatusActivity &activity);

    QuelboProjectOverviewRows *rows() const { return rows_; }
    QPushButton *runButton() const { return run_; }
    QPushButton *stopButton() const { return stop_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    QuelboProjectOverviewRows *rows_;
    QPushButton *run_;
    QPushButton *stop_;
};
