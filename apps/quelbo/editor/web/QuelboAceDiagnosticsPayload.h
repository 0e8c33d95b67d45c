#pragma once

#include "apps/quelbo/project/QuelboProjectDiagnostic.h"

#include <QJsonObject>
#include <QList>
#include <QUrl>

#include <expected>
#include <optional>

// The project's diagnostics for the page's gutter and markers.
struct QuelboAceDiagnosticsPayload {
    bool operator==(const QuelboAceDiagnosticsPayload &) const = default;

    QList<QuelboProjectDiagnostic> diagnostics;
    // While a check of the file runs: what the page says at the text, its
    // marks then being those of the check before.
    std::optional<QString> checkingNote;

    QJsonObject toJson() const;
    static std::expected<QuelboAceDiagnosticsPayload, QString> fromJson(const QJsonObject &object);
    // The diagnostics of one file of the project (named by its path or by
    // its path inside the project), each carrying the file's path as the page
    // knows it.
    static QuelboAceDiagnosticsPayload forFile(const QList<QuelboProjectDiagnostic> &all, const QUrl &file, const QUrl &project);
};
