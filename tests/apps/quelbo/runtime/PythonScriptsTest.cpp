// The Python files the runtime reads from share/quelbo/python/.
#include "apps/quelbo/runtime/QuelboPythonScripts.h"
#include "libs/platform/QuelboResources.h"
#include "libs/utilities/QuelboLog.h"

#include <QStringList>

#include <gtest/gtest.h>

// Asks twice for a script that does not exist while collecting error-level log entries, so both
// requests must fail with the same message although the log receives just one entry.
TEST(PythonScripts, AMissingFileGivesItsPathAndIsLoggedOnce)
{
    QStringList errors;
    ALog().setObserver([&errors](const QuelboLogEntry &entry) {
        if (entry.level == QuelboLogLevel::error)
            errors.append(entry.message);
    });
    const auto first = QuelboPythonScripts::source(QStringLiteral("quelbo_not_shipped.py"));
    const auto again = QuelboPythonScripts::source(QStringLiteral("quelbo_not_shipped.py"));
    // The observer refers to the local list, so it is removed before the first ASSERT, which can
    // leave the test early.
    ALog().setObserver(std::nullopt);

    ASSERT_FALSE(first);
    EXPECT_EQ(first.error(), QStringLiteral("Quelbo's Python file %1 could not be read: No such file or directory")
                                 .arg(QuelboResources::path(QStringLiteral("python/quelbo_not_shipped.py"))));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), first.error());
    EXPECT_EQ(errors, QStringList{first.error()});
}
