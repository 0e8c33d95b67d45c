/*
 * Implements the base controller: the root view is built on demand, and children are adopted after
 * receiving the manager reference.
 */
#include "QuelboViewHost.h"

DOVView::DOVView(QWidget *parent)
    : QWidget(parent)
{
}

KelNSViewController::KelNSViewController(QObject *parent)
    : QObject(parent)
{
}

KelNSViewController::~KelNSViewController()
{
    // The root view has no parent widget until it is placed; an unplaced one is ours.
    if (view_ && !view_->parentWidget())
        delete view_.data();
}

DOVView *KelNSViewController::view()
{
    // The view is set before viewDidLoad runs, so that hook may call view() without loading twice.
    // A view deleted elsewhere is loaded anew.
    if (!view_) {
        loadView();
        viewDidLoad();
    }
    return view_;
}

void KelNSViewController::loadView() { setView(new DOVView); }

void KelNSViewController::setView(DOVView *view) { view_ = view; }

void KelNSViewController::addChildViewController(QObject *child)
{
    if (!child)
        return;
    if (auto *adopter = dynamic_cast<KelFSGuiManagerViewControllerProtocol *>(child))
        adopter->set_gui_delegatex(guiDelegate_);
    child->setParent(this);
    if (!children_.contains(child)) {
        children_.append(child);
        // The child is already being destroyed here, so its pointer is only compared.
        connect(child, &QObject::destroyed, this, [this, child] { children_.removeAll(child); });
    }
}

bool KelNSViewController::isDarkAppearance()
{
    return view()->palette().color(QPalette::Window).lightness() < 128;
}
