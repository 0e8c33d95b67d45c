/*
 * Manages a root view that is built on demand and a list of child objects that receive the manager
 * reference when added. Until the view is placed in a parent widget, this controller deletes it.
 */
#include "QuelboViewHost.h"

QuelboViewHostWidget::QuelboViewHostWidget(QWidget *parent)
    : QWidget(parent)
{
}

QuelboViewHost::QuelboViewHost(QObject *parent)
    : QObject(parent)
{
}

QuelboViewHost::~QuelboViewHost()
{
    // The root view has no parent widget until it is placed; an unplaced one is ours.
    if (view_ && !view_->parentWidget())
        delete view_.data();
}

QuelboViewHostWidget *QuelboViewHost::view()
{
    if (!view_) {
        // loadView() has to call setView() so that viewDidLoad() can use view() without loading
        // again.
        loadView();
        viewDidLoad();
    }
    return view_;
}

void QuelboViewHost::loadView() { setView(new QuelboViewHostWidget); }

void QuelboViewHost::setView(QuelboViewHostWidget *view) { view_ = view; }

void QuelboViewHost::addChildView(QObject *child)
{
    if (!child)
        return;
    // The reference is copied once; a manager set later does not reach children already added.
    if (auto *adopter = dynamic_cast<QuelboHostedEditor *>(child))
        adopter->setEditorHost(guiDelegate_);
    child->setParent(this);
    if (!children_.contains(child)) {
        children_.append(child);
        connect(child, &QObject::destroyed, this, [this, child] { children_.removeAll(child); });
    }
}

bool QuelboViewHost::isDarkAppearance()
{
    // Loads the view if needed. Lightness runs from 0 to 255, so 127 counts as dark and 128 as
    // light.
    return view()->palette().color(QPalette::Window).lightness() < 128;
}
