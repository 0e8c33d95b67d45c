/*
 * Runs the state file watcher, the widget host with two views, and the built widgets program
 * against real files, signals and processes. The first two tests replace a state file in a
 * temporary home through writeState, with JSON from stateFor, and wait up to three seconds for a
 * signal or for the views to change. The last test starts the program itself and checks its output
 * and exit codes.
 */
#include "apps/widgets/QuelboWidgetHost.h"
#include "apps/widgets/QuelboWidgetStateWatcher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// As the application writes it: a new file renamed over the old one.
void writeState(const QString &path, const QByteArray &json)
{
    // QSaveFile does not create missing folders, so without this the open below would fail on the
    // first write.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json);
    // commit() does the rename; without it QSaveFile drops the written data when it is destroyed,
    // and the old file stays.
    ASSERT_TRUE(file.commit());
}

QByteArray stateFor(const QString &name)
{
    // The name goes in unescaped, so it must not hold a quote or a backslash.
    return QStringLiteral(R"({"projectName":"%1","updatedAt":788000000.5})").arg(name).toUtf8();
}

} // namespace

// The watch outlives the writer's renames, and a folder made after the
// watch began is found.
TEST(WidgetStateWatcherTest, NoticesEachReplacementOfTheFile)
{
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("Quelbo/widget-state.json"));
    // The Quelbo folder does not exist yet; the first pass of the loop makes it under the running
    // watcher.
    QuelboWidgetStateWatcher watcher(path);
    QSignalSpy changed(&watcher, &QuelboWidgetStateWatcher::changed);
    for (int k = 0; k < 3; ++k) {
        changed.clear();
        writeState(path, stateFor(QStringLiteral("p%1").arg(k)));
        // wait() runs the event loop and returns true only if a signal arrives during the wait.
        EXPECT_TRUE(changed.wait(3000)) << "write " << k;
    }
    changed.clear();
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(changed.wait(3000)) << "removal";
}

// The views follow the file: placeholder texts first, then the project the
// application opened, then the next one; a corrupt file brings the
// fallback texts back, never a crash.
TEST(WidgetHostTest, TheViewsFollowTheStateFile)
{
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("Quelbo/widget-state.json"));
    QuelboWidgetHost host(path);
    QuelboQuickStartWidgetView quickStart(QuelboWidgetFamily::medium);
    QuelboPythonTipWidgetView tip(QuelboWidgetFamily::small);
    host.addView(&quickStart);
    host.addView(&tip);
    EXPECT_EQ(quickStart.entry().projectName, QStringLiteral("My Python Project"));

    QSignalSpy refreshed(&host, &QuelboWidgetHost::refreshed);
    // Taken before the refresh, so the next refresh must lie between this time plus 30 minutes and
    // the time of the check plus 30 minutes.
    const QDateTime asked = QDateTime::currentDateTime();
    host.refresh();
    ASSERT_TRUE(refreshed.wait(3000));
    EXPECT_FALSE(quickStart.entry().projectName);
    EXPECT_EQ(tip.entry().tipIndex, QuelboWidgetProvider::tipIndexFor(QDateTime::currentDateTime()));
    EXPECT_GE(host.nextRefresh(), asked.addSecs(30 * 60));
    EXPECT_LE(host.nextRefresh(), QDateTime::currentDateTime().addSecs(30 * 60));

    // Polls until both views show the name; std::nullopt equals only an entry without a name, so
    // it waits for the name to go away.
    const auto nameShown = [&](const std::optional<QString> &name) {
        return QTest::qWaitFor([&] { return quickStart.entry().projectName == name && tip.entry().projectName == name; }, 3000);
    };
    writeState(path, stateFor(QStringLiteral("alpha")));
    EXPECT_TRUE(nameShown(QStringLiteral("alpha")));
    writeState(path, stateFor(QStringLiteral("beta")));
    EXPECT_TRUE(nameShown(QStringLiteral("beta")));
    // The JSON stops inside a string. As "beta" was showing, the wait proves that the old name is
    // dropped and not kept.
    writeState(path, R"({"projectName":"gam)");
    EXPECT_TRUE(nameShown(std::nullopt));
    writeState(path, stateFor(QStringLiteral("delta")));
    EXPECT_TRUE(nameShown(QStringLiteral("delta")));
}

TEST(WidgetsProgramTest, HelpSaysHowToStartItAndAddItToAutostart)
{
    QProcess program;
    program.start(QStringLiteral(QUELBO_BINARY_DIR "/bin/quelbo-widgets"), {QStringLiteral("--help")});
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);
    const QString help = QString::fromUtf8(program.readAllStandardOutput());
    EXPECT_TRUE(help.contains(QStringLiteral("~/.config/autostart/quelbo-widgets.desktop")));
    EXPECT_TRUE(help.contains(QStringLiteral("Exec=quelbo-widgets")));
    EXPECT_TRUE(help.contains(QStringLiteral("Usage: quelbo-widgets")));

    // The same QProcess is used again, which works only because the first run has finished.
    program.start(QStringLiteral(QUELBO_BINARY_DIR "/bin/quelbo-widgets"), {QStringLiteral("--bogus")});
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 2);
    EXPECT_TRUE(program.readAllStandardError().contains("unknown option: --bogus"));
}
