#pragma once

#include <QChar>
#include <QString>

// Text rules shared by the request families: trimming, control characters,
// shell quoting and the file-browser order of names.
namespace QuelboHelperText {

// White space and line breaks: category Z, U+0009…U+000D and U+0085.
inline bool isWhitespaceOrNewline(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= 0x09 && u <= 0x0D) || u == 0x85)
        return true;
    const QChar::Category category = c.category();
    return category == QChar::Separator_Space || category == QChar::Separator_Line
           || category == QChar::Separator_Paragraph;
}

inline QString trimmed(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhitespaceOrNewline(text.at(begin)))
        ++begin;
    while (end > begin && isWhitespaceOrNewline(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Categories Cc and Cf.
inline bool hasControlCharacter(const QString &text)
{
    for (QChar c : text) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return true;
    }
    return false;
}

// "'text'" with every "'" written as "'\''".
inline QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// A package name as pip and the package index spell it: a letter or digit,
// then letters, digits, ".", "_" or "-", the whole text and nothing after it
// (not even a line break).
bool isPackageName(const QString &name);

// Walks both strings together: runs of digits are compared by their value
// (leading zeros ignored), any other pair of characters by `compareOther`
// (negative, zero or positive). -1, 0 or 1; a string that is a prefix of the
// other comes first.
int compareWithDigitRunsByValue(const QString &lhs, const QString &rhs, int (*compareOther)(QChar, QChar));

// The order a file browser shows names in: letter case ignored, runs of
// digits compared by their value. -1, 0 or 1.
int compareLocalizedStandard(const QString &lhs, const QString &rhs);

} // namespace QuelboHelperText

// Compares two versions as numeric strings: runs of digits by value, other
// characters one by one, a prefix lower than the longer text. -1, 0 or 1.
int quelboCompareNumericStrings(const QString &lhs, const QString &rhs);
