#pragma once

#include "apps/helper/HelperClientProcess.h"
#include "apps/helper/HelperReply.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// What the Helper does after it has answered a maintenance command.
enum class HelperShutdownMode { none, stop, restart, uninstall };

// Dispatches one request by its path to the service that answers it.
class HelperRequestRouter {
public:
    static constexpr const char *version = "0.6.0";

    // Called (after the reply is on its way) when a command asks the Helper
    // to go away.
    explicit HelperRequestRouter(std::function<void(HelperShutdownMode)> shutdown);

    HelperReply handle(const QString &method, const QString &path, const QByteArray &body);
    // The refusal of a request from its method, path and body's size alone,
    // before the body is decoded or parsed: 404 for a path the Helper does
    // not know, 405 for another method than the route's, 413 for a body
    // larger than the route takes. Absent when it must be read.
    static std::optional<HelperReply> refusalBeforeBody(const QString &method, const QString &path, qsizetype bodySize);

    // The client process has gone: ends everything it started.
    void clientEnded(HelperClientProcess::Id client);

    // The Helper's own folder ($XDG_DATA_HOME/QuelboHelper).
    static QString installFolder();

private:
    HelperReply status();
    HelperReply technicalStatus();
    HelperReply setMCPEnabled(const QJsonObject &body);
    HelperReply restart();
    HelperReply uninstall();

    std::function<void(HelperShutdownMode)> shutdown_;
    qint64 startedAt_;
};
