#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeButton.h"

class QMenu;

// The slider icon of a panel header that opens the panel-management menu;
// the owner fills the menu with its own commands.
class QuelboPanelManagementMenu : public QuelboChromeButton {
    Q_OBJECT
public:
    QuelboPanelManagementMenu(const QuelboChromeColors &ink, QMenu *items, QWidget *parent = nullptr);

    QMenu *items() const { return items_; }
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QMenu *items_;
};
