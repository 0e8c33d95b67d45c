/*
 * Pairs two trees: controllers are linked as QObject parent and child, their widgets as parent and
 * child widget. Adding or removing a child changes both links, and whether a controller deletes
 * its widget depends on the second.
 */
#include "QuelboViewBase.h"

ZoViewController::ZoViewController(QWidget *view, QObject *parent) : QObject(parent), view_(view) {}

ZoViewController::~ZoViewController()
{
    // A controller owns its widget unless the widget has a parent that owns it.
    if (view_ && !view_->parentWidget())
        delete view_;
}

QList<ZoViewController *> ZoViewController::childControllers() const
{
    return findChildren<ZoViewController *>(Qt::FindDirectChildrenOnly);
}

void ZoViewController::add_child(ZoViewController *child, const std::optional<QRect> &frame)
{
    child->setParent(this);
    QWidget *childView = child->view();
    if (!childView || !view_)
        return;
    if (frame)
        childView->setGeometry(*frame);
    childView->setParent(view_);
    childView->raise();
    // Needed because changing a widget's parent hides it, even when it was visible before.
    childView->show();
}

void ZoViewController::remove_child()
{
    if (view_ && view_->parentWidget()) {
        view_->hide();
        view_->setParent(nullptr);
    }
    setParent(nullptr);
}

std::pair<QPalette, QPalette> ZoViewController::sizeClass() const
{
    const QPalette palette = view_ ? view_->palette() : QPalette();
    return {palette, palette};
}
