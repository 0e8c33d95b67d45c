#pragma once

#include "apps/quelbo/project/QuelboRunConfiguration.h"

#include <QUrl>

// A resolved run: the configuration it came from, the Python file to run and
// the folder to run it in, both standardized.
struct QuelboConfiguredExecution {
    QuelboRunConfiguration configuration;
    QUrl targetURL;
    QUrl workingDirectoryURL;
};
