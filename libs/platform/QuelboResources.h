#pragma once

#include <QString>

// The application's resources: share/quelbo/ beside the program's bin/
// folder, or the folder named by QUELBO_RESOURCES (tests set it).
namespace QuelboResources {
QString root();
// root() + "/" + relative
QString path(const QString &relative);
} // namespace QuelboResources
