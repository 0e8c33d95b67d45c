#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

// What a panel shows when it has nothing to list: a message, the actions
// that would fill it (each with its shortcut as a label), and a footnote.
class QuelboActionEmptyState : public QWidget {
    Q_OBJECT
public:
    struct Action {
        Action(const QString &title, const std::optional<QString> &shortcut = std::nullopt, std::function<void()> run = {})
            : id(QUuid::createUuid())
            , title(title)
            , shortcut(shortcut)
            , run(std::move(run))
        {
        }
        QUuid id; // new for every action made
        QString title;
        std::optional<QString> shortcut; // a label only; nothing is installed
        std::function<void()> run;       // none: shown dimmed, not clickable
    };

    QuelboActionEmptyState(const QuelboChromeColors &ink, const QString &message, const QList<Action> &actions,
                           const std::optional<QString> &footnote, QWidget *parent = nullptr);

    void setColors(const QuelboChromeColors &ink);
    QList<Action> actions() const { return actions_; }
    // The clickable title of each action, in order.
    QList<QWidget *> actionButtons() const { return buttons_; }
    QList<QLabel *> shortcutLabels() const { return shortcutLabels_; }
    QLabel *messageLabel() const { return message_; }
    QLabel *footnoteLabel() const { return footnote_; }

private:
    void applyColors();

    QuelboChromeColors ink_;
    QList<Action> actions_;
    QLabel *message_;
    QLabel *footnote_ = nullptr;
    QList<QWidget *> buttons_;
    QList<QLabel *> shortcutLabels_;
};
