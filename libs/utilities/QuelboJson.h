#pragma once

#include <QDateTime>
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
#include <functional>
#include <limits>
#include <optional>
#include <type_traits>

// The one JSON field-mapping helper of every record (project documents, the
// Helper's wire records). A record lists its fields once, in a function of a
// mapper and the record:
//
//     const auto statusFields = [](auto &m, auto &s) {
//         m.required("ok", s.ok);
//         m.optional("version", s.version);
//         m.withDefault("languageServerEnabled", s.languageServerEnabled, true);
//     };
//     fromJson: return QuelboJson::read<Status>(object, statusFields);
//     toJson:   return QuelboJson::write(*this, statusFields);
//
// The same list reads (Reader) and writes (Writer), so a key can never be
// spelled differently in the two directions. Reading is strict: a missing
// required key, a value of the wrong kind or a fraction where an integer
// belongs fails the record; unknown keys are ignored; a null optional reads
// as absent and absent optionals are not written. Integers are range-checked
// before conversion, so a huge number fails instead of being undefined.

// Dates as seconds since 2001-01-01 00:00:00 UTC (the project record's form).
double quelboReferenceSeconds(const QDateTime &date);
QDateTime quelboDateFromReferenceSeconds(double seconds);

// Dates as ISO-8601 internet date-times, whole seconds, "Z" (the catalog's form).
QString quelboIsoDateText(const QDateTime &date);
std::optional<QDateTime> quelboDateFromIsoText(const QString &text);

// The same with milliseconds (2024-05-01T12:34:56.789Z), the analytics form.
QString quelboIsoDateTextWithMilliseconds(const QDateTime &date);

// Pretty-printed JSON with sorted keys and "/" unescaped (QJsonDocument sorts
// object keys and never escapes "/").
QByteArray quelboPrettyJson(const QJsonObject &object);

// Why a document or record did not decode: the key path and what was wrong.
struct QuelboJsonError {
    QString message;
};

namespace QuelboJson {

// A whole number of type Int, or nothing when the value is not a number, has
// a fraction or lies outside Int's range.
template <std::integral Int>
std::optional<Int> integer(const QJsonValue &value)
{
    if (!value.isDouble() || std::is_same_v<Int, bool>)
        return std::nullopt;
    const double number = value.toDouble();
    // The bounds are powers of two, exact as doubles: [min, 2^digits).
    const double upper = std::ldexp(1.0, std::numeric_limits<Int>::digits);
    const double lower = double(std::numeric_limits<Int>::min());
    if (!std::isfinite(number) || std::trunc(number) != number || number < lower || number >= upper)
        return std::nullopt;
    // A 64-bit value parsed as an integer keeps digits a double drops.
    if constexpr (sizeof(Int) == 8) {
        if (number < 9223372036854775808.0)
            return static_cast<Int>(value.toInteger(static_cast<qint64>(number)));
    }
    return static_cast<Int>(number);
}

// How a value of one kind maps to JSON. read() fills `out` and returns true,
// or returns false and may say why.
template <class T, class = void>
struct Codec;

template <>
struct Codec<QString> {
    static bool read(const QJsonValue &v, QString &out, QString &)
    {
        if (!v.isString())
            return false;
        out = v.toString();
        return true;
    }
    static QJsonValue write(const QString &s) { return s; }
};

template <>
struct Codec<bool> {
    static bool read(const QJsonValue &v, bool &out, QString &)
    {
        if (!v.isBool())
            return false;
        out = v.toBool();
        return true;
    }
    static QJsonValue write(bool b) { return b; }
};

template <>
struct Codec<double> {
    static bool read(const QJsonValue &v, double &out, QString &)
    {
        if (!v.isDouble() || !std::isfinite(v.toDouble()))
            return false;
        out = v.toDouble();
        return true;
    }
    static QJsonValue write(double d) { return d; }
};

template <std::integral Int>
    requires(!std::is_same_v<Int, bool>)
struct Codec<Int> {
    static bool read(const QJsonValue &v, Int &out, QString &why)
    {
        auto n = integer<Int>(v);
        if (!n) {
            if (v.isDouble())
                why = QStringLiteral("not a whole number in range");
            return false;
        }
        out = *n;
        return true;
    }
    static QJsonValue write(Int i) { return QJsonValue(static_cast<qint64>(i)); }
};

// Any JSON value, passed through.
template <>
struct Codec<QJsonValue> {
    static bool read(const QJsonValue &v, QJsonValue &out, QString &)
    {
        out = v;
        return true;
    }
    static QJsonValue write(const QJsonValue &v) { return v; }
};

template <>
struct Codec<QJsonObject> {
    static bool read(const QJsonValue &v, QJsonObject &out, QString &)
    {
        if (!v.isObject())
            return false;
        out = v.toObject();
        return true;
    }
    static QJsonValue write(const QJsonObject &o) { return o; }
};

template <class E>
QString errorText(const E &error)
{
    if constexpr (std::is_convertible_v<E, QString>)
        return error;
    else
        return error.message;
}

// Records: a static fromJson(QJsonObject) returning std::expected, and (to be
// written) toJson().
template <class T>
concept Record = requires(const QJsonObject &o) { T::fromJson(o); };

template <Record T>
struct Codec<T> {
    static bool read(const QJsonValue &v, T &out, QString &why)
    {
        if (!v.isObject())
            return false;
        auto decoded = T::fromJson(v.toObject());
        if (!decoded) {
            why = errorText(decoded.error());
            return false;
        }
        out = std::move(*decoded);
        return true;
    }
    static QJsonValue write(const T &t) { return t.toJson(); }
};

template <class T>
struct Codec<QList<T>> {
    static bool read(const QJsonValue &v, QList<T> &out, QString &why)
    {
        if (!v.isArray()) {
            why = QStringLiteral("not a list");
            return false;
        }
        QList<T> result;
        const QJsonArray array = v.toArray();
        result.reserve(array.size());
        for (const QJsonValue &element : array) {
            T item{};
            if (!Codec<T>::read(element, item, why))
                return false;
            result.append(std::move(item));
        }
        out = std::move(result);
        return true;
    }
    static QJsonValue write(const QList<T> &values)
    {
        QJsonArray array;
        for (const T &value : values)
            array.append(Codec<T>::write(value));
        return array;
    }
};

template <class V>
struct Codec<QMap<QString, V>> {
    static bool read(const QJsonValue &v, QMap<QString, V> &out, QString &why)
    {
        if (!v.isObject()) {
            why = QStringLiteral("not an object");
            return false;
        }
        QMap<QString, V> result;
        const QJsonObject object = v.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            V item{};
            QString inner;
            if (!Codec<V>::read(it.value(), item, inner)) {
                why = QStringLiteral("\"%1\": %2").arg(it.key(), inner.isEmpty() ? QStringLiteral("wrong kind of value") : inner);
                return false;
            }
            result.insert(it.key(), std::move(item));
        }
        out = std::move(result);
        return true;
    }
    static QJsonValue write(const QMap<QString, V> &values)
    {
        QJsonObject object;
        for (auto it = values.begin(); it != values.end(); ++it)
            object.insert(it.key(), Codec<V>::write(it.value()));
        return object;
    }
};

// Formats: how a field's value is read and written when its type alone does
// not say (dates, enumerations). The plain format uses the type's codec.
struct Plain {
    template <class T>
    bool read(const QJsonValue &v, T &out, QString &why) const
    {
        return Codec<T>::read(v, out, why);
    }
    template <class T>
    QJsonValue write(const T &value) const
    {
        return Codec<T>::write(value);
    }
};

// An enumeration stored as its raw text; an unknown text fails.
template <class E>
struct Enumeration {
    QString (*name)(E);
    std::optional<E> (*parse)(const QString &);

    bool read(const QJsonValue &v, E &out, QString &why) const
    {
        if (!v.isString())
            return false;
        auto e = parse(v.toString());
        if (!e) {
            why = QStringLiteral("unknown value \"%1\"").arg(v.toString());
            return false;
        }
        out = *e;
        return true;
    }
    QJsonValue write(E value) const { return name(value); }
};

template <class E>
Enumeration<E> enumeration(QString (*name)(E), std::optional<E> (*parse)(const QString &))
{
    return {name, parse};
}

// A list whose items all use one format.
template <class F>
struct ListOf {
    F item;

    template <class T>
    bool read(const QJsonValue &v, QList<T> &out, QString &why) const
    {
        if (!v.isArray()) {
            why = QStringLiteral("not a list");
            return false;
        }
        QList<T> result;
        for (const QJsonValue &element : v.toArray()) {
            T value{};
            if (!item.read(element, value, why))
                return false;
            result.append(std::move(value));
        }
        out = std::move(result);
        return true;
    }
    template <class T>
    QJsonValue write(const QList<T> &values) const
    {
        QJsonArray array;
        for (const T &value : values)
            array.append(item.write(value));
        return array;
    }
};

template <class F>
ListOf<F> listOf(F item)
{
    return {item};
}

// Dates as seconds since 2001-01-01.
struct ReferenceDate {
    bool read(const QJsonValue &v, QDateTime &out, QString &) const
    {
        if (!v.isDouble() || !std::isfinite(v.toDouble()))
            return false;
        out = quelboDateFromReferenceSeconds(v.toDouble());
        return true;
    }
    QJsonValue write(const QDateTime &date) const { return quelboReferenceSeconds(date); }
};
inline constexpr ReferenceDate referenceDate{};

// Dates as internet date-times without fractional seconds.
struct IsoDate {
    bool read(const QJsonValue &v, QDateTime &out, QString &why) const
    {
        if (!v.isString())
            return false;
        auto d = quelboDateFromIsoText(v.toString());
        if (!d) {
            why = QStringLiteral("not an internet date-time");
            return false;
        }
        out = *d;
        return true;
    }
    QJsonValue write(const QDateTime &date) const { return quelboIsoDateText(date); }
};
inline constexpr IsoDate isoDate{};

// Reads the fields of one object, remembering the first failure. Every call
// leaves its target usable, so a field list needs no checks between fields.
class Reader {
public:
    explicit Reader(const QJsonObject &object) : object_(object) {}

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    void fail(QLatin1String key, const QString &what)
    {
        if (error_.isEmpty())
            error_ = QStringLiteral("\"%1\": %2").arg(key, what);
    }

    // Present and of its kind, else the record fails.
    template <class T, class F = Plain>
    void required(const char *key, T &out, const F &format = {})
    {
        const QJsonValue v = object_.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) {
            fail(QLatin1String(key), QStringLiteral("missing"));
            return;
        }
        decode(key, v, out, format);
    }

    // Missing or null gives nothing; a present value must be of its kind.
    template <class T, class F = Plain>
    void optional(const char *key, std::optional<T> &out, const F &format = {})
    {
        out.reset();
        const QJsonValue v = object_.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return;
        T item{};
        if (decode(key, v, item, format))
            out = std::move(item);
    }

    // Missing or null gives the fallback; a present value must be of its kind.
    template <class T, class F = Plain>
    void withDefault(const char *key, T &out, std::type_identity_t<T> fallback, const F &format = {})
    {
        const QJsonValue v = object_.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull() || !decode(key, v, out, format))
            out = std::move(fallback);
    }

    // Anything but a value of its kind gives the fallback: for fields that a
    // peer may leave out or fill loosely without the record becoming unusable.
    template <class T, class F = Plain>
    void lenient(const char *key, T &out, std::type_identity_t<T> fallback, const F &format = {})
    {
        QString why;
        if (!format.read(object_.value(QLatin1String(key)), out, why))
            out = std::move(fallback);
    }

    // Anything but a value of its kind reads as absent.
    template <class T, class F = Plain>
    void lenient(const char *key, std::optional<T> &out, const F &format = {})
    {
        T value{};
        QString why;
        if (format.read(object_.value(QLatin1String(key)), value, why))
            out = std::move(value);
        else
            out.reset();
    }

    // A list whose items may be dropped one by one: `accept` returns false
    // (after logging) for an item to leave out.
    template <class T>
    void listDroppingItems(const char *key, QList<T> &out, const std::function<bool(const QJsonObject &)> &accept)
    {
        out.clear();
        const QJsonValue v = object_.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return;
        if (!v.isArray()) {
            fail(QLatin1String(key), QStringLiteral("not a list"));
            return;
        }
        for (const QJsonValue &item : v.toArray()) {
            if (item.isObject() && !accept(item.toObject()))
                continue;
            T value{};
            if (decode(key, item, value, Plain{}))
                out.append(std::move(value));
        }
    }

private:
    template <class T, class F>
    bool decode(const char *key, const QJsonValue &v, T &out, const F &format)
    {
        QString why;
        if (format.read(v, out, why))
            return true;
        fail(QLatin1String(key), why.isEmpty() ? QStringLiteral("wrong kind of value") : why);
        return false;
    }

    const QJsonObject &object_;
    QString error_;
};

// Writes the fields of one object; absent optionals are left out.
class Writer {
public:
    template <class T, class F = Plain>
    Writer &set(const char *key, const T &value, const F &format = {})
    {
        object_.insert(QLatin1String(key), format.write(value));
        return *this;
    }
    template <class T, class F = Plain>
    Writer &set(const char *key, const std::optional<T> &value, const F &format = {})
    {
        if (value)
            object_.insert(QLatin1String(key), format.write(*value));
        return *this;
    }

    // The field-list side of the Reader's calls.
    template <class T, class F = Plain>
    void required(const char *key, const T &value, const F &format = {})
    {
        set(key, value, format);
    }
    template <class T, class F = Plain>
    void optional(const char *key, const std::optional<T> &value, const F &format = {})
    {
        set(key, value, format);
    }
    template <class T, class F = Plain>
    void withDefault(const char *key, const T &value, const std::type_identity_t<T> &, const F &format = {})
    {
        set(key, value, format);
    }
    template <class T, class F = Plain>
    void lenient(const char *key, const T &value, const std::type_identity_t<T> &, const F &format = {})
    {
        set(key, value, format);
    }
    template <class T, class F = Plain>
    void lenient(const char *key, const std::optional<T> &value, const F &format = {})
    {
        set(key, value, format);
    }
    template <class T>
    void listDroppingItems(const char *key, const QList<T> &values, const std::function<bool(const QJsonObject &)> &)
    {
        set(key, values);
    }

    QJsonObject object() const { return object_; }

private:
    QJsonObject object_;
};

// A record from its field list; the error type is the record's own (QString
// or a type with a `message`).
template <class T, class E = QString, class Fields>
std::expected<T, E> read(const QJsonObject &object, const Fields &fields)
{
    T value{};
    Reader reader(object);
    fields(reader, value);
    if (!reader.ok()) {
        if constexpr (std::is_same_v<E, QString>)
            return std::unexpected(reader.error());
        else
            return std::unexpected(E{reader.error()});
    }
    return value;
}

template <class T, class Fields>
QJsonObject write(const T &value, const Fields &fields)
{
    Writer writer;
    fields(writer, value);
    return writer.object();
}

template <class T>
QJsonValue toValue(const T &value)
{
    return Codec<T>::write(value);
}

template <class T>
bool readValue(const QJsonValue &value, T &out)
{
    QString why;
    return Codec<T>::read(value, out, why);
}

// A list of records: every element must be an object that decodes, or the
// whole list fails, the reason naming the element ("[2]: ...").
template <Record T>
std::expected<QList<T>, QString> decodeList(const QJsonArray &array)
{
    QList<T> values;
    values.reserve(array.size());
    for (qsizetype index = 0; index < array.size(); ++index) {
        const QJsonValue element = array.at(index);
        if (!element.isObject())
            return std::unexpected(QStringLiteral("[%1]: not an object").arg(index));
        auto value = T::fromJson(element.toObject());
        if (!value)
            return std::unexpected(QStringLiteral("[%1]: %2").arg(index).arg(errorText(value.error())));
        values.append(std::move(*value));
    }
    return values;
}

template <Record T>
QJsonArray encodeList(const QList<T> &values)
{
    return Codec<QList<T>>::write(values).toArray();
}

// The body as one JSON object (or array), or the reason it is not one.
std::expected<QJsonObject, QString> parseObject(const QByteArray &bytes);
std::expected<QJsonArray, QString> parseArray(const QByteArray &bytes);

template <Record T>
auto decode(const QByteArray &bytes) -> decltype(T::fromJson(QJsonObject()))
{
    using Error = typename decltype(T::fromJson(QJsonObject()))::error_type;
    auto object = parseObject(bytes);
    if (!object) {
        if constexpr (std::is_same_v<Error, QString>)
            return std::unexpected(object.error());
        else
            return std::unexpected(Error{object.error()});
    }
    return T::fromJson(*object);
}

QByteArray encode(const QJsonObject &object);

// Compact JSON with sorted members, as encode(), but a solidus inside a
// string written as "\/" (the analytics service's writing).
QByteArray encodeEscapingSolidus(const QJsonObject &object);

// Key rules of peers that spell member names in snake case. The reading rule:
// snake_case names become camelCase, names without underscores stay as they
// are. The writing rule: camelCase names become snake_case.
QString camelCaseKey(const QString &key);
QString snakeCaseKey(const QString &key);
// The top-level member names as field lists spell them (snake case), after
// the reading rule: "event_id" and "eventId" both read as "event_id".
QJsonObject withRecordKeys(const QJsonObject &object);

// Writes the fields as one compact JSON line in the order they are listed,
// which a JSON object (sorted by key) would not keep; for files read line by
// line by people and other programs.
class OrderedWriter {
public:
    template <class T>
    void required(const char *key, const T &value)
    {
        members_.append(encodedValue(QJsonValue(QLatin1String(key))) + ':' + encodedValue(toValue(value)));
    }
    // The members in braces and a line feed.
    QByteArray line() const;

private:
    static QByteArray encodedValue(const QJsonValue &value);
    QList<QByteArray> members_;
};

} // namespace QuelboJson
