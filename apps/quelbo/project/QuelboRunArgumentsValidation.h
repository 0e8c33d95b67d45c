#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// True when the text holds a character outside the Unicode white-space and
// line-break set.
bool containsNonWhitespace(const QString &text);

// A run configuration's argument line read the way a shell reads it: white
// space separates, single and double quotes group, a backslash takes the next
// character literally (inside quotes too). Only the two ASCII quotes quote.
struct QuelboRunArgumentsValidation {
    QStringList arguments;
    // The quote still open at the end; the open part is still the last argument.
    std::optional<QChar> unterminatedQuote;
    // A NUL cannot reach a program's argument list.
    bool containsNul = false;

    static QuelboRunArgumentsValidation parse(const QString &text);
    // Nothing stops the line being saved.
    bool isValid() const { return !unterminatedQuote && !containsNul; }

    bool operator==(const QuelboRunArgumentsValidation &) const = default;
};
