/*
 * Compares two views of one Docker engine: tests set containers up through the docker command
 * line, ask the Helper's docker client to list or change them, and check the answer against what
 * the engine itself reports. The Helper is given the engine's own client environment, which is
 * what makes both sides talk to the same engine. A test body has to call startHelper() before it
 * uses helper.client() or folder(), since no SetUp does it. The engine outlives a single test
 * while the Helper and project belong to one test, and the exact container lists expected here
 * hold only if no container is left from another test.
 */
#include "StandInHelper.h"

#include "apps/quelbo/helper_client/QuelboHelperDockerClient.h"
#include "libs/helper_protocol/QuelboHelperDockerTypes.h"
#include "support/TestDockerEngine.h"

#include <QProcessEnvironment>

#include <memory>

namespace {

using Operation = QuelboHelperWire::DockerContainerOperation;

// The Helper against an engine of the test's own, one for the whole suite.
class HelperDockerEngineTest : public TestDockerEngineSuite<::testing::Test> {
protected:
    // The default variables point the Helper at the suite's engine; a test that wants another
    // address passes its own map. ASSERT_TRUE leaves only this function, so after a failed start
    // project stays empty and the failure is already recorded.
    void startHelper(const QMap<QString, QString> &variables = engine().clientEnvironment())
    {
        ASSERT_TRUE(helper.startWith(variables));
        project = makeProject(helper.home.path(), QStringLiteral("proj"), {{QStringLiteral("main.py"), QStringLiteral("print(1)\n")}});
    }
    QString stateOf(const QString &id) const
    {
        // A failed inspect turns into an empty string, which equals none of the states compared,
        // so it shows up as a mismatch in the caller.
        return engine().docker({QStringLiteral("inspect"), QStringLiteral("--format"), QStringLiteral("{{.State.Status}}"), id}).value_or(QString());
    }
    QUrl folder() const { return QUrl::fromLocalFile(project); }

    // GoogleTest builds a new fixture object for each test, so a Helper and its home are not
    // shared between tests.
    StandInHelper helper;
    QString project;
};

TEST_F(HelperDockerEngineTest, TheSnapshotListsWhatTheEngineHoldsWithWholeIdentifiersAndCommands)
{
    startHelper();
    const auto sleeping = engine().runSleeping(QStringLiteral("sleeper"));
    ASSERT_TRUE(sleeping) << sleeping.error().toStdString();
    // Without -d the command runs in the foreground, so this container has already exited when the
    // snapshot is taken. Its long command would fail the comparison below if it came from a
    // shortened column.
    const auto done = engine().docker({QStringLiteral("run"), QStringLiteral("--network"), QStringLiteral("none"), QStringLiteral("--name"),
                                      QStringLiteral("done"), TestDockerEngine::image(), QStringLiteral("sh"), QStringLiteral("-c"),
                                      QStringLiteral("echo done; echo and this part of the command is long enough to be cut")});
    ASSERT_TRUE(done) << done.error().toStdString();
    ASSERT_TRUE(engine().docker({QStringLiteral("volume"), QStringLiteral("create"), QStringLiteral("cache")}));

    auto snapshot = helper.client().docker().status(folder());
    ASSERT_TRUE(snapshot.has_value()) << quelboExternalHelperErrorMessage(snapshot.error()).toStdString();
    // The expected version is asked of the engine, so the test does not depend on which one is
    // installed.
    EXPECT_EQ(snapshot->serverVersion,
              engine().docker({QStringLiteral("version"), QStringLiteral("--format"), QStringLiteral("{{.Server.Version}}")}).value_or(QString()));

    // QMap keeps its keys sorted, so the names compare as "done", "sleeper" whatever order the
    // engine lists them in.
    QMap<QString, QuelboHelperWire::DockerContainer> byName;
    for (const auto &container : snapshot->containers)
        byName.insert(container.name, container);
    ASSERT_EQ(byName.keys(), (QStringList{"done", "sleeper"}));
    EXPECT_EQ(byName[QStringLiteral("sleeper")].id, *sleeping);
    // A whole identifier has 64 characters; docker's listings shorten it to 12 unless told not to.
    EXPECT_EQ(byName[QStringLiteral("sleeper")].id.size(), 64);
    EXPECT_EQ(byName[QStringLiteral("sleeper")].state, QStringLiteral("running"));
    EXPECT_EQ(byName[QStringLiteral("done")].state, QStringLiteral("exited"));
    // The double quotes that docker puts round a command in its container listing are part of the
    // expected value.
    EXPECT_EQ(byName[QStringLiteral("done")].command,
              QStringLiteral("\"sh -c 'echo done; echo and this part of the command is long enough to be cut'\""));

    ASSERT_EQ(snapshot->images.size(), 1);
    EXPECT_EQ(snapshot->images[0].repository, QStringLiteral("quelbo-test-busybox"));
    EXPECT_EQ(snapshot->images[0].imageID, engine().docker({QStringLiteral("image"), QStringLiteral("inspect"), QStringLiteral("--format"),
                                                      QStringLiteral("{{.Id}}"), TestDockerEngine::image()})
                                          .value_or(QString()));
    EXPECT_TRUE(snapshot->images[0].imageID.startsWith(QStringLiteral("sha256:")));

    QStringList volumes;
    for (const auto &volume : snapshot->volumes)
        volumes << volume.name;
    EXPECT_EQ(volumes, QStringList{QStringLiteral("cache")});
    QStringList networks;
    for (const auto &network : snapshot->networks)
        networks << network.name;
    // Only membership is checked, because an engine also has built-in networks of its own, such as
    // bridge and host.
    EXPECT_TRUE(networks.contains(QStringLiteral("none"))) << networks.join(u',').toStdString();
}

// Each action acts on the engine; what the engine refuses comes back in its own words.
TEST_F(HelperDockerEngineTest, ContainerActionsActOnTheEngine)
{
    startHelper();
    // One row: the state the command line brings the container to, the operation the Helper is
    // asked for, and the state the engine must report then. An empty refusal means the operation
    // has to succeed; the refused start leaves its container paused.
    struct Case {
        const char *name;
        const char *before; // "running", "exited" or "paused"
        Operation operation;
        QString after;      // the engine's state afterwards
        QString refusal;    // what the engine says when it refuses
    };
    const Case cases[] = {
        {"stop a running one", "running", Operation::stop, QStringLiteral("exited"), {}},
        {"restart a running one", "running", Operation::restart, QStringLiteral("running"), {}},
        {"start a stopped one", "exited", Operation::start, QStringLiteral("running"), {}},
        {"unpause a paused one", "paused", Operation::unpause, QStringLiteral("running"), {}},
        {"stop a paused one", "paused", Operation::stop, QStringLiteral("exited"), {}},
        {"start a paused one", "paused", Operation::start, QStringLiteral("paused"), QStringLiteral("try unpause instead")},
    };
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh container for each row, named c1 to c6, so that no row starts from the state the
        // one before it left.
        const auto id = engine().runSleeping(QStringLiteral("c%1").arg(++made));
        ASSERT_TRUE(id) << id.error().toStdString();
        // The container comes up running, so only the other two states need a step: kill gives
        // "exited", pause gives "paused".
        if (QLatin1String(c.before) == QLatin1String("exited"))
            ASSERT_TRUE(engine().docker({QStringLiteral("kill"), *id}));
        if (QLatin1String(c.before) == QLatin1String("paused"))
            ASSERT_TRUE(engine().docker({QStringLiteral("pause"), *id}));
        // Checked before the Helper acts, so a setup that went wrong is not taken for a wrong
        // action.
        ASSERT_EQ(stateOf(*id), QString::fromLatin1(c.before));

        const auto acted = helper.client().docker().containerAction(c.operation, *id, folder());
        EXPECT_EQ(acted.has_value(), c.refusal.isEmpty());
        // Every message contains an empty refusal, so an unexpected failure is reported by the
        // check above and not by this one.
        if (!acted)
            EXPECT_TRUE(acted.error().message.contains(c.refusal)) << acted.error().message.toStdString();
        EXPECT_EQ(stateOf(*id), c.after);
    }
}

// A change made with the CLI is what the next snapshot shows.
TEST_F(HelperDockerEngineTest, AChangeMadeBehindTheHelpersBackIsInTheNextSnapshot)
{
    startHelper();
    const auto id = engine().runSleeping(QStringLiteral("web"));
    ASSERT_TRUE(id);
    auto before = helper.client().docker().status(folder());
    ASSERT_TRUE(before.has_value());
    ASSERT_EQ(before->containers.size(), 1);
    EXPECT_EQ(before->containers[0].state, QStringLiteral("running"));

    ASSERT_TRUE(engine().docker({QStringLiteral("pause"), *id}));
    auto after = helper.client().docker().status(folder());
    ASSERT_TRUE(after.has_value());
    ASSERT_EQ(after->containers.size(), 1);
    EXPECT_EQ(after->containers[0].state, QStringLiteral("paused"));
    // The state is a single word, while the status is docker's sentence for people, such as "Up 2
    // seconds (Paused)".
    EXPECT_TRUE(after->containers[0].status.contains(QStringLiteral("Paused"))) << after->containers[0].status.toStdString();
}

TEST_F(HelperDockerEngineTest, ASocketNobodyListensOnGivesTheClientsOwnWords)
{
    QMap<QString, QString> variables = engine().clientEnvironment();
    const QString nobody = helper.home.path() + QStringLiteral("/nobody.sock");
    // insert() replaces the engine's own address, and the other variables stay as they were. The
    // path is absolute, so the address has three slashes after "unix:".
    variables.insert(QStringLiteral("DOCKER_HOST"), QStringLiteral("unix://") + nobody);
    startHelper(variables);

    auto snapshot = helper.client().docker().status(folder());
    ASSERT_FALSE(snapshot.has_value());
    EXPECT_EQ(snapshot.error().code, QuelboExternalHelperErrorCode::dockerFailed);
    // Only the beginning is compared, so what docker writes after the address may vary.
    EXPECT_TRUE(snapshot.error().message.startsWith(QStringLiteral("Cannot connect to the Docker daemon at unix://") + nobody))
        << snapshot.error().message.toStdString();
}

} // namespace
