#pragma once

#include "apps/quelbo/helper_client/QuelboExternalHelperError.h"

#include <QString>

#include <optional>

// What the project settings sheet's Helper operations fail with: the
// sheet's own refusal (domain "QuelboProjectSettings", code 2: the Helper
// is not ready) or the Helper client's error, passed on unchanged.
struct QuelboProjectSettingsError {
    QString domain;
    int code = 0;
    QString description;
    std::optional<QuelboExternalHelperError> helperError;

    static QuelboProjectSettingsError helperNotRunning();
    // Code 3: the project folder brought its own .venv and is not trusted.
    static QuelboProjectSettingsError folderNotTrusted();
    static QuelboProjectSettingsError helper(const QuelboExternalHelperError &error);

    bool operator==(const QuelboProjectSettingsError &) const = default;
};
