#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The Makefile's step of `make run` that installs the built Helper.
class MakeRunInstallTest : public TempHomeTest {
protected:
    void build(const QByteArray &content)
    {
        QDir().mkpath(buildDir.filePath(QStringLiteral("bin")));
        QFile file(buildDir.filePath(QStringLiteral("bin/quelbo-helper")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    void install()
    {
        QProcess make;
        make.setProcessChannelMode(QProcess::MergedChannels);
        make.start(QStringLiteral("make"), {QStringLiteral("-s"), QStringLiteral("-C"), QStringLiteral(QUELBO_SOURCE_DIR),
                                            QStringLiteral("install-helper"), QStringLiteral("BUILD_DIR=") + buildDir.path()});
        ASSERT_TRUE(make.waitForFinished(60000));
        ASSERT_EQ(make.exitCode(), 0) << make.readAll().toStdString();
    }
    QByteArray installed() const
    {
        QFile file(installedPath());
        // The placeholder text keeps a file that is absent apart from one that is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QString installedPath() const { return QDir(home.dataHome()).filePath(QStringLiteral("QuelboHelper/bin/quelbo-helper")); }
    ino_t inode() const
    {
        struct stat info {};
        ::stat(QFile::encodeName(installedPath()).constData(), &info);
        // If stat fails, the zeroed struct makes this 0.
        return info.st_ino;
    }

    QTemporaryDir buildDir;
};

TEST_F(MakeRunInstallTest, InstallsWhenMissingOrDifferentFromTheBuildAndOnlyThen)
{
    build("first build");
    install();
    EXPECT_EQ(installed(), QByteArray("first build"));
    EXPECT_TRUE(QFileInfo(installedPath()).isExecutable());

    // Installing the same bytes again would leave the contents equal either way, so only the inode
    // can show that no new file was put in place.
    const ino_t before = inode();
    install(); // the same build: left alone
    EXPECT_EQ(inode(), before);

    build("second build");
    install(); // an updated build replaces the older Helper
    EXPECT_EQ(installed(), QByteArray("second build"));
    EXPECT_NE(inode(), before);
}

} // namespace
