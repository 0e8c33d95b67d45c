#pragma once

#include "apps/quelbo/project/QuelboProjectDiagnostic.h"

#include <QJsonObject>
#include <QList>

#include <expected>

// The project's diagnostics for the page's gutter and markers.
struct QuelboAceDiagnosticsPayload {
    QList<QuelboProjectDiagnostic> diagnostics;

    QJsonObject toJson() const;
    static std::expected<QuelboAceDiagnosticsPayload, QString> fromJson(const QJsonObject &object);
};
