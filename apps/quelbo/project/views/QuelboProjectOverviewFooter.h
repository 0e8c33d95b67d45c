#pragma once

#include "QuelboProjectOverviewContent.h"

#include <QMap>
#include <QWidget>

#include <functional>

class QPushButton;

// The overview's row of set-up actions: Open Project and Refresh at the
// leading edge, Settings at the trailing edge, and between them the actions
// the snapshot offers now.
class QuelboProjectOverviewFooter : public QWidget {
    Q_OBJECT
public:
    using Item = QuelboProjectOverviewContent::FooterItem;

    explicit QuelboProjectOverviewFooter(std::function<void(Item)> onPressed, QWidget *parent = nullptr);

    void setButtons(const QList<QuelboProjectOverviewContent::FooterButton> &buttons);

    QPushButton *button(Item item) const { return buttons_.value(item); }
    // The items shown, in order.
    QList<Item> shownItems() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    QMap<Item, QPushButton *> buttons_;
    QList<Item> order_;
};
