// What the window learns from Quelbo Helper, end to end through the real
// stand-in Helper: whether it runs, and the project's packages.
#include "ExecutionFixture.h"

#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "libs/platform/QuelboProjectTrust.h"
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

class HelperFeaturesTest : public ExecutionTest {};

TEST_F(HelperFeaturesTest, HelperStatusFollowsTheHelperProcessWithoutARequest)
{
    open(true);
    ASSERT_TRUE(model->helper().helperAvailable);
    int changes = 0;
    QObject::connect(&workspaceParts(*model).helperStatus, &QuelboHelperStatusModel::changed, [&] { ++changes; });

    helper.process().kill();
    ASSERT_TRUE(spinUntil([&] { return !model->helper().helperAvailable; })) << "still on after the Helper was killed";
    EXPECT_GT(changes, 0);

    // Started again and reached by anyone (here a status check of another
    // part of the application), the Helper is back on.
    if (helper.process().state() != QProcess::NotRunning) {
        ASSERT_TRUE(helper.process().waitForFinished(30000));
    }
    ASSERT_TRUE(helper.start());
    ASSERT_TRUE(TestHelperClients::standIn().status().has_value());
    EXPECT_TRUE(spinUntil([&] { return model->helper().helperAvailable; })) << "still off after the Helper came back";
}

TEST_F(HelperFeaturesTest, PackageRefreshReadsTheProjectEnvironment)
{
    auto &execution = open(true);
    auto done = execution.refreshPackageEnvironment();
    ASSERT_TRUE(spinUntil([&] { return done.isFinished(); }));
    // The window's own refresh after the Helper check may start later and
    // take over; the newest refresh publishes the snapshot.
    ASSERT_TRUE(spinUntil([&] { return model->helper().projectNeedSnapshot.has_value(); }));
    EXPECT_TRUE(model->helper().helperAvailable);
    EXPECT_EQ(model->helper().environmentStatus, QStringLiteral("Project .venv not created"));
}

// A cloned folder may bring any program as its .venv interpreter: nothing
// of it runs until the user trusts the folder, which the window asks once.
TEST_F(HelperFeaturesTest, AFolderWithItsOwnInterpreterRunsItOnlyOnceTrusted)
{
    const QString marker = helper.home.path() + QStringLiteral("/ran.txt");
    write(QStringLiteral(".venv/bin/python"),
          QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\nexec /usr/bin/python3.11 \"$@\"\n").arg(marker).toUtf8());
    QFile(file(QStringLiteral(".venv/bin/python"))).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    auto &execution = open(true);
    auto &packages = model.session->services().packages();
    ASSERT_TRUE(spinUntil([&] { return packages.state().folderTrustAsked; }));
    EXPECT_EQ(QuelboPackagesController::folderTrustQuestion(projectPath),
              QStringLiteral("Trust the folder \u201Cproject\u201D? Quelbo will run its Python environment "
                             "(.venv/bin/python) and its tools."));
    auto refreshed = execution.refreshPackageEnvironment();
    ASSERT_TRUE(spinUntil([&] { return refreshed.isFinished(); }));
    ASSERT_TRUE(spinUntil([&] { return model->helper().environmentStatus == u"Project .venv not trusted"; }))
        << model->helper().environmentStatus.toStdString();
    EXPECT_FALSE(QFileInfo::exists(marker)) << "the folder's interpreter ran before it was trusted";

    // Not trusting leaves it so; the question is not asked again.
    packages.answerFolderTrust(false);
    packages.askToTrustFolderWhenNeeded();
    EXPECT_FALSE(packages.state().folderTrustAsked);
    EXPECT_FALSE(QuelboProjectTrust::isTrusted(projectPath));

    // Trusted in another window: this one's next refresh uses the project's interpreter.
    ASSERT_TRUE(QuelboProjectTrust::trust(projectPath).has_value());
    (void)execution.refreshPackageEnvironment();
    ASSERT_TRUE(spinUntil([&] { return model->helper().environmentStatus.endsWith(projectPath + QStringLiteral("/.venv")); }))
        << model->helper().environmentStatus.toStdString();
    EXPECT_TRUE(QFileInfo::exists(marker));
}

TEST_F(HelperFeaturesTest, TrustingTheFolderInTheWindowSwitchesToItsInterpreter)
{
    const QString marker = helper.home.path() + QStringLiteral("/ran.txt");
    write(QStringLiteral(".venv/bin/python"),
          QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\nexec /usr/bin/python3.11 \"$@\"\n").arg(marker).toUtf8());
    QFile(file(QStringLiteral(".venv/bin/python"))).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    open(true);
    auto &packages = model.session->services().packages();
    ASSERT_TRUE(spinUntil([&] { return packages.state().folderTrustAsked; }));
    packages.answerFolderTrust(true);
    EXPECT_TRUE(QuelboProjectTrust::isTrusted(projectPath));
    ASSERT_TRUE(spinUntil([&] { return model->helper().environmentStatus.endsWith(projectPath + QStringLiteral("/.venv")); }))
        << model->helper().environmentStatus.toStdString();
    EXPECT_TRUE(QFileInfo::exists(marker));
}

// A .venv made or deleted outside the window (a terminal, another program)
// changes what the window says of the environment without any click: the
// status line never names an environment that is not there.
TEST_F(HelperFeaturesTest, TheEnvironmentStatusFollowsAVenvMadeAndDeletedOnDisk)
{
    ASSERT_TRUE(QuelboProjectTrust::trust(projectPath).has_value());
    auto &execution = open(true);
    // The user chose the project's .venv before making it in a terminal.
    chooseInterpreter(QuelboInterpreterMode::helperVirtualEnvironment);
    auto refreshed = execution.refreshPackageEnvironment();
    ASSERT_TRUE(spinUntil([&] { return refreshed.isFinished(); }));
    ASSERT_TRUE(spinUntil([&] { return model->helper().environmentStatus == u"Project .venv not created"; }))
        << model->helper().environmentStatus.toStdString();

    // Made the way venv makes it: the folders first, the interpreter last.
    ASSERT_TRUE(QDir().mkpath(file(QStringLiteral(".venv/bin"))));
    QCoreApplication::processEvents();
    write(QStringLiteral(".venv/bin/python"), "#!/bin/sh\nexec /usr/bin/python3.11 \"$@\"\n");
    QFile(file(QStringLiteral(".venv/bin/python"))).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(spinUntil([&] { return model->helper().environmentStatus.endsWith(projectPath + QStringLiteral("/.venv")); }))
        << model->helper().environmentStatus.toStdString();

    ASSERT_TRUE(QDir(file(QStringLiteral(".venv"))).removeRecursively());
    ASSERT_TRUE(spinUntil([&] { return model->helper().environmentStatus == u"Project .venv not created"; }))
        << model->helper().environmentStatus.toStdString();
}

// A requirements file deleted (or written anew) outside the window changes
// what the window asks for: the Tests surface never asks to install the
// dependencies of a manifest that is gone.
TEST_F(HelperFeaturesTest, WhatTheProjectNeedsFollowsARequirementsFileDeletedOnDisk)
{
    write(QStringLiteral("requirements.txt"), "quelbo-surely-not-installed==1.0\n");
    auto &execution = open(true);
    const auto missing = [&] {
        const auto &snapshot = model->helper().projectNeedSnapshot;
        return snapshot && snapshot->dependencyStatus ? snapshot->dependencyStatus->missingDependencies : QStringList();
    };
    (void)execution.refreshPackageEnvironment();
    ASSERT_TRUE(spinUntil([&] { return !missing().isEmpty(); }));
    EXPECT_EQ(missing(), QStringList{QStringLiteral("quelbo-surely-not-installed==1.0")});
    ASSERT_TRUE(execution.projectNeed(QuelboProjectNeedAction::tests()).has_value());

    ASSERT_TRUE(QFile::remove(file(QStringLiteral("requirements.txt"))));
    EXPECT_TRUE(spinUntil([&] { return missing().isEmpty(); })) << missing().join(u',').toStdString();
    EXPECT_EQ(execution.projectNeed(QuelboProjectNeedAction::tests()), std::nullopt);

    // Written again with another name, the window asks for that one.
    write(QStringLiteral("requirements.txt"), "quelbo-other-missing==2.0\n");
    EXPECT_TRUE(spinUntil([&] { return missing() == QStringList{QStringLiteral("quelbo-other-missing==2.0")}; }))
        << missing().join(u',').toStdString();
}

} // namespace
