/*
 * Covers package search by name, from the index that normalises and sorts names, through prefix
 * suggestions, to the client call that checks the query and builds the results. The index gets its
 * names either directly or from a loader, and the search reads the shared index, which must
 * therefore be filled first.
 */
#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperPackageClient.h"
#include "apps/quelbo/helper_client/QuelboPyPIPackageIndex.h"
#include "support/OfflineHelperClient.h"

#include <gtest/gtest.h>

namespace {

using Index = QuelboPyPIPackageIndex;

TEST(PackageNameIndex, SuggestsNamesBeginningWithTheNormalisedQuery)
{
    Index index;
    index.setNames({"requests", "Requests_OAuthlib", "requests-toolbelt", "zope.interface", "numpy", "request"});
    const QStringList names = *index.names();
    // Names come back sorted, in lower case, with "_" and "." turned into "-": "Requests_OAuthlib"
    // becomes "requests-oauthlib".
    EXPECT_EQ(names, (QStringList{"numpy", "request", "requests", "requests-oauthlib", "requests-toolbelt", "zope-interface"}));

    struct Case {
        const char *query;
        int limit;
        QStringList expected;
    };
    // " Requests__" is trimmed and its two underscores become one hyphen, so "requests-" no longer
    // matches plain "requests". The limit cuts the sorted list, and a blank query matches nothing
    // instead of everything.
    const Case cases[] = {
        {"requests", 30, {"requests", "requests-oauthlib", "requests-toolbelt"}},
        {" Requests__", 30, {"requests-oauthlib", "requests-toolbelt"}},
        {"req", 2, {"request", "requests"}},
        {"zope.i", 30, {"zope-interface"}},
        {"req", 0, {}},
        {"  ", 30, {}},
        {"zzz", 30, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Index::suggestions(names, c.query, c.limit), c.expected) << c.query;
}

TEST(PackageNameIndex, LoadsOnceThroughItsLoaderAndFailsWithoutOne)
{
    Index index;
    auto missing = index.names();
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().errorDescription(),
              "The PyPI package index is unavailable. Check the network connection and try again.");

    // Counts loader calls: the second names() has to be answered from the list kept by the first.
    int loads = 0;
    index.setLoader([&loads]() -> std::expected<QStringList, QuelboPyPIPackageIndexError> {
        ++loads;
        return QStringList{"Flask", "flask-login"};
    });
    EXPECT_EQ(*index.names(), (QStringList{"flask", "flask-login"}));
    EXPECT_EQ(*index.names(), (QStringList{"flask", "flask-login"}));
    EXPECT_EQ(loads, 1);
}

TEST(PackageSearch, ValidatesTheQueryAndLinksEachResult)
{
    Index::shared().setNames({"django", "django-environ", "djangorestframework"});
    const QuelboHelperClient &client = offlineHelperClient();

    // A bad query is an error here, not an empty list. Letters outside ASCII are refused too.
    for (const char *bad : {"", ".django", "_x", "-x", "dj ango", "dj/ango", "dj\u00e4ngo"}) {
        auto refused = client.packages().searchPythonPackages(QString::fromUtf8(bad), 30);
        ASSERT_FALSE(refused.has_value()) << bad;
        EXPECT_EQ(refused.error(), (QuelboExternalHelperError{QuelboExternalHelperErrorCode::installFailed,
                                                              "Enter a PyPI package name or prefix."}));
    }

    auto found = client.packages().searchPythonPackages("Django", 30);
    ASSERT_TRUE(found.has_value());
    ASSERT_EQ(found->size(), 3);
    EXPECT_EQ(found->at(1).name, "django-environ");
    EXPECT_EQ(found->at(1).packageURL.toString(), "https://pypi.org/project/django-environ/");
    // The index holds names only, so version and summary are fixed placeholders.
    EXPECT_EQ(found->at(1).latestVersion, QString::fromUtf8("\u2014"));
    EXPECT_EQ(found->at(1).summary, "PyPI package");
    EXPECT_TRUE(found->at(1).description.isEmpty());
    EXPECT_TRUE(client.packages().searchPythonPackages("django", 0)->isEmpty());
}

} // namespace
