#include "QuelboChromeButton.h"

QuelboChromeButton::QuelboChromeButton(const QuelboChromeColors &ink, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent)
    , ink_(ink)
{
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void QuelboChromeButton::setColors(const QuelboChromeColors &ink)
{
    if (ink_ == ink)
        return;
    ink_ = ink;
    update();
}

void QuelboChromeButton::enterEvent(QEnterEvent *event)
{
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void QuelboChromeButton::leaveEvent(QEvent *event)
{
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}
