/*
 * Checks where the default endpoint points: the socket lies in the runtime directory, and the
 * executable in the data directory unless a setting names another path.
 */
#include "apps/quelbo/helper_client/QuelboHelperSocketTransport.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "support/TempHome.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST_F(TempHomeTest, InstalledHelperIsFoundWhereTheSettingSays)
{
    // The store is shared, so it is read afresh for this test's temporary home.
    QuelboSettingsStore::standard().reload();
    auto endpoint = QuelboHelperSocketTransport::defaultEndpoint();
    EXPECT_EQ(endpoint.socketPath, QDir(home.runtimeDir()).filePath("com.quelbo.macOS.helper"));
    EXPECT_EQ(endpoint.executablePath, QDir(home.dataHome()).filePath("QuelboHelper/bin/quelbo-helper"));
    EXPECT_TRUE(endpoint.startOnDemand);

    QuelboSettingsStore::standard().setValue("Quelbo.Helper.ExecutablePath", "/opt/helper/quelbo-helper");
    EXPECT_EQ(QuelboHelperSocketTransport::defaultEndpoint().executablePath, "/opt/helper/quelbo-helper");
    // Removed so that the override does not stay behind in the shared store.
    QuelboSettingsStore::standard().remove("Quelbo.Helper.ExecutablePath");
}

} // namespace
