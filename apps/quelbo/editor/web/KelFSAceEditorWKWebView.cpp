/*
 * Defers an undo command to the event loop, provided a controller is set at the call.
 */
#include "KelFSAceEditorWKWebView.h"

#include "apps/quelbo/foundation/KelNSViewController.h"

#include <QTimer>

KelFSAceEditorWKWebView::KelFSAceEditorWKWebView(QWidget *parent)
    : QWebEngineView(parent)
{
}

void KelFSAceEditorWKWebView::web_undo()
{
    if (!editor_controller)
        return;
    // The connector is checked when the timer fires, not when undo is requested.
    QTimer::singleShot(0, this, [self = QPointer(this)] {
        if (self && self->editor_wv_delegatex)
            self->editor_wv_delegatex->run_commandx(QStringLiteral("undo"));
    });
}
