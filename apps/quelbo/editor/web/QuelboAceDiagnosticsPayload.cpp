#include "QuelboAceDiagnosticsPayload.h"

#include <QJsonArray>

QJsonObject KelACEProjectDiagnosticsPayload::toJson() const
{
    QJsonArray list;
    for (const QuelboProjectDiagnostic &diagnostic : diagnostics)
        list.append(diagnostic.toJson());
    return {{QStringLiteral("diagnostics"), list}};
}

std::expected<KelACEProjectDiagnosticsPayload, QString> KelACEProjectDiagnosticsPayload::fromJson(const QJsonObject &object)
{
    const QJsonValue list = object.value(QStringLiteral("diagnostics"));
    if (!list.isArray())
        return std::unexpected(QStringLiteral("missing \"diagnostics\""));
    KelACEProjectDiagnosticsPayload payload;
    for (const QJsonValue &element : list.toArray()) {
        auto diagnostic = QuelboProjectDiagnostic::fromJson(element.toObject());
        if (!diagnostic || !element.isObject())
            return std::unexpected(QStringLiteral("a diagnostic does not decode"));
        payload.diagnostics.append(*diagnostic);
    }
    return payload;
}
