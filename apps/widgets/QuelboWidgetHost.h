#pragma once

#include "apps/widgets/QuelboWidgetProvider.h"
#include "apps/widgets/QuelboWidgetView.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

class QuelboWidgetStateWatcher;

// Keeps the widgets up to date: asks the provider for a timeline at the
// start, when the state file changes and when the timeline says so, and
// hands each new entry to every view.
class QuelboWidgetHost final : public QObject {
    Q_OBJECT
public:
    explicit QuelboWidgetHost(const std::optional<QString> &statePath, QObject *parent = nullptr);
    ~QuelboWidgetHost() override;

    void addView(QuelboWidgetView *view);
    // Asks for a new timeline now.
    void refresh();
    // When the current timeline wants its successor; invalid before the first.
    QDateTime nextRefresh() const { return nextRefresh_; }

Q_SIGNALS:
    void refreshed(const QuelboWidgetEntry &entry);

private:
    void apply(const QuelboWidgetTimeline &timeline);

    std::optional<QString> statePath_;
    std::unique_ptr<QuelboWidgetStateWatcher> watcher_;
    QList<QPointer<QuelboWidgetView>> views_;
    QTimer timer_;
    QDateTime nextRefresh_;
};
