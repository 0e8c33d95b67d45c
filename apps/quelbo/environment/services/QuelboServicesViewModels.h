#pragma once

class QuelboCloudController;
class QuelboHelperStatusModel;

// What the services surface and the cloud panes show: the window's Docker
// and cloud controller, and the Helper's status for the bridge and the
// first loads.
struct QuelboServicesViewModels {
    QuelboCloudController &cloud;
    QuelboHelperStatusModel &helperStatus;
};
