#pragma once

#include "apps/quelbo/project/QuelboProjectTask.h"

#include <functional>

// What the strip's controls ask of their host. A control never changes an
// activity value itself: it calls one of these, and the host changes the
// value and hands the strip its new content. An empty handler does nothing.
struct QuelboProjectStatusCallbacks {
    std::function<void()> openSettings;
    std::function<void()> openOverview;
    std::function<void()> createVirtualEnvironment;
    std::function<void()> installProjectDependencies;
    std::function<void(QuelboProjectTask)> runProjectTask;
    std::function<void()> stopProjectTask;
    std::function<void()> stopRunConfiguration;
    std::function<void()> refreshStatus;
    std::function<void()> openProject;
    std::function<void()> revealVirtualEnvironment;
    std::function<void()> openHelperDownload;
};
