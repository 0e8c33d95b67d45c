#include "StandInHelper.h"

#include "libs/helper_protocol/QuelboHelperSocket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QThread>

#include <unistd.h>

bool waitUntil(const std::function<bool()> &condition, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        if (condition())
            return true;
        QThread::msleep(25);
    }
    return condition();
}

bool processEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

qint64 waitForPidFile(const QString &path)
{
    qint64 pid = 0;
    waitUntil([&] {
        QFile file(path);
        pid = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
        return pid > 0;
    });
    return pid;
}

QString makeProject(const QString &root, const QString &name, const QMap<QString, QString> &files)
{
    const QString folder = QDir(root).filePath(name);
    QDir().mkpath(folder);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = QDir(folder).filePath(it.key());
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(it.value().toUtf8());
    }
    return folder;
}

int runProgram(const QString &program, const QStringList &arguments, const QString &directory, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!directory.isEmpty())
        process.setWorkingDirectory(directory);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return -1;
    if (output)
        *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

StandInHelper::StandInHelper()
{
    QuelboHelperEndpoint endpoint;
    endpoint.socketPath = socketPath();
    endpoint.executablePath = executable();
    endpoint.startOnDemand = false;
    auto transport = std::make_shared<QuelboHelperXPCTransport>([endpoint] { return endpoint; });
    client_ = std::make_unique<QuelboExternalHelperClient>(std::move(transport));
}

StandInHelper::~StandInHelper()
{
    client_.reset();
    stop();
}

QString StandInHelper::executable()
{
    return QFileInfo(QStringLiteral(QUELBO_BINARY_DIR "/bin/quelbo-helper")).canonicalFilePath();
}

QString StandInHelper::socketPath() const
{
    return QDir(home.runtimeDir()).filePath(QStringLiteral("sock"));
}

bool StandInHelper::start()
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(executable(), {QStringLiteral("--socket"), socketPath()});
    if (!process_.waitForStarted(10000))
        return false;
    return waitUntil([this] {
        auto fd = QuelboHelperSocket::connectTo(socketPath());
        if (!fd)
            return false;
        ::close(*fd);
        return true;
    });
}

void StandInHelper::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

StandInHelper::Reply StandInHelper::post(const QString &path, const QJsonObject &body, double timeout)
{
    const auto result = client_->send(client_->makeJsonRequest(path, QStringLiteral("POST"), body, timeout));
    if (!result) {
        ADD_FAILURE() << "transport failed for " << path.toStdString() << ": "
                      << quelboExternalHelperErrorMessage(result.error()).toStdString();
        return {};
    }
    return {result->response.statusCode, QJsonDocument::fromJson(result->body).object()};
}

QList<QJsonObject> expectRepliesAreRecords(StandInHelper &helper, const QList<RecordCase> &cases)
{
    QList<QJsonObject> replies;
    for (const RecordCase &c : cases) {
        const auto reply = helper.post(c.path, c.body, 60);
        EXPECT_EQ(reply.status, 200) << c.path.toStdString();
        EXPECT_EQ(reply.body, c.throughRecord(reply.body))
            << c.path.toStdString() << ": " << QJsonDocument(reply.body).toJson().toStdString();
        replies.append(reply.body);
    }
    return replies;
}
