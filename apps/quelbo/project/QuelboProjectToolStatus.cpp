/*
 * Works out which developer tools an environment has and which a project calls for, then words the
 * result for the views. make turns package names into flags and stores the expected names drawn
 * from the project structure; toolEntries pairs the flags with display names, and counts, missing
 * lists and summaries are built on those pairs. Display names join the two sides, so
 * expectedToolNamesFor and toolEntries must spell them alike. With no expected names, the summary,
 * the detail text and the missing list fall back to the whole tool table.
 */
#include "apps/quelbo/project/QuelboProjectToolStatus.h"

#include "apps/quelbo/project/QuelboProjectManifestReaders.h"
#include "apps/quelbo/project/QuelboProjectStructure.h"
#include "apps/quelbo/project/QuelboProjectTextFormatting.h"

#include <QFileInfo>
#include <QSet>

QuelboProjectToolStatus QuelboProjectToolStatus::make(const QStringList &installedPackages, bool inspected,
                                                      const QuelboProjectStructure *structure)
{
    // Installed names and, further down, declared requirements both pass through normalizedName.
    // The candidates are compared as they stand, so they must already be written in the form it
    // returns.
    QSet<QString> names;
    for (const QString &name : installedPackages)
        names.insert(QuelboProjectManifestReaders::normalizedName(name));
    auto has = [&](std::initializer_list<const char *> candidates) {
        for (const char *c : candidates)
            if (names.contains(QLatin1String(c)))
                return true;
        return false;
    };
    QuelboProjectToolStatus s;
    s.pytestAvailable = has({"pytest"});
    s.ruffAvailable = has({"ruff"});
    s.mypyAvailable = has({"mypy"});
    s.blackAvailable = has({"black"});
    s.isortAvailable = has({"isort"});
    // Either package is enough: an environment with just basedpyright counts as having pyright,
    // also for the analyze task in availabilityText.
    s.pyrightAvailable = has({"pyright", "basedpyright"});
    s.coverageAvailable = has({"coverage"});
    s.preCommitAvailable = has({"pre-commit"});
    s.pipToolsAvailable = has({"pip-tools", "piptools"});
    s.toxAvailable = has({"tox"});
    s.noxAvailable = has({"nox"});
    s.uvAvailable = has({"uv"});
    s.poetryAvailable = has({"poetry"});
    s.pixiAvailable = has({"pixi"});
    s.doitAvailable = has({"doit"});
    s.invokeAvailable = has({"invoke"});
    s.poeAvailable = has({"poethepoet", "poe"});
    s.pdmAvailable = has({"pdm"});
    s.hatchAvailable = has({"hatch"});
    s.ryeAvailable = has({"rye"});
    s.pipenvAvailable = has({"pipenv"});
    // Expected names don't depend on the inspection and are filled even when inspected is false,
    // so the texts test toolsInspected before they use them.
    s.expectedToolNames = expectedToolNamesFor(structure);
    s.toolsInspected = inspected;
    return s;
}

QStringList QuelboProjectToolStatus::expectedToolNamesFor(const QuelboProjectStructure *structure)
{
    QStringList result;
    // No structure gives an empty list, which the callers treat like a project that configures no
    // tools.
    if (!structure)
        return result;
    const auto &st = *structure;
    QSet<QString> declared;
    auto addDeclared = [&](const QStringList &texts) {
        // A text that yields no requirement name is skipped; the others are stored once each in
        // normalized form.
        for (const QString &text : texts)
            if (auto name = QuelboProjectManifestReaders::requirementName(text))
                declared.insert(QuelboProjectManifestReaders::normalizedName(*name));
    };
    addDeclared(st.declaredDependencies);
    addDeclared(st.dependencyGroupDependencies);
    auto d = [&](std::initializer_list<const char *> names) {
        for (const char *n : names)
            if (declared.contains(QLatin1String(n)))
                return true;
        return false;
    };
    auto runner = [&](const char *name) { return st.taskRunnerNames.contains(QLatin1String(name)); };
    auto tool = [&](const char *name) { return st.dependencyToolName == QLatin1String(name); };
    auto add = [&](const char *name, bool condition) {
        // Keeps the order of the calls below and drops repeats, so the size of the list can serve
        // as the total in summaryText.
        if (condition && !result.contains(QLatin1String(name)))
            result << QString::fromLatin1(name);
    };
    bool inFile = false;
    // suffix() takes what follows the last dot: "requirements.in" gives "in" and calls for
    // pip-tools, "requirements.txt" doesn't.
    for (const QString &path : st.requirementFilePaths)
        if (QFileInfo(path).suffix() == QStringLiteral("in"))
            inFile = true;

    // A tool is expected when project settings point to it or when it is a declared dependency.
    // The first argument is the display name and must equal the one in toolEntries, or the tool
    // would be reported as missing even when installed. The names given to d are package names, so
    // "Poe" stands beside "poethepoet".
    add("pytest", st.testFrameworkNames.contains(QStringLiteral("pytest")) || d({"pytest"}));
    add("ruff", st.ruffConfigPath.has_value() || d({"ruff"}));
    add("mypy", st.mypyConfigPath.has_value() || d({"mypy"}));
    add("black", st.blackConfigPath.has_value() || d({"black"}));
    add("isort", st.isortConfigPath.has_value() || d({"isort"}));
    add("pyright", st.pyrightConfigPath.has_value() || d({"pyright", "basedpyright"}));
    // Declaring just pytest-cov also calls for coverage.py, whose flag make sets from the coverage
    // package.
    add("coverage.py", st.coverageConfigPath.has_value() || d({"coverage", "pytest-cov"}));
    add("pre-commit", st.preCommitConfigPath.has_value() || d({"pre-commit"}));
    add("pip-tools", inFile || d({"pip-tools"}));
    add("tox", runner("tox") || d({"tox"}));
    add("nox", runner("nox") || d({"nox"}));
    add("uv", tool("uv") || d({"uv"}));
    add("Poetry", tool("Poetry") || d({"poetry"}));
    add("Pixi", tool("Pixi") || runner("Pixi tasks") || d({"pixi"}));
    add("doit", runner("doit") || d({"doit"}));
    add("Invoke", runner("Invoke") || d({"invoke"}));
    add("Poe", runner("Poe") || d({"poethepoet", "poe"}));
    add("PDM", runner("PDM scripts") || d({"pdm"}));
    add("Hatch", runner("Hatch scripts") || d({"hatch"}));
    add("Rye", tool("Rye") || d({"rye"}));
    add("Pipenv", tool("Pipenv") || runner("Pipenv scripts") || d({"pipenv"}));
    return result;
}

QList<std::pair<QString, bool>> QuelboProjectToolStatus::toolEntries() const
{
    // This order is the one seen in the fallback missing list and detail text, and the size is the
    // total in the fallback summary. A new tool needs a flag, a line in make and an entry here,
    // plus an add call above if projects can call for it.
    return {{QStringLiteral("pytest"), pytestAvailable},     {QStringLiteral("ruff"), ruffAvailable},
            {QStringLiteral("mypy"), mypyAvailable},         {QStringLiteral("black"), blackAvailable},
            {QStringLiteral("isort"), isortAvailable},       {QStringLiteral("pyright"), pyrightAvailable},
            {QStringLiteral("coverage.py"), coverageAvailable}, {QStringLiteral("pre-commit"), preCommitAvailable},
            {QStringLiteral("pip-tools"), pipToolsAvailable}, {QStringLiteral("tox"), toxAvailable},
            {QStringLiteral("nox"), noxAvailable},           {QStringLiteral("uv"), uvAvailable},
            {QStringLiteral("Poetry"), poetryAvailable},     {QStringLiteral("Pixi"), pixiAvailable},
            {QStringLiteral("doit"), doitAvailable},         {QStringLiteral("Invoke"), invokeAvailable},
            {QStringLiteral("Poe"), poeAvailable},           {QStringLiteral("PDM"), pdmAvailable},
            {QStringLiteral("Hatch"), hatchAvailable},       {QStringLiteral("Rye"), ryeAvailable},
            {QStringLiteral("Pipenv"), pipenvAvailable}};
}

int QuelboProjectToolStatus::installedToolCount() const
{
    int n = 0;
    for (const auto &entry : toolEntries())
        n += entry.second ? 1 : 0;
    return n;
}

namespace {
bool entryInstalled(const QList<std::pair<QString, bool>> &entries, const QString &name)
{
    for (const auto &entry : entries)
        if (entry.first == name)
            return entry.second;
    // A name that isn't in the table counts as not installed, so it shows up as missing instead of
    // vanishing.
    return false;
}
} // namespace

int QuelboProjectToolStatus::installedExpectedToolCount() const
{
    const auto entries = toolEntries();
    int n = 0;
    for (const QString &name : expectedToolNames)
        n += entryInstalled(entries, name) ? 1 : 0;
    return n;
}

QStringList QuelboProjectToolStatus::missingToolNames() const
{
    const auto entries = toolEntries();
    QStringList missing;
    // Expected names, when there are some, limit the answer to them, and an empty result then
    // means all of them are installed. Without them the answer covers the whole table.
    if (!expectedToolNames.isEmpty()) {
        for (const QString &name : expectedToolNames)
            if (!entryInstalled(entries, name))
                missing << name;
        return missing;
    }
    for (const auto &entry : entries)
        if (!entry.second)
            missing << entry.first;
    return missing;
}

QString QuelboProjectToolStatus::summaryText() const
{
    // Must come before the counts: without an inspection the flags carry no information, and a
    // "0/3" would read like a finding.
    if (!toolsInspected)
        return QStringLiteral("Not inspected");
    if (!expectedToolNames.isEmpty()) {
        const auto m = expectedToolNames.size();
        // With three expected tools, two of them installed, this gives "2/3 configured tools
        // installed"; with one, the word is "tool".
        return QStringLiteral("%1/%2 configured %3 installed")
            .arg(installedExpectedToolCount())
            .arg(m)
            .arg(m == 1 ? QStringLiteral("tool") : QStringLiteral("tools"));
    }
    return QStringLiteral("%1/%2 installed").arg(installedToolCount()).arg(toolEntries().size());
}

QString QuelboProjectToolStatus::detailText() const
{
    if (!toolsInspected)
        return QStringLiteral("Connect Quelbo Helper and refresh project status to inspect tool availability in "
                              "the active project environment.");
    if (!expectedToolNames.isEmpty()) {
        const auto missing = missingToolNames();
        if (missing.isEmpty())
            return QStringLiteral("All configured project tools are installed.");
        return QStringLiteral("Missing tools: ") + missing.join(QStringLiteral(", "));
    }
    QStringList names;
    for (const auto &entry : toolEntries())
        names << entry.first;
    return QStringLiteral("No configured project tools detected. Showing installed tool availability across ") +
           naturalLanguageList(names) + QLatin1Char('.');
}

std::optional<QString> QuelboProjectToolStatus::availabilityText(QuelboProjectTask task) const
{
    QString title;
    bool flag = false;
    QString install;
    // package and compile return at once, so toolsInspected and the flags have no effect on them.
    // The other cases just fill the three locals for the shared ending.
    switch (task) {
    case QuelboProjectTask::package:
        return std::nullopt;
    case QuelboProjectTask::compile:
        return QStringLiteral("Compile Project tool is available.");
    case QuelboProjectTask::test:
        title = QStringLiteral("Run Tests");
        flag = pytestAvailable;
        install = QStringLiteral("Install pytest in the project environment to run tests.");
        break;
    case QuelboProjectTask::ruff:
        title = QStringLiteral("Ruff Check");
        flag = ruffAvailable;
        install = QStringLiteral("Install ruff in the project environment to run Ruff Check.");
        break;
    case QuelboProjectTask::mypy:
        title = QStringLiteral("Mypy Check");
        flag = mypyAvailable;
        install = QStringLiteral("Install mypy in the project environment to run Mypy Check.");
        break;
    case QuelboProjectTask::analyze:
        title = QStringLiteral("Analyze Project");
        flag = pyrightAvailable;
        install = QStringLiteral("Install pyright or basedpyright in the project environment to run project analysis.");
        break;
    }
    // Tested before the flag, so an environment not yet inspected leads to a request to refresh
    // and not to advice to install something it may already have.
    if (!toolsInspected)
        return QStringLiteral("Refresh Helper status to inspect ") + title +
               QStringLiteral(" tool availability in the active project environment.");
    if (flag)
        return title + QStringLiteral(" tool is available.");
    return install;
}

QuelboProjectToolStatusPresentation QuelboProjectToolStatusPresentation::loading()
{
    // With no status stored, statusColor gives secondary while loading.
    return {QStringLiteral("Loading"), QStringLiteral("Loading project tool status."), std::nullopt};
}

QuelboProjectToolStatusPresentation QuelboProjectToolStatusPresentation::of(const QuelboProjectToolStatus &status)
{
    // The texts are fixed at this moment and kept beside a copy of the status, so a changed status
    // needs a new presentation.
    return {status.summaryText(), status.detailText(), status};
}

QuelboProjectStatusColor QuelboProjectToolStatusPresentation::statusColor() const
{
    // Green and orange need an inspection and at least one expected tool. Without the last test,
    // missingToolNames would fall back to the whole table and turn a project orange over tools it
    // never asked for.
    if (status && status->toolsInspected && !status->expectedToolNames.isEmpty())
        return status->missingToolNames().isEmpty() ? QuelboProjectStatusColor::green
                                                    : QuelboProjectStatusColor::orange;
    return QuelboProjectStatusColor::secondary;
}
