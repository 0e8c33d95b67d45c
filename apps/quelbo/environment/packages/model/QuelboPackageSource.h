#pragma once

#include <QString>

// One index pip is given: the default source, or one the project added.
struct QuelboPackageSource {
    QString url;
    bool isDefault = false;

    bool operator==(const QuelboPackageSource &) const = default;
};
