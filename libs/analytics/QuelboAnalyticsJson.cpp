/*
 * Writes JSON in the library's own form and converts member names between camel case and snake
 * case. recordKeys chains the two name rules, camelCaseKey first and snakeCaseKey second, so both
 * spellings of a name end up the same.
 */
#include "QuelboAnalyticsJson.h"

#include <QJsonDocument>
#include <QStringList>
#include <QTimeZone>

QByteArray encodeAnalyticsValue(const QJsonObject &object)
{
    // QJsonObject keeps its members sorted; outside strings compact JSON holds
    // no solidus, so escaping every one is exact.
    QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    bytes.replace("/", "\\/");
    return bytes;
}

QString camelCaseKey(const QString &key)
{
    if (!key.contains(QLatin1Char('_')))
        return key;
    int first = 0;
    while (first < key.size() && key[first] == QLatin1Char('_'))
        ++first;
    int last = key.size();
    while (last > first && key[last - 1] == QLatin1Char('_'))
        --last;
    // A name made only of underscores has no words and comes back unchanged.
    if (first >= last)
        return key;
    const QStringList words = key.mid(first, last - first).split(QLatin1Char('_'), Qt::SkipEmptyParts);
    QString out = key.left(first);
    for (int i = 0; i < words.size(); ++i) {
        if (i == 0)
            out += words[i].toLower();
        else
            out += words[i].left(1).toUpper() + words[i].mid(1).toLower();
    }
    // Outer underscores survive: "_event_id_" becomes "_eventId_".
    return out + key.mid(last);
}

QString snakeCaseKey(const QString &key)
{
    QString out;
    out.reserve(key.size() + 4);
    for (int i = 0; i < key.size(); ++i) {
        const QChar c = key[i];
        // Only a capital after a small letter or digit starts a word, so "userID" gives "user_id",
        // not "user_i_d".
        if (c.isUpper() && i > 0 && (key[i - 1].isLower() || key[i - 1].isDigit()))
            out += QLatin1Char('_');
        out += c.toLower();
    }
    return out;
}

QJsonObject recordKeys(const QJsonObject &object)
{
    QJsonObject out;
    // If both spellings occur, insert replaces, and "event_id", sorting after "eventId", wins.
    for (auto it = object.begin(); it != object.end(); ++it)
        out.insert(snakeCaseKey(camelCaseKey(it.key())), it.value());
    return out;
}

QString iso8601(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}
