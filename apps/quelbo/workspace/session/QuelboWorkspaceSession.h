#pragma once

#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/run/QuelboExecutionController.h"

#include <QObject>
#include <QUrl>

#include <memory>

class QuelboServicesController;

// The state of one project window: the workspace model with its concerns,
// the run orchestration and the environment and services side, made
// together here and handed to whoever shows or drives them. The session
// owns the workspace model; the other two live as long as it (they are its
// children and are gone before its own state). Main thread only.
class QuelboWorkspaceSession : public QObject, public std::enable_shared_from_this<QuelboWorkspaceSession> {
    Q_OBJECT
public:
    struct Services {
        QuelboWorkspaceServices model;
        QuelboExecutionController::Services execution;
    };

    explicit QuelboWorkspaceSession(const QUrl &projectURL, Services services = {});
    ~QuelboWorkspaceSession() override;

    QuelboWorkspaceModel &model() const { return *model_; }
    QuelboExecutionController &execution() const { return *execution_; }
    QuelboServicesController &services() const { return *services_; }

private:
    std::unique_ptr<QuelboWorkspaceModel> model_;
    QuelboExecutionController *execution_ = nullptr;
    QuelboServicesController *services_ = nullptr;
};
