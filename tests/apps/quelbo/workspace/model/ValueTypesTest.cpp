/*
 * Pins down the small value types of the workspace: the JSON they accept, their ids, when two are
 * equal and the exact texts the user reads. Decoders return an optional, so input they cannot use
 * gives no value instead of a half-filled one, while unknown keys are passed over. An id tells
 * which thing is meant, whereas equality and hash look at the content too, so two values can share
 * an id and still differ. The tests work on values alone and need no workspace model.
 */
#include "apps/quelbo/workspace/model/QuelboBookmark.h"
#include "apps/quelbo/workspace/model/QuelboConsoleVariable.h"
#include "apps/quelbo/workspace/model/QuelboCoverageJSONReport.h"
#include "apps/quelbo/workspace/model/QuelboFileNode.h"
#include "apps/quelbo/workspace/model/QuelboFindReplaceError.h"
#include "apps/quelbo/workspace/model/QuelboNavigationLocation.h"
#include "apps/quelbo/workspace/model/QuelboNavigationPaletteMode.h"
#include "apps/quelbo/workspace/chrome/model/QuelboProjectNeed.h"
#include "apps/quelbo/workspace/model/QuelboRunSegment.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceTexts.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Malformed text gives an empty object and no error, so a slip in a test's JSON looks like missing
// keys.
QJsonObject object(const char *json) { return QJsonDocument::fromJson(json).object(); }
QJsonArray array(const char *json) { return QJsonDocument::fromJson(json).array(); }

} // namespace

TEST(WorkspaceValueTypes, BookmarkDecodingKindsAndFailures)
{
    // Without a kind the entry is a plain bookmark, and the unknown key "extra" does no harm.
    auto plain = QuelboBookmark::fromJson(object(R"({"relativePath":"a.py","line":3,"column":2,"extra":1})"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->kind, QuelboBookmark::Kind::bookmark);
    EXPECT_FALSE(plain->condition);

    // A condition of null means the same as none at all.
    auto breakpoint = QuelboBookmark::fromJson(object(R"({"relativePath":"a.py","line":3,"column":1,"kind":"breakpoint","condition":null})"));
    ASSERT_TRUE(breakpoint);
    EXPECT_EQ(breakpoint->kind, QuelboBookmark::Kind::breakpoint);
    EXPECT_FALSE(breakpoint->condition);

    // Kinds are compared with their case, and an unknown one is refused rather than read as a
    // bookmark. The line must be a number: missing, null and the string "3" all fail.
    for (const char *bad : {R"({"relativePath":"a.py","line":3,"column":1,"kind":"Breakpoint"})",
                            R"({"relativePath":"a.py","line":3,"column":1,"kind":"watch"})",
                            R"({"relativePath":"a.py","column":1})", R"({"relativePath":"a.py","line":null,"column":1})",
                            R"({"relativePath":"a.py","line":"3","column":1})"})
        EXPECT_FALSE(QuelboBookmark::fromJson(object(bad))) << bad;

    // One bad element fails the whole list.
    EXPECT_FALSE(QuelboBookmark::listFromJson(array(R"([{"relativePath":"a.py","line":1,"column":1},{"relativePath":"b.py","column":1}])")));
}

TEST(WorkspaceValueTypes, BookmarkRoundTripIdentityAndEquality)
{
    QuelboBookmark bookmark{QStringLiteral("pkg/mod.py"), 7, 3, QuelboBookmark::Kind::bookmark, std::nullopt};
    // The id is made of kind, path, line and column, so a bookmark and a breakpoint on the same
    // spot have different ids.
    EXPECT_EQ(bookmark.id(), QStringLiteral("bookmark:pkg/mod.py:7:3"));
    const QJsonObject written = bookmark.toJson();
    // A missing condition is left out of the JSON, not written as null.
    EXPECT_FALSE(written.contains(QStringLiteral("condition")));
    EXPECT_EQ(written.value(QStringLiteral("kind")).toString(), QStringLiteral("bookmark"));
    EXPECT_EQ(QuelboBookmark::fromJson(written).value(), bookmark);

    QuelboBookmark conditional{QStringLiteral("src/app.py"), 12, 1, QuelboBookmark::Kind::breakpoint, QStringLiteral("x > 1")};
    QuelboBookmark unconditional = conditional;
    // The same breakpoint with and without its condition: the id stays, since the place is the
    // same, but value and hash differ. Code that compares ids alone does not notice an edited
    // condition.
    unconditional.condition.reset();
    EXPECT_EQ(conditional.id(), QStringLiteral("breakpoint:src/app.py:12:1"));
    EXPECT_EQ(conditional.id(), unconditional.id());
    EXPECT_NE(conditional, unconditional);
    EXPECT_NE(qHash(conditional), qHash(unconditional));
    EXPECT_EQ(QuelboBookmark::listFromJson(QuelboBookmark::listToJson({conditional, bookmark})).value(),
              (QList<QuelboBookmark>{conditional, bookmark}));
}

TEST(WorkspaceValueTypes, NavigationLocationNeedsAllKeys)
{
    EXPECT_TRUE(QuelboNavigationLocation::fromJson(object(R"({"relativePath":"a.py","line":2,"column":5})")));
    // There is no default for the column; a location without it is refused.
    EXPECT_FALSE(QuelboNavigationLocation::fromJson(object(R"({"relativePath":"a.py","line":2})")));
    QuelboNavigationLocation location{QStringLiteral("x/y.py"), 4, 9};
    EXPECT_EQ(QuelboNavigationLocation::fromJson(location.toJson()).value(), location);
}

TEST(WorkspaceValueTypes, FileNodeIdentityAndEquality)
{
    QuelboFileNode dotted{QUrl::fromLocalFile(QStringLiteral("/p/a/../b.py")), false, std::nullopt};
    QuelboFileNode plain{QUrl::fromLocalFile(QStringLiteral("/p/b.py")), false, std::nullopt};
    // The id uses the cleaned path, so /p/a/../b.py becomes /p/b.py and both nodes name one file.
    // Equality still tells them apart, as their URLs are written differently.
    EXPECT_EQ(dotted.id(), QStringLiteral("/p/b.py"));
    EXPECT_EQ(dotted.id(), plain.id());
    EXPECT_NE(dotted, plain);

    // No list of children and an empty list are different states of a folder, and both equality
    // and hash have to keep them apart.
    QuelboFileNode unlisted{QUrl::fromLocalFile(QStringLiteral("/p/d")), true, std::nullopt};
    QuelboFileNode empty{QUrl::fromLocalFile(QStringLiteral("/p/d")), true, QList<QuelboFileNode>{}};
    EXPECT_NE(unlisted, empty);
    EXPECT_NE(qHash(unlisted), qHash(empty));
}

TEST(WorkspaceValueTypes, ConsoleVariableIdentityAndClassTest)
{
    auto x = QuelboConsoleVariable::fromJson(object(R"({"name":"x","type":"int","value":"1"})")).value();
    // Without a scope the variable counts as global, and the scope leads the id, so a local and a
    // global of the same name do not collide.
    EXPECT_EQ(x.id(), QStringLiteral("global:x"));
    auto local = QuelboConsoleVariable::fromJson(object(R"({"name":"y","type":"int","value":"1","scope":"local"})")).value();
    EXPECT_EQ(local.id(), QStringLiteral("local:y"));
    EXPECT_FALSE(QuelboConsoleVariable::fromJson(object(R"({"name":"x","value":"1"})")));

    struct Case {
        const char *type;
        std::optional<QString> category;
        bool expected;
    };
    // The category "class" is enough whatever the type is called, as for ABCMeta. Without a
    // category the type itself has to be "module" or "type". Both comparisons mind the case, so
    // "Module" and "Class" do not count.
    for (const Case &c : {Case{"ABCMeta", QStringLiteral("class"), true}, Case{"module", std::nullopt, true},
                          Case{"type", std::nullopt, true}, Case{"Module", std::nullopt, false},
                          Case{"ABCMeta", QStringLiteral("Class"), false}, Case{"int", QStringLiteral("value"), false}}) {
        QuelboConsoleVariable v{QStringLiteral("v"), QString::fromLatin1(c.type), QString(), std::nullopt, c.category};
        EXPECT_EQ(v.isClassOrModule(), c.expected) << c.type;
    }
}

TEST(WorkspaceValueTypes, ProjectNeedTexts)
{
    // With no names to list, the message falls back to a general sentence.
    EXPECT_EQ(QuelboProjectNeed::dependencies({}).message(),
              QStringLiteral("Install the dependencies declared by this project before continuing."));
    EXPECT_EQ(QuelboProjectNeed::dependencies({"a", "b", "c", "d"}).message(),
              QStringLiteral("Install the project dependencies: a, b, c, d."));
    // Four names are listed in full; from the fifth on, the rest shrinks to "and more".
    EXPECT_EQ(QuelboProjectNeed::dependencies({"a", "b", "c", "d", "e"}).message(),
              QStringLiteral("Install the project dependencies: a, b, c, d, and more."));
    // The first argument differs from the second to show which one is read: title and message both
    // use the second.
    const auto pytest = QuelboProjectNeed::tool(QStringLiteral("pytest-pkg"), QStringLiteral("pytest"));
    EXPECT_EQ(pytest.title(), QStringLiteral("pytest is required"));
    EXPECT_EQ(pytest.message(), QStringLiteral("Install pytest in the active project environment before continuing."));
    EXPECT_EQ(QuelboProjectNeed::helper(QStringLiteral("tests")).message(),
              QStringLiteral("Set up the optional Quelbo Helper before using tests."));
    // The order of the names is part of the value, so the same two swapped are not equal.
    EXPECT_NE(QuelboProjectNeed::dependencies({"a", "b"}), QuelboProjectNeed::dependencies({"b", "a"}));
}

TEST(WorkspaceValueTypes, RunSegmentsSplitOnLineFeeds)
{
    QList<QuelboRunSegment> segments;
    QuelboRunSegment::appendSegments(QStringLiteral("a\n\nb\n"), false, segments);
    // The line feed after "b" ends that line and opens no fourth one, while the empty line in the
    // middle is a segment of its own. Ids count up from 0 in the list.
    ASSERT_EQ(segments.size(), 3);
    EXPECT_EQ(segments[0], (QuelboRunSegment{0, QStringLiteral("a"), false}));
    EXPECT_EQ(segments[1], (QuelboRunSegment{1, QString(), false}));
    EXPECT_EQ(segments[2], (QuelboRunSegment{2, QStringLiteral("b"), false}));
    // Empty text adds nothing, not even an empty segment.
    QuelboRunSegment::appendSegments(QString(), true, segments);
    EXPECT_EQ(segments.size(), 3);
    // Only the line feed splits, so the CR stays in the text. The id goes on at 3 because the list
    // already holds three segments.
    QuelboRunSegment::appendSegments(QStringLiteral("x\r\n"), true, segments);
    EXPECT_EQ(segments.last(), (QuelboRunSegment{3, QStringLiteral("x\r"), true}));
    // A lone line feed is one empty line, unlike the empty text above.
    QuelboRunSegment::appendSegments(QStringLiteral("\n"), false, segments);
    EXPECT_EQ(segments.last(), (QuelboRunSegment{4, QString(), false}));
}

TEST(WorkspaceValueTypes, CoverageReportDecoding)
{
    auto report = QuelboCoverageJSONReport::fromJson(
        object(R"({"meta":{},"files":{"a.py":{},"b.py":{"executed_lines":[1,2],"missing_branches":[[3,5]],"summary":{}}}})"));
    ASSERT_TRUE(report);
    // A file without any keys is accepted and its lists are empty.
    EXPECT_TRUE(report->files.value(QStringLiteral("a.py")).executedLines.isEmpty());
    EXPECT_EQ(report->files.value(QStringLiteral("b.py")).missingBranches, (QList<QList<qint64>>{{3, 5}}));
    // "files" is the one key the report cannot do without.
    EXPECT_FALSE(QuelboCoverageJSONReport::fromJson(object(R"({"totals":{}})")));
    // A line number given as a string fails the whole report; the file is not skipped.
    EXPECT_FALSE(QuelboCoverageJSONReport::fromJson(object(R"({"files":{"a.py":{"executed_lines":["1"]}}})")));
}

TEST(WorkspaceValueTypes, SmallTextsAndModes)
{
    EXPECT_EQ(QuelboNavigationPaletteModes::fromRaw(QStringLiteral("recent")), QuelboNavigationPaletteMode::recent);
    // Only the exact stored names are known; "files" and "File" give no value rather than a nearby
    // mode.
    EXPECT_FALSE(QuelboNavigationPaletteModes::fromRaw(QStringLiteral("files")));
    EXPECT_FALSE(QuelboNavigationPaletteModes::fromRaw(QStringLiteral("File")));
    EXPECT_EQ(QuelboFindReplaceError::changedOnDisk(QStringLiteral("a.py")).errorDescription(),
              QStringLiteral("a.py changed while Replace was preparing. Search again before replacing it."));
    QuelboProfilerEntry entry;
    entry.file = QStringLiteral("m.py");
    entry.line = 4;
    entry.function = QStringLiteral("f");
    EXPECT_EQ(profilerEntryID(entry), QStringLiteral("m.py:4:f"));
}

TEST(WorkspaceValueTypes, BookmarkOrder)
{
    using K = QuelboBookmark::Kind;
    QList<QuelboBookmark> list = {
        {QStringLiteral("b.py"), 1, 1, K::bookmark, std::nullopt},
        {QStringLiteral("a.py"), 10, 1, K::bookmark, std::nullopt},
        {QStringLiteral("a.py"), 3, 1, K::breakpoint, std::nullopt},
        {QStringLiteral("a.py"), 9, 1, K::bookmark, std::nullopt},
        {QStringLiteral("a.py"), 3, 1, K::bookmark, std::nullopt},
        {QStringLiteral("a.py"), 99, 1, K::bookmark, std::nullopt},
    };
    std::stable_sort(list.begin(), list.end(), bookmarkSortsBefore);
    QStringList ids;
    for (const auto &b : list)
        ids << b.id();
    // Path comes first, then the line as a number, then the kind, which puts b.py last although
    // its line is 1.
    EXPECT_EQ(ids, (QStringList{"bookmark:a.py:3:1", "breakpoint:a.py:3:1", "bookmark:a.py:9:1", "bookmark:a.py:10:1",
                                "bookmark:a.py:99:1", "bookmark:b.py:1:1"}));
}
