// The developer tool quelbo-run, end to end as a separate process.
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Runs the built quelbo-run binary as a child process and checks what a shell user would see: its
// exit code, standard output and standard error. The scripts are written to a temporary folder and
// closed before the tool starts, so their bytes are on disk when it reads them. A program's own
// status is passed on, 1 stands for an uncaught exception or a refused run, and 2 for a script
// that cannot be read. The last test does not start the tool but inspects the libraries it is
// linked to.
TEST(QuelboRunTool, RunsAFileWithArgumentsInputAndATraceback)
{
    QTemporaryDir dir;
    const QString script = dir.filePath("greet.py");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("import sys\n"
               "print('args', sys.argv[1:])\n"
               "name = input('Name: ')\n"
               "print('Hello', name)\n"
               "raise RuntimeError('boom')\n");
    file.close();

    QProcess tool;
    tool.setWorkingDirectory(dir.path());
    tool.start(QString(QUELBO_BINARY_DIR) + "/bin/quelbo-run", {script, "one", "two"});
    ASSERT_TRUE(tool.waitForStarted(10000));
    tool.write("Ada\n");
    // End of file follows the buffered line, so a script that asked for more input would get an
    // EOFError instead of waiting for the timeout.
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(60000));
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_EQ(tool.exitCode(), 1) << qPrintable(err);  // the uncaught exception's status
    EXPECT_TRUE(out.contains("args ['one', 'two']\n")) << qPrintable(out);
    EXPECT_TRUE(out.contains("Hello Ada\n")) << qPrintable(out);
    // The raise is on the fifth line of the script written above, and the traceback must name the
    // file by the path given on the command line.
    EXPECT_TRUE(err.contains(QString("File \"%1\", line 5, in <module>").arg(script))) << qPrintable(err);
    EXPECT_TRUE(err.contains("RuntimeError: boom")) << qPrintable(err);
}

TEST(QuelboRunTool, ExitsWithTheProgramsStatus)
{
    QTemporaryDir dir;
    const struct {
        const char *code;
        // Unix keeps the low eight bits of an exit status, so sys.exit(-1) arrives as 255.
        int status;
    } cases[] = {{"print('ok')\n", 0}, {"import sys\nsys.exit(3)\n", 3}, {"import sys\nsys.exit(-1)\n", 255}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const QString script = dir.filePath("status.py");
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.code);
        file.close();
        QProcess tool;
        tool.start(QString(QUELBO_BINARY_DIR) + "/bin/quelbo-run", {script});
        tool.closeWriteChannel();
        ASSERT_TRUE(tool.waitForFinished(60000));
        // exitCode() has a meaning only after a normal end, so a crash is ruled out separately.
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tool.exitCode(), c.status) << tool.readAllStandardError().toStdString();
    }
}

TEST(QuelboRunTool, MissingFileIsAUsageError)
{
    QProcess tool;
    tool.start(QString(QUELBO_BINARY_DIR) + "/bin/quelbo-run", {"/nonexistent/script.py"});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(tool.readAllStandardError()).contains("cannot read"));
}

TEST(QuelboRunTool, WithoutItsPythonFilesTheRunIsRefused)
{
    // A resource folder with everything but python/: the interpreter starts,
    // and the run is refused with the missing file's name, not a crash.
    const QDir resources(QString(QUELBO_BINARY_DIR) + "/share/quelbo");
    QTemporaryDir broken;
    for (const QString &entry : resources.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry == "python")
            continue;
        ASSERT_TRUE(QFile::link(resources.filePath(entry), broken.filePath(entry)));
    }
    QTemporaryDir dir;
    const QString script = dir.filePath("hello.py");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("print('hello')\n");
    file.close();

    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The rest of the environment is inherited; only the resource folder differs from an ordinary
    // run.
    environment.insert("QUELBO_RESOURCES", broken.path());
    tool.setProcessEnvironment(environment);
    tool.start(QString(QUELBO_BINARY_DIR) + "/bin/quelbo-run", {script});
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(60000));
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 1);
    // The expected text stops after the folder, so it holds whichever file in python/ is asked for
    // first.
    EXPECT_TRUE(err.contains(QString("quelbo-run: Python cannot run programs: Quelbo's Python file %1/python/")
                                 .arg(broken.path())))
        << qPrintable(err);
    EXPECT_FALSE(tool.readAllStandardOutput().contains("hello"));
}

// The tool needs the runtime only: nothing of the web engine may be loaded
// with it (that library also replaces some C library functions).
TEST(QuelboRunTool, LoadsNoWebEngine)
{
    QProcess readelf;
    readelf.start("readelf", {"-d", QString(QUELBO_BINARY_DIR) + "/bin/quelbo-run"});
    ASSERT_TRUE(readelf.waitForFinished(60000));
    ASSERT_EQ(readelf.exitCode(), 0);
    const QString needed = QString::fromUtf8(readelf.readAllStandardOutput());
    // Guards the two checks below: empty readelf output would satisfy them without proving
    // anything.
    ASSERT_TRUE(needed.contains("libQt6Core")) << qPrintable(needed);
    EXPECT_FALSE(needed.contains("WebEngine")) << qPrintable(needed);
    EXPECT_FALSE(needed.contains("Qt6Widgets")) << qPrintable(needed);
}
