#include "libs/utilities/QuelboCloning.h"
#include "libs/utilities/QuelboJsonEncodable.h"
#include "libs/utilities/QuelboJsonCoding.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Sample : ZoJsonable {
    QString name;
    int count = 0;
    QList<QString> tags;
    bool encodable = true;

    std::expected<QJsonValue, ZoError> zo_encode() const override
    {
        if (!encodable)
            return std::unexpected(ZoGenericError::errorWithMessage("cannot encode"));
        return QJsonObject{{"name", name}, {"count", count}, {"tags", QJsonArray::fromStringList(tags)}};
    }
    static std::optional<Sample> fromJson(const QJsonObject &object)
    {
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

struct ListValue : ZoJsonable {
    std::expected<QJsonValue, ZoError> zo_encode() const override { return QJsonArray{1, 2}; }
};

// Replacing to_json_data changes every form built on it.
struct Replaced : Sample {
    std::expected<QByteArray, ZoError> to_json_data() const override { return QByteArray(R"({"replaced":true})"); }
};

Sample sample()
{
    Sample s;
    s.name = "demo";
    s.count = 3;
    s.tags = {"a", "b"};
    return s;
}

TEST(ZoJsonable, TextDataAndPrettyForms)
{
    const Sample s = sample();
    EXPECT_EQ(s.to_json().value(), R"({"count":3,"name":"demo","tags":["a","b"]})");
    EXPECT_EQ(s.to_json_data().value(), R"({"count":3,"name":"demo","tags":["a","b"]})");
    const QString pretty = s.to_json_pretty().value();
    EXPECT_TRUE(pretty.contains("\n    \"name\": \"demo\""));
    EXPECT_EQ(QJsonDocument::fromJson(pretty.toUtf8()).object(), s.zo_encode().value().toObject());
    EXPECT_EQ(s.description(), pretty);
    EXPECT_EQ(s.to_json_dict().value().value("count").toInt(), 3);
}

TEST(ZoJsonable, FailuresOfTheForms)
{
    Sample broken = sample();
    broken.encodable = false;
    EXPECT_EQ(broken.description(), "not convertible");
    EXPECT_FALSE(broken.to_json().has_value());

    const auto dict = ListValue().to_json_dict();
    ASSERT_FALSE(dict.has_value());
    EXPECT_EQ(std::get<zojsonable_error>(dict.error()), zojsonable_error::json_serialize);

    const auto noUrl = sample().to_json_url(std::nullopt);
    ASSERT_FALSE(noUrl.has_value());
    EXPECT_EQ(std::get<zojsonable_error>(noUrl.error()), zojsonable_error::url_missing);
}

TEST(ZoJsonable, AReplacedDataFormChangesTheFormsBuiltOnIt)
{
    QTemporaryDir dir;
    const QUrl url = QUrl::fromLocalFile(dir.filePath("out.json"));
    Replaced r;
    EXPECT_EQ(r.to_json().value(), R"({"replaced":true})");
    EXPECT_TRUE(r.to_json_dict().value().value("replaced").toBool());
    ASSERT_TRUE(r.to_json_url(url).has_value());
    QFile file(url.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), R"({"replaced":true})");
}

TEST(ZoJsonable, FileRoundTripReplacesTheFile)
{
    QTemporaryDir dir;
    const QUrl url = QUrl::fromLocalFile(dir.filePath("sample.json"));
    {
        QFile old(url.toLocalFile());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(4096, ' ')); // longer than what follows: must not leave a tail
    }
    ASSERT_TRUE(sample().to_json_url_pretty(url).has_value());
    const auto back = ZoJsonableUtility::from_json_url<Sample>(url);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->name, "demo");
    EXPECT_EQ(back->tags, (QList<QString>{"a", "b"}));
}

TEST(ZoJsonableUtility, ReadFailures)
{
    QTemporaryDir dir;
    const auto write = [&](const QString &name, const QByteArray &data) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return QUrl::fromLocalFile(file.fileName());
    };
    const auto none = ZoJsonableUtility::from_json_url<Sample>(std::nullopt);
    EXPECT_EQ(std::get<zojsonable_error>(none.error()), zojsonable_error::url_missing);
    const auto missing = ZoJsonableUtility::from_json_url<Sample>(QUrl::fromLocalFile(dir.filePath("missing.json")));
    EXPECT_EQ(std::get<zojsonable_error>(missing.error()), zojsonable_error::url_missing);

    for (const QByteArray &bad : {QByteArray("{not json"), QByteArray(R"({"count":1})"), QByteArray("[1,2]")}) {
        const auto result = ZoJsonableUtility::from_json_url<Sample>(write("bad.json", bad));
        ASSERT_FALSE(result.has_value()) << bad.constData();
        EXPECT_TRUE(std::holds_alternative<ZoPlatformError>(result.error()));
    }
}

TEST(ZoClonableUtility, DeepCopyOrNothing)
{
    Sample original = sample();
    std::optional<Sample> copy = ZoClonableUtility::clone(original);
    ASSERT_TRUE(copy.has_value());
    copy->tags.append("c");
    EXPECT_EQ(original.tags.size(), 2);
    EXPECT_EQ(copy->name, "demo");

    original.encodable = false;
    EXPECT_FALSE(ZoClonableUtility::clone(original).has_value());
    original.encodable = true;
    original.name = QString(); // still a text: decodes
    EXPECT_TRUE(ZoClonableUtility::clone(original).has_value());
}

} // namespace
