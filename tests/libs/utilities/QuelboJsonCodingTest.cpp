/*
 * Follows small test records through the JSON helpers: from encodeJson to text, bytes and indented
 * form, out to a file and back through fromJson, and once more through a clone. One type encodes
 * to an array and another replaces the byte form, which shows which forms depend on which step.
 * Results come back as std::expected, so the failure tests look at which error alternative is held
 * as well as at the missing value.
 */
#include "libs/utilities/QuelboCloning.h"
#include "libs/utilities/QuelboJsonEncodable.h"
#include "libs/utilities/QuelboJsonCoding.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Test record with a switch: setting encodable to false makes encodeJson fail, which drives the
// forms built on it into their error branches. The switch is not written to the JSON, so a decoded
// record has it back at true.
struct Sample : QuelboJsonEncodable {
    QString name;
    int count = 0;
    QList<QString> tags;
    bool encodable = true;

    std::expected<QJsonValue, QuelboError> encodeJson() const override
    {
        if (!encodable)
            return std::unexpected(QuelboGenericError::errorWithMessage("cannot encode"));
        return QJsonObject{{"name", name}, {"count", count}, {"tags", QJsonArray::fromStringList(tags)}};
    }
    static std::optional<Sample> fromJson(const QJsonObject &object)
    {
        // Only the name decides whether the object is accepted. A missing or wrong count becomes 0
        // and missing tags an empty list, since toInt() and toArray() fall back; {"count":1} is
        // thus refused, while {"name":"x"} decodes.
        if (!object.value("name").isString())
            return std::nullopt;
        Sample s;
        s.name = object.value("name").toString();
        s.count = object.value("count").toInt();
        for (const QJsonValue &tag : object.value("tags").toArray())
            s.tags.append(tag.toString());
        return s;
    }
};

// Encodes without error but to an array, so only the step that demands an object can fail.
struct ListValue : QuelboJsonEncodable {
    std::expected<QJsonValue, QuelboError> encodeJson() const override { return QJsonArray{1, 2}; }
};

// Replacing jsonData changes every form built on it.
struct Replaced : Sample {
    std::expected<QByteArray, QuelboError> jsonData() const override { return QByteArray(R"({"replaced":true})"); }
};

Sample sample()
{
    Sample s;
    s.name = "demo";
    s.count = 3;
    s.tags = {"a", "b"};
    return s;
}

TEST(QuelboJsonEncodable, TextDataAndPrettyForms)
{
    const Sample s = sample();
    // The keys stand in alphabetical order, not in the order encodeJson lists them, because
    // QJsonObject keeps its keys sorted.
    EXPECT_EQ(s.jsonText().value(), R"({"count":3,"name":"demo","tags":["a","b"]})");
    EXPECT_EQ(s.jsonData().value(), R"({"count":3,"name":"demo","tags":["a","b"]})");
    const QString pretty = s.prettyJsonText().value();
    EXPECT_TRUE(pretty.contains("\n    \"name\": \"demo\""));
    // Parsing the indented text again compares the content and leaves the white space out of it.
    EXPECT_EQ(QJsonDocument::fromJson(pretty.toUtf8()).object(), s.encodeJson().value().toObject());
    EXPECT_EQ(s.description(), pretty);
    EXPECT_EQ(s.jsonObject().value().value("count").toInt(), 3);
}

TEST(QuelboJsonEncodable, FailuresOfTheForms)
{
    Sample broken = sample();
    broken.encodable = false;
    // description() returns a plain string and has no error to hand back, so a failed encode shows
    // up as this fixed text.
    EXPECT_EQ(broken.description(), "not convertible");
    EXPECT_FALSE(broken.jsonText().has_value());

    const auto dict = ListValue().jsonObject();
    ASSERT_FALSE(dict.has_value());
    // std::get throws if the variant holds another alternative, so this checks the kind of error
    // along with its value.
    EXPECT_EQ(std::get<QuelboJsonCodingError>(dict.error()), QuelboJsonCodingError::jsonSerialize);

    const auto noUrl = sample().writeJson(std::nullopt);
    ASSERT_FALSE(noUrl.has_value());
    EXPECT_EQ(std::get<QuelboJsonCodingError>(noUrl.error()), QuelboJsonCodingError::urlMissing);
}

TEST(QuelboJsonEncodable, AReplacedDataFormChangesTheFormsBuiltOnIt)
{
    QTemporaryDir dir;
    const QUrl url = QUrl::fromLocalFile(dir.filePath("out.json"));
    Replaced r;
    EXPECT_EQ(r.jsonText().value(), R"({"replaced":true})");
    EXPECT_TRUE(r.jsonObject().value().value("replaced").toBool());
    ASSERT_TRUE(r.writeJson(url).has_value());
    QFile file(url.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds the replaced bytes, so writeJson takes them from the virtual jsonData and
    // does not encode the fields itself.
    EXPECT_EQ(file.readAll(), R"({"replaced":true})");
}

TEST(QuelboJsonEncodable, FileRoundTripReplacesTheFile)
{
    QTemporaryDir dir;
    const QUrl url = QUrl::fromLocalFile(dir.filePath("sample.json"));
    {
        QFile old(url.toLocalFile());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(4096, ' ')); // longer than what follows: must not leave a tail
    }
    ASSERT_TRUE(sample().writePrettyJson(url).has_value());
    const auto back = QuelboJsonCoding::readJson<Sample>(url);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->name, "demo");
    EXPECT_EQ(back->tags, (QList<QString>{"a", "b"}));
}

TEST(QuelboJsonCoding, ReadFailures)
{
    QTemporaryDir dir;
    // The file closes when the lambda returns, so the bytes are on disk before the URL is used.
    // WriteOnly truncates, which lets the loop below reuse one name for each bad body.
    const auto write = [&](const QString &name, const QByteArray &data) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return QUrl::fromLocalFile(file.fileName());
    };
    const auto none = QuelboJsonCoding::readJson<Sample>(std::nullopt);
    EXPECT_EQ(std::get<QuelboJsonCodingError>(none.error()), QuelboJsonCodingError::urlMissing);
    const auto missing = QuelboJsonCoding::readJson<Sample>(QUrl::fromLocalFile(dir.filePath("missing.json")));
    EXPECT_EQ(std::get<QuelboJsonCodingError>(missing.error()), QuelboJsonCodingError::urlMissing);

    // Three stages of refusal: text that does not parse, an object that fromJson rejects for its
    // missing name, and valid JSON whose top level is an array.
    for (const QByteArray &bad : {QByteArray("{not json"), QByteArray(R"({"count":1})"), QByteArray("[1,2]")}) {
        const auto result = QuelboJsonCoding::readJson<Sample>(write("bad.json", bad));
        ASSERT_FALSE(result.has_value()) << bad.constData();
        EXPECT_TRUE(std::holds_alternative<QuelboPlatformError>(result.error()));
    }
}

TEST(QuelboCloning, DeepCopyOrNothing)
{
    Sample original = sample();
    std::optional<Sample> copy = QuelboCloning::clone(original);
    ASSERT_TRUE(copy.has_value());
    copy->tags.append("c");
    EXPECT_EQ(original.tags.size(), 2);
    EXPECT_EQ(copy->name, "demo");

    original.encodable = false;
    // Cloning depends on the encode step, so a record that cannot be encoded gives no copy at all.
    EXPECT_FALSE(QuelboCloning::clone(original).has_value());
    original.encodable = true;
    original.name = QString(); // still a text: decodes
    EXPECT_TRUE(QuelboCloning::clone(original).has_value());
}

} // namespace
