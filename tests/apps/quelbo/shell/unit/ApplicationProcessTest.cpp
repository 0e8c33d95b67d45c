#include "ShellFixture.h"

#include "apps/quelbo/shell/AppDelegate.h"
#include "apps/quelbo/shell/QuelboWidgetStateWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

namespace {

// The real program on a display of its own (Xvfb), in this test's home.
class ApplicationProcessTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        if (QStandardPaths::findExecutable("Xvfb").isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        ASSERT_TRUE(xvfb.waitForStarted());
        QByteArray number;
        QTRY_VERIFY_WITH_TIMEOUT((number += xvfb.readAllStandardOutput()).contains('\n'), 60000);
        display = ":" + QString::fromLatin1(number.trimmed());
    }
    void TearDown() override
    {
        for (QProcess *process : {&first, &xvfb})
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        ShellTest::TearDown();
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        return env;
    }
    static QString program() { return QStringLiteral(QUELBO_BINARY_DIR "/bin/quelbo"); }
    QString socketPath() const { return home.runtimeDir() + "/com.quelbo.macOS.app"; }

    void startFirst(const QStringList &arguments = {})
    {
        output.clear();
        first.setProcessEnvironment(environment());
        first.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&first, &QProcess::readyRead, [this] { output += first.readAll(); });
        first.start(program(), arguments);
        ASSERT_TRUE(first.waitForStarted());
        // Listening means launched: the socket comes before any window.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(socketPath()).exists(), 120000);
    }
    int secondStart(const QStringList &arguments)
    {
        QProcess second;
        second.setProcessEnvironment(environment());
        second.setWorkingDirectory(home.path());
        second.start(program(), arguments);
        if (!second.waitForFinished(120000))
            return -1;
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }
    void quitFirst()
    {
        ::kill(pid_t(first.processId()), SIGTERM);
        ASSERT_TRUE(first.waitForFinished(120000));
        EXPECT_EQ(first.exitStatus(), QProcess::NormalExit) << output.right(4000).constData();
        QObject::disconnect(&first, nullptr, nullptr, nullptr);
    }
    QStringList openProjectIDs() const
    {
        QFile file(home.configHome() + "/Quelbo/defaults.json");
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList ids;
        for (const QJsonValue value :
             QJsonDocument::fromJson(file.readAll()).object().value(AppDelegate::openProjectBookmarkIDsKey).toArray())
            ids.append(value.toString());
        return ids;
    }
    std::optional<QuelboWidgetCloudState> widgetState() const
    {
        QFile file(home.appSupport() + "/iCloud/Documents/widget-state.json");
        return file.open(QIODevice::ReadOnly) ? QuelboWidgetCloudState::decode(file.readAll()) : std::nullopt;
    }

    QProcess xvfb, first;
    QString display;
    QByteArray output;
};

} // namespace

TEST_F(ApplicationProcessTest, ASecondStartHandsItsFolderAndLinksToTheFirstAndExits)
{
    const QString a = makeFolder("work/alpha"), b = makeFolder("work/beta");
    startFirst();
    // A relative folder is taken from the second start's working folder.
    EXPECT_EQ(secondStart({"work/alpha"}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("[AppDelegate] Processing URL: file://" + a.toUtf8()), 120000);
    QTRY_VERIFY_WITH_TIMEOUT(widgetState() && widgetState()->projectName == "alpha", 120000);
    EXPECT_EQ(secondStart({b}), 0);
    EXPECT_EQ(secondStart({"quelbo://workspace/panel?name=terminal"}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("[AppDelegate] Processing URL: quelbo://workspace/panel?name=terminal"), 120000);
    // One process all along.
    EXPECT_EQ(first.state(), QProcess::Running);

    // Quitting keeps both projects for the next start, which reopens them.
    quitFirst();
    ASSERT_EQ(openProjectIDs().size(), 2) << readFile(home.configHome() + "/Quelbo/defaults.json").constData() << QDir(home.configHome()).entryList().join(",").toStdString();
    const QStringList before = openProjectIDs();
    const QDateTime quitAt = widgetState()->updatedAt;
    startFirst();
    // Reopened in their order: beta, opened last, is activated last.
    QTRY_VERIFY_WITH_TIMEOUT(widgetState() && widgetState()->updatedAt > quitAt && widgetState()->projectName == "beta",
                             120000);
    QTRY_COMPARE_WITH_TIMEOUT(openProjectIDs(), before, 120000);
    quitFirst();
}
