#include "apps/quelbo/helper_client/QuelboHelperSocketTransport.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "support/TempHome.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST_F(TempHomeTest, InstalledHelperIsFoundWhereTheSettingSays)
{
    QuelboUserDefaults::standard().reload();
    auto endpoint = QuelboHelperXPCTransport::defaultEndpoint();
    EXPECT_EQ(endpoint.socketPath, QDir(home.runtimeDir()).filePath("com.quelbo.macOS.helper"));
    EXPECT_EQ(endpoint.executablePath, QDir(home.dataHome()).filePath("QuelboHelper/bin/quelbo-helper"));
    EXPECT_TRUE(endpoint.startOnDemand);

    QuelboUserDefaults::standard().setValue("Quelbo.Helper.ExecutablePath", "/opt/helper/quelbo-helper");
    EXPECT_EQ(QuelboHelperXPCTransport::defaultEndpoint().executablePath, "/opt/helper/quelbo-helper");
    QuelboUserDefaults::standard().remove("Quelbo.Helper.ExecutablePath");
}

} // namespace
