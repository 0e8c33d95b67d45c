#pragma once

#include "libs/utilities/QuelboJson.h"

#include <QHashFunctions>

enum class QuelboProjectDiagnosticSeverity { error, warning, information };

QString quelboDiagnosticSeverityRaw(QuelboProjectDiagnosticSeverity severity);
// Exact match of the raw value (letter case counts).
std::optional<QuelboProjectDiagnosticSeverity> quelboDiagnosticSeverityFromRaw(const QString &raw);
// "Error", "Warning", "Info".
QString quelboDiagnosticSeverityLabel(QuelboProjectDiagnosticSeverity severity);

// One problem a checker found at one place in one file.
struct QuelboProjectDiagnostic {
    QString id;
    QString filePath;
    std::optional<QString> relativePath;
    int line = 1;
    int column = 1;
    QString severity;
    QString message;
    std::optional<QString> rule;

    QString locationText() const;
    QString displayMessage() const;
    // The severity text lower-cased; anything unknown counts as information.
    QuelboProjectDiagnosticSeverity level() const;

    static std::expected<QuelboProjectDiagnostic, QuelboJsonError> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    bool operator==(const QuelboProjectDiagnostic &) const = default;
};

size_t qHash(const QuelboProjectDiagnostic &d, size_t seed = 0);
