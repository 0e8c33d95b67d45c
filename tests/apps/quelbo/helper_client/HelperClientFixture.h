#pragma once

#include "apps/quelbo/helper_client/QuelboExternalHelperClient.h"
#include "support/FakeHelper.h"

#include <QFileInfo>

#include <gtest/gtest.h>

// A client whose transport reaches a fake Helper run by this test process.
class HelperClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.start());
        auto transport = std::make_shared<QuelboHelperXPCTransport>([this] {
            QuelboHelperEndpoint endpoint;
            endpoint.socketPath = fake.socketPath();
            endpoint.executablePath = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
            endpoint.startOnDemand = false;
            return endpoint;
        });
        client = std::make_unique<QuelboExternalHelperClient>(transport);
    }

    FakeHelper fake;
    std::unique_ptr<QuelboExternalHelperClient> client;
};
