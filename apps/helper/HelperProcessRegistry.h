#pragma once

#include "apps/helper/HelperClientProcess.h"

#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>

class QuelboChildProcess;

// The processes that run for a request identifier, so that a stop naming the
// identifier reaches them. A stop that arrives before its request has started
// a process is kept for a short while and applied when the process comes.
// Each process is also kept under the client whose request started it, so
// that the client's end stops it.
class HelperProcessRegistry {
public:
    static HelperProcessRegistry &shared();

    // Registers the process under the identifier (an empty one registers it
    // only under its client). Returns false when a stop for it was already
    // asked, or its client has gone: the process has then been stopped.
    bool attach(const QString &requestID, const std::shared_ptr<QuelboChildProcess> &process);
    void detach(const QString &requestID, const std::shared_ptr<QuelboChildProcess> &process);
    // True when a stop for the identifier was asked (before or while it ran).
    bool isStopRequested(const QString &requestID);
    void forget(const QString &requestID);

    struct StopResult {
        bool stopped = false;
        bool queued = false;
    };
    StopResult stop(const QString &requestID);
    void stopAll();
    // Stops every process started for the client's requests.
    void stopOwnedBy(HelperClientProcess::Id client);

    qint64 queuedCancellationCount();

    // How long an early stop waits for its request.
    static constexpr std::chrono::seconds queuedStopLifetime{30};

private:
    void expireQueued();

    std::mutex lock_;
    std::multimap<QString, std::weak_ptr<QuelboChildProcess>> running_;
    std::map<QString, std::chrono::steady_clock::time_point> stopRequested_;
    std::multimap<HelperClientProcess::Id, std::weak_ptr<QuelboChildProcess>> owned_;
};
