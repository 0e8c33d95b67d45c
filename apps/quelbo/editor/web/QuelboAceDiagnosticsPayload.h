#pragma once

#include "apps/quelbo/project/QuelboProjectDiagnostic.h"

#include <QJsonObject>
#include <QList>

#include <expected>

// The project's diagnostics for the page's gutter and markers.
struct KelACEProjectDiagnosticsPayload {
    QList<QuelboProjectDiagnostic> diagnostics;

    QJsonObject toJson() const;
    static std::expected<KelACEProjectDiagnosticsPayload, QString> fromJson(const QJsonObject &object);
};
