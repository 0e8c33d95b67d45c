#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QAbstractButton>

#include <functional>

// The base of the chrome's painted buttons: the owner's ink, the hover state
// that follows the pointer, and the owner's action called on a click.
class QuelboChromeButton : public QAbstractButton {
    Q_OBJECT
public:
    QuelboChromeButton(const QuelboChromeColors &ink, std::function<void()> action, QWidget *parent = nullptr);

    void setColors(const QuelboChromeColors &ink);
    const QuelboChromeColors &ink() const { return ink_; }
    bool hovering() const { return hovering_; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QuelboChromeColors ink_;
    bool hovering_ = false;
};
