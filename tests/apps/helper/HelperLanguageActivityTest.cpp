#include "StandInHelper.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

using namespace std::chrono_literals;

bool processAlive(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// The built Helper with the pool's fake language server in the place of the
// toolchain's node: the script declares the serving mode, and the fake
// does what the file's text asks.
class HelperLanguageActivityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(resources.isValid());
        const QDir toolchain(resources.filePath(QStringLiteral("IDE-Toolchain")));
        ASSERT_TRUE(toolchain.mkpath(QStringLiteral("bin/x86_64")) && toolchain.mkpath(QStringLiteral("pyright")));
        write(toolchain.filePath(QStringLiteral("lsp-request.js")), "// quelbo-language-server-protocol: 1\n");
        write(toolchain.filePath(QStringLiteral("pyright/langserver.index.js")), "");
        ASSERT_TRUE(QFile::link(QStringLiteral(QUELBO_SOURCE_DIR "/tests/libs/language_server/data/fake_language_server.py"),
                                toolchain.filePath(QStringLiteral("bin/x86_64/node"))));
        // A server idle for two seconds, its project not in use, goes.
        ASSERT_TRUE(helper.startWith({{QStringLiteral("QUELBO_RESOURCES"), resources.path()},
                                      {QStringLiteral("QUELBO_HELPER_LIMITS"), QStringLiteral("languageIdle=2")}}));
        project = makeProject(helper.home.path(), QStringLiteral("proj"), {{QStringLiteral("main.py"), QString()}});
    }

    static void write(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Asks for a hover on a file whose text tells the fake what to do;
    // gives the reply's server process id.
    qint64 ask(const QJsonObject &behaviour, double timeout = 30)
    {
        const QJsonObject body{{QStringLiteral("projectPath"), project},
                               {QStringLiteral("filePath"), QDir(project).filePath(QStringLiteral("main.py"))},
                               {QStringLiteral("content"), QString::fromUtf8(QJsonDocument(behaviour).toJson(QJsonDocument::Compact))},
                               {QStringLiteral("line"), 1},
                               {QStringLiteral("column"), 1},
                               {QStringLiteral("feature"), QStringLiteral("hover")}};
        const auto reply = helper.post(QStringLiteral("v1/project/language-feature"), body, timeout);
        EXPECT_EQ(reply.status, 200);
        EXPECT_TRUE(reply.body.contains(QStringLiteral("pid"))) << QJsonDocument(reply.body).toJson().toStdString();
        return reply.body.value(QStringLiteral("pid")).toInteger();
    }

    QJsonObject activity()
    {
        const auto reply = helper.post(QStringLiteral("v1/project/language-activity"), {{QStringLiteral("projectPath"), project}});
        EXPECT_EQ(reply.status, 200);
        EXPECT_TRUE(reply.body.value(QStringLiteral("ok")).toBool());
        return reply.body;
    }

    void sayInUse(bool inUse)
    {
        const auto reply = helper.post(QStringLiteral("v1/project/language-in-use"),
                                       {{QStringLiteral("projectPath"), project}, {QStringLiteral("inUse"), inUse}});
        ASSERT_EQ(reply.status, 200);
        ASSERT_TRUE(reply.body.value(QStringLiteral("ok")).toBool());
    }

    QTemporaryDir resources;
    StandInHelper helper;
    QString project;
};

TEST_F(HelperLanguageActivityTest, ActivityTellsWhileTheServerAnalysesAndSinceHowLong)
{
    EXPECT_EQ(activity(), QJsonObject({{QStringLiteral("ok"), true}, {QStringLiteral("analysing"), false}}));

    // The fake says it analyses, answers after three seconds, then says it is done.
    std::thread waiting([&] { ask({{QStringLiteral("behaviour"), QStringLiteral("analyse")}, {QStringLiteral("seconds"), 3}}); });
    QJsonObject during;
    for (int i = 0; i < 100 && !during.value(QStringLiteral("analysing")).toBool(); ++i) {
        std::this_thread::sleep_for(20ms);
        during = activity();
    }
    std::this_thread::sleep_for(1100ms);
    const QJsonObject later = activity();
    waiting.join();

    ASSERT_TRUE(during.value(QStringLiteral("analysing")).toBool()) << QJsonDocument(during).toJson().toStdString();
    ASSERT_TRUE(later.value(QStringLiteral("analysing")).toBool());
    // A span that grows as the analysis goes on.
    EXPECT_GE(later.value(QStringLiteral("analysingForMs")).toInteger() - during.value(QStringLiteral("analysingForMs")).toInteger(), 1000);
    EXPECT_LT(later.value(QStringLiteral("analysingForMs")).toInteger(), 3000);

    QJsonObject after;
    for (int i = 0; i < 100; ++i) {
        after = activity();
        if (!after.value(QStringLiteral("analysing")).toBool())
            break;
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_FALSE(after.value(QStringLiteral("analysing")).toBool());
    EXPECT_FALSE(after.contains(QStringLiteral("analysingForMs")));
}

TEST_F(HelperLanguageActivityTest, AServerIsKeptWhileItsProjectIsInUseAndGoesOnceItIsNot)
{
    sayInUse(true);
    const qint64 server = ask({});
    ASSERT_TRUE(processAlive(server));
    // Twice the idle limit, in use: still there, and it answers.
    std::this_thread::sleep_for(4500ms);
    EXPECT_TRUE(processAlive(server));
    EXPECT_EQ(ask({}), server);

    // No longer in use: it goes after its idle limit (looked at again within it).
    sayInUse(false);
    for (int i = 0; i < 120 && processAlive(server); ++i)
        std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(processAlive(server));
}

TEST_F(HelperLanguageActivityTest, AServerOfAProjectNeverInUseGoesAfterItsIdleLimit)
{
    const qint64 server = ask({});
    ASSERT_TRUE(processAlive(server));
    for (int i = 0; i < 120 && processAlive(server); ++i)
        std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(processAlive(server));
}

TEST_F(HelperLanguageActivityTest, RequestsWithoutAnAbsoluteProjectAreRefused)
{
    const struct {
        const char *path;
        QJsonObject body;
    } cases[] = {
        {"v1/project/language-activity", {}},
        {"v1/project/language-activity", {{QStringLiteral("projectPath"), QStringLiteral("proj")}}},
        {"v1/project/language-in-use", {{QStringLiteral("projectPath"), QStringLiteral("/tmp")}}},
        {"v1/project/language-in-use", {{QStringLiteral("projectPath"), QStringLiteral("proj")}, {QStringLiteral("inUse"), true}}},
    };
    for (const auto &c : cases) {
        const auto reply = helper.post(QString::fromLatin1(c.path), c.body);
        EXPECT_EQ(reply.status, 400) << c.path << " " << QJsonDocument(c.body).toJson().toStdString();
        EXPECT_FALSE(reply.body.value(QStringLiteral("ok")).toBool());
    }
}

} // namespace
