#pragma once

#include "apps/quelbo/assistant/core/QuelboAssistantFailure.h"
#include "support/LogCapture.h" // also prints QString values in failures
#include "support/TestHttpServer.h"

#include <QFile>
#include <QFuture>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

// Waits for a future while the event loop runs (the providers answer
// through it); a future that never finishes fails the test instead of
// hanging it.
template <class T>
T awaitResult(QFuture<T> future, std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    const bool finished = QTest::qWaitFor([&] { return future.isFinished(); }, int(limit.count()));
    EXPECT_TRUE(finished) << "the operation did not finish";
    EXPECT_FALSE(future.isCanceled());
    if (!finished || future.isCanceled() || future.resultCount() == 0)
        return T(std::unexpected(QuelboAssistantFailure(QuelboAssistantTransportError{-1, QStringLiteral("no result")})));
    return future.result();
}

// The provider error of a failed result (an empty error when it is another kind).
template <class T>
QuelboAssistantProviderError providerError(const QuelboAssistantResult<T> &result)
{
    if (result)
        return {};
    if (const auto *error = std::get_if<QuelboAssistantProviderError>(&result.error()))
        return *error;
    return {};
}

inline QByteArray testData(const QString &name)
{
    QFile file(QStringLiteral(QUELBO_TEST_DATA_DIR "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// JSON documents compared as values, so key order and spacing do not matter.
inline void expectSameJson(const QByteArray &actual, const QByteArray &expected)
{
    const QJsonDocument a = QJsonDocument::fromJson(actual);
    const QJsonDocument e = QJsonDocument::fromJson(expected);
    ASSERT_FALSE(e.isNull()) << "the golden JSON does not parse";
    EXPECT_EQ(a, e) << "actual:   " << actual.toStdString() << "\nexpected: " << e.toJson(QJsonDocument::Compact).toStdString();
}

// A streamed body cut into the given pieces, `delayMs` apart.
inline TestHttpServer::Response chunked(QList<QByteArray> chunks, int delayMs = 0, int status = 200)
{
    TestHttpServer::Response response;
    response.status = status;
    response.chunks = std::move(chunks);
    response.chunkDelayMs = delayMs;
    return response;
}
