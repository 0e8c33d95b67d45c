#include "QuelboEscapeStripper.h"

namespace {
constexpr char16_t escapeCharacter = 0x1B;
constexpr char16_t bell = 0x07;
} // namespace

QString QuelboEscapeStripper::strip(QStringView chunk)
{
    // Most output has no escape at all: it is taken as it is.
    if (state_ == State::text && !chunk.contains(QChar(escapeCharacter)))
        return chunk.toString();
    QString result;
    result.reserve(chunk.size());
    for (const QChar character : chunk) {
        const char16_t c = character.unicode();
        // A control character other than ESC ends any sequence and stays in
        // the text (a line feed is never lost to a malformed sequence).
        if (state_ != State::text && state_ != State::string && c < 0x20 && c != escapeCharacter) {
            state_ = State::text;
            result += character;
            continue;
        }
        switch (state_) {
        case State::text:
            if (c == escapeCharacter)
                state_ = State::escape;
            else
                result += character;
            break;
        case State::escape:
            if (c == escapeCharacter)
                break;
            if (c == u'[')
                state_ = State::control;
            else if (c == u']' || c == u'P' || c == u'X' || c == u'^' || c == u'_')
                state_ = State::string; // operating-system command, device control and the like
            else if (c >= 0x20 && c <= 0x2F)
                state_ = State::escapeIntermediate; // as ESC ( B, which picks a character set
            else
                state_ = State::text; // a two-character escape
            break;
        case State::escapeIntermediate:
            if (c == escapeCharacter)
                state_ = State::escape;
            else if (c > 0x2F)
                state_ = State::text;
            break;
        case State::control:
            // Parameters and intermediates run until a final byte.
            if (c == escapeCharacter)
                state_ = State::escape;
            else if (c >= 0x40)
                state_ = State::text;
            break;
        case State::string:
            // Ended by BEL or ST; a line feed ends it too, so an unfinished
            // one never hides the rest of the output.
            if (c == bell)
                state_ = State::text;
            else if (c == escapeCharacter)
                state_ = State::stringEscape;
            else if (c == u'\n') {
                state_ = State::text;
                result += character;
            }
            break;
        case State::stringEscape:
            state_ = c == u'\\' ? State::text : State::string;
            break;
        }
    }
    return result;
}

QString QuelboEscapeStripper::stripped(const QString &text)
{
    if (!text.contains(QChar(escapeCharacter)))
        return text;
    return stripped(QStringView(text));
}

QString QuelboEscapeStripper::stripped(QStringView text)
{
    QuelboEscapeStripper stripper;
    return stripper.strip(text);
}

QString QuelboEscapeStripper::asShown(const QString &text)
{
    const QString plain = stripped(text);
    QString result;
    result.reserve(plain.size());
    qsizetype lineStart = 0;
    for (qsizetype k = 0; k < plain.size(); ++k) {
        const QChar c = plain.at(k);
        if (c == u'\r') {
            // A line ending written as CR LF is a line feed; a lone CR
            // starts the line over.
            if (k + 1 < plain.size() && plain.at(k + 1) == u'\n')
                continue;
            result.truncate(lineStart);
        } else if (c == u'\n') {
            result += c;
            lineStart = result.size();
        } else if (c.unicode() >= 0x20 || c == u'\t') {
            result += c;
        }
    }
    return result;
}
