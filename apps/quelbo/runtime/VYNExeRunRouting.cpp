/*
 * Decides whether a run goes to the embedded interpreter or to the helper, in two stages.
 * projectContext gathers the project's facts, plan turns them and the code into a step or a
 * failure without asking about the helper, and settle turns the step into a place once the
 * helper's state is known. A custom interpreter is never replaced by the embedded one: without the
 * helper such a run fails.
 */
#include "VYNExeRunRouting.h"

#include "apps/quelbo/project/QuelboProjectStructure.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <sys/stat.h>

// Sorts a path by the first check it fails; the trimmed path is returned with every outcome, so
// messages can quote it.
QuelboValidatedPath validatedDirectoryPath(const QString &path)
{
    QuelboValidatedPath result;
    result.path = path.trimmed();
    if (result.path.isEmpty()) {
        result.outcome = QuelboValidatedPathOutcome::empty;
        return result;
    }
    if (!result.path.startsWith(QLatin1Char('/'))) {
        result.outcome = QuelboValidatedPathOutcome::notAbsolute;
        return result;
    }
    struct stat st {};
    // stat follows links, so a link to a directory counts as a directory and a dangling link as
    // not found. Other errors, such as a denied permission, do not prove the path absent, so it
    // stays usable.
    if (::stat(result.path.toUtf8().constData(), &st) != 0) {
        result.outcome = (errno == ENOENT || errno == ENOTDIR) ? QuelboValidatedPathOutcome::notFound
                                                               : QuelboValidatedPathOutcome::usable;
        return result;
    }
    result.outcome = S_ISDIR(st.st_mode) ? QuelboValidatedPathOutcome::directory : QuelboValidatedPathOutcome::usable;
    return result;
}

namespace VYNExeRouting {

// A text search, not a parse: "input (" matches, and so does the word in a comment or string, but
// "raw_input(" does not, because the underscore leaves no word boundary.
bool codeUsesInput(const QString &code)
{
    static const QRegularExpression pattern(QStringLiteral("\\binput\\s*\\("));
    return pattern.match(code).hasMatch();
}

VYNExeScriptFailure helperNotRunning()
{
    return {VYNExeScriptError::unavailable, QStringLiteral("Quelbo Helper is not running")};
}

// True only when the code asks for input and nothing in the project calls for the helper. An unset
// callback counts as "no", and the dependency check comes last, so it is skipped for code without
// input.
static bool isInteractiveScript(const QString &code, const QString &root, const VYNExeProjectContext &project)
{
    if (project.customInterpreterMode)
        return false;
    if (project.requiresHelper && project.requiresHelper(root))
        return false;
    if (!codeUsesInput(code))
        return false;
    return !(project.declaresDependencies && project.declaresDependencies(root));
}

std::expected<Plan, VYNExeScriptFailure> plan(const QString &code, const VYNExeProjectContext &project)
{
    Plan result;
    if (project.customInterpreterMode) {
        // A path that was never set becomes an empty string and so ends in the same "not
        // configured" failure as a blank one.
        const QuelboValidatedPath checked = validatedDirectoryPath(project.customInterpreterPath.value_or(QString()));
        const auto installFailed = [](QString message) {
            return std::unexpected(VYNExeScriptFailure{VYNExeScriptError::installFailed, std::move(message)});
        };
        switch (checked.outcome) {
        case QuelboValidatedPathOutcome::empty:
            return installFailed(QStringLiteral("Custom interpreter is not configured"));
        case QuelboValidatedPathOutcome::notAbsolute:
            return installFailed(QStringLiteral("Custom interpreter needs a full path, starting with \u201C/\u201D"));
        case QuelboValidatedPathOutcome::notFound:
            return installFailed(QStringLiteral("Custom interpreter was not found at ") + checked.path);
        case QuelboValidatedPathOutcome::directory:
            return installFailed(QStringLiteral("Custom interpreter path is not a file"));
        case QuelboValidatedPathOutcome::usable:
            result.customInterpreterPath = checked.path;
            break;
        }
    }

    // Without a project root the helper is not an option, so a custom interpreter fails here even
    // if its path passed the checks.
    if (!project.projectRoot) {
        if (result.customInterpreterPath)
            return std::unexpected(helperNotRunning());
        result.step = Step::embedded;
        return result;
    }
    result.step = isInteractiveScript(code, *project.projectRoot, project) ? Step::embeddedConsole : Step::askHelper;
    return result;
}

// Only askHelper depends on helperUsable. If the helper is down, an ordinary project run falls
// back to the embedded interpreter.
std::expected<Place, VYNExeScriptFailure> settle(const Plan &plan, bool helperUsable)
{
    switch (plan.step) {
    case Step::embedded:
    case Step::embeddedConsole:
        return Place::embedded;
    case Step::askHelper:
        break;
    }
    if (helperUsable)
        return Place::helper;
    if (plan.customInterpreterPath)
        return std::unexpected(helperNotRunning());
    return Place::embedded;
}

// A missing or unreadable file means no. The two strings are looked for separately and must match
// exactly, spaces included.
bool projectRequiresHelper(const QString &projectRoot)
{
    QFile file(projectRoot + QStringLiteral("/pyproject.toml"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    return text.contains(QStringLiteral("[tool.quelbo]")) && text.contains(QStringLiteral("requires-helper = true"));
}

VYNExeProjectContext projectContext(const QuelboProject &project, const std::optional<QString> &projectRoot,
                                    const std::optional<QString> &projectPackageFolder)
{
    VYNExeProjectContext context;
    context.customInterpreterMode = project.interpreterMode == QuelboInterpreterMode::custom;
    context.customInterpreterPath = project.customInterpreterPath;
    // The explicit root wins; the package folder stands in only when no root is set.
    context.projectRoot = projectRoot ? projectRoot : projectPackageFolder;
    context.requiresHelper = projectRequiresHelper;
    context.declaresDependencies = [](const QString &root) {
        return !QuelboProjectStructure::scan(root).declaredDependencies.isEmpty();
    };
    return context;
}

} // namespace VYNExeRouting
