/*
 * Converts dates, JSON bytes and member names for the record mappers. parseObject() and
 * parseArray() share parseDocument() and add a check of the top-level kind, so a failure comes
 * back as text. withRecordKeys() chains the two key rules to bring both spellings to one. Apart
 * from the constant reference date, only OrderedWriter holds state between calls.
 */
#include "libs/utilities/QuelboJson.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

#include <cmath>

namespace {
const QDateTime &referenceDate()
{
    // Built on first use, so it does not depend on the order in which other static objects are
    // initialised.
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}
} // namespace

double quelboReferenceSeconds(const QDateTime &date)
{
    return static_cast<double>(referenceDate().msecsTo(date)) / 1000.0;
}

QDateTime quelboDateFromReferenceSeconds(double seconds)
{
    // Rounded because a double can fall just below the millisecond meant: 1.005 * 1000 comes out
    // slightly under 1005 and would be cut to 1004. The value must be finite, which
    // ReferenceDate::read checks first.
    return referenceDate().addMSecs(static_cast<qint64>(std::llround(seconds * 1000.0)));
}

QString quelboIsoDateText(const QDateTime &date)
{
    // Fractions are dropped, not rounded: 12:34:56.789 is written as 12:34:56Z.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QString quelboIsoDateTextWithMilliseconds(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

std::optional<QDateTime> quelboDateFromIsoText(const QString &text)
{
    // Internet date-time with a zone designator and no fractional seconds.
    // Built per call: the scan and the stores may run on several threads.
    const QRegularExpression pattern(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"),
        QRegularExpression::CaseInsensitiveOption);
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    // The pattern checks only the shape. Month 13 passes it and is turned away here.
    const QDateTime d = QDateTime::fromString(text, Qt::ISODate);
    if (!d.isValid())
        return std::nullopt;
    // An offset is converted: 12:00:00+02:00 becomes 10:00:00 UTC.
    return d.toUTC();
}

QByteArray quelboPrettyJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

namespace QuelboJson {

namespace {

std::expected<QJsonDocument, QString> parseDocument(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::unexpected(error.errorString());
    return document;
}

} // namespace

std::expected<QJsonObject, QString> parseObject(const QByteArray &bytes)
{
    auto document = parseDocument(bytes);
    if (!document)
        return std::unexpected(document.error());
    if (!document->isObject())
        return std::unexpected(QStringLiteral("not a JSON object"));
    return document->object();
}

std::expected<QJsonArray, QString> parseArray(const QByteArray &bytes)
{
    auto document = parseDocument(bytes);
    if (!document)
        return std::unexpected(document.error());
    if (!document->isArray())
        return std::unexpected(QStringLiteral("not a JSON array"));
    return document->array();
}

QByteArray encode(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray encodeEscapingSolidus(const QJsonObject &object)
{
    // QJsonObject keeps its members sorted; outside strings compact JSON holds
    // no solidus, so escaping every one is exact.
    QByteArray bytes = encode(object);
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
    // A name made only of underscores has no words and stays as it is.
    if (first >= last)
        return key;
    const QStringList words = key.mid(first, last - first).split(QLatin1Char('_'), Qt::SkipEmptyParts);
    // Outer underscores are kept and only the middle is joined: "_event_id_" becomes "_eventId_".
    QString out = key.left(first);
    for (int i = 0; i < words.size(); ++i) {
        if (i == 0)
            out += words[i].toLower();
        else
            out += words[i].left(1).toUpper() + words[i].mid(1).toLower();
    }
    return out + key.mid(last);
}

QString snakeCaseKey(const QString &key)
{
    QString out;
    out.reserve(key.size() + 4);
    for (int i = 0; i < key.size(); ++i) {
        const QChar c = key[i];
        // Only a capital after a small letter or a digit starts a new word, so runs of capitals
        // stay together: "eventID" becomes "event_id", but "URLPath" becomes "urlpath".
        if (c.isUpper() && i > 0 && (key[i - 1].isLower() || key[i - 1].isDigit()))
            out += QLatin1Char('_');
        out += c.toLower();
    }
    return out;
}

QJsonObject withRecordKeys(const QJsonObject &object)
{
    // Only top-level names change. If both spellings are present, the later insert wins: "eventId"
    // sorts before "event_id", so the value of "event_id" stays.
    QJsonObject out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.insert(snakeCaseKey(camelCaseKey(it.key())), it.value());
    return out;
}

QByteArray OrderedWriter::line() const
{
    // With no members this gives "{}" and the line feed.
    return '{' + members_.join(',') + "}\n";
}

QByteArray OrderedWriter::encodedValue(const QJsonValue &value)
{
    // A value alone is written as the one element of a compact array.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Cutting off the two brackets turns ["ok"] into "ok", with its quotes and escapes intact.
    return array.mid(1, array.size() - 2);
}

} // namespace QuelboJson
