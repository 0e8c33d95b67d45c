// The environment a language server's node runs in, as node itself reads it.
#include "libs/language_server/QuelboLanguageServerLaunch.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// The heap limit node reports, in MiB, when started in `environment`.
double heapLimitMiB(const QStringList &environment)
{
    QProcess node;
    node.setEnvironment(environment);
    node.start(QStandardPaths::findExecutable(QStringLiteral("node")),
               {QStringLiteral("-e"), QStringLiteral("process.stdout.write(String(require('v8').getHeapStatistics().heap_size_limit))")});
    if (!node.waitForFinished(30000) || node.exitCode() != 0)
        return -1;
    return node.readAllStandardOutput().toDouble() / (1024 * 1024);
}

// Node's limit is the old generation plus its young one (three halves'
// worth); either cap left out, or lost to larger options given before, shows
// in it.
TEST(LanguageServerLaunch, NodeRunsWithTheServersHeapAndYoungGenerationCapsOverLargerOnesGivenBefore)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()) << "the set-up installs node";
    const double capped = quelboLanguageServerHeapMiB + 3 * quelboLanguageServerSemiSpaceMiB;
    const struct {
        const char *name;
        QStringList given;
    } cases[] = {
        {"no options of its own", {QStringLiteral("PATH=/usr/bin:/bin")}},
        {"larger options given before",
         {QStringLiteral("PATH=/usr/bin:/bin"), QStringLiteral("NODE_OPTIONS=--max-old-space-size=4096 --max-semi-space-size=64")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const double limit = heapLimitMiB(quelboLanguageServerEnvironment(c.given));
        EXPECT_GE(limit, quelboLanguageServerHeapMiB);
        EXPECT_LE(limit, capped);
    }
}

} // namespace
