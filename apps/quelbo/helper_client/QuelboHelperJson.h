/*
 * Maps JSON to and from the wire types through two overload sets, readValue and toValue, which are
 * picked by the field's type and call themselves for list elements. A record's fromJson can chain
 * Reader calls over its object and end with result(), which turns the first failure into the error
 * text; Writer does the reverse. decode joins the steps for a whole body: bytes to object, object
 * to record. A readValue that fails returns false and leaves its output as it was, so a half-read
 * value does not reach the caller.
 */
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <cmath>
#include <concepts>
#include <expected>
#include <limits>
#include <optional>

// The one field-mapping helper of the Helper's wire types. Reading is strict
// the way the Helper's replies are judged: a missing required key, a value of
// the wrong type or a fraction where an integer belongs fails the record;
// unknown keys are ignored; a null optional reads as absent.
namespace QuelboHelperJson {

inline bool readValue(const QJsonValue &value, bool &out)
{
    if (!value.isBool())
        return false;
    out = value.toBool();
    return true;
}

inline bool readValue(const QJsonValue &value, QString &out)
{
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

// JSON numbers arrive as doubles, so 3.0 is read as 3 while 3.5 is refused, and so is a number
// outside the target type: 300 for an 8-bit integer, or -1 for an unsigned one. The plain bool
// overload wins over this template for bool, which std::integral would also admit.
template <std::integral Int>
bool readValue(const QJsonValue &value, Int &out)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number
        || number < double(std::numeric_limits<Int>::min()) || number > double(std::numeric_limits<Int>::max()))
        return false;
    out = static_cast<Int>(number);
    return true;
}

inline bool readValue(const QJsonValue &value, QJsonValue &out)
{
    out = value;
    return true;
}

// Fills a local map first, so one entry that is not a string fails the whole map and leaves out
// unchanged.
inline bool readValue(const QJsonValue &value, QMap<QString, QString> &out)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    QMap<QString, QString> result;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it->isString())
            return false;
        result.insert(it.key(), it->toString());
    }
    out = std::move(result);
    return true;
}

// Records: anything with a static fromJson(QJsonObject) -> std::expected<T, QString>.
template <typename T>
    requires requires(const QJsonObject &o) { T::fromJson(o); }
bool readValue(const QJsonValue &value, T &out)
{
    if (!value.isObject())
        return false;
    auto decoded = T::fromJson(value.toObject());
    if (!decoded)
        return false;
    out = std::move(*decoded);
    return true;
}

// Reads each element through the overload for its type, so lists of records or of lists work too.
// One bad element fails the whole list; T must be default-constructible.
template <typename T>
bool readValue(const QJsonValue &value, QList<T> &out)
{
    if (!value.isArray())
        return false;
    QList<T> result;
    for (const QJsonValue &element : value.toArray()) {
        T item{};
        if (!readValue(element, item))
            return false;
        result.append(std::move(item));
    }
    out = std::move(result);
    return true;
}

inline QJsonValue toValue(bool v) { return v; }
inline QJsonValue toValue(const QString &v) { return v; }
// Numbers are written as doubles, so integers are exact up to 2^53 in magnitude.
template <std::integral Int>
QJsonValue toValue(Int v) { return double(v); }
inline QJsonValue toValue(const QJsonValue &v) { return v; }
inline QJsonValue toValue(const QMap<QString, QString> &v)
{
    QJsonObject object;
    for (auto it = v.begin(); it != v.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}
template <typename T>
    requires requires(const T &t) { t.toJson(); }
QJsonValue toValue(const T &v) { return v.toJson(); }
template <typename T>
QJsonValue toValue(const QList<T> &v)
{
    QJsonArray array;
    for (const T &item : v)
        array.append(toValue(item));
    return array;
}

// Reads the fields of one object, remembering the first failure.
class Reader {
public:
    // Keeps a reference, so the object must outlive the reader.
    explicit Reader(const QJsonObject &object) : object_(object) {}

    // Does nothing once an error is recorded, so in a chain the first failing key is the one
    // reported and later required fields keep their values. Null counts as missing.
    template <typename T>
    Reader &required(const char *key, T &out)
    {
        if (!error_.isEmpty())
            return *this;
        const QJsonValue value = object_.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            error_ = QStringLiteral("missing key \"%1\"").arg(QLatin1String(key));
        else if (!readValue(value, out))
            error_ = QStringLiteral("wrong type for \"%1\"").arg(QLatin1String(key));
        return *this;
    }

    template <typename T>
    Reader &optional(const char *key, std::optional<T> &out)
    {
        if (!error_.isEmpty())
            return *this;
        const QJsonValue value = object_.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull()) {
            out.reset();
            return *this;
        }
        // A wrong type is an error even for an optional key; out then keeps its old value.
        T item{};
        if (!readValue(value, item))
            error_ = QStringLiteral("wrong type for \"%1\"").arg(QLatin1String(key));
        else
            out = std::move(item);
        return *this;
    }

    // A key that may be missing and then takes a default.
    template <typename T>
    Reader &withDefault(const char *key, T &out, T fallback)
    {
        // Goes through optional(), so a null also takes the fallback. After a wrong type, or an
        // error from an earlier key, out gets the fallback too, but result() still reports the
        // error.
        std::optional<T> read;
        optional(key, read);
        out = read ? std::move(*read) : std::move(fallback);
        return *this;
    }

    // Call it last: it hands back value only when no earlier read failed.
    template <typename T>
    std::expected<T, QString> result(T value) const
    {
        if (!error_.isEmpty())
            return std::unexpected(error_);
        return value;
    }

private:
    const QJsonObject &object_;
    QString error_;
};

// Writes fields; absent optionals are left out.
class Writer {
public:
    template <typename T>
    Writer &set(const char *key, const T &value)
    {
        object_.insert(QLatin1String(key), toValue(value));
        return *this;
    }
    // Chosen over the plain overload for optionals because it is more specialised; an empty one
    // writes no key, not a null.
    template <typename T>
    Writer &set(const char *key, const std::optional<T> &value)
    {
        if (value)
            object_.insert(QLatin1String(key), toValue(*value));
        return *this;
    }
    QJsonObject object() const { return object_; }

private:
    QJsonObject object_;
};

// The body as one JSON object, or the reason it is not one.
inline std::expected<QJsonObject, QString> parseObject(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::unexpected(error.errorString());
    if (!document.isObject())
        return std::unexpected(QStringLiteral("not a JSON object"));
    return document.object();
}

// Fails with the parser's text, with "not a JSON object", or with whatever T::fromJson reports.
template <typename T>
std::expected<T, QString> decode(const QByteArray &bytes)
{
    auto object = parseObject(bytes);
    if (!object)
        return std::unexpected(object.error());
    return T::fromJson(*object);
}

inline QByteArray encode(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace QuelboHelperJson
