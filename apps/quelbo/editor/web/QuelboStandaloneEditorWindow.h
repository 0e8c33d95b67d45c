#pragma once

#include "QuelboStandaloneEditorBridge.h"

#include "apps/quelbo/foundation/QuelboViewHost.h"
#include "apps/quelbo/workspace/model/QuelboEditorCaretStatus.h"

#include <QPointer>

#include <functional>


// A stand-alone host of the editor page: its view (a plain top-level window
// unless embedded) is filled by the editor's web view, and its window
// manager supplies the file to show and hears of the page's changes.
class KelFSAceEditorViewController : public KelNSViewController {
    Q_OBJECT
public:
    explicit KelFSAceEditorViewController(QObject *parent = nullptr);
    ~KelFSAceEditorViewController() override;

    bool loaded = false;
    KelFSAceEditorJSConnector *fs_jsc() const { return connector_; }
    std::function<void(const KelACEEditorStatus &)> editorStatusDidChange;
    KelFSAceEditorWKWebView *editorWebView();

    // Shows an error of the page or the file to the user, over the view's window.
    void presentError(const QString &message);

public Q_SLOTS:
    void toggleComment();
    void duplicateLine();
    void moveLinesUp();
    void moveLinesDown();
    // Re-sends the editor settings and the language intelligence.
    void pref_updated();
    void appearance_changed();

Q_SIGNALS:
    void errorPresented(const QString &message);

protected:
    void viewDidLoad() override;

private:
    void buildView();
    void runAction(QFuture<KelFSAceEditorJSConnector::Reply> (KelFSAceEditorJSConnector::*action)());

    KelFSAceEditorJSConnector *connector_;
    QPointer<KelFSAceEditorWKWebView> editorWebView_;
};
