#pragma once

#include <QPointer>
#include <QVariant>
#include <QWebEngineView>

class KelFSGuiManagerProtocol;

// Who runs page commands for an editor web view (the stand-alone host's connector).
class KelFSAceEditorWKWebViewProtocol {
public:
    virtual ~KelFSAceEditorWKWebViewProtocol() = default;
    virtual void run_commandx(const QString &name) = 0;
};

// The web view of the editor page. It can carry its host's connector,
// controller and window manager; undo reaches the page only when a
// controller is set, which no host does today.
class KelFSAceEditorWKWebView : public QWebEngineView {
    Q_OBJECT
public:
    explicit KelFSAceEditorWKWebView(QWidget *parent = nullptr);

    KelFSAceEditorWKWebViewProtocol *editor_wv_delegatex = nullptr; // not owned
    QPointer<QObject> editor_controller;
    QPointer<KelFSGuiManagerProtocol> gui_delegatex;
    QVariant editMenuInteraction;

public Q_SLOTS:
    void web_undo();
    void web_share() {}
};
