#include "apps/quelbo/foundation/QuelboCheckerStatusText.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
namespace Text = QuelboCheckerStatusText;

TEST(CheckerStatusText, CountsTheSecondsOfAWait)
{
    const struct {
        std::chrono::milliseconds taken;
        const char *text;
    } cases[] = {
        {0ms, "Analysing project\u2026"},
        {999ms, "Analysing project\u2026"},
        {1s, "Analysing project\u2026 1 s"},
        {8s + 900ms, "Analysing project\u2026 8 s"},
        {59s, "Analysing project\u2026 59 s"},
        {60s, "Analysing project\u2026 1 min 0 s"},
        {125s, "Analysing project\u2026 2 min 5 s"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Text::analysing(c.taken).toStdString(), c.text) << c.taken.count();
}

TEST(CheckerStatusText, AWaitingRequestSaysWhatItWaitsFor)
{
    const struct {
        const char *feature;
        bool analysing;
        const char *text;
    } cases[] = {
        {"definition", false, "Waiting for the checker\u2026 3 s"},
        {"hover", true, "Waiting for the checker\u2026 3 s\n\nThe checker is analysing the project first."},
        {"references", false, "Searching for references\u2026 3 s"},
        {"references", true, "Searching for references\u2026 3 s\n\nThe checker is analysing the project first."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Text::waiting(QString::fromLatin1(c.feature), 3s, c.analysing).toStdString(), c.text) << c.feature;
    EXPECT_EQ(Text::checking(QStringLiteral("app.py"), 4s), QStringLiteral("Checking app.py\u2026 4 s"));
    EXPECT_EQ(Text::checkedAtLastSave(QStringLiteral("app.py")), QStringLiteral("app.py \u00b7 checked at last save"));
}
