/*
 * Works out what a project still lacks before an action may start, from the status snapshot, the
 * installed packages and, if given, the text an earlier attempt printed. projectNeed turns output
 * into a need through needFromOutput and passes it to projectNeedGivenOutput; without one, that
 * method looks for the Helper, then missing dependencies, then a tool. Needs from output,
 * dependencies or tools end in reconcileNeed, which drops one already met or puts a more basic one
 * in its place. Phrases are matched against lower-cased text and package names in normalized form,
 * so both sides of a comparison must be prepared alike.
 */
#include "QuelboProjectNeedCheck.h"

#include "apps/quelbo/workspace/model/QuelboRequirementSpecifier.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// needFromOutput searches lower-cased text for these, so an entry with a capital letter would
// never match.
const QStringList helperPhrases = {
    QStringLiteral("requires quelbo helper"),        QStringLiteral("start quelbo helper"),
    QStringLiteral("helper is not running"),         QStringLiteral("helper not running"),
    QStringLiteral("couldn't communicate with helper"), QStringLiteral("could not communicate with helper")};

const QStringList environmentPhrases = {
    QStringLiteral("project .venv not created"),          QStringLiteral("create the project .venv"),
    QStringLiteral("create a project .venv"),             QStringLiteral("environment has not been created"),
    QStringLiteral("python executable is not configured"), QStringLiteral("python interpreter is not configured")};

const QStringList dependencyPhrases = {QStringLiteral("install the project dependencies"),
                                       QStringLiteral("install project dependencies")};

struct ToolRow {
    QString package;
    QString displayName;
};

// The package name is both the word searched for in output and the value compared with a missing
// module, so it must be lower-case with "-" for "_". Rows are tried in order and the first match
// wins.
const QList<ToolRow> toolTable = {{QStringLiteral("pytest"), QStringLiteral("pytest")},
                                  {QStringLiteral("coverage"), QStringLiteral("coverage.py")},
                                  {QStringLiteral("pyright"), QStringLiteral("Pyright")},
                                  {QStringLiteral("nox"), QStringLiteral("nox")},
                                  {QStringLiteral("ruff"), QStringLiteral("Ruff")},
                                  {QStringLiteral("mypy"), QStringLiteral("Mypy")}};

// Plain substring search: a phrase also matches in the middle of a longer sentence. An empty
// phrase list gives false.
bool containsAny(const QString &text, const QStringList &phrases)
{
    for (const QString &phrase : phrases) {
        if (text.contains(phrase))
            return true;
    }
    return false;
}

template <typename T>
bool holds(const QuelboProjectNeed &need)
{
    return std::holds_alternative<T>(need.value);
}

} // namespace

QString QuelboProjectNeedAction::displayName() const
{
    switch (kind) {
    case Kind::run:
        return QStringLiteral("this run configuration");
    case Kind::tests:
        return QStringLiteral("project tests");
    case Kind::coverage:
        return QStringLiteral("code coverage");
    case Kind::profiler:
        return QStringLiteral("the Python profiler");
    case Kind::projectTask:
        return quelboProjectTaskTitle(task);
    }
    // Reached only if kind holds a value outside the enumerators.
    return {};
}

QString QuelboProjectNeedCheck::normalizedPackageName(const QString &name)
{
    // Folding "_" to "-" before the split lets "typing_extensions" and "typing-extensions" compare
    // equal. toLower returns a new string, so replace leaves the caller's name alone.
    const QStringList pieces = splitRequirementSpecifier(name.toLower().replace(u'_', u'-'));
    // With no pieces, as a blank name may give, the lower-cased input stands in, so the result is
    // always a string.
    return pieces.isEmpty() ? name.toLower() : pieces.first();
}

QSet<QString> QuelboProjectNeedCheck::installedNameSet() const
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    QSet<QString> names;
    for (const QString &entry : installedPackages) {
        // An entry such as "Typing_Extensions 4.0" yields "typing-extensions": the version is
        // dropped and the name gets the spelling that normalizedPackageName produces. Blank
        // entries add nothing.
        const QStringList words = entry.split(whitespace, Qt::SkipEmptyParts);
        if (!words.isEmpty())
            names.insert(words.first().toLower().replace(u'_', u'-'));
    }
    return names;
}

std::optional<QString> QuelboProjectNeedCheck::missingModuleName(const QString &text)
{
    const QString lower = text.toLower();
    if (!lower.contains(QStringLiteral("modulenotfounderror")) && !lower.contains(QStringLiteral("no module named")))
        return std::nullopt;
    const qsizetype at = lower.indexOf(QStringLiteral("no module named"));
    // The exception's name alone does not say which module is missing, so there is no answer.
    if (at < 0)
        return std::nullopt;
    QString rest = lower.mid(at + QStringLiteral("no module named").size()).trimmed();
    const auto isQuote = [](QChar c) { return c == u'\'' || c == u'"' || c == u'`'; };
    // For "No module named 'yaml.reader'" the opening quote goes here. A closing quote goes below
    // only if it ends the text; otherwise the character scan stops at it.
    while (!rest.isEmpty() && isQuote(rest.front()))
        rest.remove(0, 1);
    while (!rest.isEmpty() && isQuote(rest.back()))
        rest.chop(1);
    qsizetype length = 0;
    // Counts the leading characters a dotted module name may have, so line breaks and traceback
    // text after the name are cut off.
    while (length < rest.size()) {
        const QChar c = rest[length];
        if (!(c.isLetter() || c.isNumber() || c == u'_' || c == u'-' || c == u'.'))
            break;
        ++length;
    }
    // Only the top-level part can be matched to a package: "yaml.reader" gives "yaml". Text with
    // no usable character, or only dots, gives none.
    const QStringList pieces = rest.left(length).split(u'.', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.first();
}

bool QuelboProjectNeedCheck::actionRequiresHelper(const QuelboProjectNeedAction &action) const
{
    // Outside the embedded mode each action needs the Helper, a plain run included; the
    // toolchain's capabilities count only for the embedded interpreter.
    if (interpreterMode != QuelboInterpreterMode::embedded)
        return true;
    // An unset toolchainHas counts as having nothing. Testing it first also avoids calling an
    // empty std::function, which would throw.
    const auto lacks = [this](QuelboToolchainCapability capability) { return !toolchainHas || !toolchainHas(capability); };
    using K = QuelboProjectNeedAction::Kind;
    using C = QuelboToolchainCapability;
    switch (action.kind) {
    case K::run:
        return false;
    case K::profiler:
        return true;
    case K::tests:
        return lacks(C::test);
    case K::coverage:
        return lacks(C::coverage);
    case K::projectTask:
        switch (action.task) {
        case QuelboProjectTask::compile:
            return lacks(C::compile);
        case QuelboProjectTask::test:
            return lacks(C::test);
        case QuelboProjectTask::ruff:
            return lacks(C::lint);
        case QuelboProjectTask::mypy:
            return lacks(C::typeCheck);
        case QuelboProjectTask::analyze:
            return lacks(C::analyze);
        case QuelboProjectTask::package:
            return lacks(C::packageBuild);
        }
    }
    return false;
}

std::optional<QuelboProjectNeed> QuelboProjectNeedCheck::missingToolNeed(const QuelboProjectNeedAction &action,
                                                                         const QuelboProjectSnapshot &snapshot) const
{
    const auto &tools = snapshot.projectToolStatus;
    using K = QuelboProjectNeedAction::Kind;
    // The tests action and the project task for tests are two ways to ask for the same thing, so
    // both are answered by the pytest flag.
    const bool testsAction = action.kind == K::tests || (action.kind == K::projectTask && action.task == QuelboProjectTask::test);
    // Wrapping the need in std::optional gives both arms of the conditional a common type with
    // std::nullopt; the returns below do the same.
    if (testsAction)
        return tools.pytestAvailable ? std::nullopt : std::optional(QuelboProjectNeed::tool("pytest", "pytest"));
    if (action.kind == K::coverage) {
        // Coverage needs pytest only if there are tests to run. With 3 test files and neither
        // tool, the answer is pytest first; with 0 files it is coverage.py.
        if (projectTestFileCount > 0 && !tools.pytestAvailable)
            return QuelboProjectNeed::tool("pytest", "pytest");
        return tools.coverageAvailable ? std::nullopt : std::optional(QuelboProjectNeed::tool("coverage", "coverage.py"));
    }
    // What is left besides project tasks is run and profiler, and neither depends on a tool in the
    // project environment.
    if (action.kind != K::projectTask)
        return std::nullopt;
    switch (action.task) {
    case QuelboProjectTask::ruff:
        return tools.ruffAvailable ? std::nullopt : std::optional(QuelboProjectNeed::tool("ruff", "Ruff"));
    case QuelboProjectTask::mypy:
        return tools.mypyAvailable ? std::nullopt : std::optional(QuelboProjectNeed::tool("mypy", "Mypy"));
    case QuelboProjectTask::analyze:
        return tools.pyrightAvailable ? std::nullopt : std::optional(QuelboProjectNeed::tool("pyright", "Pyright"));
    // This tool is looked up in the installed package list rather than in the snapshot's tool
    // flags, so an empty installedPackages reports it as missing.
    case QuelboProjectTask::package:
        return installedNameSet().contains(QStringLiteral("build")) ? std::nullopt
                                                                    : std::optional(QuelboProjectNeed::tool("build", "Build"));
    default:
        return std::nullopt;
    }
}

// The checks run from the most basic need to the most specific, and the first hit wins. Where the
// Helper is not available, what is found is reported as a Helper need, since the Helper has to
// come first.
std::optional<QuelboProjectNeed> QuelboProjectNeedCheck::needFromOutput(const QString &text,
                                                                        const QuelboProjectNeedAction &action) const
{
    const QString lower = text.toLower();
    auto module = missingModuleName(text);
    // Normalized so that it can be compared with the table's package names and with the declared
    // dependencies below.
    if (module)
        module = normalizedPackageName(*module);
    const QuelboProjectNeed helperNeed = QuelboProjectNeed::helper(action.displayName());
    if (containsAny(lower, helperPhrases))
        return helperNeed;
    if (containsAny(lower, environmentPhrases))
        return helperAvailable ? QuelboProjectNeed::environment() : helperNeed;
    // "pytest missing", "pytest is not installed" and a missing module named pytest all lead to
    // the same need. An absent module compares unequal to every row.
    for (const ToolRow &row : toolTable) {
        if (lower.contains(row.package + QStringLiteral(" missing")) || lower.contains(row.package + QStringLiteral(" is not installed"))
            || module == row.package)
            return helperAvailable ? QuelboProjectNeed::tool(row.package, row.displayName) : helperNeed;
    }
    if (module && snapshot && snapshot->dependencyStatus) {
        // Matches the missing module to a declared dependency by name but reports the declared
        // text: module "requests" with "requests>=2" gives a need listing "requests>=2".
        for (const QString &declared : snapshot->dependencyStatus->missingDependencies) {
            if (normalizedPackageName(declared) == *module)
                return helperAvailable ? QuelboProjectNeed::dependencies({declared}) : helperNeed;
        }
    }
    // The text asks for an install without naming a package, so the list comes from the snapshot
    // and is empty when no dependency status is known.
    if (containsAny(lower, dependencyPhrases)) {
        if (!helperAvailable)
            return helperNeed;
        return QuelboProjectNeed::dependencies(snapshot && snapshot->dependencyStatus ? snapshot->dependencyStatus->missingDependencies
                                                                                      : QStringList());
    }
    return std::nullopt;
}

// Weighs a need against the current state. The result may be the same need, a different one, or
// none when the project already meets it.
std::optional<QuelboProjectNeed> QuelboProjectNeedCheck::reconcileNeed(const QuelboProjectNeed &need,
                                                                       const QuelboProjectNeedAction &action) const
{
    if (holds<QuelboProjectNeed::Helper>(need))
        return need;
    if (!helperAvailable)
        return QuelboProjectNeed::helper(action.displayName());
    if (!snapshot)
        return need;
    // Installing a tool or a dependency requires a usable environment, so an unusable one replaces
    // the need. The lambda dereferences snapshot and may be called only after the check above.
    const auto environmentCheck = [this, &need]() -> std::optional<QuelboProjectNeed> {
        if (snapshot->interpreterMode == QuelboInterpreterMode::embedded || snapshot->interpreterWarning)
            return QuelboProjectNeed::environment();
        if (snapshot->interpreterMode == QuelboInterpreterMode::helperVirtualEnvironment && !snapshot->virtualEnvironmentExists)
            return QuelboProjectNeed::environment();
        return need;
    };
    if (holds<QuelboProjectNeed::Dependencies>(need)) {
        if (!snapshot->dependencyStatus)
            return environmentCheck();
        // The snapshot outranks the output: an empty list means that nothing is left to install,
        // and a filled one replaces the need's own list.
        if (snapshot->dependencyStatus->missingDependencies.isEmpty())
            return std::nullopt;
        return QuelboProjectNeed::dependencies(snapshot->dependencyStatus->missingDependencies);
    }
    if (holds<QuelboProjectNeed::Environment>(need)) {
        if (snapshot->interpreterWarning)
            return need;
        // Without an interpreter warning, only the helperVirtualEnvironment mode with no .venv on
        // disk still lacks an environment.
        if (snapshot->interpreterMode != QuelboInterpreterMode::helperVirtualEnvironment || snapshot->virtualEnvironmentExists)
            return std::nullopt;
        return need;
    }
    // Relies on the three alternatives above having returned; another alternative added to the
    // variant would make std::get throw here.
    const auto &tool = std::get<QuelboProjectNeed::Tool>(need.value);
    if (installedNameSet().contains(normalizedPackageName(tool.package)))
        return std::nullopt;
    return environmentCheck();
}

std::optional<QuelboProjectNeed> QuelboProjectNeedCheck::projectNeed(const QuelboProjectNeedAction &action,
                                                                     const std::optional<QString> &output) const
{
    // Output that reveals no need is treated like no output at all, and the snapshot decides.
    return projectNeedGivenOutput(action, output ? needFromOutput(*output, action) : std::nullopt);
}

std::optional<QuelboProjectNeed> QuelboProjectNeedCheck::projectNeedGivenOutput(
    const QuelboProjectNeedAction &action, const std::optional<QuelboProjectNeed> &outputNeed) const
{
    // This answer is final: if reconcileNeed finds the need already met, the result is none and
    // the checks below do not run.
    if (outputNeed)
        return reconcileNeed(*outputNeed, action);
    if (!helperAvailable && actionRequiresHelper(action))
        return QuelboProjectNeed::helper(action.displayName());
    if (!snapshot)
        return std::nullopt;
    std::optional<QuelboProjectNeed> need;
    // Missing dependencies come before a missing tool and apply to every kind of action, a plain
    // run included.
    if (snapshot->dependencyStatus && !snapshot->dependencyStatus->missingDependencies.isEmpty())
        need = QuelboProjectNeed::dependencies(snapshot->dependencyStatus->missingDependencies);
    else
        need = missingToolNeed(action, *snapshot);
    if (!need)
        return std::nullopt;
    // A plain run in the embedded mode passes the Helper check above, yet with "requests" missing
    // and no Helper its dependency need becomes a Helper need here.
    return reconcileNeed(*need, action);
}
