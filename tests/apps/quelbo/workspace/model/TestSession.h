#pragma once

#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"

#include <memory>

// A window's session made for a test. It reads like the model it holds
// (`->`, `*`, get()) and is handed as the session to the views it builds.
struct TestSession {
    std::unique_ptr<QuelboWorkspaceSession> session;
    QuelboWorkspaceModel *operator->() const { return &session->model(); }
    QuelboWorkspaceModel &operator*() const { return session->model(); }
    QuelboWorkspaceModel *get() const { return &session->model(); }
    operator QuelboWorkspaceSession &() const { return *session; }
    void reset() { session.reset(); }
    explicit operator bool() const { return bool(session); }
};
