#pragma once

#include "apps/quelbo/workspace/model/QuelboProjectFileError.h"

#include <QString>

#include <expected>
#include <variant>

// Why an intent failed; errorDescription() is what the user is shown.
struct QuelboIntentError {
    enum class Kind {
        actionUnavailable,     // message: the project need's own text
        projectUnavailable,
        appUnavailable,
        workspaceUnavailable,
        noPythonFile,
        invalidFileName,
        cancelled,             // a value the intent asked for was not given
    };

    Kind kind = Kind::projectUnavailable;
    QString message;

    static QuelboIntentError actionUnavailable(const QString &message) { return {Kind::actionUnavailable, message}; }
    static QuelboIntentError of(Kind kind) { return {kind, {}}; }

    QString errorDescription() const;

    bool operator==(const QuelboIntentError &) const = default;
};

// An intent fails with its own error, or with the error of the workspace
// operation it called, passed through unchanged.
using QuelboAppIntentFailure = std::variant<QuelboIntentError, QuelboProjectFileError>;
QString quelboAppIntentFailureDescription(const QuelboAppIntentFailure &failure);

// The dialog an intent answers with, or why it failed.
using QuelboAppIntentResult = std::expected<QString, QuelboAppIntentFailure>;
