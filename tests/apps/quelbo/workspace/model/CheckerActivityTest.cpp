#include "apps/quelbo/helper_client/QuelboHelperLanguageRequests.h"
#include "apps/quelbo/workspace/model/QuelboCheckerActivityModel.h"

#include "tests/apps/quelbo/helper_client/FakeHelperClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace {

// The window's view of the Helper's checker, against a fake Helper that
// answers the activity and in-use requests as the Helper does.
class CheckerActivityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(project.isValid());
        ASSERT_TRUE(fake.start());
        fake.route("POST", "/v1/project/language-activity", [this](const FakeHelper::Request &) {
            const qint64 ms = analysingForMs.load();
            return FakeHelper::Response{200, ms < 0 ? QByteArray(R"({"ok":true,"analysing":false})")
                                                    : QStringLiteral(R"({"ok":true,"analysing":true,"analysingForMs":%1})").arg(ms).toUtf8()};
        });
        fake.route("POST", "/v1/project/language-in-use", FakeHelper::Response{200, R"({"ok":true})"});
        client = makeFakeHelperClient(fake);
        model = std::make_unique<QuelboCheckerActivityModel>(project.path(), *client);
    }
    void TearDown() override
    {
        model.reset();
        fake.kill();
    }

    QList<QJsonObject> asked(const char *path) const
    {
        QList<QJsonObject> bodies;
        for (const auto &request : fake.requests())
            if (request.path == QLatin1String(path))
                bodies.append(QJsonDocument::fromJson(request.body).object());
        return bodies;
    }

    // The Helper answers one language request of the project.
    void serveOneRequest() { QuelboHelperLanguageRequests::Pending(project.path()).answered(); }

    QTemporaryDir project;
    FakeHelper fake;
    std::unique_ptr<QuelboHelperClient> client;
    std::unique_ptr<QuelboCheckerActivityModel> model;
    std::atomic<qint64> analysingForMs = -1;
};

TEST_F(CheckerActivityTest, TheHelpersAnalysisShowsWhileARequestWaitsAndPollingEndsWithIt)
{
    // Idle: the Helper is never asked.
    QTest::qWait(1300);
    EXPECT_TRUE(asked("/v1/project/language-activity").isEmpty());
    EXPECT_FALSE(model->statusText());

    analysingForMs = 8200;
    auto waiting = std::make_optional<QuelboHelperLanguageRequests::Pending>(project.path());
    QTRY_VERIFY(model->statusText().has_value());
    EXPECT_EQ(*model->statusText(), QStringLiteral("Analysing project\u2026 8 s"));
    EXPECT_EQ(asked("/v1/project/language-activity").first(), QJsonObject({{QStringLiteral("projectPath"), project.path()}}));

    // The request answered, the Helper still analyses: asked on, and the count goes on.
    waiting.reset();
    analysingForMs = 9300;
    QTRY_COMPARE(model->statusText().value_or(QString()), QStringLiteral("Analysing project\u2026 9 s"));

    analysingForMs = -1;
    QTRY_VERIFY(!model->statusText().has_value());
    QTest::qWait(300);
    const auto polls = asked("/v1/project/language-activity").size();
    QTest::qWait(2200);
    EXPECT_EQ(asked("/v1/project/language-activity").size(), polls) << "asked again while idle";
}

TEST_F(CheckerActivityTest, TheHelperHearsOfUseOnlyForAProjectItServesAndAtMostOnceAMinute)
{
    // A project the Helper never served: nothing is said (nor the Helper started).
    model->setWindowInUse(true);
    model->setWindowInUse(false);
    QTest::qWait(300);
    EXPECT_TRUE(asked("/v1/project/language-in-use").isEmpty());

    // Served while the window is in use: it hears at once.
    model->setWindowInUse(true);
    serveOneRequest();
    QTRY_COMPARE(asked("/v1/project/language-in-use").size(), 1);
    EXPECT_EQ(asked("/v1/project/language-in-use").first(),
              QJsonObject({{QStringLiteral("projectPath"), project.path()}, {QStringLiteral("inUse"), true}}));

    // Used again within the minute: nothing more; no longer used: it hears.
    model->setWindowInUse(true);
    serveOneRequest();
    model->setWindowInUse(false);
    QTRY_COMPARE(asked("/v1/project/language-in-use").size(), 2);
    EXPECT_FALSE(asked("/v1/project/language-in-use").last().value(QStringLiteral("inUse")).toBool(true));
    model->setWindowInUse(true);
    QTRY_COMPARE(asked("/v1/project/language-in-use").size(), 3);
    EXPECT_TRUE(asked("/v1/project/language-in-use").last().value(QStringLiteral("inUse")).toBool());
}

} // namespace
