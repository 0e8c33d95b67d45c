#include "apps/quelbo/environment/packages/model/QuelboServicesRules.h"

#include <gtest/gtest.h>

using namespace QuelboServicesRules;

namespace {

const QString invalidInput = QStringLiteral("Enter an HTTP(S) package index URL without embedded credentials.");

TEST(PackageSourcesRules, TypedSourcesAreNormalisedOrRefusedWithTheirMessage)
{
    const QStringList existing{QStringLiteral("https://mirror.example.com/simple")};
    struct Case {
        const char *typed;
        std::optional<const char *> stored;
        std::optional<QString> refusal;
    };
    const Case cases[] = {
        {"  https://Packages.Example.com/simple/ \n", "https://Packages.Example.com/simple", {}},
        {"https://idx.example.com/simple///", "https://idx.example.com/simple", {}},
        {"https://idx.example.com/simple?x=1#top", "https://idx.example.com/simple?x=1", {}},
        {"http://pypi.org/simple", "http://pypi.org/simple", {}},
        {"https://PYPI.ORG/simple/", {}, QStringLiteral("PyPI is already the default package source.")},
        {"https://PyPI.org/Simple", {}, QStringLiteral("PyPI is already the default package source.")},
        {"https://MIRROR.example.com/simple/", {}, QStringLiteral("This package source is already configured.")},
        {"HTTPS://idx.example.com/simple", {}, invalidInput},
        {"ftp://idx.example.com/simple", {}, invalidInput},
        {"https://user@idx.example.com/simple", {}, invalidInput},
        {"https://user:token@idx.example.com/simple", {}, invalidInput},
        {"idx.example.com/simple", {}, invalidInput},
        {"https:///simple", {}, invalidInput},
        {"https://-idx.example.com/simple", {}, invalidInput},
        {"   ", {}, invalidInput},
        {"", {}, invalidInput},
    };
    for (const Case &c : cases) {
        const auto result = normalizedPackageRepository(QString::fromUtf8(c.typed), existing);
        if (c.stored) {
            ASSERT_TRUE(result.has_value()) << c.typed << ": " << result.error().toStdString();
            EXPECT_EQ(*result, QString::fromUtf8(*c.stored)) << c.typed;
        } else {
            ASSERT_FALSE(result.has_value()) << c.typed;
            EXPECT_EQ(result.error(), *c.refusal) << c.typed;
        }
    }
}

TEST(PackageSourcesRules, SourcesSortAsFileBrowsersOrderNames)
{
    EXPECT_EQ(sortedPackageRepositories({QStringLiteral("https://z.example.com"), QStringLiteral("https://b10.example.com"),
                                         QStringLiteral("https://B2.example.com")}),
              (QStringList{QStringLiteral("https://B2.example.com"), QStringLiteral("https://b10.example.com"),
                           QStringLiteral("https://z.example.com")}));
}

TEST(VersionControlRules, RepositoryAndRevisionBecomeOnePipRequirement)
{
    const QString urlRefusal = QStringLiteral("Use an HTTPS or SSH Git repository URL.");
    const QString revisionRefusal = QStringLiteral("The revision may contain letters, numbers, dots, slashes, underscores and dashes.");
    struct Case {
        const char *url;
        const char *revision;
        std::optional<const char *> requirement;
        std::optional<QString> refusal;
        std::optional<const char *> shown = {}; // the status line's name, when not the trimmed URL
    };
    const Case cases[] = {
        {" git+https://github.com/o/r.git ", " v1.2 ", "git+https://github.com/o/r.git@v1.2", {}},
        {"https://github.com/o/r.git", "", "git+https://github.com/o/r.git", {}},
        {"ssh://git@example.com/o/r.git", "  ", "git+ssh://git@example.com/o/r.git", {}},
        {"https://github.com/o/r.git", "feature/x_1", "git+https://github.com/o/r.git@feature/x_1", {}},
        // pip needs the token; the status line never shows it.
        {"https://me:s3cret@github.com/o/r.git", "", "git+https://me:s3cret@github.com/o/r.git", {}, "https://github.com/o/r.git"},
        {"ssh://git:pw@example.com/o/r.git", "", "git+ssh://git:pw@example.com/o/r.git", {}, "ssh://git@example.com/o/r.git"},
        {"http://github.com/o/r.git", "", {}, urlRefusal},
        {"git@github.com:o/r.git", "", {}, urlRefusal},
        {"HTTPS://github.com/o/r.git", "", {}, urlRefusal},
        // A host or revision that reads as an option never reaches git.
        {"ssh://-oProxyCommand=touch%20x/r", "", {}, urlRefusal},
        {"git+ssh://git@-oProxyCommand=x/r", "", {}, urlRefusal},
        {"https://github.com/o/r.git", "--upload-pack=x", {}, revisionRefusal},
        {"https://github.com/o/r.git", "v 1", {}, revisionRefusal},
        {"https://github.com/o/r.git", "main~1", {}, revisionRefusal},
    };
    for (const Case &c : cases) {
        const auto install = versionControlInstall(QString::fromUtf8(c.url), QString::fromUtf8(c.revision));
        if (c.requirement) {
            ASSERT_TRUE(install.has_value()) << c.url << ": " << install.error().toStdString();
            EXPECT_EQ(install->requirement, QString::fromUtf8(*c.requirement));
            EXPECT_EQ(install->displayName, c.shown ? QString::fromUtf8(*c.shown) : QString::fromUtf8(c.url).trimmed());
        } else {
            ASSERT_FALSE(install.has_value()) << c.url << " " << c.revision;
            EXPECT_EQ(install.error(), *c.refusal) << c.url << " " << c.revision;
        }
    }
}

TEST(PipFailureRules, TheReasonIsPipsErrorLinesNotItsPreamble)
{
    const struct {
        const char *output;
        const char *reason;
    } cases[] = {
        // pip offline, with the project's own source added.
        {"Looking in indexes: https://pypi.org/simple, http://127.0.0.1:36449/simple\nLooking in links: /opt/wheels\n"
         "WARNING: Retrying (Retry(total=0, connect=None, read=None, redirect=None, status=None)) after connection broken by "
         "'NewConnectionError(\"Failed to establish a new connection: [Errno -3] Temporary failure in name resolution\")'"
         ": /simple/nosuchpkg/\n"
         "ERROR: Could not find a version that satisfies the requirement nosuchpkg (from versions: none)\n"
         "ERROR: No matching distribution found for nosuchpkg\n",
         "No connection to the package index (Temporary failure in name resolution).\n"
         "Could not find a version that satisfies the requirement nosuchpkg (from versions: none)\n"
         "No matching distribution found for nosuchpkg"},
        // The same with pip's other wording of a host it cannot find.
        {"WARNING: Retrying (Retry(total=4, connect=None, read=None, redirect=None, status=None)) after connection broken by "
         "'NewConnectionError('<pip._vendor.urllib3.connection.HTTPSConnection object at 0x7f>: Failed to establish a new "
         "connection: [Errno -2] Name or service not known')': /simple/seaborn/\n"
         "ERROR: No matching distribution found for seaborn\n",
         "No connection to the package index (Name or service not known).\nNo matching distribution found for seaborn"},
        // A package that does not exist on a reachable index names no connection.
        {"ERROR: No matching distribution found for nosuchpkg\n", "No matching distribution found for nosuchpkg"},
        // No error line: the last thing pip said that is not its preamble.
        {"Looking in indexes: https://pypi.org/simple\nCollecting broken\n  Downloading broken-1.0.tar.gz\n"
         "error: subprocess-exited-with-error\n", "error: subprocess-exited-with-error"},
        {"The Helper command timed out.", "The Helper command timed out."},
        {"Looking in indexes: https://pypi.org/simple\n", "Looking in indexes: https://pypi.org/simple"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(QuelboServicesRules::pipFailureReason(QString::fromUtf8(c.output)), QString::fromUtf8(c.reason));
    }
}

TEST(PipFailureRules, AnEnvironmentStepKeepsEveryLineButPipsPreamble)
{
    const struct {
        const char *output;
        const char *reason;
    } cases[] = {
        // Offline editor tools: pip's error lines only, no retries.
        {"Looking in indexes: https://pypi.org/simple\nCollecting pytest\n"
         "WARNING: Retrying (Retry(total=4, connect=None, read=None, redirect=None, status=None)) after connection broken by "
         "'NewConnectionError(\"[Errno -3] Temporary failure in name resolution\")': /simple/pytest/\n"
         "ERROR: Could not find a version that satisfies the requirement pytest (from versions: none)\n",
         "Could not find a version that satisfies the requirement pytest (from versions: none)"},
        // A venv that could not be made says what to do over several lines.
        {"The virtual environment was not created successfully because ensurepip is not\navailable.\n\n"
         "    apt install python3.11-venv\n",
         "The virtual environment was not created successfully because ensurepip is not\navailable.\napt install python3.11-venv"},
        {"The Helper command timed out.", "The Helper command timed out."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(QuelboServicesRules::environmentFailureReason(QString::fromUtf8(c.output)), QString::fromUtf8(c.reason));
    }
}

TEST(StatusTexts, APackageChangeSaysHowItEnded)
{
    using QuelboServicesRules::PackageChange;
    const QString reason = QStringLiteral("No connection to the package index (Name or service not known).\nmore of pip");
    const struct {
        PackageChange change;
        std::optional<QString> failure;
        const char *text;
    } cases[] = {
        {PackageChange::install, std::nullopt, "seaborn installed. Refreshing packages\u2026"},
        {PackageChange::install, reason, "Installing seaborn failed: No connection to the package index (Name or service not known)."},
        {PackageChange::update, std::nullopt, "seaborn updated. Refreshing packages\u2026"},
        {PackageChange::update, reason, "Updating seaborn failed: No connection to the package index (Name or service not known)."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboServicesRules::packageChangeEnded(c.change, QStringLiteral("seaborn"), c.failure), QString::fromUtf8(c.text));
    EXPECT_EQ(QuelboServicesRules::packageChangeStarted(PackageChange::install, QStringLiteral("seaborn")),
              QString::fromUtf8("Installing seaborn\u2026"));
}

TEST(StatusTexts, CountsArePinnedAsWritten)
{
    EXPECT_EQ(packagesFoundStatus(1), QStringLiteral("Found 1 PyPI package."));
    EXPECT_EQ(packagesFoundStatus(2), QStringLiteral("Found 2 PyPI packages."));
    EXPECT_EQ(dockerConnectedStatus(3, 12), QStringLiteral("Docker is connected \u00B7 3 containers \u00B7 12 images"));
    EXPECT_EQ(dockerConnectedStatus(0, 1), QStringLiteral("Docker is connected \u00B7 0 containers \u00B7 1 images"));
}

TEST(DockerRules, TheSelectionSurvivesOnlyWhileItsContainerIsListed)
{
    QuelboHelperWire::DockerContainer first, second;
    first.id = QStringLiteral("aaa");
    second.id = QStringLiteral("bbb");
    EXPECT_EQ(repairedContainerSelection(QStringLiteral("bbb"), {first, second}), QStringLiteral("bbb"));
    EXPECT_EQ(repairedContainerSelection(QStringLiteral("gone"), {first, second}), QStringLiteral("aaa"));
    EXPECT_EQ(repairedContainerSelection(std::nullopt, {second}), QStringLiteral("bbb"));
    EXPECT_FALSE(repairedContainerSelection(QStringLiteral("aaa"), {}));
}

} // namespace
