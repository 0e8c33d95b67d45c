/*
 * Carries a list of completions to and from JSON under the id of the request it answers, and
 * decoding is all or nothing.
 */
#include "QuelboAceCompletionsPayload.h"

#include <QJsonArray>

QJsonObject QuelboAceCompletionsPayload::toJson() const
{
    QJsonArray list;
    for (const auto &completion : completions)
        list.append(completion.toJson());
    return {{QStringLiteral("requestID"), requestID}, {QStringLiteral("completions"), list}};
}

std::expected<QuelboAceCompletionsPayload, QString>
QuelboAceCompletionsPayload::fromJson(const QJsonObject &object)
{
    const QJsonValue id = object.value(QStringLiteral("requestID"));
    const QJsonValue list = object.value(QStringLiteral("completions"));
    if (!id.isString() || !list.isArray())
        return std::unexpected(QStringLiteral("missing \"requestID\" or \"completions\""));
    QuelboAceCompletionsPayload payload{id.toString(), {}};
    // An element that is not an object turns into an empty one in toObject(), hence the separate
    // isObject() test. One bad element rejects the whole answer, so a caller never gets a
    // shortened list.
    for (const QJsonValue &element : list.toArray()) {
        auto completion = QuelboHelperWire::LanguageCompletion::fromJson(element.toObject());
        if (!completion || !element.isObject())
            return std::unexpected(QStringLiteral("a completion does not decode"));
        payload.completions.append(*completion);
    }
    return payload;
}
