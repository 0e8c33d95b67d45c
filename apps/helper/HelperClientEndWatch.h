#pragma once

#include "apps/helper/HelperClientProcess.h"

#include <chrono>
#include <functional>
#include <memory>

// Watches the processes of clients whose connections ended, all on one
// thread, to learn which of them are gone: a client that was killed ends a
// moment after its socket closes. However many connections come and go, this
// costs one thread and one descriptor per watched process.
class HelperClientEndWatch {
public:
    using Ended = std::function<void(HelperClientProcess::Id)>;

    // `livedOn` is called for a client whose process outlived its wait: it
    // only dropped its connection and comes back for what it started.
    explicit HelperClientEndWatch(Ended ended, Ended livedOn = {});
    // Once this returns, `ended` is not called any more.
    ~HelperClientEndWatch();
    HelperClientEndWatch(const HelperClientEndWatch &) = delete;
    HelperClientEndWatch &operator=(const HelperClientEndWatch &) = delete;

    // Calls `ended` once if the process behind the pidfd (which the caller
    // keeps) ends within `wait`. A client already watched is watched on, until
    // the later of the two times.
    void watch(HelperClientProcess::Id client, int pidfd, std::chrono::milliseconds wait);

    struct State;

private:
    std::shared_ptr<State> state_;
};
