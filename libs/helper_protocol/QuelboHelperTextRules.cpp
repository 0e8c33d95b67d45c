#include "libs/helper_protocol/QuelboHelperTextRules.h"

#include <QRegularExpression>

namespace QuelboHelperText {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Punctuation and spaces come before digits, digits before letters, the
// way a file browser orders names.
int rank(QChar c)
{
    if (isDigit(c))
        return 1;
    if (c.isLetter())
        return 2;
    return 0;
}

} // namespace

bool isPackageName(const QString &name)
{
    // Anchored to the whole text: "^…$" would also accept a final line feed.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9][A-Za-z0-9._-]*")));
    return pattern.match(name).hasMatch();
}

int compareWithDigitRunsByValue(const QString &lhs, const QString &rhs, int (*compareOther)(QChar, QChar))
{
    const qsizetype n = lhs.size();
    const qsizetype m = rhs.size();
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < n && j < m) {
        if (isDigit(lhs[i]) && isDigit(rhs[j])) {
            qsizetype a = i;
            qsizetype b = j;
            while (i < n && isDigit(lhs[i]))
                ++i;
            while (j < m && isDigit(rhs[j]))
                ++j;
            // By value: skip leading zeros, then by length, then digit by digit.
            while (a < i - 1 && lhs[a] == QLatin1Char('0'))
                ++a;
            while (b < j - 1 && rhs[b] == QLatin1Char('0'))
                ++b;
            if (i - a != j - b)
                return i - a < j - b ? -1 : 1;
            for (; a < i; ++a, ++b) {
                if (lhs[a] != rhs[b])
                    return lhs[a] < rhs[b] ? -1 : 1;
            }
            continue;
        }
        const int order = compareOther(lhs[i], rhs[j]);
        if (order != 0)
            return order < 0 ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < n)
        return 1;
    if (j < m)
        return -1;
    return 0;
}

int compareLocalizedStandard(const QString &lhs, const QString &rhs)
{
    return compareWithDigitRunsByValue(lhs, rhs, [](QChar l, QChar r) {
        const int lr = rank(l);
        const int rr = rank(r);
        if (lr != rr)
            return lr - rr;
        return QString::compare(QString(l).toCaseFolded(), QString(r).toCaseFolded(), Qt::CaseSensitive);
    });
}

} // namespace QuelboHelperText

int quelboCompareNumericStrings(const QString &lhs, const QString &rhs)
{
    return QuelboHelperText::compareWithDigitRunsByValue(lhs, rhs, [](QChar l, QChar r) {
        return int(l.unicode()) - int(r.unicode());
    });
}
