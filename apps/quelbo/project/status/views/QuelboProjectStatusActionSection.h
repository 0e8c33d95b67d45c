#pragma once

#include "apps/quelbo/project/status/QuelboProjectStatusCallbacks.h"
#include "apps/quelbo/project/status/QuelboProjectStatusController.h"
#include "apps/quelbo/project/status/QuelboToolchainFacts.h"

#include "apps/quelbo/project/QuelboProjectOverviewAction.h"

#include <QWidget>

#include <optional>

class QMenu;
class QPushButton;
class QToolButton;
class QuelboProjectStatusIconButton;
class QuelboProjectStatusTaskButtons;
class QuelboSpinner;

// The right-hand part of the status strip: a busy indicator while something
// runs, the stop buttons of a running run configuration and project task,
// the task menu, the overview, refresh and settings buttons, and the "More
// Project Actions" menu with the project's set-up steps. It holds no state:
// it shows what it is given and every control calls the host. Its items sit
// 10 apart, as items of the strip's own row, and it never gives up width.
class QuelboProjectStatusActionSection final : public QWidget {
    Q_OBJECT
public:
    static constexpr int busySide = 16;

    explicit QuelboProjectStatusActionSection(const QuelboProjectStatusCallbacks &callbacks, QWidget *parent = nullptr);

    void setContent(const std::optional<QuelboProjectSnapshot> &snapshot, const QuelboProjectStatusActivity &activity,
                    const QuelboToolchainFacts &toolchain = QuelboToolchainFacts::application());

    QuelboSpinner *busyIndicator() const { return busy_; }
    QuelboProjectStatusIconButton *stopRunButton() const { return stopRun_; }
    QuelboProjectStatusIconButton *stopTaskButton() const { return stopTask_; }
    QuelboProjectStatusTaskButtons *taskButtons() const { return tasks_; }
    QuelboProjectStatusIconButton *overviewButton() const { return overview_; }
    QuelboProjectStatusIconButton *refreshButton() const { return refresh_; }
    QPushButton *settingsButton() const { return settings_; }
    QToolButton *moreActionsButton() const { return more_; }
    // The entries of the "More Project Actions" menu as shown now.
    QMenu *moreActionsMenu() const { return moreMenu_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void paintSymbols();

    QuelboProjectStatusCallbacks callbacks_;
    QuelboSpinner *busy_;
    QuelboProjectStatusIconButton *stopRun_;
    QuelboProjectStatusIconButton *stopTask_;
    QuelboProjectStatusTaskButtons *tasks_;
    QuelboProjectStatusIconButton *overview_;
    QuelboProjectStatusIconButton *refresh_;
    QPushButton *settings_;
    QToolButton *more_;
    QMenu *moreMenu_;
};
