// quelbo-run: runs one Python file through the embedded runtime the way the
// run command does, printing output as it arrives and passing typed lines to
// the program's input(). For end-to-end checks without the window.
//
//   quelbo-run FILE.py [ARGS...]
//
// Exit status: the program's own, as python3.11 would give it (an uncaught
// exception gives 1, sys.exit(-1) gives 255); 1 when it could not run, 2 on
// bad usage.
#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "libs/utilities/QuelboFuture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quelbo"));
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: quelbo-run FILE.py [ARGS...]\n");
        return 2;
    }
    const QString path = QFileInfo(args.at(1)).absoluteFilePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "quelbo-run: cannot read %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return 2;
    }
    const QString code = QString::fromUtf8(file.readAll());

    QuelboEmbeddedPython &runner = QuelboEmbeddedPython::shared();
    // This tool is already a process of its own: the program runs in it.
    runner.setRunsUserCodeInProcess(true);
    // A project the Helper would run is run through it, as in the application.
    QuelboHelperClient helper;
    runner.setHelperBridge(QuelboEmbeddedPython::helperBridge(helper));
    runner.initializePython();
    if (!runner.isInitialized()) {
        std::fprintf(stderr, "quelbo-run: the embedded interpreter did not start (are the resources built?)\n");
        return 1;
    }

    // Typed lines go to the program as they come; a line typed before the
    // program asks waits in its input pipe.
    std::thread([&runner] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QString text = QString::fromStdString(line);
            QMetaObject::invokeMethod(&runner, [&runner, text] { runner.submitInput(text); }, Qt::QueuedConnection);
        }
    }).detach();

    QuelboRunConfiguration target;
    target.scriptPath = path;
    target.workingDirectoryPath = QDir::currentPath();
    target.arguments = args.mid(2);

    int status = 0;
    QuelboFuture::then(runner.runUserCode(
            code, path, target, true, QuelboRunProjectContext{},
            [](const QString &text) {
                const QByteArray bytes = text.toUtf8();
                std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
                std::fflush(stdout);
            },
            [](const QString &prompt) {
                // The program's own prompt, as a terminal would show it.
                const QByteArray bytes = (prompt.isEmpty() ? prompt : prompt + QLatin1Char(' ')).toUtf8();
                std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
                std::fflush(stdout);
            }),
        &app, [&status](const QuelboEmbeddedPython::ScriptResult &result) {
            if (!result) {
                std::fprintf(stderr, "quelbo-run: %s\n", qPrintable(result.error().message));
                status = 1;
            } else {
                if (!result->second.isEmpty()) {
                    const QByteArray bytes = result->second.toUtf8();
                    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
                }
                // A shell's reading: the code's low byte, or 128 and the signal.
                const auto end = result->exitStatus.value_or(QuelboExitStatus::exited(0));
                status = end.kind() == QuelboExitStatus::Kind::signal ? 128 + int(end.number()) : int(end.number()) & 0xFF;
            }
            // Queued: a run refused at once answers before the event loop runs.
            QTimer::singleShot(0, [status] { QCoreApplication::exit(status); });
        });
    app.exec();
    std::fflush(stdout);
    // The interpreter is never finalised; leave without running its teardown.
    std::_Exit(status);
}
