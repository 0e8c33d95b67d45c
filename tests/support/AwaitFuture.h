#pragma once

#include <QFuture>
#include <QTest>

#include <gtest/gtest.h>

// A test's wait for a future that the main thread's event loop fulfils (the
// Secret Service answers through it): the loop keeps turning meanwhile.
template <class T>
T awaitFuture(QFuture<T> future, int timeoutMs = 30000)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs));
    if constexpr (!std::is_void_v<T>)
        return future.result();
}
