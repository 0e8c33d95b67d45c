#pragma once

#include "apps/quelbo/helper_client/QuelboExternalHelperError.h"
#include "libs/helper_protocol/QuelboHelperTextRules.h" // quelboCompareNumericStrings

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <expected>
#include <optional>

// The body the Helper sends with a failure, as far as the client reads it.
// A body without "ok" is not one.
struct HelperErrorResponse {
    bool ok = false;
    std::optional<QString> stderrText; // "stderr"

    static std::expected<HelperErrorResponse, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

// How a family turns a reply's status into a value or an error.
enum class QuelboHelperReplyPolicy {
    probe,                   // 200 with a decodable body gives the value; anything else nothing
    strict,                  // 200; 401 unauthorized; anything else invalidResponse
    versioned,               // 200; 401 unauthorized; 404 updateRequired; else invalidResponse
    versionedWithUpdateText, // as versioned, but 404 is the family's case with its update text
    diagnostic,              // 200; 404 updateRequired; anything else (401 too) unavailable
    command,                 // the family's accepted status with "ok" true; see commandError
};

// What a family adds to the policies that need its own words.
struct QuelboHelperFamilyTexts {
    QuelboExternalHelperErrorCode errorCase = QuelboExternalHelperErrorCode::invalidResponse;
    QString updateText;     // the text for status 404
    QString defaultText;    // the text when the Helper gave no "stderr"
    qint64 acceptedStatus = 200;
};

// The error a status gives under a policy, or nothing when it is accepted.
// For the command policy, a non-accepted status other than 401 and 404 is
// judged from the body (commandError).
std::optional<QuelboExternalHelperError> quelboHelperStatusError(QuelboHelperReplyPolicy policy, qint64 status,
                                                                 const QByteArray &body = {},
                                                                 const QuelboHelperFamilyTexts &texts = {});

// The command policy's failure text from a body: its "stderr" when the body
// is an error body that has one, else the family's default text.
QuelboExternalHelperError quelboHelperCommandError(const QByteArray &body, const QuelboHelperFamilyTexts &texts);
