#include "QuelboChromeButton.h"

QuelboChromeButton::QuelboChromeButton(const QuelboChromeColors &ink, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent)
    , ink_(ink)
{
    // Every painted button is reached by Tab and pressed with Space, so
    // nothing in the window is for the pointer alone; a click leaves the
    // keyboard where it was (in the editor, a field, a list).
    setFocusPolicy(Qt::TabFocus);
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
