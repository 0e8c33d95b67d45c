/*
 * Checks a JSON mapper in which one generic lambda lists the fields of a record and serves both
 * reading and writing. The records declared first are nested, Inner inside Sample, so that errors
 * in list elements and maps can be followed up to the outer read. Tables of JSON texts then drive
 * integer ranges, fallbacks and error messages. The later tests turn to key spelling, writers
 * whose bytes matter, and whole lists of records.
 */
#include "libs/utilities/QuelboJson.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

// QJsonDocument parses only an object or array at the top level, so a bare scalar is wrapped
// first: 1.5 becomes [1.5] and element 0 is returned.
QJsonValue parsed(const char *json)
{
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}

enum class Colour { red, blue };

QString colourName(Colour c)
{
    return c == Colour::red ? QStringLiteral("red") : QStringLiteral("blue");
}

// An empty result is how an unlisted name is reported; the mapper turns it into the "unknown
// value" error that the faulty-field test expects for "green".
std::optional<Colour> colourFromName(const QString &name)
{
    if (name == QLatin1String("red"))
        return Colour::red;
    if (name == QLatin1String("blue"))
        return Colour::blue;
    return std::nullopt;
}

// Both conversions go through innerFields. They are only declared here because their bodies need
// that lambda, which in turn names a member of this type.
struct Inner {
    QString name;
    static std::expected<Inner, QString> fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const Inner &) const = default;
};

// Both parameters are generic: m may be a reader or a writer, and v is a const record when toJson
// calls write, so the lambda must do nothing but hand members to m.
const auto innerFields = [](auto &m, auto &v) { m.required("name", v.name); };

std::expected<Inner, QString> Inner::fromJson(const QJsonObject &o)
{
    return QuelboJson::read<Inner>(o, innerFields);
}

QJsonObject Inner::toJson() const
{
    return QuelboJson::write(*this, innerFields);
}

// The member initialisers for enabled and colour differ from the fallbacks in sampleFields (false
// against true, red against blue). A test can therefore tell an applied fallback from a member
// that was left alone.
struct Sample {
    int count = 0;
    std::optional<QString> label;
    bool enabled = false;
    Colour colour = Colour::red;
    QDateTime when;
    QList<Inner> items;
    QMap<QString, QStringList> groups;
    bool loose = false;
    bool operator==(const Sample &) const = default;
};

const auto sampleFields = [](auto &m, auto &v) {
    m.required("count", v.count);
    // An absent label is fine and leaves the member empty, but a present one of the wrong kind,
    // such as 5, still fails the record.
    m.optional("label", v.label);
    // The fallback stands in for a missing or null value only; "enabled": "yes" is an error.
    m.withDefault("enabled", v.enabled, true);
    m.withDefault("colour", v.colour, Colour::blue, QuelboJson::enumeration(&colourName, &colourFromName));
    m.required("when", v.when, QuelboJson::isoDate);
    m.withDefault("items", v.items, {});
    m.withDefault("groups", v.groups, {});
    // Unlike withDefault, this one also takes the fallback when the value is of the wrong kind.
    m.lenient("loose", v.loose, false);
};

// Asks for QuelboJsonError as the error type, so callers read the text from its message member; a
// read without that argument yields a plain QString.
std::expected<Sample, QuelboJsonError> readSample(const char *json)
{
    return QuelboJson::read<Sample, QuelboJsonError>(QJsonDocument::fromJson(json).object(), sampleFields);
}

} // namespace

TEST(QuelboJsonTest, IntegersAreRangeCheckedBeforeConversion)
{
    struct Case {
        const char *json;
        std::optional<qint64> asInt64;
        std::optional<int> asInt;
        std::optional<quint32> asUInt32;
    };
    // The rows sit on the edges of the types: 2147483647 is the largest int, 2147483648 fits only
    // quint32 and qint64, and 4294967296 is one past quint32. The smallest int is spelled
    // -2147483647 - 1 because the literal 2147483648 does not fit an int. 9007199254740993 is 2^53
    // + 1, which a double cannot hold, so getting it back shows that the value did not pass
    // through one.
    const Case cases[] = {
        {"0", 0, 0, 0u},
        {"-1", -1, -1, std::nullopt},
        {"2147483647", 2147483647, 2147483647, 2147483647u},
        {"2147483648", 2147483648LL, std::nullopt, 2147483648u},
        {"-2147483648", -2147483648LL, -2147483647 - 1, std::nullopt},
        {"4294967296", 4294967296LL, std::nullopt, std::nullopt},
        {"1.5", std::nullopt, std::nullopt, std::nullopt},
        {"1e300", std::nullopt, std::nullopt, std::nullopt},
        {"-1e300", std::nullopt, std::nullopt, std::nullopt},
        {"9223372036854775807", std::nullopt, std::nullopt, std::nullopt}, // 2^63 as a double: out of range
        {"9007199254740993", 9007199254740993LL, std::nullopt, std::nullopt}, // kept exactly
        {"\"12\"", std::nullopt, std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const QJsonValue v = parsed(c.json);
        EXPECT_EQ(QuelboJson::integer<qint64>(v), c.asInt64) << c.json;
        EXPECT_EQ(QuelboJson::integer<int>(v), c.asInt) << c.json;
        EXPECT_EQ(QuelboJson::integer<quint32>(v), c.asUInt32) << c.json;
    }
}

TEST(QuelboJsonTest, OneFieldListReadsAndWritesTheSameKeys)
{
    Sample s;
    s.count = 3;
    s.label = QStringLiteral("x");
    // False and red are the opposite of the fallbacks, so a key lost on the way out would come
    // back as true or blue and break the comparison below.
    s.enabled = false;
    s.colour = Colour::red;
    // The time is in UTC, which is why the written text ends in Z.
    s.when = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    s.items = {Inner{QStringLiteral("a")}};
    s.groups = {{QStringLiteral("g"), {QStringLiteral("1"), QStringLiteral("2")}}};
    s.loose = true;
    const QJsonObject written = QuelboJson::write(s, sampleFields);
    EXPECT_EQ(written.value("when").toString(), "2024-05-06T07:08:09Z");
    EXPECT_EQ(written.value("colour").toString(), "red");
    EXPECT_EQ(written.value("count").toInteger(), 3);
    auto back = QuelboJson::read<Sample>(written, sampleFields);
    ASSERT_TRUE(back.has_value()) << back.error().toStdString();
    EXPECT_EQ(*back, s);

    s.label.reset();
    // An empty optional leaves its key out altogether instead of writing null.
    EXPECT_FALSE(QuelboJson::write(s, sampleFields).contains("label"));
}

TEST(QuelboJsonTest, DefaultsApplyOnlyToMissingOrNullValues)
{
    // Here enabled is null while colour, label and items are missing. Both states lead to the
    // fallback, and count and when are given because they are required.
    auto s = readSample(R"({"count": 1, "when": "2024-01-01T00:00:00Z", "enabled": null})");
    ASSERT_TRUE(s.has_value()) << s.error().message.toStdString();
    EXPECT_TRUE(s->enabled);
    EXPECT_EQ(s->colour, Colour::blue);
    EXPECT_FALSE(s->label.has_value());
    EXPECT_TRUE(s->items.isEmpty());

    // A loose field of the wrong kind takes its fallback; the record stays.
    auto loose = readSample(R"({"count": 1, "when": "2024-01-01T00:00:00Z", "loose": "yes"})");
    ASSERT_TRUE(loose.has_value());
    EXPECT_FALSE(loose->loose);
}

TEST(QuelboJsonTest, AFaultyFieldFailsTheRecordAndNamesTheKey)
{
    struct Case {
        const char *json;
        const char *key;
    };
    // Each row breaks one field and names the text the message must contain. 1e12 is a whole
    // number but too large for an int, and the date with a space and no seconds is not accepted.
    // For nested data the message must name the inner key: "name" inside the list element, "g"
    // inside the map.
    const Case cases[] = {
        {R"({"when": "2024-01-01T00:00:00Z"})", "\"count\""},
        {R"({"count": 1e12, "when": "2024-01-01T00:00:00Z"})", "\"count\""},
        {R"({"count": 1, "when": "2024-01-01 00:00"})", "\"when\""},
        {R"({"count": 1, "when": "2024-01-01T00:00:00Z", "label": 5})", "\"label\""},
        {R"({"count": 1, "when": "2024-01-01T00:00:00Z", "enabled": "yes"})", "\"enabled\""},
        {R"({"count": 1, "when": "2024-01-01T00:00:00Z", "colour": "green"})", "unknown value \"green\""},
        {R"({"count": 1, "when": "2024-01-01T00:00:00Z", "items": [{"name": 1}]})", "\"name\""},
        {R"({"count": 1, "when": "2024-01-01T00:00:00Z", "groups": {"g": [1]}})", "\"g\""},
    };
    for (const Case &c : cases) {
        auto s = readSample(c.json);
        ASSERT_FALSE(s.has_value()) << c.json;
        EXPECT_TRUE(s.error().message.contains(QLatin1String(c.key))) << c.json << " -> "
                                                                       << s.error().message.toStdString();
    }
}

TEST(QuelboJsonTest, DroppedListItemsLeaveTheRestOfTheList)
{
    struct Holder {
        QList<Inner> items;
    };
    const auto fields = [](auto &m, auto &v) {
        // The predicate sees the raw object of each element and returns true to keep it, so "skip"
        // vanishes while a and b stay in order.
        m.listDroppingItems("items", v.items,
                            [](const QJsonObject &o) { return o.value("name").toString() != QLatin1String("skip"); });
    };
    const QJsonObject object =
        QJsonDocument::fromJson(R"({"items": [{"name": "a"}, {"name": "skip"}, {"name": "b"}]})").object();
    auto h = QuelboJson::read<Holder>(object, fields);
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->items, (QList<Inner>{Inner{"a"}, Inner{"b"}}));
}

TEST(QuelboJsonTest, DecodeSaysWhyABodyIsNotAnObject)
{
    // The first body is valid JSON but an array, the second is cut off; both must give an error.
    // Keys the record does not list, like "other" below, are ignored.
    EXPECT_FALSE(QuelboJson::decode<Inner>("[1]").has_value());
    EXPECT_FALSE(QuelboJson::decode<Inner>("{").has_value());
    auto ok = QuelboJson::decode<Inner>(R"({"name": "n", "other": 1})");
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->name, "n");
}

TEST(QuelboJsonTest, SnakeCaseKeyRuleForReading)
{
    // An underscore between words is dropped and the next letter raised. Leading and trailing
    // underscores stay, as in _private_key_, and a key that is already camel case passes
    // unchanged.
    EXPECT_EQ(QuelboJson::camelCaseKey(QStringLiteral("identifier_for_vendor")), QStringLiteral("identifierForVendor"));
    EXPECT_EQ(QuelboJson::camelCaseKey(QStringLiteral("event_id")), QStringLiteral("eventId"));
    EXPECT_EQ(QuelboJson::camelCaseKey(QStringLiteral("feedbackId")), QStringLiteral("feedbackId"));
    EXPECT_EQ(QuelboJson::camelCaseKey(QStringLiteral("_private_key_")), QStringLiteral("_privateKey_"));
    // Records read either spelling under their snake-case names.
    const QJsonObject keys = QuelboJson::withRecordKeys(QJsonObject{{QStringLiteral("eventId"), 1}, {QStringLiteral("session_id"), 2},
                                                         {QStringLiteral("identifierForVendor"), 3}, {QStringLiteral("status"), 4}});
    // QJsonObject returns its keys sorted, so the expected list is alphabetical and not in the
    // order of insertion.
    EXPECT_EQ(keys.keys(), (QStringList{"event_id", "identifier_for_vendor", "session_id", "status"}));
}

// The ordered writer keeps the listed order and writes each value as compact
// JSON would; the solidus-escaping encoder differs from encode() only there.
TEST(QuelboJsonTest, OrderedAndSolidusEscapingWritersKeepTheirBytes)
{
    // "zeta" goes in before "alpha" so that the order of the calls can be told from the sorted
    // order a QJsonObject would give.
    QuelboJson::OrderedWriter writer;
    writer.required("zeta", QStringLiteral("a/b \"q\" \u00e9\n"));
    writer.required("alpha", qint64(-3));
    writer.required("mid", true);
    // The é is written as its two UTF-8 bytes, the line feed inside the value as an escape, and
    // the slash as it is. The only real line feed is the one that ends the line.
    EXPECT_EQ(writer.line(), QByteArray("{\"zeta\":\"a/b \\\"q\\\" \xc3\xa9\\n\",\"alpha\":-3,\"mid\":true}\n"));

    const QJsonObject object{{QStringLiteral("url"), QStringLiteral("https://x/y")}, {QStringLiteral("a"), 1}};
    EXPECT_EQ(QuelboJson::encode(object), QByteArray(R"({"a":1,"url":"https://x/y"})"));
    EXPECT_EQ(QuelboJson::encodeEscapingSolidus(object), QByteArray(R"({"a":1,"url":"https:\/\/x\/y"})"));
}

// A list of records decodes whole or fails naming the first bad element.
TEST(QuelboJsonTest, RecordListsFailNamingTheBadElement)
{
    // An empty decoded marks a row that must fail, and only then is error compared.
    struct Case {
        const char *json;
        std::optional<QList<Inner>> decoded;
        QString error;
    };
    const Case cases[] = {
        {R"([{"name":"a"},{"name":"b"}])", QList<Inner>{{"a"}, {"b"}}, {}},
        {"[]", QList<Inner>{}, {}},
        {R"([{"name":"a"},3])", std::nullopt, QStringLiteral("[1]: not an object")},
        {R"([{"name":7}])", std::nullopt, QStringLiteral("[0]: \"name\": wrong kind of value")},
    };
    for (const Case &c : cases) {
        const auto list = QuelboJson::decodeList<Inner>(QJsonDocument::fromJson(c.json).array());
        if (c.decoded) {
            ASSERT_TRUE(list.has_value()) << c.json;
            EXPECT_EQ(*list, *c.decoded);
            EXPECT_EQ(QuelboJson::encodeList(*list), QJsonDocument::fromJson(c.json).array());
        } else {
            ASSERT_FALSE(list.has_value()) << c.json;
            // The message is built from the outside in: the index of the element, then the fault
            // within it, as in [0]: "name": wrong kind of value.
            EXPECT_EQ(list.error(), c.error);
        }
    }
}
