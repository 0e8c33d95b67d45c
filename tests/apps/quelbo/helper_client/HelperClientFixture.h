#pragma once

#include "FakeHelperClient.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using Code = QuelboExternalHelperErrorCode;
using Error = QuelboExternalHelperError;
using Client = QuelboHelperClient;

inline QJsonObject json(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

inline QByteArray encode(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A client whose transport reaches a fake Helper run by this test process.
class HelperClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.start());
        client = makeFakeHelperClient(fake);
    }
    void TearDown() override
    {
        // Routes capture the test's own members, which go before the fake:
        // no request still on its way (a background close) may reach them.
        fake.kill();
    }

    FakeHelper fake;
    std::unique_ptr<QuelboHelperClient> client;
};
