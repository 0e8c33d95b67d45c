#pragma once

#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

// The place of a surface's empty state: it holds one empty state and puts
// a new one in its place only when the message, the actions' titles or the
// footnote change, so a refresh that says the same leaves the widgets (and
// the keyboard focus on an action) alone.
class QuelboEmptyStateSlot : public QWidget {
    Q_OBJECT
public:
    explicit QuelboEmptyStateSlot(QWidget *parent = nullptr);

    void setContent(const QuelboChromeColors &ink, const QString &message, const QList<QuelboActionEmptyState::Action> &actions,
              const std::optional<QString> &footnote);
    void setColors(const QuelboChromeColors &ink);
    QuelboActionEmptyState *emptyState() const { return empty_; }

private:
    struct Shown {
        QString message;
        QStringList titles;
        QList<std::optional<QString>> shortcuts;
        std::optional<QString> footnote;
        bool operator==(const Shown &) const = default;
    };

    QVBoxLayout *layout_;
    QuelboActionEmptyState *empty_ = nullptr;
    std::optional<Shown> shown_;
};
