#pragma once

#include <QtGlobal>

#include <functional>

// The Helper-backed task bodies of the environment and services model that
// the workspace model starts: the Git status load, the branch list, Docker
// and the package environment. Each runs on the main thread and publishes
// into the model itself.
class QuelboWorkspaceEnvironmentOperations {
public:
    virtual ~QuelboWorkspaceEnvironmentOperations() = default;
    // Loads the Git status for the generation taken by the refresh and calls
    // `finished` once, however the load ends.
    virtual void reloadGitStatus(qint64 generation, std::function<void()> finished) = 0;
    virtual void refreshGitBranches() = 0;
    virtual void refreshDocker() = 0;
    virtual void refreshPackages() = 0;
    // An environment or package operation of the window runs; it reads the
    // environment again when it ends.
    virtual bool changesEnvironment() const { return false; }
};
