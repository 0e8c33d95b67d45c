#pragma once

#include "FakeHelperClient.h"
#include "libs/utilities/QuelboJson.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using Code = QuelboExternalHelperErrorCode;
using Error = QuelboExternalHelperError;
using Client = QuelboHelperClient;

// A request body as the object it holds (empty when it holds none).
inline QJsonObject json(const QByteArray &bytes)
{
    return QuelboJson::parseObject(bytes).value_or(QJsonObject());
}

using QuelboJson::encode;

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
