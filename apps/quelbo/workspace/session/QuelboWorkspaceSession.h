#pragma once

#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/run/QuelboEmbeddedWorkspaceRuntime.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"

#include <QMetaObject>
#include <QObject>
#include <QUrl>

#include <memory>

class QuelboAssistantChatModel;
struct QuelboAssistantChatWindow;
class QuelboServicesController;
class QuelboWorkspaceSurfaceFactories;
class QuelboWorkspaceRegistry;

// What a session hands to the parts it makes; every member may be left empty.
struct QuelboWorkspaceSessionServices {
    // Without a runtime named, the model reaches the application's embedded
    // one through the session.
    QuelboWorkspaceServices model;
    QuelboRunController::Services execution;
    // The open windows' list; none: the process-wide one.
    QuelboWorkspaceRegistry *registry = nullptr;
    // The places of the window other parts of the application fill (the
    // application's); none: the window's own, with the editors only.
    std::shared_ptr<QuelboWorkspaceSurfaceFactories> surfaces;
};

// The state of one project window: the workspace model with its concerns,
// the run orchestration, the environment and services side and the
// assistant chat, made
// together here and handed to whoever shows or drives them. The session
// owns the workspace model; the other two live as long as it (they are its
// children and go with it). Application-level code finds open sessions in
// the registry. Main thread only.
class QuelboWorkspaceSession : public QObject,
                               public std::enable_shared_from_this<QuelboWorkspaceSession>,
                               private QuelboWorkspaceComposition {
    Q_OBJECT
public:
    using Services = QuelboWorkspaceSessionServices;

    explicit QuelboWorkspaceSession(const QUrl &projectURL, Services services = {});
    ~QuelboWorkspaceSession() override;

    QuelboWorkspaceModel &model() const { return *model_; }
    // The window's sub-models, which the session and the window assembly
    // hand to the views and feature models that show or drive them.
    const QuelboWorkspaceModelParts &parts() const { return parts_; }
    // What an editor of the window is given, its language requests going to
    // `language`.
    std::shared_ptr<const QuelboEditorModels> editorModels(std::shared_ptr<QuelboLanguageService> language) const;
    QuelboRunController &execution() const { return *execution_; }
    QuelboTerminalSessions &terminalSessions() const { return execution_->terminalSessions(); }
    QuelboConsoleController &console() const { return execution_->console(); }
    QuelboDebugController &debugging() const { return execution_->debugging(); }
    QuelboToolRunController &tools() const { return execution_->tools(); }
    QuelboServicesController &services() const { return *services_; }
    QuelboWorkspaceRegistry &registry() const { return *registry_; }
    // The window's assistant chat, made on first use (it reads its
    // providers then): the assistant column and the Ollama surface talk to
    // this one.
    QuelboAssistantChatModel &assistantChat();

    // What an assistant's requests learn of a window: its project, the file
    // selected in it and its active editor's text, followed while it exists.
    static QuelboAssistantChatWindow assistantChatWindow(QuelboWorkspaceModel &workspace);

    // See QuelboWorkspaceSurfaceFactories::of().
    const std::shared_ptr<QuelboWorkspaceSurfaceFactories> &surfaces() const { return surfaces_; }
    void setSurfaces(std::shared_ptr<QuelboWorkspaceSurfaceFactories> surfaces) { surfaces_ = std::move(surfaces); }

    // ---- Lifecycle ---------------------------------------------------------
    // When the window goes: leaves the registry, stops observing activation,
    // stops the terminal, console and debug sessions.
    void teardown();
    void installApplicationActivationObserver();
    bool hasApplicationActivationObserver() const { return bool(activationConnection_); }
    // When the application becomes active: only the registry's active
    // session re-reads its folder.
    void applicationDidBecomeActive();

private:
    QuelboWorkspaceRegistry *registry_ = nullptr;
    // Outlives the model it serves.
    QuelboEmbeddedWorkspaceRuntime runtime_;
    std::unique_ptr<QuelboWorkspaceModel> model_;
    QuelboWorkspaceModelParts parts_;
    QuelboRunController *execution_ = nullptr;
    QuelboServicesController *services_ = nullptr;
    // Goes before the workspace model, whose defaults it reads.
    std::unique_ptr<QuelboAssistantChatModel> assistantChat_;
    QMetaObject::Connection activationConnection_;
    std::shared_ptr<QuelboWorkspaceSurfaceFactories> surfaces_;
};
