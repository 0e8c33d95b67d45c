/*
 * Gives a web view a trimmed context menu and an undo that goes through the editor page's
 * delegate. A right click goes to showEditorMenu when one is set; otherwise the standard menu is
 * cut down by keepEditingActions() and shown.
 */
#include "QuelboAceWebViewBase.h"

#include "libs/view_helpers/QuelboViewHost.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

QuelboAceWebViewBase::QuelboAceWebViewBase(QWidget *parent)
    : QWebEngineView(parent)
{
}

void QuelboAceWebViewBase::webUndo()
{
    if (!editorController)
        return;
    QTimer::singleShot(0, this, [self = QPointer(this)] {
        // The delegate is looked up when the timer fires, as it may have gone since the call.
        if (self && self->editorPageDelegate)
            self->editorPageDelegate->sendCommand(QStringLiteral("undo"));
    });
}

void QuelboAceWebViewBase::keepEditingActions(QMenu &menu, const QWebEngineView &view)
{
    using Action = QWebEnginePage::WebAction;
    for (const Action action : {Action::Back, Action::Forward, Action::Stop, Action::Reload, Action::ReloadAndBypassCache,
                                Action::SavePage, Action::ViewSource, Action::InspectElement, Action::OpenLinkInThisWindow,
                                Action::OpenLinkInNewWindow, Action::OpenLinkInNewTab, Action::OpenLinkInNewBackgroundTab,
                                Action::DownloadLinkToDisk, Action::DownloadImageToDisk, Action::DownloadMediaToDisk})
        if (QAction *a = view.pageAction(action))
            menu.removeAction(a);
    // Starting as true also drops a separator left at the top. If separator, Cut, separator,
    // separator remain, this loop leaves Cut and one separator, and the step after it removes the
    // last one.
    bool previousWasSeparator = true; // nothing above the first item
    for (QAction *a : menu.actions()) {
        if (a->isSeparator() && previousWasSeparator)
            menu.removeAction(a);
        else
            previousWasSeparator = a->isSeparator();
    }
    const QList<QAction *> left = menu.actions();
    if (!left.isEmpty() && left.last()->isSeparator())
        menu.removeAction(left.last());
}

void QuelboAceWebViewBase::contextMenuEvent(QContextMenuEvent *event)
{
    if (showEditorMenu) {
        showEditorMenu(event->globalPos());
        event->accept();
        return;
    }
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    keepEditingActions(*menu, *this);
    if (menu->actions().isEmpty()) {
        delete menu;
        return;
    }
    // popup() returns at once, so the menu must outlive this method and deletes itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
