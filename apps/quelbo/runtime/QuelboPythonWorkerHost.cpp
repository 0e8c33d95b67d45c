/*
 * Serves run requests from one pipe and writes framed replies to another. A read notifier drains
 * the request pipe into a buffer, whole frames are dispatched to the process's shared interpreter,
 * and the run's callbacks send output, prompts and the result back through a single write path.
 * The end of either pipe, or a hard error on it, ends the process at once.
 */
#include "QuelboPythonWorkerHost.h"

#include "QuelboEmbeddedPython.h"
#include "QuelboPythonWorkerFrames.h"
#include "libs/utilities/QuelboFuture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace Frames = QuelboPythonWorkerFrames;

// The read end is made non-blocking because readRequests reads until EAGAIN; on a blocking
// descriptor its last read would hold the event loop.
QuelboPythonWorkerHost::QuelboPythonWorkerHost(int readFd, int writeFd, QObject *parent)
    : QObject(parent), readFd_(readFd), writeFd_(writeFd)
{
    ::fcntl(readFd_, F_SETFL, ::fcntl(readFd_, F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(readFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuelboPythonWorkerHost::readRequests);
}

QuelboPythonWorkerHost::~QuelboPythonWorkerHost()
{
    ::close(readFd_);
    ::close(writeFd_);
}

void QuelboPythonWorkerHost::readRequests()
{
    char chunk[1 << 16];
    for (;;) {
        // Zero means the other end closed the pipe. It falls through to the exit below, as a hard
        // error does, before the frames gathered in this pass are dispatched.
        const ssize_t n = ::read(readFd_, chunk, sizeof chunk);
        if (n > 0) {
            buffer_.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Drained for now. A partial frame stays in buffer_ until the notifier fires again.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // The window is gone: nobody is left to see this process's runs.
        std::_Exit(0);
    }
    QuelboEmbeddedPython &runner = QuelboEmbeddedPython::shared();
    for (const Frames::Frame &frame : Frames::takeFrames(buffer_)) {
        switch (frame.kind) {
        case Frames::Kind::run: startRun(frame.payload); break;
        case Frames::Kind::input: runner.submitInput(QString::fromUtf8(frame.payload)); break;
        case Frames::Kind::stop: runner.forceStop(); break;
        default: break;
        }
    }
}

// A payload that is not a JSON object reads as an empty one, so its code is the empty string. An
// absent scriptPath stays unset, while a present one that is not a string becomes an empty path.
void QuelboPythonWorkerHost::startRun(const QByteArray &payload)
{
    const QJsonObject request = QJsonDocument::fromJson(payload).object();
    std::optional<QString> scriptPath;
    if (request.contains(QLatin1String("scriptPath")))
        scriptPath = request.value(QLatin1String("scriptPath")).toString();
    std::optional<QuelboRunConfiguration> configuration;
    if (request.value(QLatin1String("configuration")).isObject()) {
        // A configuration that does not decode is dropped and the run goes on without one.
        if (auto decoded = QuelboRunConfiguration::fromJson(request.value(QLatin1String("configuration")).toObject()))
            configuration = *decoded;
    }
    QuelboEmbeddedPython &runner = QuelboEmbeddedPython::shared();
    // A tool's script runs as tools do in-process: output to files, read at the end.
    const bool tool = request.value(QLatin1String("tool")).toBool();
    const auto onOutput = [this](const QString &text) { send(char(Frames::Kind::output), text.toUtf8()); };
    const auto onPrompt = [this](const QString &prompt) {
        const QJsonObject record{{QStringLiteral("prompt"), prompt}, {QStringLiteral("written"), QuelboEmbeddedPython::shared().promptAsWritten()}};
        send(char(Frames::Kind::prompt), QJsonDocument(record).toJson(QJsonDocument::Compact));
    };
    QuelboFuture::then(runner.runCode(request.value(QLatin1String("code")).toString(), !tool, scriptPath, configuration,
                                      false, tool ? QuelboEmbeddedPython::TextCallback() : onOutput,
                                      tool ? QuelboEmbeddedPython::TextCallback() : onPrompt),
                       this, [this, tool](const QuelboEmbeddedPython::RunResult &result) {
                           // The end frame goes last, since it closes the run for the reader. A
                           // tool had no live callbacks, so its whole output is sent here first,
                           // in one frame. A failed run sends an end frame alone, with the error
                           // number and detail.
                           QJsonObject end;
                           if (!result) {
                               end.insert(QStringLiteral("error"), int(result.error().error));
                               end.insert(QStringLiteral("detail"), result.error().detail);
                           } else {
                               if (tool && !result->stdoutText.isEmpty())
                                   send(char(Frames::Kind::output), result->stdoutText.toUtf8());
                               send(char(Frames::Kind::standardError), result->stderrText.toUtf8());
                               if (result->exitStatus)
                                   end.insert(QStringLiteral("exitStatus"), *result->exitStatus);
                               end.insert(QStringLiteral("stopped"), result->stopped);
                           }
                           send(char(Frames::Kind::end), QJsonDocument(end).toJson(QJsonDocument::Compact));
                       });
}

// A pipe may take only part of a frame, so the rest is written before returning; a frame cut short
// would make the reader take later bytes for a header. If 65536 of 100000 bytes go out, the next
// write starts at 65536 with 34464 left.
void QuelboPythonWorkerHost::send(char kind, QByteArrayView payload)
{
    const QByteArray frame = Frames::encode(Frames::Kind(kind), payload);
    qsizetype written = 0;
    while (written < frame.size()) {
        const ssize_t n = ::write(writeFd_, frame.constData() + written, size_t(frame.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            std::_Exit(0);  // the window is gone
        written += n;
    }
}
