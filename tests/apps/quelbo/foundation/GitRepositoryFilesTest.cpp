#include "apps/quelbo/foundation/QuelboGitRepositoryFiles.h"

#include <gtest/gtest.h>

using namespace QuelboGitRepositoryFiles;

TEST(GitRepositoryFiles, HeadNamesTheBranchOrTheShortHash)
{
    EXPECT_EQ(branchFromHead(QStringLiteral("ref: refs/heads/main\n")), QStringLiteral("main"));
    EXPECT_EQ(branchFromHead(QStringLiteral("ref: refs/heads/feature/login")), QStringLiteral("feature/login"));
    EXPECT_EQ(branchFromHead(QStringLiteral("0123456789abcdef0123456789abcdef01234567\n")), QStringLiteral("detached at 0123456"));
    EXPECT_TRUE(isDetachedHead(QStringLiteral("0123456789abcdef0123456789abcdef01234567\n")));
    EXPECT_FALSE(isDetachedHead(QStringLiteral("ref: refs/heads/main\n")));
    EXPECT_FALSE(isDetachedHead(QString()));
    EXPECT_EQ(branchFromHead(QString()), QString());
    EXPECT_EQ(headBranch(QStringLiteral("/nonexistent/project")), QStringLiteral("\u2014"));
}

TEST(GitRepositoryFiles, OriginWinsElseTheFirstRemoteWithAURL)
{
    struct Case {
        const char *config;
        std::optional<const char *> url;
    };
    const Case cases[] = {
        {"[remote \"upstream\"]\n\turl = https://u.example/r.git\n[remote \"origin\"]\n\turl = https://o.example/r.git\n",
         "https://o.example/r.git"},
        {"[remote \"upstream\"]\n\turl = https://u.example/r.git\n", "https://u.example/r.git"},
        {"url = https://loose.example/r.git\n[branch \"main\"]\n\turl = https://b.example/r.git\n", std::nullopt},
        {"[remote \"origin\"]\n\turl =\n\turl = git@o.example:r.git\n", "git@o.example:r.git"},
        {"[remote \"origin\"]\n\tURL = https://caps.example/r.git\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto url = remoteURLFromConfig(QString::fromUtf8(c.config));
        if (c.url)
            EXPECT_EQ(url, QString::fromUtf8(*c.url)) << c.config;
        else
            EXPECT_FALSE(url.has_value()) << c.config;
    }
}

TEST(GitRepositoryFiles, CredentialsNeverReachTheShownRemote)
{
    EXPECT_EQ(displayableRemoteURL(QStringLiteral("https://user:secret@example.com/r.git")), QStringLiteral("https://example.com/r.git"));
    EXPECT_EQ(displayableRemoteURL(QStringLiteral("https://ghp_token@github.com/o/r.git")), QStringLiteral("https://github.com/o/r.git"));
    EXPECT_EQ(displayableRemoteURL(QStringLiteral("ssh://git:pw@example.com/r.git")), QStringLiteral("ssh://git@example.com/r.git"));
    EXPECT_EQ(displayableRemoteURL(QStringLiteral("ssh://git@example.com/r.git")), QStringLiteral("ssh://git@example.com/r.git"));
    EXPECT_EQ(displayableRemoteURL(QStringLiteral("git@github.com:o/r.git")), QStringLiteral("git@github.com:o/r.git"));
}

TEST(GitRepositoryFiles, CredentialsInsideMessagesAreRemovedToo)
{
    EXPECT_EQ(displayableRemoteText(QStringLiteral("fatal: repository 'https://me:tok@example.com/r.git/' not found\n")),
              QStringLiteral("fatal: repository 'https://example.com/r.git/' not found\n"));
    EXPECT_EQ(displayableRemoteText(QStringLiteral("from ssh://git:pw@a.example/x and https://t@b.example/y")),
              QStringLiteral("from ssh://git@a.example/x and https://b.example/y"));
    EXPECT_EQ(displayableRemoteText(QStringLiteral("no address here")), QStringLiteral("no address here"));
}
