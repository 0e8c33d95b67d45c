/*
 * Turns a JSON value into text for the templates in the header. The value is first checked at
 * every depth, because QJsonDocument writes a non-finite number as null instead of failing. Only
 * then are objects and arrays written indented, and scalars by way of an array.
 */
#include "QuelboJsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

bool representable(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Undefined:
        return false;
    case QJsonValue::Double:
        return std::isfinite(value.toDouble());
    case QJsonValue::Array: {
        // Held in a local so that begin and end belong to the same array. An empty array passes;
        // one bad value at any depth fails the whole.
        const QJsonArray array = value.toArray();
        return std::all_of(array.begin(), array.end(), [](const QJsonValue &v) { return representable(v); });
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        return std::all_of(object.begin(), object.end(), [](const QJsonValue &v) { return representable(v); });
    }
    default:
        return true;
    }
}

} // namespace

QString jsonTextErrorMessage(QuelboJsonTextError error)
{
    switch (error) {
    case QuelboJsonTextError::invalidValue:
        return QStringLiteral("The value cannot be written as JSON.");
    }
    return {};
}

namespace QuelboJsonTextDetail {

std::expected<QString, QuelboJsonTextError> prettyText(const QJsonValue &value)
{
    if (!representable(value))
        return std::unexpected(QuelboJsonTextError::invalidValue);
    // Indented output ends with a line feed, which trimmed removes.
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented)).trimmed();
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented)).trimmed();
    // A bare scalar: written inside a one-element array, then unwrapped.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The first and last bytes are the array's brackets: [5] gives 5, and ["a"] gives "a" with its
    // quotes.
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

} // namespace QuelboJsonTextDetail
