/*
 * Splits an argument line into separate arguments in a single pass, carrying the open quote and a
 * pending backslash from one character to the next.
 */
#include "apps/quelbo/project/QuelboRunArgumentsValidation.h"

#include <QTextBoundaryFinder>

bool containsNonWhitespace(const QString &text)
{
    // Goes by whole code points, so a character stored as a surrogate pair is judged as one.
    for (char32_t c : text.toUcs4())
        if (!QChar::isSpace(c))
            return true;
    return false;
}

QuelboRunArgumentsValidation QuelboRunArgumentsValidation::parse(const QString &text)
{
    QuelboRunArgumentsValidation result;
    QString current;
    std::optional<QChar> openQuote;
    bool escaping = false;

    // A user-perceived character at a time, so a quote carrying a combining
    // mark is an ordinary character, as it looks.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = finder.toNextBoundary();
        if (end < 0)
            end = text.size();
        const QStringView character = QStringView(text).mid(start, end - start);
        start = end;

        if (escaping) {
            current += character;
            escaping = false;
            continue;
        }
        if (character == u"\\") {
            escaping = true;
            continue;
        }
        if (character == u"\"" || character == u"'") {
            const QChar quote = character.front();
            if (!openQuote)
                openQuote = quote;
            else if (*openQuote == quote)
                openQuote.reset();
            else
                current += quote;
            continue;
        }
        if (openQuote || containsNonWhitespace(character.toString())) {
            current += character;
            continue;
        }
        if (!current.isEmpty()) {
            result.arguments << current;
            current.clear();
        }
    }
    result.unterminatedQuote = openQuote;
    // A backslash at the very end has nothing to escape and is kept as a character.
    if (escaping)
        current += QLatin1Char('\\');
    if (!current.isEmpty())
        result.arguments << current;
    result.containsNul = text.contains(QChar(0));
    return result;
}
