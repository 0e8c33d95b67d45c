#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperCloudClient.h"
#include "apps/quelbo/helper_client/QuelboHelperGitClient.h"
#include "apps/quelbo/helper_client/QuelboHelperPackageClient.h"
#include "apps/quelbo/helper_client/QuelboHelperRunClient.h"
#include "apps/quelbo/helper_client/QuelboHelperTerminalClient.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

using Client = QuelboHelperClient;
using Code = QuelboExternalHelperErrorCode;
using GitChange = QuelboHelperGitClient::GitChange;

TEST(HelperRunRequestBody, CarriesOnlyWhatIsGiven)
{
    EXPECT_EQ(QuelboHelperRunClient::runRequestBody("print(1)", "/p", std::nullopt, std::nullopt, true, std::nullopt),
              (QJsonObject{{"code", "print(1)"}, {"projectPath", "/p"}}));

    QuelboRunRequestConfiguration configuration;
    configuration.scriptRelativePath = "app/main.py";
    configuration.moduleName = "app";
    EXPECT_EQ(QuelboHelperRunClient::runRequestBody("x", "/p", QString("main.py"), configuration, false, QString("/venv/bin/python")),
              (QJsonObject{{"code", "x"},
                           {"projectPath", "/p"},
                           {"filename", "main.py"},
                           {"arguments", QJsonArray()},
                           {"environmentVariables", QJsonObject()},
                           {"customInterpreterPath", "/venv/bin/python"}}));

    configuration.arguments = {"-v", "two words"};
    configuration.workingDirectoryPath = "/p/sub";
    configuration.environmentVariables = {{"DEBUG", "1"}};
    EXPECT_EQ(QuelboHelperRunClient::runRequestBody("x", "/p", std::nullopt, configuration, true, std::nullopt),
              (QJsonObject{{"code", "x"},
                           {"projectPath", "/p"},
                           {"arguments", QJsonArray{"-v", "two words"}},
                           {"workingDirectoryPath", "/p/sub"},
                           {"environmentVariables", QJsonObject{{"DEBUG", "1"}}},
                           {"scriptRelativePath", "app/main.py"},
                           {"moduleName", "app"}}));

    EXPECT_EQ(QuelboHelperCloudClient::awsRequestBody(std::nullopt, std::nullopt), QJsonObject());
    EXPECT_EQ(QuelboHelperCloudClient::awsRequestBody(QString(""), QString("eu-west-1")), (QJsonObject{{"profile", ""}, {"region", "eu-west-1"}}));
}

TEST(HelperBase64Text, OnlyNonEmptyStandardBase64Strings)
{
    const QString text = QString::fromUtf8("héllo ✓");
    EXPECT_EQ(Client::decodedBase64Text(QString::fromLatin1(text.toUtf8().toBase64())), text);
    for (const QJsonValue &value : {QJsonValue(), QJsonValue(""), QJsonValue(42), QJsonValue("aGk*"), QJsonValue("aGk"),
                                    QJsonValue("aG\nk="), QJsonValue(QJsonArray{"aGk="})}) {
        EXPECT_FALSE(Client::decodedBase64Text(value).has_value()) << qPrintable(value.toString());
    }
    // Invalid UTF-8 inside valid Base64 still gives text, with replacement characters.
    EXPECT_EQ(Client::decodedBase64Text(QString::fromLatin1(QByteArray("a\xff").toBase64())), QString::fromUtf8("a\uFFFD"));
}

TEST(HelperTrimmedOutput, TrimsOncePerCrossingAtACharacterBoundary)
{
    QuelboTrimmedOutput buffer;
    Client::appendTrimmedOutput("", buffer);
    EXPECT_TRUE(buffer.text.isEmpty());

    // Exactly at the cap after the append: kept whole.
    Client::appendTrimmedOutput(QString(Client::outputCapBytes - 1, 'a'), buffer);
    Client::appendTrimmedOutput("b", buffer);
    EXPECT_EQ(buffer.text.size(), Client::outputCapBytes);
    EXPECT_EQ(buffer.utf8Size, Client::outputCapBytes);

    // One byte more: the newest 4 MiB stay behind the notice.
    Client::appendTrimmedOutput("c", buffer);
    EXPECT_TRUE(buffer.text.startsWith(Client::outputDroppedNotice));
    EXPECT_EQ(buffer.text.size(), Client::outputDroppedNotice.size() + Client::outputKeptCharacters);
    EXPECT_TRUE(buffer.text.endsWith("abc"));
    EXPECT_EQ(buffer.utf8Size, buffer.text.toUtf8().size());
    EXPECT_EQ(Client::outputDroppedNotice.toUtf8().size(), 35);

    // Multi-byte text: no character is split and the running count stays true,
    // so the next trim waits for the next crossing.
    QuelboTrimmedOutput wide;
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // 4 bytes, 2 UTF-16 units
    const QString chunk = QString(emoji).repeated(1 << 16);
    int trims = 0;
    qint64 previous = 0;
    for (int i = 0; i < 40; ++i) { // 10 MiB in all: one crossing of the cap
        Client::appendTrimmedOutput(chunk, wide);
        if (wide.utf8Size < previous)
            ++trims;
        previous = wide.utf8Size;
        ASSERT_EQ(wide.utf8Size, wide.text.toUtf8().size());
        ASSERT_LE(wide.utf8Size, Client::outputCapBytes);
    }
    EXPECT_EQ(trims, 1);
    EXPECT_TRUE(wide.text.startsWith(Client::outputDroppedNotice));
    EXPECT_FALSE(wide.text.at(Client::outputDroppedNotice.size()).isLowSurrogate());
}

// What a trimmed buffer must read after each append, worked out from the
// whole text's UTF-8 encoding: the text, or past the cap the notice and the
// longest tail of at most half the cap that splits no surrogate pair.
struct ReferenceOutput {
    QString text;
    qint64 size = 0;

    void append(const QString &chunk)
    {
        text += chunk;
        size = text.toUtf8().size();
        if (size <= Client::outputCapBytes)
            return;
        const auto tailSize = [&](qsizetype from) { return QStringView(text).mid(from).toUtf8().size(); };
        qsizetype low = 0, high = text.size();
        while (low < high) { // the first start whose tail fits
            const qsizetype middle = (low + high) / 2;
            if (tailSize(middle) <= Client::outputCapBytes / 2)
                high = middle;
            else
                low = middle + 1;
        }
        if (low > 0 && low < text.size() && text.at(low).isLowSurrogate() && text.at(low - 1).isHighSurrogate())
            ++low;
        text = Client::outputDroppedNotice + text.mid(low);
        size = text.toUtf8().size();
    }
};

TEST(HelperTrimmedOutput, KeepsTheSameTextAsCuttingTheWholeEncodedText)
{
    const qint64 half = Client::outputCapBytes / 2;
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // 4 bytes, 2 UTF-16 units
    const QString check = QString::fromUtf8("\xE2\x9C\x93");       // 3 bytes
    const QString accent = QString::fromUtf8("\xC3\xA9");           // 2 bytes
    const auto a = [](qint64 n) { return QString(n, 'a'); };
    struct Case {
        const char *name;
        QList<QString> chunks;
    };
    const Case cases[] = {
        {"exactly at the cap", {a(Client::outputCapBytes - 4), emoji}},
        {"one byte over in a later append", {a(Client::outputCapBytes - 1), "b", "c"}},
        // The byte cut falls two bytes into a pair: the whole pair goes.
        {"cut inside a surrogate pair", {a(half) + emoji + a(half - 2)}},
        {"cut inside a pair in an earlier chunk", {a(half), emoji + a(100), a(half - 102)}},
        // A pair whose halves came in two appends is one 4-byte character.
        {"pair split between two appends", {a(half) + emoji.at(0), QString(emoji.at(1)) + a(half - 2)}},
        {"pair split between two appends, at the cap", {a(half) + emoji.at(0), QString(emoji.at(1)) + a(half - 4)}},
        {"cut among 3-byte characters", {check.repeated(1 << 20), accent.repeated(1 << 20), check.repeated(1 << 20)}},
        // Several crossings: later trims cut text kept behind an earlier notice.
        {"three crossings of mixed widths",
         {a(3 << 20), (accent + emoji).repeated(1 << 20), a(5 << 20), (check + "b").repeated(1 << 20), a(2 << 20),
          emoji.repeated(1 << 20), a(1 << 20)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QuelboTrimmedOutput buffer;
        ReferenceOutput reference;
        for (const QString &chunk : c.chunks) {
            Client::appendTrimmedOutput(chunk, buffer);
            reference.append(chunk);
            ASSERT_EQ(buffer.text.size(), reference.text.size());
            ASSERT_TRUE(buffer.text == reference.text);
            // (Qt writes half a pair as one byte, the buffer counts the U+FFFD a decoder would show)
            if (!buffer.text.back().isHighSurrogate()) {
                ASSERT_EQ(buffer.utf8Size, reference.size);
            }
        }
    }
}

TEST(HelperGitStatus, ReadsZeroSeparatedEntriesWithRenames)
{
    const QByteArray output(" M src/app.py\0R  new name.py\0old name.py\0?? notes.txt\0ab\0xyz\0\0UU both.py\0C  copy.py\0", 83);
    const QList<GitChange> changes = QuelboHelperGitClient::parseGitStatusEntries(output);
    const QList<GitChange> expected = {
        {" M", "src/app.py", std::nullopt},
        {"R ", "new name.py", QString("old name.py")},
        {"??", "notes.txt", std::nullopt},
        {"UU", "both.py", std::nullopt},
        {"C ", "copy.py", std::nullopt}, // a copy that is the last field has no original
    };
    EXPECT_EQ(changes, expected);
    EXPECT_TRUE(QuelboHelperGitClient::parseGitStatusEntries({}).isEmpty());
    EXPECT_EQ(changes[1].id(), "R :old name.py: new name.py");
    EXPECT_EQ(changes[0].id(), " M:: src/app.py");
}

TEST(HelperGitStatus, ConflictedStatuses)
{
    for (const char *status : {"UU", "AU", "UD", "AA", "DD"})
        EXPECT_TRUE((GitChange{status, "f", std::nullopt}.isConflicted())) << status;
    for (const char *status : {"A ", " D", "AD", "M "})
        EXPECT_FALSE((GitChange{status, "f", std::nullopt}.isConflicted())) << status;
}

TEST(HelperStatusGates, GoogleCloud)
{
    EXPECT_TRUE(QuelboHelperCloudClient::checkGCloudStatusCode(200).has_value());
    EXPECT_EQ(QuelboHelperCloudClient::checkGCloudStatusCode(401).error().code, Code::unauthorized);
    EXPECT_EQ(QuelboHelperCloudClient::checkGCloudStatusCode(404).error(),
              (QuelboExternalHelperError{Code::gcloudFailed,
                                         "GCP Services requires Quelbo Helper 0.3.2 or later. Update the Helper, then try again."}));
    EXPECT_EQ(QuelboHelperCloudClient::checkGCloudStatusCode(500).error().code, Code::invalidResponse);
}

TEST(HelperExtraIndex, OnlyPlainHttpOrHttpsIndexUrls)
{
    // Taken as written: the URL reaches pip as one argument, never through a shell.
    for (const char *accepted : {"https://pypi.example.org/simple", "http://10.0.0.2:8080/it's/simple"})
        EXPECT_EQ(QuelboHelperPackageClient::extraIndexURLArgument(accepted), QString(accepted)) << accepted;
    for (const char *refused : {"ftp://pypi.example.org/simple", "HTTPS://pypi.example.org/simple", "https:///simple",
                                "https://user@pypi.example.org/simple", "https://user:secret@pypi.example.org/",
                                "https://:secret@pypi.example.org/", "not a url", "", "/local/path",
                                "https://pypi.example.org/a b"}) {
        EXPECT_FALSE(QuelboHelperPackageClient::extraIndexURLArgument(refused).has_value()) << refused;
    }
}

} // namespace
