#pragma once

#include "QuelboAceWebViewBase.h"

#include "apps/quelbo/foundation/QuelboViewHost.h"
#include "apps/quelbo/foundation/QuelboPageScripts.h"
#include "apps/quelbo/project/QuelboProjectDiagnostic.h"

#include <QFuture>
#include <QPointer>
#include <QVariant>

#include <expected>
#include <optional>

class KelACEContentModel;
class KelFSAceEditorViewController;
class QuelboProjectStore;
class QuelboScriptMessageChannel;

// The stand-alone editor host's side of the page: it receives the page's
// messages for the window manager and runs the page's functions. Main thread
// only.
class KelFSAceEditorJSConnector : public QObject,
                                  public KelFSGuiManagerViewControllerProtocol,
                                  public KelFSAceEditorWKWebViewProtocol {
    Q_OBJECT
public:
    // The page's value (none when it gave nothing) or its evaluation error.
    using Reply = std::expected<std::optional<QVariant>, KelWebScriptError>;

    explicit KelFSAceEditorJSConnector(QObject *parent = nullptr);
    ~KelFSAceEditorJSConnector() override;

    KelFSGuiManagerProtocol *gui_delegatex() const override { return guiDelegate_; }
    void set_gui_delegatex(KelFSGuiManagerProtocol *delegate) override { guiDelegate_ = delegate; }

    QPointer<QWebEngineView> web_view;
    QPointer<KelFSAceEditorViewController> editor_controller;
    bool js_ace_loaded = false;
    bool deallocated_jsc = false;
    QString css_identity;

    // Registers the message handlers on the view; without a window manager
    // nothing is registered and the page's messages are lost.
    void connectWebView(QWebEngineView *view);

    QFuture<Reply> toggle_comment();
    QFuture<Reply> duplicate_line();
    QFuture<Reply> move_lines_up();
    QFuture<Reply> move_lines_down();
    // The web view's undo; the name goes in unchanged.
    void run_commandx(const QString &name) override;
    QFuture<Reply> run_command(const QString &name);
    QFuture<Reply> new_aces_editor_session(const KelACEContentModel &content);
    QFuture<Reply> update_editorx();
    QFuture<Reply> set_project_language_intelligence();
    QFuture<Reply> set_project_diagnostics(const QList<QuelboProjectDiagnostic> &diagnostics);
    // Loads the window manager's file into a new session and tells the
    // manager; a failure is logged and presented by the controller.
    QFuture<void> load_file_contents();

    void handleScriptMessage(const QString &name, const QVariant &body);

private:
    QFuture<Reply> run(const QString &script);
    QuelboProjectStore &store() const;
    void presentError(const QString &message) const;

    QPointer<KelFSGuiManagerProtocol> guiDelegate_;
    QPointer<QuelboScriptMessageChannel> messages_;
};
