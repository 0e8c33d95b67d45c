#include "QuelboAceDiagnosticsPayload.h"

#include <QJsonArray>

QJsonObject QuelboAceDiagnosticsPayload::toJson() const
{
    QJsonArray list;
    for (const QuelboProjectDiagnostic &diagnostic : diagnostics)
        list.append(diagnostic.toJson());
    return {{QStringLiteral("diagnostics"), list}};
}

std::expected<QuelboAceDiagnosticsPayload, QString> QuelboAceDiagnosticsPayload::fromJson(const QJsonObject &object)
{
    const QJsonValue list = object.value(QStringLiteral("diagnostics"));
    if (!list.isArray())
        return std::unexpected(QStringLiteral("missing \"diagnostics\""));
    QuelboAceDiagnosticsPayload payload;
    for (const QJsonValue &element : list.toArray()) {
        auto diagnostic = QuelboProjectDiagnostic::fromJson(element.toObject());
        if (!diagnostic || !element.isObject())
            return std::unexpected(QStringLiteral("a diagnostic does not decode"));
        payload.diagnostics.append(*diagnostic);
    }
    return payload;
}
