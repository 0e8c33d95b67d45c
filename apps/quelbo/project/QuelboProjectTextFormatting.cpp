/*
 * Builds short display strings from lists, numbers and maps, and keeps no state between calls. The
 * functions stand alone, except that summarizedNameList hands its work to quelboLimitedNameList
 * with fixed settings. Empty name lists get a text of their own, while empty arguments or
 * variables give an empty string.
 */
#include "apps/quelbo/project/QuelboProjectTextFormatting.h"

#include <cmath>

QString shellJoinedArguments(const QStringList &arguments)
{
    QStringList parts;
    parts.reserve(arguments.size());
    for (const QString &argument : arguments) {
        bool needsQuotes = false;
        for (QChar c : argument) {
            if (c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\\')) {
                needsQuotes = true;
                break;
            }
        }
        if (!needsQuotes) {
            parts << argument;
            continue;
        }
        QString escaped = argument;
        // Backslashes must be doubled before quotes are escaped; the other way round, the
        // backslash put before each quote would be doubled too. The argument a "b becomes "a \"b".
        escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        parts << QLatin1Char('"') + escaped + QLatin1Char('"');
    }
    return parts.join(QLatin1Char(' '));
}

QString formattedDuration(double seconds)
{
    if (seconds < 1)
        return QString::number(static_cast<long long>(std::round(seconds * 1000))) + QStringLiteral(" ms");
    if (seconds < 60)
        return QString::asprintf("%.1f s", seconds);
    // Rounding comes before the split so that the seconds stay below 60: 119.7 rounds to 120 and
    // gives "2m 0s". Minutes aren't carried into hours, so 3600 gives "60m 0s".
    const long long total = static_cast<long long>(std::round(seconds));
    return QStringLiteral("%1m %2s").arg(total / 60).arg(total % 60);
}

QString environmentVariablesText(const QMap<QString, QString> &variables)
{
    QStringList lines;
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        lines << it.key() + QLatin1Char('=') + it.value();
    return lines.join(QLatin1Char('\n'));
}

QString naturalLanguageList(const QStringList &items)
{
    if (items.isEmpty())
        return QStringLiteral("no tools");
    if (items.size() == 1)
        return items.first();
    if (items.size() == 2)
        return items[0] + QStringLiteral(" and ") + items[1];
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(", and ") + items.last();
}

QString quelboLimitedNameList(const QStringList &names, int limit, const QString &emptyText)
{
    if (names.isEmpty())
        return emptyText;
    QString text = names.mid(0, limit).join(QStringLiteral(", "));
    if (names.size() > limit)
        text += QStringLiteral(", +%1 more").arg(names.size() - limit);
    return text;
}

QString summarizedNameList(const QStringList &names)
{
    return quelboLimitedNameList(names, 5, QStringLiteral("None"));
}
