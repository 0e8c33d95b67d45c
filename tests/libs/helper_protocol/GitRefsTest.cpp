/*
 * Checks two yes-or-no rules for text that ends up in a git command: which names a new branch may
 * have and which addresses may be cloned. Both tests walk a table of inputs with expected answers
 * and share no state. A failing row prints its input and the loop goes on to the next one.
 */
#include "libs/helper_protocol/QuelboHelperGitRefs.h"

#include <gtest/gtest.h>

using namespace QuelboHelperGitRefs;

TEST(GitRefs, NewBranchNamesFollowGitsRules)
{
    // Dots and slashes are judged by position: "release-1.2" passes, while "a.", "a..b" and
    // "a/.hidden" fail. A leading dash fails because git would read the name as an option.
    const std::pair<const char *, bool> rows[] = {
        {"feature", true},
        {"feature/login-form", true},
        {"release-1.2", true},
        {"fix_42", true},
        {"caf\xc3\xa9", true},
        {"", false},
        {"-f", false},
        {"--orphan=wipe", false},
        {"HEAD", false},
        {"@", false},
        {"a..b", false},
        {"a//b", false},
        {"/a", false},
        {"a/", false},
        {"a.", false},
        {".hidden", false},
        {"a/.hidden", false},
        {"a.lock", false},
        {"a.lock/b", false},
        {"a@{1}", false},
        {"with space", false},
        {"a~1", false},
        {"a^", false},
        {"a:b", false},
        {"a?", false},
        {"a*", false},
        {"a[b", false},
        {"a\\b", false},
        {"a\tb", false},
        {"a\x7f", false},
    };
    for (const auto &[name, valid] : rows)
        EXPECT_EQ(isValidBranchName(QString::fromUtf8(name)), valid) << name;
}

TEST(GitRefs, CloneAddressesThatGitMayBeHanded)
{
    // Blanks around an address are tolerated, blanks inside it are not. A double colon fails where
    // it follows a bare helper name, as in "ext::sh", but passes in a path or an IPv6 host.
    const std::pair<const char *, bool> rows[] = {
        {"https://github.com/owner/repo.git", true},
        {"  https://github.com/owner/repo.git \n", true},
        {"HTTPS://github.com/owner/repo.git", true},
        {"ssh://git@host:2222/owner/repo.git", true},
        {"git://host/repo.git", true},
        {"file:///srv/git/repo.git", true},
        {"/srv/git/repo.git", true},
        {"git@github.com:owner/repo.git", true},
        // Plain http carries the code unprotected.
        {"http://host/repo.git", false},
        {"-uhttps://evil/x", false},
        {"--upload-pack=touch /tmp/x", false},
        {"ssh://-oProxyCommand=touch%20x/repo", false},
        {"ssh://git@-oProxyCommand=x/repo", false},
        {"-oProxyCommand=x@host:repo", false},
        {"git@-host:repo", false},
        {"ext::sh -c touch% /tmp/pwned", false},
        {"ext::sh", false},
        {"fd::17", false},
        {"https://host/a::b", true},
        {"https://[::1]/repo.git", true},
        {"::x", false},
        {"https:///repo.git", false},
        {"relative/path", false},
        {"https://host/a b", false},
        {"https://host/a\nb", false},
        {"", false},
    };
    for (const auto &[address, allowed] : rows)
        EXPECT_EQ(isCloneableAddress(QString::fromUtf8(address)), allowed) << address;
}
