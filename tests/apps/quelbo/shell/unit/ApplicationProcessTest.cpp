#include "ShellFixture.h"

#include "apps/quelbo/shell/QuelboApplicationController.h"
#include "apps/quelbo/shell/QuelboDesktopWidgetState.h"
#include "apps/quelbo/workspace/chrome/model/QuelboProjectNeed.h"
#include "libs/platform/QuelboProjectTrust.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>

namespace {

// The real program on a display of its own (Xvfb), in this test's home.
class ApplicationProcessTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        clock.start();
        if (QStandardPaths::findExecutable("Xvfb").isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        step("starting Xvfb");
        xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        ASSERT_TRUE(xvfb.waitForStarted()) << at();
        QByteArray number;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (number += xvfb.readAllStandardOutput()).contains('\n'); }, 60000))
            << at() << "Xvfb named no display";
        display = ":" + QString::fromLatin1(number.trimmed());
    }
    // Says at once, on the unbuffered error stream, which step the test is
    // at: a run ended by a time-out from outside still shows where it stood.
    void step(const QString &what)
    {
        currentStep = what;
        std::fprintf(stderr, "[step at %.1f s] %s\n", clock.elapsed() / 1000.0, qPrintable(what));
        std::fflush(stderr);
    }
    // The step a failure happened in, for its message.
    std::string at() const { return "while " + currentStep.toStdString() + ": "; }
    // Every wait stays inside one budget below the test runner's time-out,
    // so a test that hangs fails here, naming its step, instead of being cut
    // off with nothing said.
    static constexpr qint64 budgetMs = 240000;
    int withinBudget(int wantedMs) const { return int(std::clamp<qint64>(budgetMs - clock.elapsed(), 1000, wantedMs)); }
    bool budgetLeft() const { return clock.elapsed() < budgetMs; }
    // Waits for `done`, failing with the step it waited in.
    bool waitFor(const std::function<bool()> &done, int timeoutMs, const QString &what)
    {
        const int bound = withinBudget(timeoutMs);
        if (QTest::qWaitFor(done, bound))
            return true;
        ADD_FAILURE() << at() << what.toStdString() << " (waited " << bound / 1000 << " s)";
        return false;
    }
    void TearDown() override
    {
        for (QProcess *process : {&first, &helper, &xvfb})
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
        step("starting the application " + arguments.join(' '));
        first.start(program(), arguments);
        ASSERT_TRUE(first.waitForStarted()) << at();
        // Listening means launched: the socket comes before any window.
        ASSERT_TRUE(waitFor([&] { return QFileInfo(socketPath()).exists(); }, 120000, "the application opened no socket"))
            << output.right(4000).constData();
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
    struct Answer {
        int exitCode = -1;
        QString standardOutput, standardError;
    };
    // `quelbo --intent ...` run as a second start, with what it printed;
    // one that does not end says so in its error.
    Answer intent(const QStringList &arguments)
    {
        QProcess second;
        second.setProcessEnvironment(environment());
        second.setWorkingDirectory(home.path());
        second.start(program(), QStringList{"--intent"} + arguments);
        if (!second.waitForFinished(withinBudget(180000))) {
            second.kill();
            second.waitForFinished();
            return {-1, QString(), "the second start did not end: " + arguments.join(' ') + "; the application printed last:\n"
                                       + QString::fromUtf8(output.right(2000))};
        }
        if (second.exitStatus() != QProcess::NormalExit)
            return {-1, QString(), "the second start crashed: " + arguments.join(' ')};
        return {second.exitCode(), QString::fromUtf8(second.readAllStandardOutput()).trimmed(),
                QString::fromUtf8(second.readAllStandardError()).trimmed()};
    }
    void forgetOpenProjects()
    {
        const QString path = home.configHome() + "/Quelbo/defaults.json";
        QJsonObject defaults = QJsonDocument::fromJson(readFile(path)).object();
        defaults.remove(QuelboApplicationController::openProjectBookmarkIDsKey);
        writeFile(path, QJsonDocument(defaults).toJson());
    }
    void quitFirst()
    {
        step("quitting the application");
        ::kill(pid_t(first.processId()), SIGTERM);
        ASSERT_TRUE(first.waitForFinished(withinBudget(120000))) << at() << output.right(4000).constData();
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
             QJsonDocument::fromJson(file.readAll()).object().value(QuelboApplicationController::openProjectBookmarkIDsKey).toArray())
            ids.append(value.toString());
        return ids;
    }
    std::optional<QuelboWidgetCloudState> widgetState() const
    {
        QFile file(home.appSupport() + "/widget-state.json");
        return file.open(QIODevice::ReadOnly) ? QuelboWidgetCloudState::decode(file.readAll()) : std::nullopt;
    }

    // The stand-in Helper on the socket the application looks for, trusted
    // as the configured executable; ended with the test.
    void startHelper()
    {
        const QString executable = QFileInfo(QStringLiteral(QUELBO_BINARY_DIR "/bin/quelbo-helper")).canonicalFilePath();
        QuelboSettingsStore::standard().setValue(QStringLiteral("Quelbo.Helper.ExecutablePath"), executable);
        ASSERT_TRUE(QuelboSettingsStore::standard().flush());
        step("starting the Helper");
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(executable, {"--socket", home.runtimeDir() + "/com.quelbo.macOS.helper"});
        ASSERT_TRUE(helper.waitForStarted()) << at();
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(home.runtimeDir() + "/com.quelbo.macOS.helper"); }, 60000,
                            "the Helper opened no socket"));
    }
    // Asks again while the project window is still learning what the
    // project has (the Helper's status comes after the window).
    Answer intentUntilAnswered(const QStringList &arguments, const QString &expected)
    {
        step("asking " + arguments.join(' ') + " until it answers \u201c" + expected + "\u201d");
        Answer answer;
        for (int attempt = 1; attempt <= 60 && budgetLeft(); ++attempt) {
            answer = intent(arguments);
            if (answer.standardOutput == expected || answer.standardError == expected)
                break;
            step(QStringLiteral("attempt %1 answered \u201c%2\u201d").arg(attempt).arg(answer.standardOutput + answer.standardError));
            QTest::qWait(500);
        }
        return answer;
    }

    QProcess xvfb, first, helper;
    QElapsedTimer clock;
    QString currentStep = QStringLiteral("setting up");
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

TEST_F(ApplicationProcessTest, AnIntentSentToTheRunningInstanceOpensTheLastProjectAndAnswers)
{
    const QString alpha = makeFolder("work/alpha");
    // alpha becomes a recent project; the next start opens no window of its own.
    startFirst({alpha});
    QTRY_VERIFY_WITH_TIMEOUT(widgetState() && widgetState()->projectName == "alpha", 120000);
    quitFirst();
    forgetOpenProjects();
    ASSERT_TRUE(openProjectIDs().isEmpty());
    startFirst();

    const Answer opened = intent({"open-last-project"});
    EXPECT_EQ(opened.exitCode, 0) << opened.standardError.toStdString();
    EXPECT_EQ(opened.standardOutput, "Opened alpha in Quelbo.");
    QTRY_COMPARE_WITH_TIMEOUT(openProjectIDs().size(), 1, 120000);

    // A failure is the second start's error, and its exit status.
    const Answer missing = intent({"run-tests", "nowhere"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.standardError, "quelbo: That project is no longer available in Quelbo.");
    EXPECT_EQ(first.state(), QProcess::Running);
    quitFirst();
}

TEST_F(ApplicationProcessTest, IntentsRunTheCurrentFileTheTestsAndTheAnalysisOfARealProject)
{
    const QString demo = makeFolder("work/demo");
    const QString marker = home.path() + "/ran.txt";
    writeFile(demo + "/hello.py", QStringLiteral("open(%1, 'w').write('ran')\nprint('hello from demo')\n")
                                      .arg("'" + marker + "'")
                                      .toUtf8());
    writeFile(demo + "/test_sample.py", "def test_sample():\n    assert 1 + 1 == 2\n");
    ASSERT_NO_FATAL_FAILURE(startHelper());
    // The file opens in its folder's project, selected.
    ASSERT_NO_FATAL_FAILURE(startFirst({demo + "/hello.py"}));
    step("waiting for the demo window");
    ASSERT_TRUE(waitFor([&] { return widgetState() && widgetState()->projectName == "demo"; }, 120000, "no window showed demo"))
        << output.right(4000).constData();

    // The interpreter starts after the first window; a run asked for before
    // it is ready is refused, so the intent is asked again until it ran.
    step("running the current file");
    Answer ran;
    for (int attempt = 1; attempt <= 60 && budgetLeft() && !QFileInfo::exists(marker); ++attempt) {
        ran = intent({"run-current-file", "demo"});
        if (ran.exitCode != 0 || !QFileInfo::exists(marker)) {
            step(QStringLiteral("attempt %1 answered \u201c%2\u201d").arg(attempt).arg(ran.standardOutput + ran.standardError));
            QTest::qWait(500);
        }
    }
    EXPECT_TRUE(QFileInfo::exists(marker)) << at() << ran.standardError.toStdString();
    EXPECT_EQ(ran.exitCode, 0);
    EXPECT_EQ(ran.standardOutput, "Finished running hello.py in Quelbo.");

    const Answer tests = intentUntilAnswered({"run-tests", demo}, "Started the tests in demo.");
    EXPECT_EQ(tests.exitCode, 0) << at() << tests.standardError.toStdString();
    EXPECT_EQ(tests.standardOutput, "Started the tests in demo.");

    // The analysis needs a project environment this project lacks: the
    // answer is the project's own need, as the Helper reported it.
    const QString needsEnvironment = "quelbo: " + QuelboProjectNeed::environment().message();
    const Answer analysis = intentUntilAnswered({"analyze-project", "demo"}, needsEnvironment);
    EXPECT_EQ(analysis.exitCode, 1) << at();
    EXPECT_EQ(analysis.standardError, needsEnvironment);

    step("creating a Python file");
    const Answer created = intent({"create-python-file", "demo", " hello "});
    EXPECT_EQ(created.standardOutput, "Created hello_1.py in demo.") << at() << created.standardError.toStdString();
    EXPECT_TRUE(QFileInfo::exists(demo + "/hello_1.py"));
    quitFirst();
}

TEST_F(ApplicationProcessTest, AClonedFoldersOwnInterpreterRunsOnlyAfterTheUserTrustsIt)
{
    const QString cloned = makeFolder("work/cloned");
    const QString marker = home.path() + "/ran.txt";
    writeFile(cloned + "/.venv/bin/python",
              QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\nexec /usr/bin/python3.11 \"$@\"\n").arg(marker).toUtf8());
    QFile(cloned + "/.venv/bin/python").setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    writeFile(cloned + "/test_sample.py", "def test_sample():\n    assert 1 + 1 == 2\n");
    startHelper();
    startFirst({cloned});
    QTRY_VERIFY_WITH_TIMEOUT(widgetState() && widgetState()->projectName == "cloned", 120000);
    // A link into the project's console and an intent that runs its tests.
    EXPECT_EQ(secondStart({"quelbo://workspace/panel?name=console&projectPath=" + cloned}), 0);
    const Answer tests = intentUntilAnswered({"run-tests", cloned}, "Started the tests in cloned.");
    EXPECT_EQ(tests.exitCode, 0) << tests.standardError.toStdString();
    // The tests ran to their end (pytest writes its cache as the session
    // finishes), and with the application gone nothing of the window's
    // (its environment probe, language server, console) can run any more.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(cloned + "/.pytest_cache/v/cache/nodeids"), 120000);
    quitFirst();
    EXPECT_FALSE(QFileInfo::exists(marker)) << "ran: " << readFile(marker).constData();
    EXPECT_FALSE(QuelboProjectTrust::isTrusted(cloned));

    // Trusted (the window's question answered), the next start uses it once
    // the user acts (a window only looked at lists no packages and starts
    // no language server): here, the tests asked for again.
    ASSERT_TRUE(QuelboProjectTrust::trust(cloned).has_value());
    startFirst({cloned});
    QTRY_VERIFY_WITH_TIMEOUT(widgetState() && widgetState()->projectName == "cloned", 120000);
    EXPECT_EQ(intentUntilAnswered({"run-tests", cloned}, "Started the tests in cloned.").exitCode, 0);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 120000);
    quitFirst();
}
