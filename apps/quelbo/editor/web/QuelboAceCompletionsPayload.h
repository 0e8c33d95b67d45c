#pragma once

#include "libs/helper_protocol/QuelboHelperLanguageTypes.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <expected>

// The answer to one of the page's completion requests, matched by its id.
struct QuelboAceCompletionsPayload {
    QString requestID;
    QList<QuelboHelperWire::LanguageCompletion> completions;

    QJsonObject toJson() const;
    static std::expected<QuelboAceCompletionsPayload, QString> fromJson(const QJsonObject &object);
};
