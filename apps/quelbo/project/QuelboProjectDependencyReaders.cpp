// Declared dependencies, dependency groups and extras of the manifests.
#include "apps/quelbo/project/QuelboProjectDependencyReaders.h"
#include "apps/quelbo/project/QuelboProjectManifestReaders.h"

#include <QRegularExpression>

using namespace QuelboProjectManifestReaders;

namespace QuelboProjectDependencyReaders {

namespace {

// A string without the character comes back whole, so callers need no test of their own.
QString beforeFirst(const QString &s, QChar c)
{
    const qsizetype i = s.indexOf(c);
    return i < 0 ? s : s.left(i);
}

// Splits at the first "=" only, so operators in the value survive: numpy = ">=1.2" gives ">=1.2"
// with its quotes and leading space. With no "=" the index is -1 and the whole line is returned.
QString afterFirstEquals(const QString &line)
{
    return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

// Keeps the order of first appearance and drops empty strings. Equality is exact, so "requests"
// and "requests>=2" both stay.
void appendIfNew(const QString &entry, QStringList &list)
{
    if (!entry.isEmpty() && !list.contains(entry))
        list << entry;
}

bool startsWithSpace(const QString &line)
{
    return !line.isEmpty() && line[0].isSpace();
}

// The interpreter and packaging tools, which are not reported as project dependencies. Callers
// look up the result of normalizedName here, so a name added to this list has to be in normalised
// form.
const QStringList &droppedNames()
{
    static const QStringList names = {QStringLiteral("python"), QStringLiteral("pip"), QStringLiteral("setuptools"),
                                      QStringLiteral("wheel")};
    return names;
}

// T(name): pixi tables are plain in pixi.toml and under "tool.pixi" in pyproject.
QString pixiTable(const std::optional<QString> &prefix, const QString &name)
{
    return prefix ? *prefix + QLatin1Char('.') + name : name;
}

// Accepts the two plain tables and their per-platform forms, such as
// "target.linux-64.dependencies". The keys of these tables are the dependencies themselves.
bool isPixiDependencyTable(const QString &table, const std::optional<QString> &prefix)
{
    if (table == pixiTable(prefix, QStringLiteral("dependencies"))
        || table == pixiTable(prefix, QStringLiteral("pypi-dependencies")))
        return true;
    const QString target = pixiTable(prefix, QStringLiteral("target."));
    if (!table.startsWith(target))
        return false;
    if (!table.endsWith(QStringLiteral(".dependencies")) && !table.endsWith(QStringLiteral(".pypi-dependencies")))
        return false;
    // A feature nested under a target, as in "target.x.feature.y.dependencies", has the right
    // start and end but is not a plain dependency table, so it is ruled out here.
    return !table.mid(target.size()).contains(QStringLiteral(".feature."));
}

// Tables that can hold dependencies as an inline value, for example the line dependencies = {
// numpy = "*" } under "target.linux-64". A target table needs exactly one component after
// "target.", so "target.linux-64.tasks" is refused.
bool isPixiInlineDependencyTable(const QString &table, const std::optional<QString> &prefix)
{
    if (table == pixiTable(prefix, QStringLiteral("workspace")) || table == pixiTable(prefix, QStringLiteral("project")))
        return true;
    const QString target = pixiTable(prefix, QStringLiteral("target."));
    if (!table.startsWith(target))
        return false;
    const QString platform = table.mid(target.size());
    return !platform.isEmpty() && !platform.contains(QLatin1Char('.'));
}

// Feature name of a pixi feature table of the given kind, or nothing.
struct PixiFeature {
    enum Kind { dependencyTable, targetDependencyTable, featureTable, platformTable };
    Kind kind;
    QString name;

    // A table whose keys are the dependencies themselves.
    bool listsDependencies() const { return kind == dependencyTable || kind == targetDependencyTable; }
};

// Sorts a header by what follows "feature.". "feature.test.dependencies" is a dependencyTable,
// "feature.test.target.linux-64.dependencies" a targetDependencyTable,
// "feature.test.target.linux-64" a platformTable and "feature.test" a featureTable, each with the
// name "test". Other tables, such as "feature.test.tasks", give nothing.
std::optional<PixiFeature> pixiFeature(const QString &table, const std::optional<QString> &prefix)
{
    const QString base = pixiTable(prefix, QStringLiteral("feature."));
    if (!table.startsWith(base))
        return std::nullopt;
    const QString rest = table.mid(base.size());
    for (const QString &suffix : {QStringLiteral(".dependencies"), QStringLiteral(".pypi-dependencies")}) {
        if (rest.endsWith(suffix)) {
            // A remainder with a dot does not return but falls through:
            // "test.target.linux-64.dependencies" leaves "test.target.linux-64", which the target
            // branch below takes apart. That branch therefore has to come after this loop.
            const QString f = rest.left(rest.size() - suffix.size()).trimmed();
            if (!f.isEmpty() && !f.contains(QLatin1Char('.')))
                return PixiFeature{PixiFeature::dependencyTable, f};
        }
    }
    const qsizetype target = rest.indexOf(QStringLiteral(".target."));
    if (target >= 0) {
        const QString f = rest.left(target).trimmed();
        if (f.isEmpty())
            return std::nullopt;
        if (rest.endsWith(QStringLiteral(".dependencies")) || rest.endsWith(QStringLiteral(".pypi-dependencies")))
            return PixiFeature{PixiFeature::targetDependencyTable, f};
        // The 8 is the length of ".target.", so this is the text after it. A further dot means a
        // subtable of the platform, which lists no dependencies in a form read here.
        const QString platform = rest.mid(target + 8);
        if (!platform.contains(QLatin1Char('.')))
            return PixiFeature{PixiFeature::platformTable, f};
        return std::nullopt;
    }
    const QString f = rest.trimmed();
    if (!f.isEmpty() && !rest.contains(QLatin1Char('.')))
        return PixiFeature{PixiFeature::featureTable, f};
    return std::nullopt;
}

// Tables in which each key names a group and its array lists that group's requirements. An empty
// optional equals none of these names, so lines before the first header never match.
bool isKeyedGroupTable(const std::optional<QString> &table)
{
    return table == QStringLiteral("project.optional-dependencies") || table == QStringLiteral("dependency-groups")
        || table == QStringLiteral("tool.pdm.dev-dependencies");
}

} // namespace

// ---- Requirements files ---------------------------------------------------

namespace {

// Takes the name from the egg fragment of an editable line: "-e ./lib#egg=mylib&subdirectory=src"
// gives "mylib". The 5 skipped is the length of "#egg=". A missing or blank fragment gives
// nothing.
std::optional<QString> editableRequirementName(const QString &line)
{
    if (!line.startsWith(QStringLiteral("-e ")) && !line.startsWith(QStringLiteral("--editable ")))
        return std::nullopt;
    const qsizetype egg = line.indexOf(QStringLiteral("#egg="));
    if (egg < 0)
        return std::nullopt;
    const QRegularExpression separators(QStringLiteral("[&; \\t]"));
    const QStringList pieces = line.mid(egg + 5).split(separators, Qt::SkipEmptyParts);
    if (pieces.isEmpty() || pieces.first().trimmed().isEmpty())
        return std::nullopt;
    return pieces.first().trimmed();
}

} // namespace

QStringList requirementsFileEntries(const QString &text)
{
    QStringList out;
    for (const QString &raw : lines(text)) {
        const QString line = raw.trimmed();
        // Tested before the filter below, which drops lines starting with "-" and would lose
        // editable entries. An editable line without a name falls through to that filter and is
        // dropped with options such as "-r base.txt".
        if (auto editable = editableRequirementName(line)) {
            out << *editable;
            continue;
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char('-')))
            continue;
        // Only a "#" after a space starts a comment here: "flask  # web" gives "flask", while
        // "pkg#part" stays whole.
        const qsizetype comment = line.indexOf(QStringLiteral(" #"));
        const QString entry = (comment < 0 ? line : line.left(comment)).trimmed();
        if (!entry.isEmpty())
            out << entry;
    }
    return out;
}

// ---- pyproject.toml -------------------------------------------------------

namespace {

// Calls `visit` with each line inside `table` and its index, which `visit`
// may move past a value spanning lines; the walk stops when it returns true.
template <typename Visit>
void walkTable(const QStringList &all, const QString &table, Visit visit)
{
    std::optional<QString> current;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (auto header = tableHeaderName(all[i])) {
            current = header;
            continue;
        }
        // current is empty until the first header and then equals no table name, so leading lines
        // are skipped. Headers are handled above and never reach visit.
        if (current == table && visit(all[i], i))
            return;
    }
}

} // namespace

QStringList projectDependencies(const QString &text)
{
    const QStringList all = lines(text);
    QStringList found;
    walkTable(all, QStringLiteral("project"), [&](const QString &line, qsizetype &i) {
        // The value has to open its array on the key's own line. withoutComment is applied first
        // so that a "[" in a trailing comment does not count.
        if (keyName(line) != QStringLiteral("dependencies") || !withoutComment(afterFirstEquals(line)).contains(QLatin1Char('[')))
            return false;
        const ArrayText array = arrayValueText(all, i);
        if (array.closed)
            found = quotedStrings(array.text);
        // Ends the walk at the first such array, closed or not. An unclosed one leaves found empty
        // instead of giving a partial list.
        return true;
    });
    return found;
}

namespace {

// Poetry's dependency table, split: an entry marked `optional = true` is
// installed only when an extra asks for it, so it is no dependency of a run.
struct PoetryDependencies {
    QStringList required, optional;
};

// Both halves are used: the required names count as dependencies of the project, and the optional
// ones are reported by pyprojectGroupDependencies.
PoetryDependencies poetryDependencies(const QString &text)
{
    static const QRegularExpression optionalFlag(QStringLiteral("\\boptional\\s*=\\s*true\\b"));
    PoetryDependencies out;
    const QStringList all = lines(text);
    walkTable(all, QStringLiteral("tool.poetry.dependencies"), [&](const QString &line, qsizetype &i) {
        const auto key = keyName(line);
        if (!key)
            return false;
        // Read before the python test, because this call also moves i past a value spanning
        // several lines. Returning earlier would leave the rest of that value to be read as keys.
        const QString value = arrayValueText(all, i).text;
        if (normalizedName(*key) == QStringLiteral("python"))
            return false;
        // An entry such as { version = "1", optional = true } goes to optional. One with optional
        // = false, or with no flag, goes to required.
        QStringList &list = optionalFlag.match(withoutComment(value)).hasMatch() ? out.optional : out.required;
        appendIfNew(*key, list);
        return false;
    });
    return out;
}

QStringList poetryDependencyNames(const QString &text)
{
    return poetryDependencies(text).required;
}

} // namespace

// Merges the three layouts in a fixed order and drops exact repeats. The project array gives whole
// requirement strings and Poetry gives bare names, so one package can appear both as "requests>=2"
// and as "requests".
QStringList pyprojectDependencies(const QString &text)
{
    QStringList out;
    for (const QStringList &part : {projectDependencies(text), poetryDependencyNames(text),
                                    pixiDependencies(text, QStringLiteral("tool.pixi"))})
        for (const QString &entry : part)
            appendIfNew(entry.trimmed(), out);
    return out;
}

// ---- pixi -----------------------------------------------------------------

namespace {

// The line pypi-dependencies = { flask = "*", pip = "*" } gives only "flask", since pip is among
// the dropped names. A line with another key, or with no key, gives an empty list.
QStringList inlineDependencyNames(const QString &line)
{
    const auto key = keyName(line);
    if (key != QStringLiteral("dependencies") && key != QStringLiteral("pypi-dependencies"))
        return {};
    QStringList out;
    for (const QString &k : inlineTableKeys(afterFirstEquals(line))) {
        auto name = requirementName(k);
        if (name && !droppedNames().contains(normalizedName(*name)))
            appendIfNew(*name, out);
    }
    return out;
}

void appendDependencyName(const QString &specifier, QStringList &list)
{
    if (auto name = dependencyName(specifier))
        appendIfNew(name->trimmed(), list);
}

} // namespace

// Reads each line by the kind of table it sits in. In a dependency table the line's key is the
// dependency, while in an inline table only the keys inside a dependencies or pypi-dependencies
// value count. Feature tables match neither test and are left to pixiFeatureDependencies.
QStringList pixiDependencies(const QString &text, const std::optional<QString> &prefix)
{
    QStringList out;
    std::optional<QString> current;
    for (const QString &line : lines(text)) {
        if (auto header = tableHeaderName(line)) {
            current = header;
            continue;
        }
        if (!current)
            continue;
        if (isPixiDependencyTable(*current, prefix)) {
            if (auto key = keyName(line))
                appendDependencyName(*key, out);
        } else if (isPixiInlineDependencyTable(*current, prefix)) {
            for (const QString &name : inlineDependencyNames(line))
                appendIfNew(name, out);
        }
    }
    return out;
}

// ---- setup.cfg, setup.py, Conda -------------------------------------------

namespace {

// Like appendIfNew, but also skips comment lines and trims before comparing.
void appendRequirementLine(const QString &text, QStringList &list)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char('#')) || list.contains(t))
        return;
    list << t;
}

} // namespace

QStringList setupCfgInstallRequires(const QString &text)
{
    QStringList out;
    forEachSetupCfgValue(
        text, QStringLiteral("options"),
        [](const QString &line) { return keyName(line) == QStringLiteral("install_requires"); },
        [&](const std::optional<QString> &, const QString &value) {
            // Cuts a trailing comment before the entry is stored, so "attrs>=22  # core" becomes
            // "attrs>=22". A value that is only a comment becomes empty and is skipped.
            appendRequirementLine(beforeFirst(value, QLatin1Char('#')), out);
            return false;
        });
    return out;
}

QStringList setupPyInstallRequires(const QString &text)
{
    QStringList out;
    // Comments are removed before the quoted strings are collected, so quoted words in a comment
    // are not taken for requirements.
    if (auto collection = assignedCollectionText(QStringLiteral("install_requires"), text))
        for (const QString &s : quotedStrings(withoutComments(*collection)))
            appendIfNew(s.trimmed(), out);
    return out;
}

namespace {

// A tab counts as one column, the same as a space. The result is only compared with the
// indentation of other lines in the same file.
int indentWidth(const QString &line)
{
    int n = 0;
    while (n < line.size() && (line[n] == QLatin1Char(' ') || line[n] == QLatin1Char('\t')))
        ++n;
    return n;
}

// Strips surrounding quotes and a channel before the name is read: "conda-forge::numpy=1.26"
// leaves "numpy=1.26" for requirementName. An item with a single colon and no "::" is not treated
// as a package and gives nothing.
std::optional<QString> condaPackageName(const QString &item)
{
    QString t = item.trimmed();
    while (!t.isEmpty() && (t.front() == QLatin1Char('"') || t.front() == QLatin1Char('\'')))
        t.remove(0, 1);
    while (!t.isEmpty() && (t.back() == QLatin1Char('"') || t.back() == QLatin1Char('\'')))
        t.chop(1);
    if (t.isEmpty())
        return std::nullopt;
    if (t.contains(QStringLiteral("::")))
        t = t.mid(t.lastIndexOf(QStringLiteral("::")) + 2);
    else if (t.contains(QLatin1Char(':')))
        return std::nullopt;
    auto name = requirementName(t);
    if (!name || droppedNames().contains(normalizedName(*name)))
        return std::nullopt;
    return name;
}

} // namespace

// A line-based reader of the dependencies list, driven by indentation. With "dependencies:" at
// column 0, "- numpy" at 2 is a package, "- pip:" at 2 opens the nested list, and "- flask" at 4
// is read as a line of a requirements file. The next "- scipy" at 2 closes the nested list and is
// a package again.
QStringList condaEnvironmentDependencies(const QString &text)
{
    QStringList out;
    bool inList = false, inPip = false;
    int listIndent = 0, pipIndent = 0;
    for (const QString &line : lines(text)) {
        const QString t = beforeFirst(line, QLatin1Char('#')).trimmed();
        if (t.isEmpty())
            continue;
        // Measured on the raw line, because t has already lost its leading spaces.
        const int indent = indentWidth(line);
        if (!inList) {
            if (t == QStringLiteral("dependencies:")) {
                inList = true;
                listIndent = indent;
            }
            continue;
        }
        const bool dash = t.startsWith(QLatin1Char('-'));
        // A line without a dash at or left of the key's column starts another section and ends the
        // list. The dash test is needed because YAML allows list items at the same column as their
        // key.
        if (indent <= listIndent && !dash)
            return out;
        // Has to come before the plain item case, or the nested pip entries would be read as Conda
        // packages. Using requirementsFileEntries means that options such as "-r base.txt" in this
        // list are skipped.
        if (inPip && indent > pipIndent) {
            if (dash)
                for (const QString &entry : requirementsFileEntries(t.mid(1).trimmed()))
                    appendIfNew(entry, out);
            continue;
        }
        if (dash) {
            const QString item = t.mid(1).trimmed();
            if (item == QStringLiteral("pip:")) {
                inPip = true;
                pipIndent = indent;
            } else {
                if (auto name = condaPackageName(item))
                    appendIfNew(*name, out);
                // Any other item back at this level closes the nested pip list, whether or not it
                // gave a package name.
                inPip = false;
            }
        }
    }
    return out;
}

// ---- Groups and extras ------------------------------------------------------

namespace {

// Quotes are stripped so that a quoted key and a bare one, "dev" and dev, count as the same group.
void appendGroupName(const QString &name, QStringList &list)
{
    QString t = name.trimmed();
    while (!t.isEmpty() && (t.front() == QLatin1Char('"') || t.front() == QLatin1Char('\'')))
        t.remove(0, 1);
    while (!t.isEmpty() && (t.back() == QLatin1Char('"') || t.back() == QLatin1Char('\'')))
        t.chop(1);
    appendIfNew(t, list);
}

void appendUnique(const QString &text, QStringList &list)
{
    appendIfNew(text.trimmed(), list);
}

void appendArrayEntries(const QString &text, QStringList &list)
{
    QString t = text;
    // An include-group element refers to another group, so it is cut out before quoted strings are
    // collected. From "pytest", { include-group = "lint" } only "pytest" remains. Otherwise "lint"
    // would be listed as a package.
    t.remove(QRegularExpression(QStringLiteral("\\{\\s*include-group\\s*=\\s*(\"[^\"]+\"|'[^']+')\\s*\\}")));
    for (const QString &s : quotedStrings(t))
        appendIfNew(s.trimmed(), list);
}

std::optional<QString> poetryGroupName(const QString &table)
{
    static const QString prefix = QStringLiteral("tool.poetry.group.");
    static const QString suffix = QStringLiteral(".dependencies");
    // The length test matters because prefix and suffix can share a dot.
    // "tool.poetry.group.dependencies" has 30 characters and passes both text tests, but 18 + 13 =
    // 31. Without this test, mid would get a length of -1, return the whole rest and report a
    // group called "dependencies".
    if (!table.startsWith(prefix) || !table.endsWith(suffix) || table.size() < prefix.size() + suffix.size())
        return std::nullopt;
    const QString g = table.mid(prefix.size(), table.size() - prefix.size() - suffix.size()).trimmed();
    if (g.isEmpty())
        return std::nullopt;
    return g;
}

// Walks a manifest's lines through its pixi feature tables: `onTable` for the
// header of each, `onLine` for each other line inside one.
template <typename OnTable, typename OnLine>
void walkPixiFeatures(const QString &text, const std::optional<QString> &prefix, OnTable onTable, OnLine onLine)
{
    std::optional<PixiFeature> current;
    for (const QString &line : lines(text)) {
        if (auto header = tableHeaderName(line)) {
            // Assigned for every header, so a table that is not a feature clears current and its
            // lines are ignored.
            current = pixiFeature(*header, prefix);
            if (current)
                onTable(*current);
            continue;
        }
        if (current)
            onLine(*current, line);
    }
}

// Walks pyproject's lines in order: `onHeader` for each table header, then
// for the lines of the keyed group tables `onGroup` with the line's key (if
// any) and its value's array text, and `onOther` for every other line in a
// table. A multi-line array is taken whole, so its element lines are never
// read as group keys.
template <typename OnHeader, typename OnGroup, typename OnOther>
void walkGroupTables(const QString &text, OnHeader onHeader, OnGroup onGroup, OnOther onOther)
{
    const QStringList all = lines(text);
    std::optional<QString> current;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QString &line = all[i];
        if (auto header = tableHeaderName(line)) {
            current = header;
            onHeader(*header);
            continue;
        }
        if (!current)
            continue;
        if (!isKeyedGroupTable(current)) {
            onOther(*current, line);
            continue;
        }
        const QString t = line.trimmed();
        // Skips lines that cannot start a group. The "{" test is needed besides the "=" test,
        // because an element such as { include-group = "lint" } contains an "=" itself.
        if (!line.contains(QLatin1Char('=')) || t.startsWith(QLatin1Char('{')) || t.startsWith(QLatin1Char('['))
            || t.startsWith(QLatin1Char(']')))
            continue;
        const auto key = keyName(line);
        // arrayValueText takes i by reference and leaves it at the end of the value, which is how
        // the loop passes over the element lines.
        onGroup(key, arrayValueText(all, i).text);
    }
}

} // namespace

// Group names come from three places: Poetry table headers, the keys of the keyed group tables and
// the keys of Poetry's extras table. A name taken from a header is listed even if its table is
// empty.
QStringList pyprojectGroupNames(const QString &text)
{
    QStringList out;
    walkGroupTables(
        text,
        [&](const QString &header) {
            if (header == QStringLiteral("tool.poetry.dev-dependencies"))
                appendGroupName(QStringLiteral("dev"), out);
            else if (auto g = poetryGroupName(header))
                appendGroupName(*g, out);
        },
        [&](const std::optional<QString> &key, const QString &) {
            if (key)
                appendGroupName(*key, out);
        },
        [&](const QString &table, const QString &line) {
            if (table != QStringLiteral("tool.poetry.extras"))
                return;
            if (auto key = keyName(line))
                appendGroupName(*key, out);
        });
    return out;
}

// Poetry group tables list one package per key, while the keyed tables give arrays of requirement
// strings. The result is one flat list that no longer tells which group an entry came from.
QStringList pyprojectGroupDependencies(const QString &text)
{
    QStringList out;
    walkGroupTables(
        text, [](const QString &) {},
        [&](const std::optional<QString> &, const QString &array) { appendArrayEntries(array, out); },
        [&](const QString &table, const QString &line) {
            if (table != QStringLiteral("tool.poetry.dev-dependencies") && !poetryGroupName(table))
                return;
            if (auto key = keyName(line))
                appendIfNew(key->trimmed(), out);
        });
    // Optional entries sit in Poetry's main dependency table, which the walk above does not
    // collect, so they are added separately at the end.
    for (const QString &name : poetryDependencies(text).optional)
        appendIfNew(name, out);
    return out;
}

// A dependency table names its feature by its header alone, even when empty. A plain feature table
// counts only once one of its lines holds an inline dependency that is not dropped, so a feature
// with just tasks or channels is not listed.
QStringList pixiFeatureNames(const QString &text, const std::optional<QString> &prefix)
{
    QStringList out;
    walkPixiFeatures(
        text, prefix,
        [&](const PixiFeature &feature) {
            if (feature.listsDependencies())
                appendIfNew(feature.name, out);
        },
        [&](const PixiFeature &feature, const QString &line) {
            if (feature.kind == PixiFeature::featureTable && !inlineDependencyNames(line).isEmpty())
                appendIfNew(feature.name, out);
        });
    return out;
}

// In tables that list dependencies the line's key is the package. In feature and platform tables
// the names come from inside an inline value.
QStringList pixiFeatureDependencies(const QString &text, const std::optional<QString> &prefix)
{
    QStringList out;
    walkPixiFeatures(
        text, prefix, [](const PixiFeature &) {},
        [&](const PixiFeature &feature, const QString &line) {
            if (feature.listsDependencies()) {
                if (auto key = keyName(line))
                    appendDependencyName(*key, out);
            } else {
                for (const QString &name : inlineDependencyNames(line))
                    appendDependencyName(name, out);
            }
        });
    return out;
}

std::pair<QStringList, QStringList> setupCfgExtras(const QString &text)
{
    QStringList names, entries;
    // A key line has an "=" and starts at the margin. The indentation test is needed because
    // requirement lines contain "=" too: "    flask==2.0" is a value, not an extra called "flask".
    forEachSetupCfgValue(
        text, QStringLiteral("options.extras_require"),
        [](const QString &line) { return line.contains(QLatin1Char('=')) && !startsWithSpace(line); },
        [&](const std::optional<QString> &name, const QString &value) {
            // The name arrives with each value of an extra, so appendUnique keeps it from being
            // listed repeatedly.
            if (name)
                appendUnique(*name, names);
            appendRequirementLine(beforeFirst(value, QLatin1Char('#')), entries);
            return false;
        });
    return {names, entries};
}

std::pair<QStringList, QStringList> setupPyExtras(const QString &text)
{
    QStringList names, entries;
    auto collection = assignedCollectionText(QStringLiteral("extras_require"), text);
    if (!collection)
        return {};
    *collection = withoutComments(*collection);
    // Matches a quoted string followed by a colon, which is how a dictionary key is written: in {
    // "dev": ["pytest"] } it captures "dev" and not "pytest".
    const QRegularExpression re(QStringLiteral("[\"']([^\"']+)[\"']\\s*:"));
    auto it = re.globalMatch(*collection);
    while (it.hasNext())
        appendIfNew(it.next().captured(1).trimmed(), names);
    // A second pass looks up each name's own list. An extra whose list is not found keeps its
    // place in names but adds no entries, so the two lists do not correspond by position.
    for (const QString &name : names)
        if (auto list = dictionaryCollectionText(name, *collection))
            for (const QString &s : quotedStrings(*list))
                appendIfNew(s.trimmed(), entries);
    return {names, entries};
}

} // namespace QuelboProjectDependencyReaders
