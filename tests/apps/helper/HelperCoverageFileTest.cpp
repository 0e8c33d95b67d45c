/*
 * Runs coverage on one script of a temporary project through the Helper's client and checks the
 * report it hands back. The first call must succeed and yield a JSON report, which is parsed down
 * to the entry of that script; the second names a file outside the project and must yield an error
 * instead of a result.
 */
#include "StandInHelper.h"

#include "apps/quelbo/helper_client/QuelboHelperRunClient.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Coverage of the current file alone, without pytest: the lines it ran and
// the branch it did not take.
TEST(HelperCoverageFile, TheCurrentFileIsMeasuredOnItsOwn)
{
    StandInHelper helper;
    ASSERT_TRUE(helper.start());
    const QString project = makeProject(helper.home.path(), QStringLiteral("proj"),
                                        {{QStringLiteral("tools/script.py"), QStringLiteral("import sys\n"
                                                                                            "if len(sys.argv) > 5:\n"
                                                                                            "    print('many')\n"
                                                                                            "print('done')\n")},
                                         {QStringLiteral("other.py"), QStringLiteral("x = 1\n")}});
    const QUrl file = QUrl::fromLocalFile(QDir(project).filePath(QStringLiteral("tools/script.py")));
    auto result = helper.client().runs().runCoverage(QUrl::fromLocalFile(project), file, false, std::nullopt);
    ASSERT_TRUE(result.has_value()) << quelboExternalHelperErrorMessage(result.error()).toStdString();
    EXPECT_EQ(result->exitCode, 0) << result->output.toStdString();
    EXPECT_TRUE(result->output.contains(QStringLiteral("done")));
    ASSERT_TRUE(result->coverageJSON.has_value());
    const QJsonObject files = QJsonDocument::fromJson(result->coverageJSON->toUtf8()).object().value(QStringLiteral("files")).toObject();
    const QJsonObject script = files.value(QStringLiteral("tools/script.py")).toObject();
    // Entries are keyed by the path relative to the project. A missing key would give an empty
    // object here, so this stops with the whole report printed before the line lists are compared.
    ASSERT_FALSE(script.isEmpty()) << result->coverageJSON->toStdString();
    EXPECT_EQ(script.value(QStringLiteral("executed_lines")).toArray(), (QJsonArray{1, 2, 4}));
    EXPECT_EQ(script.value(QStringLiteral("missing_lines")).toArray(), QJsonArray{3});

    // A file outside the project is refused before anything runs.
    auto outside = helper.client().runs().runCoverage(QUrl::fromLocalFile(project), QUrl::fromLocalFile(helper.home.path() + QStringLiteral("/x.py")),
                                               false, std::nullopt);
    EXPECT_FALSE(outside.has_value());
}

} // namespace
