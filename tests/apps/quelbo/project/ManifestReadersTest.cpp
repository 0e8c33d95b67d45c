/*
 * Pins down how the text readers pull names, versions, dependencies and task declarations out of
 * Python project manifests. The low-level readers for lines, comments, table headers, keys and
 * quoted strings are tested first, then the dependency readers for each manifest format, then
 * version hints, task runners and build backends. Input is passed in as text, so no test touches
 * the disk. The expected values describe line-based scanning rather than full TOML, YAML or Python
 * parsing, and several cases fix what that scanning gives on odd input.
 */
#include "apps/quelbo/project/QuelboProjectDependencyReaders.h"
#include "apps/quelbo/project/QuelboProjectDetectors.h"
#include "apps/quelbo/project/QuelboProjectManifestReaders.h"

#include <gtest/gtest.h>

namespace Readers = QuelboProjectManifestReaders;
namespace Dependencies = QuelboProjectDependencyReaders;
namespace Detectors = QuelboProjectDetectors;

namespace {
// Gives the empty result the readers' own return type, so it fits both the case tables and
// EXPECT_EQ.
std::optional<QString> none() { return std::nullopt; }
// Decodes as UTF-8, which lets the line separator U+2028 in the first test arrive as a single
// character.
QString s(const char *text) { return QString::fromUtf8(text); }
} // namespace

TEST(ManifestLines, EverySeparatorEndsALineAndCrLfIsOneBreak)
{
    // Only CR directly followed by LF is one break. "\r\r" and "\n\r" are two breaks each, which
    // is where the two empty strings come from.
    EXPECT_EQ(Readers::lines(s("a\r\nb\u2028c\r\rd\n\re")), QStringList({"a", "b", "c", "", "d", "", "e"}));
}

TEST(ManifestLines, CommentsEndOutsideStrings)
{
    struct Case { const char *line; const char *kept; };
    // The blanks before the "#" stay in the result, so callers have to trim. In the third case the
    // escaped quote does not end the string, so the first "#" is still text and only the last one
    // cuts.
    const Case cases[] = {
        {"\"a#b\",  # it's", "\"a#b\",  "},
        {"'c#d' # \"x\"", "'c#d' "},
        {"\"e\\\"#f\" #", "\"e\\\"#f\" "},
        {"# all", ""},
        {"no comment", "no comment"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Readers::withoutComment(s(c.line)), s(c.kept)) << c.line;
    // Lines are joined again with "\n" whatever separator they had, and a line that is all comment
    // stays as an empty line, so the line count is unchanged.
    EXPECT_EQ(Readers::withoutComments(s("a # x\r\nb\n# y")), s("a \nb\n"));
}

TEST(ManifestReaders, TableHeaders)
{
    struct Case { const char *line; std::optional<QString> name; };
    // A header must be the first thing on its line, and the blanks inside its brackets are
    // trimmed. Double brackets open an array of tables, which gives no name here.
    const Case cases[] = {
        {"[tool.poetry]  # comment", s("tool.poetry")},
        {"[ tool.black ]", s("tool.black")},
        {"[[tool.mypy.overrides]]", none()},
        {"# [project]", none()},
        {"key = [1]", none()},
        {"[\"quoted#name\"]", none()}, // a "#" inside quotes still cuts
    };
    for (const auto &c : cases)
        EXPECT_EQ(Readers::tableHeaderName(s(c.line)), c.name) << c.line;
}

TEST(ManifestReaders, Keys)
{
    struct Case { const char *line; std::optional<QString> key; };
    // The key is the text before the first "=", trimmed and stripped of quotes. An empty key
    // counts as no key, and a commented line has none.
    const Case cases[] = {
        {"name = \"x\"", s("name")},
        {"\"my-key\" = 1", s("my-key")},
        {"= value", none()},
        {"no equals here", none()},
        {"# commented = 1", none()},
        // A continuation line holding "=" reads as a key (the text before it).
        {"  \"pytest>=7\",", s("pytest>")},
        {"  'requests==2',", s("requests")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Readers::keyName(s(c.line)), c.key) << c.line;
}

TEST(ManifestReaders, ScalarValues)
{
    struct Case { const char *text; std::optional<QString> value; };
    // Double quotes honour the backslash by keeping the next character as it is, so \n yields the
    // letter n and not a line break. Single quotes keep the backslash itself. An unclosed string
    // runs to the end of the text, and an empty value is reported as none, whether quoted or not.
    const Case cases[] = {
        {" >=3.10  # minimum", s(">=3.10")},
        {" \">=3.10\" # minimum", s(">=3.10")},
        {" \"a\\\"b\"", s("a\"b")},
        {" 'a\\b'", s("a\\b")},
        {" \"a\\nb\"", s("anb")},
        {" \"never closes", s("never closes")},
        {"   ", none()},
        {" \"\"", none()},
        {" # only a comment", none()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Readers::scalarValue(s(c.text)), c.value) << c.text;
}

TEST(ManifestReaders, TableValueTakesTheFirstMatchingLineEvenWhenEmpty)
{
    // The first line belongs to no table, so it can't answer for "project". Inside [project] the
    // search stops at the empty value, and ">=3.9" on the next line is not tried.
    const QString text = s("requires-python = \"top\"\n[project]\nrequires-python = \"\"\nrequires-python = \">=3.9\"\n");
    EXPECT_EQ(Readers::tableValue("requires-python", "project", text), none());
    EXPECT_EQ(Readers::tableValue("requires-python", "other", text), none());
    const QString ok = s("[project]\nname = \"x\"\n[[project.authors]]\nrequires-python = \">=3.9\"\n");
    // The array-of-tables line leaves the current table at "project".
    EXPECT_EQ(Readers::tableValue("requires-python", "project", ok), s(">=3.9"));
}

TEST(ManifestReaders, UniqueTableKeysInOrderOfFirstAppearance)
{
    // The second [packages] header continues the first, so tableKeys lists requests twice and
    // uniqueTableKeys keeps its first place. The two functions take the text and the table name in
    // opposite order; both are strings, so a swapped call may still compile.
    const QString text = s("[packages]\nrequests = \"*\"\nflask = \"*\"\n[dev-packages]\npytest = \"*\"\n[packages]\nrequests = \"==2\"\n");
    EXPECT_EQ(Readers::uniqueTableKeys(text, "packages"), QStringList({"requests", "flask"}));
    EXPECT_EQ(Readers::tableKeys("packages", text), QStringList({"requests", "flask", "requests"}));
}

TEST(ManifestReaders, SectionTest)
{
    struct Case { const char *text; const char *name; bool subtables; bool expected; };
    // With subtables allowed, the name may be followed by "." or "-", which is how mypy-package.*
    // counts for mypy. Any other continuation is a different table, so tool.poetryx does not match
    // tool.poetry. Without subtables only the exact name counts.
    const Case cases[] = {
        {"[tool.poetry]\n", "tool.poetry", false, true},
        {"[tool.poetry.dependencies]\n", "tool.poetry", true, true},
        {"[tool.poetry-extra]\n", "tool.poetry", true, true},
        {"[tool.poetry.dependencies]\n", "tool.poetry", false, false},
        {"[tool.poetryx]\n", "tool.poetry", true, false},
        {"  [ tool.ruff ]\n", "tool.ruff", false, true},
        {"# [tool.ruff]\n", "tool.ruff", true, false},
        {"[[tool.ruff]]\n", "tool.ruff", true, false},
        {"[mypy-package.*]\n", "mypy", true, true},
        {"[project.optional-dependencies]\n", "project", false, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Readers::textDeclaresTable(s(c.name), s(c.text), c.subtables), c.expected) << c.text << " / " << c.name;
}

TEST(ManifestReaders, ArrayClosingAndQuotedStrings)
{
    EXPECT_TRUE(Readers::closesArray(s("\"a\", \"b\"]")));
    // A bracket closes the array only outside quotes, of either kind.
    EXPECT_FALSE(Readers::closesArray(s("\"a]\", 'b]'")));
    // The escaped quote keeps the string open, so the bracket after it is still inside the string.
    EXPECT_FALSE(Readers::closesArray(s("\"a\\\"]\"")));
    EXPECT_EQ(Readers::quotedStrings(s("[\"a\", 'b', \"a\"]")), QStringList({"a", "b", "a"}));
    // A string holding only blanks is dropped, while the repeated "a" above is kept: this reader
    // does not remove duplicates.
    EXPECT_EQ(Readers::quotedStrings(s("\" \" 'x'")), QStringList({"x"}));
    // A quote never pairs with one on a later line.
    EXPECT_EQ(Readers::quotedStrings(s("don't\n'a', \"b\n\"c\"")), QStringList({"a", "c"}));
}

TEST(ManifestReaders, InlineTableKeys)
{
    // Only the keys of the outer table count. version and extras sit one level deeper, and the
    // comma between them must not split the requests entry.
    EXPECT_EQ(Readers::inlineTableKeys(s("{ numpy = \">=1\", requests = { version = \"*\", extras = [\"socks\"] } }")),
              QStringList({"numpy", "requests"}));
    // An "=" inside a quoted key is part of the name, so the quotes have to be read before the key
    // is split from its value.
    EXPECT_EQ(Readers::inlineTableKeys(s("{ \"a=b\" = 1, 'c' = 2 }")), QStringList({"a=b", "c"}));
}

TEST(ManifestReaders, RequirementNames)
{
    struct Case { const char *spec; std::optional<QString> name; std::optional<QString> dependency; };
    // requirementName ends the name at extras, a version operator, "@" or a marker and leaves its
    // case alone. dependencyName also drops Python and Setuptools, whatever their case, and
    // compares the whole name, so pip-tools stays. A bare URL or an option line has no name, but a
    // relative path is returned as it stands.
    const Case cases[] = {
        {"Requests[security] >= 2.0 ; python_version < '3.8'", s("Requests"), s("Requests")},
        {"pkg @ https://example.com/pkg.zip", s("pkg"), s("pkg")},
        {"https://example.com/pkg.zip", none(), none()},
        {"-r base.txt", none(), none()},
        {"./vendor/lib", s("./vendor/lib"), s("./vendor/lib")},
        {"Python>=3.8", s("Python"), none()},
        {"Setuptools", s("Setuptools"), none()},
        {"pip-tools", s("pip-tools"), s("pip-tools")},
        {"  # comment only", none(), none()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Readers::requirementName(s(c.spec)), c.name) << c.spec;
        EXPECT_EQ(Readers::dependencyName(s(c.spec)), c.dependency) << c.spec;
    }
    EXPECT_EQ(Readers::normalizedName("my_pkg.core"), "my-pkg-core");
}

TEST(ManifestReaders, PoetryConstraints)
{
    struct Case { const char *in; const char *out; };
    // A caret raises the first part that is not zero: ^0.2.1 stops below 0.3.0 and ^0.0.3 below
    // 0.0.4. A tilde raises the second part when there is one, so ~3.9 stops below 3.10.0, but ~3
    // stops below 4.0. "~=" is an operator of its own and passes through, as does text with no
    // number after the sign.
    const Case cases[] = {
        {"^3.9", ">=3.9,<4.0"},      {"^0.2.1", ">=0.2.1,<0.3.0"}, {"^0.0.3", ">=0.0.3,<0.0.4"},
        {"^0", ">=0,<0.0.1"},        {"~3.9", ">=3.9,<3.10.0"},    {"~3", ">=3,<4.0"},
        {"~=3.9", "~=3.9"},          {">=3.8", ">=3.8"},           {"*", "*"},
        {"  ^3.10 ", ">=3.10,<4.0"}, {"^x", "^x"},                 {"~x", "~x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Readers::poetryConstraintSpecifier(s(c.in)), s(c.out)) << c.in;
}

TEST(DeclaredDependencies, RequirementsFileLines)
{
    // A "#" starts a comment here only after a blank, so "pkg==1.0#sha" stays whole. An editable
    // URL is known by its egg name, cut at the "&", while "-e ." and "-r" lines give no entry.
    // Duplicates are kept.
    const QString text = s("requests>=2.31  # pinned\n"
                           "pkg==1.0#sha\n"
                           "-e git+https://example.com/repo.git#egg=mypkg&subdirectory=src\n"
                           "-e .\n"
                           "-r other.txt\n"
                           "  \n"
                           "# a comment\n"
                           "flask\n"
                           "flask\n");
    EXPECT_EQ(Dependencies::requirementsFileEntries(text), QStringList({"requests>=2.31", "pkg==1.0#sha", "mypkg", "flask", "flask"}));
}

TEST(DeclaredDependencies, Pep621ArrayOverSeveralLines)
{
    // Brackets and apostrophes in the comments are traps: "[core]" and "[this]" must not change
    // the nesting, and the quote in "don't" must not open a string. The "]" of "uvicorn[standard]"
    // is inside quotes, so it doesn't end the array either.
    const QString text = s("[project]\nname = \"x\"\ndependencies = [  # runtime [core]\n  \"fastapi>=0.110\",\n"
                           "  # \"commented\" is not a dependency, nor is [this]\n"
                           "  'uvicorn[standard]',  # don't pin\n  \"httpx\",\n]\n[tool.other]\n"
                           "dependencies = [\"not-this\"]\n");
    EXPECT_EQ(Dependencies::projectDependencies(text), QStringList({"fastapi>=0.110", "uvicorn[standard]", "httpx"}));
    EXPECT_TRUE(Dependencies::projectDependencies(s("[project]\ndependencies = []\n")).isEmpty());
    // An array that never closes gives nothing.
    EXPECT_TRUE(Dependencies::projectDependencies(s("[project]\ndependencies = [\n \"a\",\n")).isEmpty());
}

TEST(DeclaredDependencies, PoetryAndPixiTablesInsidePyproject)
{
    // python and pip are left out as they are not packages of the project itself. The feature
    // table is left out too, since a feature is reported as a group and not as a plain dependency.
    const QString text = s("[tool.poetry.dependencies]\npython = \"^3.10\"\nrequests = \"^2\"\n"
                           "[tool.pixi.dependencies]\nnumpy = \"*\"\npip = \"*\"\n"
                           "[tool.pixi.feature.test.dependencies]\npytest = \"*\"\n");
    EXPECT_EQ(Dependencies::pyprojectDependencies(text), QStringList({"requests", "numpy"}));
}

TEST(DeclaredDependencies, PoetryOptionalEntriesAreExtrasNotDependencies)
{
    // An entry is left out of the plain dependencies when it says optional = true, in an inline
    // table or in an array of tables spread over lines. optional = false keeps attrs, and the
    // comment after pygments has no effect. The extras table then supplies the group name and the
    // group's packages.
    const QString text = s("[tool.poetry.dependencies]\npython = \"^3.8\"\nrich = \"^13\"\n"
                           "ipywidgets = { version = \">=7.5.1,<9\", optional = true }\n"
                           "attrs = { version = \"^23\", optional = false }\n"
                           "jupyter = [\n  { version = \"^1\", python = \"<3.12\", optional = true },\n]\n"
                           "pygments = \"^2\"  # optional = true is only a comment here\n"
                           "[tool.poetry.extras]\njupyter = [\"ipywidgets\", \"jupyter\"]\n");
    EXPECT_EQ(Dependencies::pyprojectDependencies(text), QStringList({"rich", "attrs", "pygments"}));
    EXPECT_EQ(Dependencies::pyprojectGroupNames(text), QStringList({"jupyter"}));
    EXPECT_EQ(Dependencies::pyprojectGroupDependencies(text), QStringList({"ipywidgets", "jupyter"}));
}

TEST(DeclaredDependencies, PixiTables)
{
    // Target tables add to the plain dependencies whatever platform they name, both as a
    // [target.x.dependencies] header and as an inline dependencies key. Feature tables and tasks
    // add nothing here.
    const QString text = s("[workspace]\nname = \"p\"\n[dependencies]\npython = \"3.12.*\"\nnumpy = \">=1\"\npip = \"*\"\n"
                           "[pypi-dependencies]\nrequests = \"*\"\n"
                           "[target.linux-64.dependencies]\ncuda = \"*\"\n"
                           "[target.osx-arm64]\ndependencies = { mlx = \"*\", python = \"*\" }\n"
                           "[feature.test.dependencies]\npytest = \"*\"\n"
                           "[tasks]\nstart = \"python main.py\"\n");
    EXPECT_EQ(Dependencies::pixiDependencies(text, std::nullopt), QStringList({"numpy", "requests", "cuda", "mlx"}));
}

TEST(DeclaredDependencies, SetupCfgAndSetupPy)
{
    // A comment line is passed over without ending the list, but the blank line ends it, so c is
    // not read.
    const QString cfg = s("[metadata]\nname = x\n[options]\ninstall_requires =\n    a>=1  # why\n    # skipped\n    b\n\n    c\n");
    EXPECT_EQ(Dependencies::setupCfgInstallRequires(cfg), QStringList({"a>=1", "b"}));
    // The commented assignment must be skipped for the real one to be found, and the "]" inside
    // "a]b" must not close the list.
    const QString py = s("# install_requires = ['old']\nsetup(\n    install_requires=[\"a]b\", 'c'],  # ]\n)\n");
    EXPECT_EQ(Dependencies::setupPyInstallRequires(py), QStringList({"a]b", "c"}));
    const QString commented = s("setup(install_requires=[\n    'a',  # don't pin 'b'\n    # 'old',\n    \"c\",\n])\n");
    EXPECT_EQ(Dependencies::setupPyInstallRequires(commented), QStringList({"a", "c"}));
    // The inner pair of brackets balances itself and leaves the first one open to the end of the
    // text. The result is empty; the reader does not fall back to the second assignment.
    EXPECT_TRUE(Dependencies::setupPyInstallRequires(s("install_requires = [\"a\",\ninstall_requires = [\"b\"]\n")).isEmpty());
}

TEST(DeclaredDependencies, CrLfManifestsKeepTheirContinuedLists)
{
    // The same lists as with plain line feeds are expected. A carriage return left on a line would
    // show up in the entries, as in "a>=1\r".
    const QString cfg = s("[options]\r\ninstall_requires =\r\n    a>=1\r\n    b\r\npackage_dir =\r\n    =src\r\n"
                          "[options.extras_require]\r\ndev =\r\n    pytest\r\n");
    EXPECT_EQ(Dependencies::setupCfgInstallRequires(cfg), QStringList({"a>=1", "b"}));
    EXPECT_EQ(Readers::setupCfgPackageDir(cfg), s("src"));
    // The pair holds the extra names first and then the requirements of all extras in one flat
    // list, so it does not tell which requirement belongs to which extra.
    EXPECT_EQ(Dependencies::setupCfgExtras(cfg), std::pair(QStringList({"dev"}), QStringList({"pytest"})));
    EXPECT_EQ(Dependencies::projectDependencies(s("[project]\r\ndependencies = [\r\n  \"a\",\r\n  \"b\",\r\n]\r\n")),
              QStringList({"a", "b"}));
}

TEST(DeclaredDependencies, CondaEnvironment)
{
    // Conda entries are cut down to the bare name, without channel or version:
    // "conda-forge::numpy>=1.26" becomes numpy. Entries nested under pip keep their version. After
    // the nested list scipy is again a conda entry, and the unindented prefix key ends the
    // section, so "never" is not read.
    const QString text = s("name: demo\nchannels:\n  - conda-forge\ndependencies:\n  - python=3.11\n"
                           "  - conda-forge::numpy>=1.26\n  - \"pandas\"\n  - pip\n  - pip:\n      - requests==2.31\n"
                           "      - -r extra.txt\n  - scipy  # after pip\nprefix: /opt/env\n  - never\n");
    EXPECT_EQ(Dependencies::condaEnvironmentDependencies(text), QStringList({"numpy", "pandas", "requests==2.31", "scipy"}));
}

TEST(DependencyGroups, OptionalDependenciesAndDependencyGroups)
{
    // An include-group element is neither a package nor followed to the group it names. ruff
    // appears once, from lint itself, and not a second time through test.
    const QString text = s("[project.optional-dependencies]\ndev = [\n  \"pytest\",\n  \"black\",\n]\ndocs = [\"sphinx\"]\n"
                           "[dependency-groups]\ntest = [\"coverage>=7\", {include-group = \"lint\"}]\n"
                           "lint = ['ruff']\n");
    EXPECT_EQ(Dependencies::pyprojectGroupNames(text), QStringList({"dev", "docs", "test", "lint"}));
    EXPECT_EQ(Dependencies::pyprojectGroupDependencies(text), QStringList({"pytest", "black", "sphinx", "coverage>=7", "ruff"}));
    // Element lines of an open array are never group keys, even with "=" in
    // them; comments inside the array are not entries.
    const QString elements = s("[project.optional-dependencies]\ndev = [\n  \"pytest>=8\",\n  \"ruff==0.4\",  # it's pinned\n"
                               "  # \"mypy>=1\" later\n]\ndocs = [\"sphinx>=7\"]  # see [docs]\n"
                               "[dependency-groups]\ntest = [\n  {include-group = \"dev\"},\n  \"coverage[toml]>=7\",\n]\n");
    EXPECT_EQ(Dependencies::pyprojectGroupNames(elements), QStringList({"dev", "docs", "test"}));
    EXPECT_EQ(Dependencies::pyprojectGroupDependencies(elements),
              QStringList({"pytest>=8", "ruff==0.4", "sphinx>=7", "coverage[toml]>=7"}));
}

TEST(DependencyGroups, PoetryGroupsKeepPython)
{
    // python is kept in groups, unlike in the main Poetry table. The dev-dependencies table has no
    // group name of its own and is reported as "dev".
    const QString text = s("[tool.poetry.group.docs.dependencies]\nmkdocs = \"*\"\n[tool.poetry.dev-dependencies]\npython = \"*\"\npytest = \"*\"\n");
    EXPECT_EQ(Dependencies::pyprojectGroupNames(text), QStringList({"docs", "dev"}));
    EXPECT_EQ(Dependencies::pyprojectGroupDependencies(text), QStringList({"mkdocs", "python", "pytest"}));
}

TEST(DependencyGroups, PixiFeatures)
{
    // A feature is listed only when it declares dependencies, so lint, which has just tasks, is
    // missing. Dependencies under a feature's target count for that feature, and an inline
    // dependencies key works like a header.
    const QString text = s("[feature.test.dependencies]\npytest = \"*\"\n"
                           "[feature.cuda.target.linux-64.dependencies]\ncudatoolkit = \"*\"\n"
                           "[feature.lint.tasks]\nlint = \"ruff\"\n"
                           "[feature.docs]\ndependencies = { mkdocs = \"*\" }\n");
    EXPECT_EQ(Dependencies::pixiFeatureNames(text, std::nullopt), QStringList({"test", "cuda", "docs"}));
    EXPECT_EQ(Dependencies::pixiFeatureDependencies(text, std::nullopt), QStringList({"pytest", "cudatoolkit", "mkdocs"}));
}

TEST(DependencyGroups, SetupExtras)
{
    // A value may follow the "=" on the same line, as for docs, or continue on indented lines, as
    // for dev.
    const auto cfg = Dependencies::setupCfgExtras(s("[options.extras_require]\ndev =\n    pytest\n    black\ndocs = sphinx\n"));
    EXPECT_EQ(cfg.first, QStringList({"dev", "docs"}));
    EXPECT_EQ(cfg.second, QStringList({"pytest", "black", "sphinx"}));
    // Lists and tuples are both accepted as values. Only the outer dictionary's keys become names.
    const auto py = Dependencies::setupPyExtras(s("setup(extras_require={\n 'dev': ['pytest', \"black\"],\n \"docs\": ('sphinx',),\n})\n"));
    EXPECT_EQ(py.first, QStringList({"dev", "docs"}));
    EXPECT_EQ(py.second, QStringList({"pytest", "black", "sphinx"}));
}

TEST(TextReaders, SetupScriptReaders)
{
    const QString text = s("# deps\ninstall_requires = ['a']\npython_requires = '>=3.9'\npackage_dir = {'': 'src'}\n");
    // An assignment right below a comment line is not itself commented out.
    EXPECT_EQ(Readers::assignedCollectionText("install_requires", text), s("['a']"));
    EXPECT_EQ(Readers::assignedStringValue("python_requires", text), s(">=3.9"));
    EXPECT_EQ(Readers::dictionaryStringValue(QString(), text), s("src"));
    EXPECT_EQ(Readers::assignedCollectionText("install_requires", s("#install_requires = ['x']\n")), none());
    // Scanning starts at the given index and ends with the matching bracket, which is included.
    // The "]" inside the quotes is not counted, the inner pair is, and " tail" is dropped.
    EXPECT_EQ(Readers::balancedBracketText(0, s("[\"#]\", [1]] tail")), s("[\"#]\", [1]]"));
    EXPECT_EQ(Readers::balancedBracketText(0, s("x[")), none());
}

TEST(TextReaders, PackageDirReaders)
{
    EXPECT_EQ(Readers::setupCfgPackageDir(s("[options]\npackage_dir =\n    =src\n")), s("src"));
    // The first "=" ends the key, so the value is "= src", the same shape as the indented "=src"
    // line above.
    EXPECT_EQ(Readers::setupCfgPackageDir(s("[options]\npackage_dir == src\n")), s("src"));
    // A new key ends the continued value, so the indented line after "other" no longer belongs to
    // package_dir.
    EXPECT_EQ(Readers::setupCfgPackageDir(s("[options]\npackage_dir =\nother = 1\n    =src\n")), none());
    EXPECT_EQ(Readers::packageDirTableRoot(s("[tool.setuptools.package-dir]\n\"\" = \"lib\"\n")), s("lib"));
    // The table comes back as raw text with its braces, only the comment removed; picking out a
    // key is left to the caller.
    EXPECT_EQ(Readers::inlineTableValue("package-dir", "tool.setuptools", s("[tool.setuptools]\npackage-dir = {\"\" = \"src\"} # x\n")),
              s("{\"\" = \"src\"}"));
}

TEST(VersionHints, Readers)
{
    // Only the first word counts, and its "python-" prefix is removed.
    EXPECT_EQ(Readers::normalizedVersionHint(s("  python-3.11.4 extra")), s("3.11.4"));
    // A list gives its first entry.
    EXPECT_EQ(Readers::misePythonVersion(s("[tools]\npython = [\"3.12\", \"3.11\"]\n")), s("3.12"));
    // The unquoted version is read as text, so 3.10 does not shrink to 3.1 as it would as a
    // number.
    EXPECT_EQ(Readers::misePythonVersion(s("[tools]\npython = 3.10 # pinned\n")), s("3.10"));
    EXPECT_EQ(Readers::misePythonVersion(s("[env]\npython = \"3.9\"\n")), none());
    EXPECT_EQ(Readers::condaPythonVersion(s("dependencies:\n  - python=3.11\n")), s("3.11"));
    // For a range the first version is taken, here the lower bound 3.9, and the upper bound is
    // ignored.
    EXPECT_EQ(Readers::condaPythonVersion(s("dependencies:\n  - python>=3.9,<3.13\n")), s("3.9"));
    EXPECT_EQ(Readers::condaPythonVersion(s("dependencies:\n  - python\n")), none());
}

TEST(TaskRunners, PixiAndHatchDeclarations)
{
    EXPECT_TRUE(Readers::declaresPixiTasks(s("[feature.test.tasks]\nt = \"pytest\"\n"), std::nullopt));
    // The header alone is enough, even with no task below it. The second argument is the prefix
    // the table must carry, so a bare [tasks] does not count when "tool.pixi" is asked for.
    EXPECT_TRUE(Readers::declaresPixiTasks(s("[tool.pixi.tasks]\n"), QString("tool.pixi")));
    EXPECT_FALSE(Readers::declaresPixiTasks(s("[tasks]\n"), QString("tool.pixi")));
    EXPECT_TRUE(Readers::declaresPixiTasks(s("[feature.dev]\ntasks = { lint = \"ruff\" }\n"), std::nullopt));
    Detectors::TaskRunnerList list;
    Detectors::appendTaskRunner("tox", QString("/p/tox.ini"), list);
    // A repeated runner is not added again, and the next call has no path and so adds nothing. One
    // entry remains from three calls.
    Detectors::appendTaskRunner("tox", QString("/p/tox.ini"), list);
    Detectors::appendTaskRunner("Make", std::nullopt, list);
    EXPECT_EQ(list.size(), 1);
}

TEST(BuildBackend, DisplayNames)
{
    struct Case { const char *value; const char *name; };
    // A backend that is not recognised is shown by its own value, as the last case does.
    const Case cases[] = {{"hatchling.build", "Hatchling"}, {"setuptools.build_meta", "Setuptools"},
                          {"poetry.core.masonry.api", "Poetry Core"}, {"flit_core.buildapi", "Flit"},
                          {"pdm.backend", "PDM"}, {"maturin", "Maturin"}, {"mesonpy", "Meson Python"},
                          {"scikit_build_core.build", "scikit_build_core.build"}};
    for (const auto &c : cases)
        EXPECT_EQ(Detectors::buildBackendDisplayName(s(c.value)), s(c.name)) << c.value;
    // Exactly one name part must stand between "pylock." and ".toml": neither the plain file nor
    // one with two parts counts as named.
    EXPECT_TRUE(Detectors::isNamedPylockFile("pylock.a.toml"));
    EXPECT_FALSE(Detectors::isNamedPylockFile("pylock.toml"));
    EXPECT_FALSE(Detectors::isNamedPylockFile("pylock.x.y.toml"));
}
