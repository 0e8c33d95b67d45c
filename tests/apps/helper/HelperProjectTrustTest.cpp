#include "StandInHelper.h"

#include "apps/quelbo/helper_client/QuelboHelperEnvironmentClient.h"
#include "libs/platform/QuelboProjectTrust.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A cloned project whose .venv interpreter is a planted program: each start
// leaves a line in a marker file, then it behaves as Python would.
class HelperProjectTrustTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(helper.start());
        project = makeProject(helper.home.path(), QStringLiteral("cloned"),
                              {{QStringLiteral("main.py"), QStringLiteral("import sys\nprint(sys.executable)\n")}});
        marker = helper.home.path() + QStringLiteral("/ran.txt");
        venvPython = project + QStringLiteral("/.venv/bin/python");
        QDir().mkpath(QFileInfo(venvPython).absolutePath());
        QFile planted(venvPython);
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        // The >> creates the marker at the first start and adds a line at each later one. The exec
        // then hands the same arguments to the system's Python, so a run gives normal output and
        // only the marker betrays that the planted program was involved.
        planted.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\nexec /usr/bin/python3.11 \"$@\"\n").arg(marker).toUtf8());
        planted.close();
        // A newly written file is not executable. Without this bit the interpreter could not start
        // at all, and a missing marker would prove nothing about trust.
        planted.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Every kind of request that starts the project's interpreter.
    void askEverything()
    {
        const QJsonObject inProject{{QStringLiteral("projectPath"), project}};
        helper.post(QStringLiteral("v1/project/environment"), inProject);
        QJsonObject run = inProject;
        run.insert(QStringLiteral("code"), QStringLiteral("print(1)\n"));
        run.insert(QStringLiteral("filename"), project + QStringLiteral("/main.py"));
        run.insert(QStringLiteral("requestID"), QStringLiteral("T-1"));
        lastRun = helper.post(QStringLiteral("v1/python/run"), run).body;
        // The task name is part of the request ID, giving T-compile and T-test, so neither shares
        // an ID with the other or with the run's T-1.
        for (const QString &task : {QStringLiteral("compile"), QStringLiteral("test")}) {
            QJsonObject body = inProject;
            body.insert(QStringLiteral("task"), task);
            body.insert(QStringLiteral("requestID"), QStringLiteral("T-") + task);
            helper.post(QStringLiteral("v1/project/task"), body, 60);
        }
    }

    StandInHelper helper;
    QString project;
    QString marker;
    QString venvPython;
    // Body of the latest v1/python/run reply; empty until askEverything() has been called.
    QJsonObject lastRun;
};

} // namespace

TEST_F(HelperProjectTrustTest, AnUntrustedFoldersInterpreterNeverRunsAndTheBundledOneStandsIn)
{
    askEverything();
    EXPECT_FALSE(QFileInfo::exists(marker)) << "the planted interpreter ran";
    EXPECT_EQ(lastRun.value(QStringLiteral("pythonExecutable")).toString(), QStringLiteral("/usr/bin/python3.11"));
    // The main.py on disk prints the interpreter's path, but the request carries print(1) as its
    // code. An output of 1 shows that the code sent was run, not the file's older text.
    EXPECT_EQ(lastRun.value(QStringLiteral("stdout")).toString(), QStringLiteral("1\n"));

    auto environment = helper.client().environment().projectEnvironment(QUrl::fromLocalFile(project), false, std::nullopt);
    ASSERT_TRUE(environment.has_value());
    // An untrusted environment is still reported as existing; only its interpreter is passed over.
    EXPECT_TRUE(environment->venvExists);
    EXPECT_EQ(environment->venvTrusted, false);
    EXPECT_EQ(environment->pythonExecutable, QStringLiteral("/usr/bin/python3.11"));
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST_F(HelperProjectTrustTest, NoEnvironmentIsMadeOrChangedInAnUntrustedFolder)
{
    const QString fresh = makeProject(helper.home.path(), QStringLiteral("fresh"), {});
    // The two folders cover both halves: fresh has no .venv that could be made, project has one
    // that could be changed.
    for (const QString &folder : {fresh, project}) {
        const auto ensured = helper.post(QStringLiteral("v1/project/ensure-venv"), {{QStringLiteral("projectPath"), folder}});
        EXPECT_FALSE(ensured.body.value(QStringLiteral("ok")).toBool()) << folder.toStdString();
        const auto installed = helper.post(QStringLiteral("v1/pip/install"),
                                           {{QStringLiteral("projectPath"), folder}, {QStringLiteral("package"), QStringLiteral("tinywheel")}});
        EXPECT_FALSE(installed.body.value(QStringLiteral("ok")).toBool()) << folder.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(fresh + QStringLiteral("/.venv")));
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST_F(HelperProjectTrustTest, OnceTheUserTrustsTheFolderItsInterpreterIsUsed)
{
    ASSERT_TRUE(QuelboProjectTrust::trust(project).has_value());
    askEverything();
    EXPECT_TRUE(QFileInfo::exists(marker));
    // The planted script ends up as /usr/bin/python3.11, yet the reply has to name the program
    // that was started, which is the one in .venv.
    EXPECT_EQ(lastRun.value(QStringLiteral("pythonExecutable")).toString(), venvPython);
    auto environment = helper.client().environment().projectEnvironment(QUrl::fromLocalFile(project), false, std::nullopt);
    ASSERT_TRUE(environment.has_value());
    EXPECT_EQ(environment->venvTrusted, true);
    EXPECT_EQ(environment->pythonExecutable, venvPython);
}

TEST_F(HelperProjectTrustTest, TrustIsKeptForTheFolderItselfNotForItsNeighboursOrParents)
{
    // A trusted parent or a sibling whose name starts the same says nothing
    // of this folder; a link to a trusted folder is that folder.
    const QString sibling = makeProject(helper.home.path(), QStringLiteral("clone"), {});
    ASSERT_TRUE(QuelboProjectTrust::trust(helper.home.path()).has_value());
    ASSERT_TRUE(QuelboProjectTrust::trust(sibling).has_value());
    EXPECT_FALSE(QuelboProjectTrust::isTrusted(project));
    askEverything();
    EXPECT_FALSE(QFileInfo::exists(marker));

    // Trusting the project comes only after the marker check above, which needs it untrusted. The
    // link itself is never passed to trust().
    ASSERT_TRUE(QuelboProjectTrust::trust(project).has_value());
    const QString link = helper.home.path() + QStringLiteral("/linked");
    ASSERT_TRUE(QFile::link(project, link));
    EXPECT_TRUE(QuelboProjectTrust::isTrusted(link));
    // The store is the user's alone.
    EXPECT_EQ(QFileInfo(QuelboProjectTrust::storePath()).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}
