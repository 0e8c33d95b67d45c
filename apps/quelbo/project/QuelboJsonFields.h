#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <optional>
#include <type_traits>

// Field mapping shared by every record of the project model: one place that
// says how a value of each kind is read from and written to JSON, so that the
// records only list their keys and defaults.

// Why a document or record did not decode: the key path and what was wrong.
struct QuelboJsonError {
    QString message;
};

// Dates as seconds since 2001-01-01 00:00:00 UTC (the project record's form).
double quelboReferenceSeconds(const QDateTime &date);
QDateTime quelboDateFromReferenceSeconds(double seconds);

// Dates as ISO-8601 internet date-times, whole seconds, "Z" (the catalog's form).
QString quelboIsoDateText(const QDateTime &date);
std::optional<QDateTime> quelboDateFromIsoText(const QString &text);

// Pretty-printed JSON with sorted keys and "/" unescaped (QJsonDocument sorts
// object keys and never escapes "/").
QByteArray quelboPrettyJson(const QJsonObject &object);

namespace quelbo_json {

// How one kind of value maps to JSON. Records provide fromJson/toJson.
template <class T, class = void>
struct Codec;

template <>
struct Codec<QString> {
    static std::optional<QString> read(const QJsonValue &v) { return v.isString() ? std::optional(v.toString()) : std::nullopt; }
    static QJsonValue write(const QString &s) { return s; }
};
template <>
struct Codec<bool> {
    static std::optional<bool> read(const QJsonValue &v) { return v.isBool() ? std::optional(v.toBool()) : std::nullopt; }
    static QJsonValue write(bool b) { return b; }
};
template <>
struct Codec<double> {
    static std::optional<double> read(const QJsonValue &v) { return v.isDouble() ? std::optional(v.toDouble()) : std::nullopt; }
    static QJsonValue write(double d) { return d; }
};
template <>
struct Codec<int> {
    // Integers must be whole numbers; 1.5 is not an integer.
    static std::optional<int> read(const QJsonValue &v)
    {
        if (!v.isDouble())
            return std::nullopt;
        const double d = v.toDouble();
        if (d != static_cast<double>(static_cast<long long>(d)) || d > 2147483647.0 || d < -2147483648.0)
            return std::nullopt;
        return static_cast<int>(d);
    }
    static QJsonValue write(int i) { return i; }
};

// Record types: anything with static fromJson(QJsonObject) -> expected and toJson().
template <class T>
struct Codec<T, std::void_t<decltype(T::fromJson(QJsonObject())), decltype(std::declval<const T &>().toJson())>> {
    static std::optional<T> read(const QJsonValue &v, QString *why)
    {
        if (!v.isObject())
            return std::nullopt;
        auto r = T::fromJson(v.toObject());
        if (!r) {
            if (why)
                *why = r.error().message;
            return std::nullopt;
        }
        return *r;
    }
    static QJsonValue write(const T &t) { return t.toJson(); }
};

template <class T>
constexpr bool isRecord = requires(const T &t) { T::fromJson(QJsonObject()); t.toJson(); };

template <class T>
std::optional<T> readValue(const QJsonValue &v, QString *why)
{
    if constexpr (isRecord<T>)
        return Codec<T>::read(v, why);
    else
        return Codec<T>::read(v);
}

template <class T>
QJsonValue writeValue(const T &t)
{
    return Codec<T>::write(t);
}

// Reads the fields of one JSON object, remembering the first failure. Every
// read returns a usable value, so a record's decoder is a flat list of reads
// followed by one check of ok().
class Reader {
public:
    explicit Reader(const QJsonObject &object) : object_(object) {}

    bool ok() const { return !error_; }
    QuelboJsonError error() const { return error_.value_or(QuelboJsonError{}); }
    void fail(const QString &key, const QString &what)
    {
        if (!error_)
            error_ = QuelboJsonError{QStringLiteral("\"%1\": %2").arg(key, what)};
    }

    // Present and of its kind, else the decoding fails.
    template <class T>
    T required(const QString &key)
    {
        const QJsonValue v = object_.value(key);
        if (v.isUndefined()) {
            fail(key, QStringLiteral("missing"));
            return T{};
        }
        return decode<T>(key, v).value_or(T{});
    }

    // Missing or null gives nothing; a present value must be of its kind.
    template <class T>
    std::optional<T> optional(const QString &key)
    {
        const QJsonValue v = object_.value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        return decode<T>(key, v);
    }

    // Missing or null gives the default; a present value must be of its kind.
    template <class T>
    T withDefault(const QString &key, T fallback)
    {
        auto v = optional<T>(key);
        return v ? std::move(*v) : std::move(fallback);
    }

    template <class T>
    QList<T> requiredList(const QString &key)
    {
        const QJsonValue v = object_.value(key);
        if (v.isUndefined()) {
            fail(key, QStringLiteral("missing"));
            return {};
        }
        return decodeList<T>(key, v);
    }

    template <class T>
    QList<T> listWithDefault(const QString &key)
    {
        const QJsonValue v = object_.value(key);
        if (v.isUndefined() || v.isNull())
            return {};
        return decodeList<T>(key, v);
    }

    template <class T>
    std::optional<QList<T>> optionalList(const QString &key)
    {
        const QJsonValue v = object_.value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        return decodeList<T>(key, v);
    }

    // A list whose items may be dropped one by one: `accept` returns false
    // (after logging) for an item to leave out, true to decode it normally.
    template <class T>
    QList<T> listDroppingItems(const QString &key, const std::function<bool(const QJsonObject &)> &accept)
    {
        const QJsonValue v = object_.value(key);
        if (v.isUndefined() || v.isNull())
            return {};
        if (!v.isArray()) {
            fail(key, QStringLiteral("not a list"));
            return {};
        }
        QList<T> out;
        for (const QJsonValue item : v.toArray()) {
            if (item.isObject() && !accept(item.toObject()))
                continue;
            if (auto d = decode<T>(key, item))
                out.append(std::move(*d));
        }
        return out;
    }

    template <class V>
    QMap<QString, V> mapWithDefault(const QString &key)
    {
        const QJsonValue v = object_.value(key);
        if (v.isUndefined() || v.isNull())
            return {};
        return decodeMap<V>(key, v);
    }

    template <class V>
    QMap<QString, V> requiredMap(const QString &key)
    {
        const QJsonValue v = object_.value(key);
        if (v.isUndefined()) {
            fail(key, QStringLiteral("missing"));
            return {};
        }
        return decodeMap<V>(key, v);
    }

    // Enumerations: `parse` maps the raw text; an unknown text fails.
    template <class E>
    E requiredEnum(const QString &key, std::optional<E> (*parse)(const QString &))
    {
        const auto raw = required<QString>(key);
        if (!ok())
            return E{};
        auto e = parse(raw);
        if (!e)
            fail(key, QStringLiteral("unknown value \"%1\"").arg(raw));
        return e.value_or(E{});
    }

    template <class E>
    E enumWithDefault(const QString &key, std::optional<E> (*parse)(const QString &), E fallback)
    {
        const auto raw = optional<QString>(key);
        if (!raw)
            return fallback;
        auto e = parse(*raw);
        if (!e)
            fail(key, QStringLiteral("unknown value \"%1\"").arg(*raw));
        return e.value_or(fallback);
    }

    // Dates as seconds since 2001-01-01.
    QDateTime requiredReferenceDate(const QString &key)
    {
        return quelboDateFromReferenceSeconds(required<double>(key));
    }

    // Dates as ISO-8601 texts without fractional seconds.
    QDateTime requiredIsoDate(const QString &key)
    {
        const auto text = required<QString>(key);
        if (!ok())
            return {};
        auto d = quelboDateFromIsoText(text);
        if (!d)
            fail(key, QStringLiteral("not an internet date-time"));
        return d.value_or(QDateTime());
    }

private:
    template <class T>
    std::optional<T> decode(const QString &key, const QJsonValue &v)
    {
        QString why;
        auto d = readValue<T>(v, &why);
        if (!d)
            fail(key, why.isEmpty() ? QStringLiteral("wrong kind of value") : why);
        return d;
    }

    template <class T>
    QList<T> decodeList(const QString &key, const QJsonValue &v)
    {
        if (!v.isArray()) {
            fail(key, QStringLiteral("not a list"));
            return {};
        }
        QList<T> out;
        for (const QJsonValue item : v.toArray()) {
            auto d = decode<T>(key, item);
            if (!d)
                return {};
            out.append(std::move(*d));
        }
        return out;
    }

    template <class V>
    QMap<QString, V> decodeMap(const QString &key, const QJsonValue &v)
    {
        if (!v.isObject()) {
            fail(key, QStringLiteral("not an object"));
            return {};
        }
        QMap<QString, V> out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            if constexpr (std::is_same_v<V, QStringList>) {
                auto list = decodeList<QString>(key + QLatin1Char('.') + it.key(), it.value());
                out.insert(it.key(), list);
            } else {
                auto d = decode<V>(key + QLatin1Char('.') + it.key(), it.value());
                if (d)
                    out.insert(it.key(), *d);
            }
        }
        return out;
    }

    const QJsonObject &object_;
    std::optional<QuelboJsonError> error_;
};

// Writes the fields of one JSON object; optionals are left out when absent.
class Writer {
public:
    template <class T>
    Writer &put(const QString &key, const T &value)
    {
        object_.insert(key, writeValue(value));
        return *this;
    }
    template <class T>
    Writer &putOptional(const QString &key, const std::optional<T> &value)
    {
        if (value)
            put(key, *value);
        return *this;
    }
    template <class T>
    Writer &putList(const QString &key, const QList<T> &values)
    {
        QJsonArray a;
        for (const auto &v : values)
            a.append(writeValue(v));
        object_.insert(key, a);
        return *this;
    }
    template <class T>
    Writer &putOptionalList(const QString &key, const std::optional<QList<T>> &values)
    {
        if (values)
            putList(key, *values);
        return *this;
    }
    template <class V>
    Writer &putMap(const QString &key, const QMap<QString, V> &values)
    {
        QJsonObject o;
        for (auto it = values.begin(); it != values.end(); ++it) {
            if constexpr (std::is_same_v<V, QStringList>)
                o.insert(it.key(), QJsonArray::fromStringList(it.value()));
            else
                o.insert(it.key(), writeValue(it.value()));
        }
        object_.insert(key, o);
        return *this;
    }
    Writer &putReferenceDate(const QString &key, const QDateTime &date)
    {
        object_.insert(key, quelboReferenceSeconds(date));
        return *this;
    }
    Writer &putIsoDate(const QString &key, const QDateTime &date)
    {
        object_.insert(key, quelboIsoDateText(date));
        return *this;
    }
    QJsonObject object() const { return object_; }

private:
    QJsonObject object_;
};

} // namespace quelbo_json
