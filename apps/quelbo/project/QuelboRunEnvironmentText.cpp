/*
 * Reads typed environment text into variables and lists variables back as entries.
 * parseEnvironmentText first cuts the text at line breaks, then checks and splits each piece,
 * collecting the numbers of bad lines instead of stopping at the first one.
 */
#include "apps/quelbo/project/QuelboRunEnvironmentText.h"

#include <algorithm>

namespace {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace

QuelboRunEnvironmentParse parseEnvironmentText(const QString &text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text.at(i))) {
            lines << QStringView(text).mid(start, i - start);
            start = i + 1;
        }
    }
    // The rest after the last break is a line too; for empty text it is one blank line, which is
    // skipped below.
    lines << QStringView(text).mid(start);

    QuelboRunEnvironmentParse result;
    for (int number = 1; number <= lines.size(); ++number) {
        const QStringView line = lines.at(number - 1).trimmed();
        if (line.isEmpty())
            continue;
        // The first "=" splits the line, so "URL=a=b" gives the value "a=b".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            result.invalidLines << number;
            continue;
        }
        const QString key = line.left(equals).trimmed().toString();
        // Spaces right after "=" stay in the value, while those at the line's end went with the
        // trim above: "A = b " gives key "A" and value " b".
        const QString value = line.mid(equals + 1).toString();
        // The key must be one word, and no NUL can reach a process environment.
        const bool keyHasSpace = std::any_of(key.cbegin(), key.cend(), [](QChar c) { return c.isSpace(); });
        if (key.isEmpty() || keyHasSpace || key.contains(QChar(0)) || value.contains(QChar(0))) {
            result.invalidLines << number;
            continue;
        }
        result.variables.insert(key, value);
    }
    return result;
}

QList<QuelboRunEnvironmentEntry> sortedEnvironmentEntries(const QMap<QString, QString> &variables)
{
    // QMap iterates in ascending key order, so appending in that order needs no sort.
    QList<QuelboRunEnvironmentEntry> entries;
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        entries << QuelboRunEnvironmentEntry{it.key(), it.value()};
    return entries;
}
