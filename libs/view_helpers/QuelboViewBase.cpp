/*
 * Ties a tree of controllers to the matching tree of widgets: adding or removing a child changes
 * both parents. A controller without a widget can still take part in the controller tree.
 */
#include "QuelboViewBase.h"

QuelboViewBase::QuelboViewBase(QWidget *view, QObject *parent) : QObject(parent), view_(view) {}

QuelboViewBase::~QuelboViewBase()
{
    // A controller owns its widget unless the widget has a parent that owns it.
    if (view_ && !view_->parentWidget())
        delete view_;
}

QList<QuelboViewBase *> QuelboViewBase::childControllers() const
{
    return findChildren<QuelboViewBase *>(Qt::FindDirectChildrenOnly);
}

void QuelboViewBase::add_child(QuelboViewBase *child, const std::optional<QRect> &frame)
{
    child->setParent(this);
    QWidget *childView = child->view();
    if (!childView || !view_)
        return;
    if (frame)
        childView->setGeometry(*frame);
    // Changing the parent hides a widget, so show() has to come after it.
    childView->setParent(view_);
    childView->raise();
    childView->show();
}

void QuelboViewBase::removeChild()
{
    if (view_ && view_->parentWidget()) {
        view_->hide();
        view_->setParent(nullptr);
    }
    // With no parent left, the controller is the caller's to delete, and its destructor then
    // deletes the widget.
    setParent(nullptr);
}

std::pair<QPalette, QPalette> QuelboViewBase::sizeClass() const
{
    const QPalette palette = view_ ? view_->palette() : QPalette();
    return {palette, palette};
}
