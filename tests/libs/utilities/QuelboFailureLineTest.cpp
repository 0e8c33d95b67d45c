#include "libs/utilities/QuelboFailureLine.h"
#include "libs/utilities/QuelboLog.h"
#include "libs/utilities/QuelboUtilitiesLogging.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *what;
    std::optional<int> exitStatus;
    const char *error;
    const char *line;
};

TEST(QuelboFailureLine, SaysWhatRanItsStatusAndTheFirstLineOfItsError)
{
    const Case cases[] = {
        {"git push", 128, "fatal: could not read from remote\nsecond line\n", "git push failed (exit status 128): fatal: could not read from remote"},
        {"pip list", std::nullopt, "  \n", "pip list failed"},
        {"docker start", 1, "", "docker start failed (exit status 1)"},
        // Only the first line, after the blank ones before it.
        {"git fetch", 1, "\n\nerror: one\nerror: two", "git fetch failed (exit status 1): error: one"},
        // What went wrong, not what the tool did first.
        {"pip install nothing-here", 1,
         "Looking in indexes: https://pypi.org/simple\nCollecting nothing-here\nERROR: No matching distribution found for nothing-here\n",
         "pip install nothing-here failed (exit status 1): ERROR: No matching distribution found for nothing-here"},
        {"git push", 128, "To /r.git\n ! [rejected] main -> main (fetch first)\nerror: failed to push some refs to '/r.git'\n",
         "git push failed (exit status 128): error: failed to push some refs to '/r.git'"},
        {"docker start", 1, "Error response from daemon: No such container: web", "docker start failed (exit status 1): Error response from daemon: No such container: web"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuelboFailureLine::text(QString::fromUtf8(c.what), c.exitStatus, QString::fromUtf8(c.error)),
                  QString::fromUtf8(c.line))
            << c.what;
}

TEST(QuelboFailureLine, NoCredentialReachesTheLine)
{
    const struct {
        const char *text;
        const char *cleaned;
    } cases[] = {
        {"fatal: unable to access 'https://alice:s3cret@example.com/r.git/'", "fatal: unable to access 'https://example.com/r.git/'"},
        {"http://token@127.0.0.1:8080/simple and ssh://bob:p@ss@host/x", "http://127.0.0.1:8080/simple and ssh://host/x"},
        {"Authorization: Bearer abc.def-ghi", "Authorization: Bearer ***"},
        {"sent bearer 0123456789abcdef to the index", "sent bearer *** to the index"},
        // No user information: unchanged, "@" in a path included.
        {"https://example.com/a@b and git@github.com:me/r.git", "https://example.com/a@b and git@github.com:me/r.git"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboFailureLine::withoutCredentials(QString::fromUtf8(c.text)), QString::fromUtf8(c.cleaned)) << c.text;
    EXPECT_FALSE(QuelboFailureLine::text(QStringLiteral("git clone https://u:hunter22@h/r"), 128,
                                         QStringLiteral("fatal: https://u:hunter22@h/r not found"))
                     .contains(QStringLiteral("hunter22")));
}

TEST(QuelboFailureLine, AChannelWritesItAtWarningLevel)
{
    QList<QuelboLogEntry> entries;
    ALog().setObserver([&entries](const QuelboLogEntry &entry) { entries.append(entry); });
    ALog(quelboUtilitiesLog()).failure(QStringLiteral("git pull"), 1, QStringLiteral("error: conflict"));
    ALog().setObserver(std::nullopt);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().level, QuelboLogLevel::warning);
    EXPECT_TRUE(entries.first().message.contains(QStringLiteral("git pull failed (exit status 1): error: conflict")));
}

} // namespace
