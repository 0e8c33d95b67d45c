#pragma once

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "support/FakeHelper.h"
#include "support/LogCapture.h" // readable QString values in failures
#include "support/TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <memory>

// A client whose transport reaches the Helper listening on socketPath.
inline std::unique_ptr<QuelboHelperClient> makePreferencesHelperClient(const QString &socketPath, const QString &executable)
{
    auto transport = std::make_shared<QuelboHelperSocketTransport>([socketPath, executable] {
        QuelboHelperEndpoint endpoint;
        endpoint.socketPath = socketPath;
        endpoint.executablePath = executable;
        endpoint.startOnDemand = false;
        return endpoint;
    });
    return std::make_unique<QuelboHelperClient>(transport);
}

inline std::unique_ptr<QuelboHelperClient> makePreferencesHelperClient(const FakeHelper &fake)
{
    return makePreferencesHelperClient(fake.socketPath(), QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
}

// The built quelbo-helper on a socket in the temporary home's runtime folder.
class BuiltHelper {
public:
    explicit BuiltHelper(const TempHome &home) : socket_(QDir(home.runtimeDir()).filePath(QStringLiteral("helper.sock"))) {}
    ~BuiltHelper()
    {
        client_.reset();
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    static QString executable() { return QFileInfo(QStringLiteral(QUELBO_BINARY_DIR "/bin/quelbo-helper")).canonicalFilePath(); }

    bool start()
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(executable(), {QStringLiteral("--socket"), socket_});
        if (!process_.waitForStarted(10000))
            return false;
        client_ = makePreferencesHelperClient(socket_, executable());
        return QTest::qWaitFor([this] { return client_->status().has_value(); }, 20000);
    }
    QuelboHelperClient &client() { return *client_; }
    qint64 pid() const { return process_.processId(); }

private:
    QString socket_;
    QProcess process_;
    std::unique_ptr<QuelboHelperClient> client_;
};

// Waits until a refresh of model that has started (or is about to start in
// this event-loop turn) has ended.
template <typename Model>
bool refreshEnds(Model &model, int ms = 20000)
{
    bool started = model.state().isRefreshing;
    QMetaObject::Connection watch = QObject::connect(&model, &Model::changed, [&] { started = started || model.state().isRefreshing; });
    const bool ended = QTest::qWaitFor([&] { return started && !model.state().isRefreshing; }, ms);
    QObject::disconnect(watch);
    return ended;
}

// Turns the event loop until condition holds.
inline bool eventually(const std::function<bool()> &condition, int ms = 20000)
{
    return QTest::qWaitFor(condition, ms);
}
