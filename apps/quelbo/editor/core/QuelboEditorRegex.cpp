#include "QuelboEditorRegex.h"

namespace QuelboEditorRegex {

namespace {

// ICU counts combining marks as word characters, so a keyword right after
// "e" + U+0301 is no word of its own; PCRE2's \b would see a boundary there.
QString withIcuWordBoundaries(QStringView pattern)
{
    static const QString boundary =
        QStringLiteral(R"((?:(?<=[\w\p{M}])(?![\w\p{M}])|(?<![\w\p{M}])(?=[\w\p{M}])))");
    QString result;
    result.reserve(pattern.size());
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\\' && i + 1 < pattern.size()) {
            const QChar next = pattern[i + 1];
            if (next == u'b' && !inClass)
                result += boundary;
            else
                result += c, result += next;
            ++i;
            continue;
        }
        if (c == u'[' && !inClass) {
            inClass = true;
            result += c;
            // A "]" right after "[" or "[^" is a member, not the end.
            if (i + 1 < pattern.size() && pattern[i + 1] == u'^')
                result += pattern[++i];
            if (i + 1 < pattern.size() && pattern[i + 1] == u']')
                result += pattern[++i];
            continue;
        }
        if (c == u']' && inClass)
            inClass = false;
        result += c;
    }
    return result;
}

} // namespace

QRegularExpression compile(QStringView pattern, QRegularExpression::PatternOptions options)
{
    QRegularExpression expression(QStringLiteral("(*ANY)") + withIcuWordBoundaries(pattern),
                                  options | QRegularExpression::UseUnicodePropertiesOption);
    expression.optimize();
    return expression;
}

} // namespace QuelboEditorRegex
