#pragma once

#include "apps/quelbo/project/status/QuelboProjectStatusCallbacks.h"
#include "apps/quelbo/project/status/QuelboProjectStatusController.h"

#include <QWidget>

#include <optional>

class QuelboProjectOverviewView;
class QuelboProjectStatusStripView;
struct QuelboProjectOverviewValue;

// The project overview of one project window: a tool window above it with
// the status strip at the top and the overview below. It shows what its
// host gives it and every control calls the host; closing it deletes it.
class QuelboProjectOverviewWindow final : public QWidget {
    Q_OBJECT
public:
    static QString title() { return QStringLiteral("Project Overview"); }

    // `projectWindow` is the window it belongs to: it stays above it and
    // moves with it. The overview's content goes below the strip.
    QuelboProjectOverviewWindow(const QuelboProjectStatusCallbacks &callbacks, QWidget *projectWindow);

    // The strip and the overview show the same snapshot and activity values.
    void setContent(const QuelboProjectOverviewValue &value);
    QuelboProjectStatusStripView *strip() const { return strip_; }
    QuelboProjectOverviewView *overview() const { return overview_; }

private:
    QuelboProjectStatusStripView *strip_;
    QuelboProjectOverviewView *overview_;
};
