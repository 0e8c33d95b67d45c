// Every lesson and example script the application ships runs to the end in
// the embedded interpreter, the way the Run command starts it.
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QuelboEmbeddedPython &startedRuntime()
{
    QuelboEmbeddedPython &runner = QuelboEmbeddedPython::shared();
    if (!runner.isInitialized()) {
        if (qEnvironmentVariableIsEmpty("QUELBO_RESOURCES"))
            qputenv("QUELBO_RESOURCES", QByteArray(QUELBO_BINARY_DIR) + "/share/quelbo");
        runner.initializePython();
    }
    return runner;
}

QuelboEmbeddedPython::RunResult runScript(const QString &path, const QString &workingDirectory)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    QuelboRunConfiguration target;
    target.scriptPath = path;
    target.workingDirectoryPath = workingDirectory;
    QString prompts;
    QFuture<QuelboEmbeddedPython::RunResult> future = startedRuntime().runCode(
        QString::fromUtf8(file.readAll()), true, path, target, false, [](const QString &) {},
        [&prompts](const QString &prompt) {
            // A shipped script must not wait for typing: stop it at once.
            prompts += prompt;
            QuelboEmbeddedPython::shared().forceStop();
        });
    QDeadlineTimer deadline(60000);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!future.isFinished()) {
        ADD_FAILURE() << "timed out running " << qPrintable(path);
        std::abort();  // the interpreter is shared: a stuck run spoils every later test
    }
    EXPECT_TRUE(prompts.isEmpty()) << qPrintable(path) << " asked for input: " << qPrintable(prompts);
    return future.result();
}

} // namespace

TEST(ShippedScripts, EveryLessonAndExampleEndsWithStatusZero)
{
    const QString shipped = QStringLiteral(QUELBO_BINARY_DIR) + "/share/quelbo/Examples";
    const QStringList lessons = {
        QStringLiteral("L01_Output_and_Variables.py"), QStringLiteral("L02_Conditions.py"),
        QStringLiteral("L03_Loops.py"),                QStringLiteral("L04_Functions.py"),
        QStringLiteral("L05_Collections.py"),          QStringLiteral("L06_Files_and_Errors.py"),
    };
    const QStringList scripts = QDir(shipped).entryList({QStringLiteral("*.py")}, QDir::Files, QDir::Name);
    for (const QString &lesson : lessons)
        EXPECT_TRUE(scripts.contains(lesson)) << qPrintable(lesson) << " is not shipped";

    // Run in a scratch folder, so a script that writes files beside it
    // leaves nothing in the build tree.
    QTemporaryDir scratch;
    for (const QString &name : scripts) {
        SCOPED_TRACE(name.toStdString());
        const auto result = runScript(shipped + QLatin1Char('/') + name, scratch.path());
        ASSERT_TRUE(result) << qPrintable(embeddedPythonErrorMessage(result.error()));
        EXPECT_FALSE(result->stopped);
        EXPECT_EQ(result->exitStatus, 0) << qPrintable(result->stderrText);
        EXPECT_TRUE(result->stderrText.isEmpty()) << qPrintable(result->stderrText);
        EXPECT_FALSE(result->stdoutText.isEmpty()) << "a lesson shows its results";
    }
    EXPECT_TRUE(QDir(scratch.path()).isEmpty()) << "a script left files behind";
}
