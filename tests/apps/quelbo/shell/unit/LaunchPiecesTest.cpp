/*
 * Covers pieces of work done around launch: the widget state file, the desktop entry and the
 * launch log message. The widget tests publish project names through a writer that works through a
 * queue, then decode the file it leaves. The desktop entry test installs repeatedly to the same
 * path and compares text and modification time. The log test picks one launch step by name and
 * runs it with an observer attached.
 */
#include "ShellFixture.h"
#include "tests/support/OfflineHelperUpdates.h"

#include "apps/quelbo/shell/QuelboApplicationController.h"
#include "apps/quelbo/shell/QuelboDesktopEntry.h"
#include "apps/quelbo/shell/QuelboDesktopWidgetState.h"
#include "libs/utilities/QuelboLog.h"

#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using LaunchPiecesTest = ShellTest;

// Gives the first step with that name, or a default-constructed one when none matches.
QuelboLaunchStep stepNamed(const QList<QuelboLaunchStep> &steps, const QString &name)
{
    for (const QuelboLaunchStep &step : steps)
        if (step.name == name)
            return step;
    return {};
}

} // namespace

TEST_F(LaunchPiecesTest, WidgetStateIsCompactWithSecondsSince2001)
{
    const QDateTime halfASecond = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).addMSecs(500);
    // Compared as exact text, which fixes the key order and the absence of spaces. Half a second
    // after the start of 2001 in UTC becomes 0.5.
    EXPECT_EQ(QuelboWidgetCloudState({"Demo", halfASecond}).encoded(), R"({"projectName":"Demo","updatedAt":0.5})");
    // Decoding is looser than encoding: key order is free and unknown keys are ignored, but a
    // missing date or a name that is not a string gives no value.
    const auto decoded = QuelboWidgetCloudState::decode(R"({"updatedAt":0.5,"projectName":"Demo","extra":1})");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->updatedAt, halfASecond);
    EXPECT_FALSE(QuelboWidgetCloudState::decode(R"({"projectName":"Demo"})"));
    EXPECT_FALSE(QuelboWidgetCloudState::decode(R"({"projectName":3,"updatedAt":0.5})"));
}

TEST_F(LaunchPiecesTest, EachActivationRewritesTheWidgetStateInOrder)
{
    const auto file = QuelboDesktopWidgetState::stateFileURL();
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->endsWith("/Quelbo/widget-state.json"));
    // What an earlier version wrote under "iCloud/Documents" goes with the first write.
    const QString earlier = QFileInfo(*file).absolutePath() + QStringLiteral("/iCloud/Documents/widget-state.json");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(earlier).absolutePath()));
    {
        QFile old(earlier);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(R"({"projectName":"old","updatedAt":1})");
    }
    QuelboDesktopWidgetState widgetState;
    for (const QString &name : {QStringLiteral("first"), QStringLiteral("Été project"), QStringLiteral("last one")})
        widgetState.publish(name);
    // Publishing only queues a write, so reading the file before this wait could find an older
    // name or no file.
    widgetState.waitForWrites();
    const auto state = QuelboWidgetCloudState::decode(readFile(*file));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->projectName, "last one");
    EXPECT_LE(state->updatedAt, QDateTime::currentDateTimeUtc());
    EXPECT_FALSE(QFileInfo::exists(earlier));
    // The folders left empty have to go too, not just the old file.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(*file).absolutePath() + QStringLiteral("/iCloud")));
}

// The writer's owner waits for what it queued: an activation just before
// quitting still reaches the widgets.
TEST_F(LaunchPiecesTest, AWriteQueuedJustBeforeTheOwnerGoesStillLands)
{
    const auto file = QuelboDesktopWidgetState::stateFileURL();
    ASSERT_TRUE(file);
    {
        QuelboDesktopWidgetState widgetState;
        for (int k = 0; k < 20; ++k)
            widgetState.publish(QStringLiteral("project %1").arg(k));
    }
    const auto state = QuelboWidgetCloudState::decode(readFile(*file));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->projectName, "project 19");
}

TEST_F(LaunchPiecesTest, TheDesktopEntryRegistersTheLinkSchemeAndIsRewrittenOnlyWhenStale)
{
    const QString path = home.dataHome() + "/applications/quelbo.desktop";
    ASSERT_TRUE(QuelboDesktopEntry::install(path, "/opt/my apps/quelbo").has_value());
    const QByteArray text = readFile(path);
    EXPECT_TRUE(text.contains("MimeType=x-scheme-handler/quelbo;\n"));
    // The quotes keep the path with its space as one argument; %U passes the opened links.
    EXPECT_TRUE(text.contains("Exec=\"/opt/my apps/quelbo\" %U\n"));
    const QDateTime written = QFileInfo(path).lastModified();
    // Same path, same content: the unchanged modification time shows that the file was not written
    // again.
    ASSERT_TRUE(QuelboDesktopEntry::install(path, "/opt/my apps/quelbo").has_value());
    EXPECT_EQ(QFileInfo(path).lastModified(), written);
    // A different program path makes the entry stale. The dollar becomes \$ and then \\$ in the
    // file, which the C++ literal below spells with four backslashes.
    ASSERT_TRUE(QuelboDesktopEntry::install(path, "/usr/bin/quel$bo").has_value());
    // A dollar is escaped for the quoting and its backslash again for the
    // string value, as the desktop entry rules ask.
    EXPECT_TRUE(readFile(path).contains("Exec=\"/usr/bin/quel\\\\$bo\" %U\n"));
}

TEST_F(LaunchPiecesTest, AppLaunchedSurvivesTheProductionThreshold)
{
    QStringList lines;
    ALog().setObserver([&lines](const QuelboLogEntry &entry) { lines.append(entry.message); });
    stepNamed(QuelboApplicationController::standardLaunchSteps(offlineHelperUpdates()).willFinish, "logger").run();
    // The observer refers to the local list, so it must be detached before the list goes out of
    // scope.
    ALog().setObserver(std::nullopt);
    ALog().configure(QuelboAppEnvironment::dev);
    EXPECT_TRUE(lines.contains("App launched"));
}
