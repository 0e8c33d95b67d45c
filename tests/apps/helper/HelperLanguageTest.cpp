#include "StandInHelper.h"

#include "apps/quelbo/helper_client/QuelboHelperLanguageClient.h"
#include "libs/helper_protocol/QuelboLanguageDocumentLimit.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <csignal>

namespace {

class HelperLanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Where the Helper looks too: the resources beside its bin folder.
        const QString toolchain = qEnvironmentVariable("QUELBO_RESOURCES", QStringLiteral(QUELBO_BINARY_DIR "/share/quelbo"))
                                  + QStringLiteral("/IDE-Toolchain");
        if (!QFileInfo::exists(toolchain + QStringLiteral("/lsp-request.js"))
            || !QFileInfo::exists(toolchain + QStringLiteral("/pyright/langserver.index.js")))
            GTEST_FAIL() << "the set-up installs this, yet: the language server toolchain is not in " << toolchain.toStdString();
        ASSERT_TRUE(helper.start());
        project = makeProject(helper.home.path(), QStringLiteral("proj"),
                              {{QStringLiteral("shapes.py"), QStringLiteral("def area(width, height):\n"
                                                                            "    return width * height\n")},
                               {QStringLiteral("main.py"), content}});
    }

    QuelboHelperWire::LanguageFeatureRequest request(const QString &feature, qint64 line, qint64 column) const
    {
        QuelboHelperWire::LanguageFeatureRequest r;
        r.projectPath = project;
        r.filePath = QDir(project).filePath(QStringLiteral("main.py"));
        r.content = content;
        r.line = line;
        r.column = column;
        r.feature = feature;
        return r;
    }

    // Each request has its time limit; a busy machine can make a fresh
    // server's first check of the project outlast it. The server goes on
    // checking, so the test asks again until the server has answered.
    static bool late(const QJsonObject &reply)
    {
        return !reply.value(QStringLiteral("ok")).toBool()
               && reply.value(QStringLiteral("stderr")).toString() == QLatin1String("The language server did not answer in time.");
    }
    StandInHelper::Reply ask(const QJsonObject &body)
    {
        StandInHelper::Reply reply;
        for (int attempt = 0; attempt < 8; ++attempt) {
            reply = helper.post(QStringLiteral("v1/project/language-feature"), body, 40);
            if (reply.status != 200 || !late(reply.body))
                break;
        }
        return reply;
    }

    const QString content = QStringLiteral("from shapes import area\n"
                                           "print(area(2, 3))\n"
                                           "print(undefined_name)\n");
    StandInHelper helper;
    QString project;
};

TEST_F(HelperLanguageTest, AnUndefinedNameIsReportedWhereItStands)
{
    QJsonObject body = request(QStringLiteral("diagnostics"), 0, 0).toJson();
    body.insert(QStringLiteral("feature"), QStringLiteral("diagnostics"));
    const auto reply = ask(body);
    ASSERT_EQ(reply.status, 200);
    ASSERT_TRUE(reply.body.value(QStringLiteral("ok")).toBool()) << reply.body.value(QStringLiteral("stderr")).toString().toStdString();
    const QJsonArray diagnostics = reply.body.value(QStringLiteral("diagnostics")).toArray();
    ASSERT_EQ(diagnostics.size(), 1) << QJsonDocument(reply.body).toJson().toStdString();
    const QJsonObject found = diagnostics.first().toObject();
    EXPECT_EQ(found.value(QStringLiteral("line")).toInt(), 3);
    EXPECT_EQ(found.value(QStringLiteral("column")).toInt(), 7);
    EXPECT_TRUE(found.value(QStringLiteral("message")).toString().contains(QStringLiteral("undefined_name")));
    EXPECT_FALSE(reply.body.value(QStringLiteral("pythonExecutable")).toString().isEmpty());
}

TEST_F(HelperLanguageTest, DefinitionAcrossFilesDecodesForTheEditors)
{
    // "area" in the call on the second line (0-based positions).
    const auto definition = request(QStringLiteral("definition"), 1, 7);
    auto result = QuelboHelperLanguageClient::featureResult(
        helper.client().send(helper.client().language().featureRequest(definition)));
    for (int attempt = 1; attempt < 8 && result && late(result->toJson()); ++attempt)
        result = QuelboHelperLanguageClient::featureResult(
            helper.client().send(helper.client().language().featureRequest(definition)));
    ASSERT_TRUE(result.has_value()) << quelboExternalHelperErrorMessage(result.error()).toStdString();
    ASSERT_TRUE(result->ok) << result->stderrText.toStdString();
    ASSERT_FALSE(result->definitions.isEmpty());
    EXPECT_EQ(QFileInfo(result->definitions.first().filePath).fileName(), QStringLiteral("shapes.py"));
    EXPECT_EQ(result->definitions.first().line, 1);
}

TEST_F(HelperLanguageTest, AFileOutsideTheProjectIsRefused)
{
    QJsonObject body = request(QStringLiteral("rename"), 0, 0).toJson();
    body.insert(QStringLiteral("filePath"), QStringLiteral("../elsewhere.py"));
    body.insert(QStringLiteral("newName"), QStringLiteral("other"));
    const auto reply = helper.post(QStringLiteral("v1/project/language-feature"), body, 40);
    ASSERT_EQ(reply.status, 200);
    EXPECT_FALSE(reply.body.value(QStringLiteral("ok")).toBool());
    EXPECT_FALSE(reply.body.value(QStringLiteral("stderr")).toString().isEmpty());
}

// The Helper's warm language servers: its children running the request
// script in its serving mode.
QList<qint64> languageServersOf(qint64 helperPid)
{
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        // Field 4 of stat is the parent; the name before it may hold spaces.
        const QByteArray fields = stat.readAll();
        const QList<QByteArray> rest = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest[1].toLongLong() == helperPid && arguments.contains("--serve"))
            found.append(pid);
    }
    return found;
}

// A document over the limit never reaches a language server: it is refused
// at once with the reason the editors give for it. The limit counts the
// bytes the server would be sent, so a text of wide characters is measured
// in UTF-8; a document right at the limit is served.
TEST_F(HelperLanguageTest, ADocumentOverTheLimitIsRefusedAtOnceAndOneAtItIsServed)
{
    constexpr qint64 limit = QuelboLanguageDocumentLimit::largestDocumentBytes;
    const QString euro(QChar(0x20AC));
    // Comments, which the server reads in no time.
    const auto comment = [](const QString &filler, qint64 count) { return QStringLiteral("#") + filler.repeated(count); };
    // A body too long for any document within the limit is refused unread:
    // its length stands for the document's size in the reason.
    enum class Outcome { served, refused, refusedUnread };
    const struct {
        const char *name;
        QString content;
        Outcome outcome;
    } cases[] = {
        {"one byte over", comment(QStringLiteral("x"), limit), Outcome::refused},
        {"wide characters over, in fewer characters than the limit", comment(euro, limit / 3 + 1), Outcome::refused},
        {"forty MiB", QString(40 * 1024 * 1024, QLatin1Char('#')), Outcome::refusedUnread},
        {"at the limit", comment(QStringLiteral("x"), limit - 1), Outcome::served},
        {"wide characters just within", comment(euro, (limit - 1) / 3), Outcome::served},
    };
    const QString anyRefusal = *QuelboLanguageDocumentLimit::refusal(limit + 1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<qint64> serversBefore = languageServersOf(helper.pid());
        QJsonObject body = request(QStringLiteral("diagnostics"), 0, 0).toJson();
        body.insert(QStringLiteral("feature"), QStringLiteral("diagnostics"));
        body.insert(QStringLiteral("content"), c.content);
        const auto reply = c.outcome == Outcome::served ? ask(body) : helper.post(QStringLiteral("v1/project/language-feature"), body, 40);
        ASSERT_EQ(reply.status, 200);
        const QString said = reply.body.value(QStringLiteral("stderr")).toString();
        if (c.outcome == Outcome::served) {
            EXPECT_TRUE(reply.body.value(QStringLiteral("ok")).toBool()) << said.toStdString();
            EXPECT_TRUE(reply.body.value(QStringLiteral("diagnostics")).isArray()) << QJsonDocument(reply.body).toJson().toStdString();
            continue;
        }
        EXPECT_FALSE(reply.body.value(QStringLiteral("ok")).toBool());
        if (c.outcome == Outcome::refused) {
            EXPECT_EQ(said, *QuelboLanguageDocumentLimit::refusal(c.content.toUtf8().size())) << said.toStdString();
        } else {
            EXPECT_TRUE(said.startsWith(anyRefusal.left(anyRefusal.indexOf(u'('))) && said.endsWith(anyRefusal.mid(anyRefusal.indexOf(u';'))))
                << said.toStdString();
        }
        EXPECT_EQ(languageServersOf(helper.pid()), serversBefore) << "no server was asked";
    }
}

TEST_F(HelperLanguageTest, OneWarmServerSeesEachEditAndEndsWithTheHelper)
{
    QJsonObject body = request(QStringLiteral("diagnostics"), 0, 0).toJson();
    body.insert(QStringLiteral("feature"), QStringLiteral("diagnostics"));
    auto reply = ask(body);
    ASSERT_EQ(reply.body.value(QStringLiteral("diagnostics")).toArray().size(), 1) << QJsonDocument(reply.body).toJson().toStdString();
    const QList<qint64> servers = languageServersOf(helper.pid());
    ASSERT_EQ(servers.size(), 1);

    body.insert(QStringLiteral("content"), QStringLiteral("undefined_name = area(1, 2)\nprint(undefined_name)\n"));
    reply = helper.post(QStringLiteral("v1/project/language-feature"), body, 40);
    ASSERT_TRUE(reply.body.value(QStringLiteral("ok")).toBool()) << QJsonDocument(reply.body).toJson().toStdString();
    EXPECT_EQ(reply.body.value(QStringLiteral("diagnostics")).toArray().size(), 1)
        << "area is not imported in the edited text: " << QJsonDocument(reply.body).toJson().toStdString();
    body.insert(QStringLiteral("content"), QStringLiteral("from shapes import area\nundefined_name = area(1, 2)\n"));
    reply = helper.post(QStringLiteral("v1/project/language-feature"), body, 40);
    EXPECT_TRUE(reply.body.value(QStringLiteral("diagnostics")).toArray().isEmpty()) << QJsonDocument(reply.body).toJson().toStdString();
    EXPECT_EQ(languageServersOf(helper.pid()), servers);

    helper.stop();
    EXPECT_TRUE(waitUntil([&] { return ::kill(pid_t(servers.first()), 0) != 0; }));
}

} // namespace
