/*
 * Pins down the JSON form of the QuelboProject record and of the records inside it, and the texts
 * derived from them for display. Decoding has three outcomes: a missing or null key takes its
 * default, a value that doesn't fit fails the whole record, and a cloud link with an unknown
 * provider is dropped alone. Encoded objects are compared with literal JSON or key lists, so a
 * renamed or extra key is noticed. The display tests need no files: they build a value, change a
 * few fields at a time and read the texts again.
 */
#include "apps/quelbo/project/QuelboPackageManagerPresentation.h"
#include "apps/quelbo/project/QuelboProject.h"
#include "apps/quelbo/project/QuelboProjectAccessPresentation.h"

#include "libs/utilities/QuelboLog.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {
// A malformed literal gives an empty object, which decodes as a valid default project. A test that
// expects success should therefore also check a value that its literal sets.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}
} // namespace

// The comparison ties decoding to defaultProject(). The lines after it spell the values out, so a
// default that changed on both sides at once is still noticed.
TEST(ProjectRecord, EmptyObjectIsTheDefaultProject)
{
    const auto p = QuelboProject::fromJson(QJsonObject());
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(*p, QuelboProject::defaultProject());
    EXPECT_EQ(p->interpreterMode, QuelboInterpreterMode::embedded);
    EXPECT_TRUE(p->languageServerEnabled);
    EXPECT_EQ(p->packageManagerState, QuelboPackageManagerState::empty());
}

// Optional fields without a value are left out, while empty lists and maps are written. Whole
// objects are compared, so an additional key fails the test as well; the order of the keys plays
// no part.
TEST(ProjectRecord, DefaultProjectEncodesExactlySixKeys)
{
    const QJsonObject json = QuelboProject::defaultProject().toJson();
    EXPECT_EQ(json, object(R"({"cloudServiceLinks": [], "interpreterMode": "embedded", "languageServerEnabled": true,
        "packageManagerState": {"additionalIndexURLs": [], "lastUsedHelper": false},
        "projectTaskArguments": {}, "runConfigurations": []})"));
}

TEST(ProjectRecord, MissingOrNullKeysTakeTheirDefaults)
{
    const auto p = QuelboProject::fromJson(object(R"({"languageServerEnabled": null, "interpreterMode": null,
        "packageManagerState": {}, "rootPath": ""})"));
    ASSERT_TRUE(p.has_value());
    EXPECT_TRUE(p->languageServerEnabled);
    EXPECT_EQ(p->interpreterMode, QuelboInterpreterMode::embedded);
    EXPECT_EQ(p->packageManagerState, QuelboPackageManagerState::empty());
    // An empty text stays an empty text, both ways.
    ASSERT_TRUE(p->rootPath.has_value());
    EXPECT_EQ(*p->rootPath, "");
    EXPECT_EQ(p->toJson().value("rootPath"), QJsonValue(""));
    // An explicit false has to survive decoding; treating it like a missing key would give true.
    EXPECT_FALSE(QuelboProject::fromJson(object(R"({"languageServerEnabled": false})"))->languageServerEnabled);
}

TEST(ProjectRecord, ValuesThatDoNotFitFailTheWholeRecord)
{
    // Each text fails for a reason of its own: an unknown mode, a number or a text where another
    // type belongs, required keys left out of a nested record. The link's provider is known, so
    // its missing displayName fails everything, unlike the unknown provider in the next test,
    // which costs that link alone.
    const char *bad[] = {
        R"({"interpreterMode": "conda"})",
        R"({"interpreterMode": 1})",
        R"({"languageServerEnabled": "yes"})",
        R"({"cloudServiceLinks": [{"provider": "googleCloud", "service": "cloudRun", "resourceID": "r"}]})",
        R"({"runConfigurations": [{"id": "a", "name": "A", "arguments": []}]})",
        R"({"lastTaskResult": {"task": "test", "ok": true, "exitCode": 0}})",
        R"({"projectTaskArguments": {"test": "-x"}})",
    };
    for (const char *json : bad)
        EXPECT_FALSE(QuelboProject::fromJson(object(json)).has_value()) << json;
}

TEST(ProjectRecord, LinkWithAnUnknownProviderIsDroppedAloneWithALogLine)
{
    QStringList logged;
    ALog().setObserver([&](const QuelboLogEntry &e) { logged << e.message; });
    const auto p = QuelboProject::fromJson(object(R"({"cloudServiceLinks": [
        {"provider": "digitalOcean", "service": "cloudRun", "resourceID": "x", "displayName": "X"},
        {"provider": "googleCloud", "service": "cloudRun", "resourceID": "svc", "displayName": "Service"}]})"));
    // The observer holds a reference to the local list logged. It has to be removed before the
    // test returns, or a later log line would write to a list that no longer exists.
    ALog().setObserver(std::nullopt);
    ASSERT_TRUE(p.has_value());
    ASSERT_EQ(p->cloudServiceLinks.size(), 1);
    // The identity is made of provider, service and resource, joined by colons; the region has no
    // part in it and may be absent.
    EXPECT_EQ(p->cloudServiceLinks[0].id(), "googleCloud:cloudRun:svc");
    EXPECT_FALSE(p->cloudServiceLinks[0].region.has_value());
    // last() may not be called on an empty list, so this has to stop the test first. Looking at
    // the last line alone leaves room for other messages before it.
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_TRUE(logged.last().contains("digitalOcean"));
}

// The fields are given values that differ from the defaults, because a field that was never
// written would come back as its default and pass unnoticed.
TEST(ProjectRecord, FullRecordRoundTrips)
{
    QuelboProject p;
    p.rootPath = "/home/u/proj";
    p.rootBookmarkID = "bm-1";
    p.interpreterMode = QuelboInterpreterMode::custom;
    p.customInterpreterPath = "/usr/bin/python3";
    p.runConfigurations = {{"current-editor", "Current Editor", "/home/u/proj/a.py", "a.py", std::nullopt, "/home/u/proj",
                            {"-v"}, {{"DEBUG", "1"}}}};
    p.packageManagerState.lastInstalledPackageName = "requests";
    p.packageManagerState.additionalIndexURLs = {"https://example.com/simple"};
    QuelboProjectTaskRecord task;
    task.task = QuelboProjectTask::analyze;
    task.ok = false;
    task.exitCode = 1;
    // The time is stored as seconds from a reference date. 760000000.5 has an exact binary form,
    // so the double can be compared for equality after the round trip.
    task.finishedAt = quelboDateFromReferenceSeconds(760000000.5);
    task.diagnostics = QList<QuelboProjectDiagnostic>{{"d1", "/home/u/proj/a.py", "a.py", 3, 1, "error", "Bad", "rule"}};
    p.lastTaskResult = task;
    p.projectTaskArguments = {{"test", {"-x", "-q"}}};
    QuelboCloudServiceLink link;
    link.provider = QuelboCloudServiceLink::Provider::microsoftAzure;
    link.service = QuelboCloudServiceLink::Service::containerApps;
    link.resourceID = "app";
    link.displayName = "App";
    link.region = "westeurope";
    p.cloudServiceLinks = {link};

    const QJsonObject json = p.toJson();
    EXPECT_EQ(json.value("lastTaskResult").toObject().value("finishedAt").toDouble(), 760000000.5);
    EXPECT_EQ(json.value("lastTaskResult").toObject().value("task").toString(), "analyze");
    const auto back = QuelboProject::fromJson(json);
    ASSERT_TRUE(back.has_value()) << back.error().message.toStdString();
    EXPECT_EQ(*back, p);
}

// Takes one state through a search, a selection and an install. activityText names a single event,
// with the install ahead of the search, while detailText has a line for each thing recorded, in a
// fixed order.
TEST(PackageManagerState, Texts)
{
    QuelboPackageManagerState s;
    EXPECT_EQ(s.activityText(), "No package activity");
    EXPECT_EQ(s.detailText(), "No package manager activity recorded for this project.");
    s.lastSearchQuery = "req";
    EXPECT_EQ(s.activityText(), "Search: req");
    EXPECT_EQ(s.detailText(), "Last search: req");
    // A search alone is no install, so there is no text, and detailText above has no backend line
    // either.
    EXPECT_FALSE(s.lastInstallText().has_value());
    s.lastSelectedPackageName = "requests";
    s.lastInstalledPackageName = "httpx";
    s.lastUsedHelper = true;
    EXPECT_EQ(s.activityText(), "Last install: httpx");
    EXPECT_EQ(s.detailText(), "Last search: req\nLast selected: requests\nLast installed: httpx\nBackend: Project .venv via Helper");
    EXPECT_EQ(s.lastInstallText(), QString("Last package install: httpx via Helper"));
    s.lastUsedHelper = false;
    EXPECT_TRUE(s.detailText().endsWith("Backend: Installed without Quelbo Helper"));
    EXPECT_EQ(s.lastInstallText(), QString("Last package install: httpx without Helper"));

    const QuelboPackageManagerPresentation presentation(s);
    EXPECT_EQ(presentation.summary, "Last install: httpx");
    EXPECT_EQ(presentation.backendText, QString("Installed without Quelbo Helper"));
    // lastUsedHelper is a plain bool and reads false in a fresh state too. The backend text is
    // therefore absent until a package has been installed; otherwise a new project would claim an
    // install without the helper.
    EXPECT_FALSE(QuelboPackageManagerPresentation(QuelboPackageManagerState{}).backendText.has_value());
}

// id() and equality answer different questions: a and b name the same resource and share an id,
// yet differ because equality includes the region. Provider and service are not set here, as a new
// link starts with googleCloud and cloudRun.
TEST(CloudServiceLink, IdentityAndEquality)
{
    QuelboCloudServiceLink a;
    a.resourceID = "projects/p/services/s";
    a.displayName = "s";
    a.region = "us-east1";
    QuelboCloudServiceLink b = a;
    b.region = "europe-west1";
    EXPECT_EQ(a.id(), "googleCloud:cloudRun:projects/p/services/s");
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
    EXPECT_EQ(a.toJson().keys(), QStringList({"displayName", "provider", "region", "resourceID", "service"}));
}

TEST(InterpreterMode, RawTexts)
{
    EXPECT_EQ(quelboInterpreterModeFromRaw("helperVirtualEnvironment"), QuelboInterpreterMode::helperVirtualEnvironment);
    // The raw text has to match exactly, case included. An unknown text gives no mode rather than
    // the default one.
    EXPECT_FALSE(quelboInterpreterModeFromRaw("Embedded").has_value());
    EXPECT_EQ(quelboInterpreterModeAllCases().size(), 3);
}

// The list is what follows the interpreter on a command line: -m, the module, then its options.
// ruff without arguments of its own checks ".", and mypy gets "src" with no "." added. compile
// keeps its fixed options and "." and puts "-j0" after them.
TEST(ProjectTask, Arguments)
{
    EXPECT_EQ(quelboProjectTaskArguments(QuelboProjectTask::ruff, {}), QStringList({"-m", "ruff", "check", "."}));
    EXPECT_EQ(quelboProjectTaskArguments(QuelboProjectTask::mypy, {"src"}), QStringList({"-m", "mypy", "src"}));
    EXPECT_EQ(quelboProjectTaskArguments(QuelboProjectTask::test, {}), QStringList({"-m", "pytest"}));
    // The text after -x is a regular expression for paths that compileall skips, so the dots are
    // escaped, and C++ doubles each backslash.
    EXPECT_EQ(quelboProjectTaskArguments(QuelboProjectTask::compile, {"-j0"}),
              QStringList({"-m", "compileall", "-q", "-x", "\\.venv|\\.git|__pycache__", ".", "-j0"}));
}

TEST(ProjectDiagnostic, SeverityLocationAndMessage)
{
    QuelboProjectDiagnostic d{"1", "/p/src/app.py", std::nullopt, 12, 5, "ERROR", "Oops", std::nullopt};
    EXPECT_EQ(d.level(), QuelboProjectDiagnosticSeverity::error);
    // Without a relative path the location falls back to the last part of the file path.
    EXPECT_EQ(d.locationText(), "app.py:12:5");
    EXPECT_EQ(d.displayMessage(), "Oops");
    // An empty relative path still counts as present, so it is used as it is and leaves nothing
    // before the colon. An empty rule, in contrast, is treated like an absent one and adds no
    // brackets.
    d.relativePath = "";
    d.line = 3;
    d.column = 1;
    EXPECT_EQ(d.locationText(), ":3:1");
    d.rule = "";
    EXPECT_EQ(d.displayMessage(), "Oops");
    d.rule = "R";
    EXPECT_EQ(d.displayMessage(), "Oops (R)");
    // level() ignores case and takes a text it doesn't know, even an empty one, as information, so
    // a diagnostic is kept whatever its tool calls the severity.
    for (const char *other : {"hint", ""}) {
        d.severity = other;
        EXPECT_EQ(d.level(), QuelboProjectDiagnosticSeverity::information) << other;
    }
    d.severity = "Warning";
    EXPECT_EQ(d.level(), QuelboProjectDiagnosticSeverity::warning);
    // The raw conversion is stricter than level(): the capital letter alone makes it fail.
    EXPECT_FALSE(quelboDiagnosticSeverityFromRaw("Error").has_value());
    EXPECT_EQ(quelboDiagnosticSeverityLabel(QuelboProjectDiagnosticSeverity::information), "Info");
}

TEST(ProjectDiagnostic, JsonForm)
{
    const QuelboProjectDiagnostic d{"1", "/p/a.py", std::nullopt, 1, 2, "warning", "W", std::nullopt};
    const QJsonObject json = d.toJson();
    EXPECT_EQ(json.keys(), QStringList({"column", "filePath", "id", "line", "message", "severity"}));
    EXPECT_EQ(*QuelboProjectDiagnostic::fromJson(json), d);
    // Only the column is missing here; the other required keys are present.
    EXPECT_FALSE(QuelboProjectDiagnostic::fromJson(object(R"({"id":"1","filePath":"f","line":1,"severity":"e","message":"m"})")));
    const auto nullRule = QuelboProjectDiagnostic::fromJson(
        object(R"({"id":"1","filePath":"f","line":1,"column":1,"severity":"e","message":"m","rule":null})"));
    ASSERT_TRUE(nullRule.has_value());
    EXPECT_FALSE(nullRule->rule.has_value());
    // The copy differs in nothing but its id, so both checks below depend on the id taking part.
    // Unequal values may share a hash in general, but two that differ by id are expected not to
    // here.
    QuelboProjectDiagnostic other = d;
    other.id = "2";
    EXPECT_NE(other, d);
    EXPECT_NE(qHash(other), qHash(d));
}

TEST(ProjectAccessPresentation, Texts)
{
    // An empty project name is not replaced by anything: the strip text ends after the colon and
    // the space.
    const QuelboProjectAccessPresentation saved(QuelboProjectAccessStatus::savedPath, "");
    EXPECT_EQ(saved.overviewText, "Path only");
    EXPECT_EQ(saved.settingsText, "Path only");
    EXPECT_EQ(saved.statusStripText, "Project: ");
    EXPECT_TRUE(saved.showsOpenProjectAction);
    const QuelboProjectAccessPresentation active(QuelboProjectAccessStatus::active, "demo");
    EXPECT_EQ(active.statusStripText, "Project: demo");
    EXPECT_EQ(active.help, "The project folder is open in this session.");
    EXPECT_FALSE(active.showsOpenProjectAction);
    EXPECT_EQ(QuelboProjectAccessPresentation(QuelboProjectAccessStatus::bookmarkMissing, "x").overviewText, "Bookmark missing");
}
