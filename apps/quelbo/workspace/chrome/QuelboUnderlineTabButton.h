#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeButton.h"

#include <functional>
#include <optional>

// A 28-point text tab with an optional badge; the selected tab carries a
// gold underline. Selection belongs to the owner: a click only calls the action.
class QuelboUnderlineTabButton : public QuelboChromeButton {
    Q_OBJECT
public:
    QuelboUnderlineTabButton(const QString &title, const std::optional<QString> &badge, bool isSelected, const QuelboChromeColors &ink,
                             std::function<void()> action, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    void setBadge(const std::optional<QString> &badge);
    std::optional<QString> badge() const { return badge_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override {}

private:
    std::optional<QString> badge_;
};
