#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// The worker process's side of the pipe protocol: reads requests from the
// window, runs them through the embedded interpreter of this process exactly
// as the window's own runs went (QuelboEmbeddedPython::runCode), and sends
// back output, prompts and the end of each run. When the window goes away
// (the request pipe ends), the process ends.
class QuelboPythonWorkerHost : public QObject {
    Q_OBJECT
public:
    // readFd and writeFd are the protocol pipes; the host owns them.
    QuelboPythonWorkerHost(int readFd, int writeFd, QObject *parent = nullptr);
    ~QuelboPythonWorkerHost() override;

private:
    void readRequests();
    void startRun(const QByteArray &payload);
    void send(char kind, QByteArrayView payload);

    int readFd_ = -1;
    int writeFd_ = -1;
    QSocketNotifier *notifier_ = nullptr;
    QByteArray buffer_;
};
