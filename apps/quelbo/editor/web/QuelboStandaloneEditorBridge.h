#pragma once

#include "QuelboAceWebViewBase.h"

#include "libs/view_helpers/QuelboViewHost.h"
#include "apps/quelbo/editor/language/QuelboLanguageService.h"
#include "apps/quelbo/foundation/web/QuelboPageScripts.h"
#include "apps/quelbo/project/QuelboProjectDiagnostic.h"

#include <QFuture>
#include <QPointer>
#include <QVariant>

#include <expected>
#include <optional>

class QuelboAceDocumentPayload;
class QuelboStandaloneEditorWindow;
class QuelboProjectStore;
class QuelboScriptMessageChannel;

// The stand-alone editor host's side of the page: it receives the page's
// messages for the window manager and runs the page's functions. Main thread
// only.
class QuelboStandaloneEditorBridge : public QObject,
                                  public QuelboHostedEditor,
                                  public QuelboAcePageCommands {
    Q_OBJECT
public:
    // The page's value (none when it gave nothing) or its evaluation error.
    using Reply = std::expected<std::optional<QVariant>, QuelboPageScriptError>;

    explicit QuelboStandaloneEditorBridge(QObject *parent = nullptr);
    ~QuelboStandaloneEditorBridge() override;

    QuelboEditorHost *editorHost() const override { return guiDelegate_; }
    void setEditorHost(QuelboEditorHost *delegate) override { guiDelegate_ = delegate; }

    QPointer<QWebEngineView> webView;
    QPointer<QuelboStandaloneEditorWindow> editorController;
    bool jsAceLoaded = false;
    bool released = false;
    QString cssIdentity;

    // Registers the message handlers on the view; without a window manager
    // nothing is registered and the page's messages are lost.
    void connectWebView(QWebEngineView *view);

    QFuture<Reply> toggleComment();
    QFuture<Reply> duplicateLine();
    QFuture<Reply> moveLinesUp();
    QFuture<Reply> moveLinesDown();
    // The web view's undo; the name goes in unchanged.
    void sendCommand(const QString &name) override;
    QFuture<Reply> runCommand(const QString &name);
    QFuture<Reply> newAcesEditorSession(const QuelboAceDocumentPayload &content);
    QFuture<Reply> updateEditor();
    QFuture<Reply> setProjectLanguageIntelligence();
    QFuture<Reply> setProjectDiagnostics(const QList<QuelboProjectDiagnostic> &diagnostics);
    // Loads the window manager's file into a new session and tells the
    // manager; a failure is logged and presented by the controller.
    QFuture<void> loadFileContents();

    void handleScriptMessage(const QString &name, const QVariant &body);

private:
    QFuture<Reply> run(const QString &script);
    QuelboProjectStore &store() const;
    void presentError(const QString &message) const;

    QPointer<QuelboEditorHost> guiDelegate_;
    QPointer<QuelboScriptMessageChannel> messages_;
    // The process's Helper answers for the standalone editor.
    QuelboLanguageService language_;
};
