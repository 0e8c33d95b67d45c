#pragma once

#include "apps/quelbo/project/status/QuelboProjectStatusCallbacks.h"
#include "apps/quelbo/project/status/QuelboProjectStatusController.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;
class QuelboProjectStatusStripView;

// The project overview of one project window: a tool window above it with
// the status strip at the top and the overview below. It shows what its
// host gives it and every control calls the host; closing it deletes it.
class QuelboProjectOverviewWindow final : public QWidget {
    Q_OBJECT
public:
    static QString title() { return QStringLiteral("Project Overview"); }
    static QSize minimumWindowSize() { return {560, 420}; }

    // `projectWindow` is the window it belongs to: it stays above it and
    // moves with it. The overview's content goes below the strip.
    QuelboProjectOverviewWindow(const QuelboProjectStatusCallbacks &callbacks, QWidget *projectWindow);

    void setContent(const std::optional<QuelboProjectSnapshot> &snapshot, const QuelboProjectStatusActivity &activity);
    QuelboProjectStatusStripView *strip() const { return strip_; }
    // Puts the overview below the strip; the window owns it.
    void setOverview(QWidget *overview);
    QWidget *overview() const { return overview_; }

Q_SIGNALS:
    // The window shows new content: the overview below the strip follows.
    void contentChanged(const std::optional<QuelboProjectSnapshot> &snapshot, const QuelboProjectStatusActivity &activity);

private:
    QVBoxLayout *column_;
    QuelboProjectStatusStripView *strip_;
    QWidget *overview_ = nullptr;
};
