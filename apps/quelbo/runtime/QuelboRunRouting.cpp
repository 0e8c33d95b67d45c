/*
 * Decides where a run of the user's code executes, in two steps. plan weighs the interpreter
 * setting and the project facts gathered by projectContext, and either fails, picks the embedded
 * interpreter or says that the Helper must be asked. settle then turns that step and the Helper's
 * status into a place. plan returns a future because the dependency check may read manifests on a
 * pool thread.
 */
#include "QuelboRunRouting.h"

#include "apps/quelbo/project/QuelboProjectDetectors.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/project/QuelboProjectStructure.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "libs/utilities/QuelboFuture.h"

#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <sys/stat.h>

// Tests the text first and the file system second; the first test that fails picks the outcome. A
// leading tilde is not expanded, so "~/python" is notAbsolute. The usable outcome means only that
// nothing ruled the path out: an existing non-directory gets it, whether executable or not, and so
// does a path whose stat failed for another reason, such as a denied permission.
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
    if (::stat(result.path.toUtf8().constData(), &st) != 0) {
        result.outcome = (errno == ENOENT || errno == ENOTDIR) ? QuelboValidatedPathOutcome::notFound
                                                               : QuelboValidatedPathOutcome::usable;
        return result;
    }
    result.outcome = S_ISDIR(st.st_mode) ? QuelboValidatedPathOutcome::directory : QuelboValidatedPathOutcome::usable;
    return result;
}

namespace QuelboRunRouting {

// The word boundary keeps "my_input(" out, while "input (" and "obj.input(" both match.
bool codeUsesInput(const QString &code)
{
    static const QRegularExpression pattern(QStringLiteral("\\binput\\s*\\("));
    return pattern.match(code).hasMatch();
}

QuelboUserCodeFailure helperNotRunning()
{
    return {QuelboUserCodeError::unavailable, QStringLiteral("Quelbo Helper is not running")};
}

namespace {

QFuture<PlanResult> ready(PlanResult result)
{
    return QtFuture::makeReadyFuture(std::move(result));
}

} // namespace

QFuture<PlanResult> plan(const QString &code, const QuelboRunProjectContext &project)
{
    Plan result;
    if (project.customInterpreterMode) {
        // An unset path becomes an empty text here and is reported as not configured. This check
        // comes before the project root is looked at, so a bad setting fails the run with or
        // without a project.
        const QuelboValidatedPath checked = validatedDirectoryPath(project.customInterpreterPath.value_or(QString()));
        const auto installFailed = [](QString message) {
            return ready(std::unexpected(QuelboUserCodeFailure{QuelboUserCodeError::installFailed, std::move(message)}));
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

    // Without a root the Helper is never asked: a custom interpreter fails here and other code
    // runs embedded.
    if (!project.projectRoot) {
        if (result.customInterpreterPath)
            return ready(std::unexpected(helperNotRunning()));
        result.step = Step::embedded;
        return ready(result);
    }

    // Only a script that reads input, in a project that runs the bundled
    // runtime and does not need the Helper, may run in the embedded
    // console; it does when the project declares no dependencies. A project
    // that chose its .venv runs it whenever the Helper can.
    const QString &root = *project.projectRoot;
    result.step = Step::askHelper;
    // The tests run left to right, so requiresHelper is called only for a script that reads input
    // in a project with neither special mode. When that check is unset, the project counts as not
    // needing the Helper.
    if (project.customInterpreterMode || project.virtualEnvironmentMode || !codeUsesInput(code)
        || (project.requiresHelper && project.requiresHelper(root)))
        return ready(result);
    // With no check set, the project counts as declaring no dependencies.
    if (!project.declaresDependencies) {
        result.step = Step::embeddedConsole;
        return ready(result);
    }
    // A read that never finishes (cancelled at shutdown) routes as a project
    // with dependencies would.
    return QuelboFuture::whenFinished(project.declaresDependencies(root),
                                      [result](const QFuture<bool> &read) mutable {
                                          // resultCount is tested first because result() may only
                                          // be called when there is a result. No result counts as
                                          // true and leads to askHelper.
                                          const bool declares = read.resultCount() == 0 || read.result();
                                          result.step = declares ? Step::askHelper : Step::embeddedConsole;
                                          return PlanResult(result);
                                      });
}

// The embedded steps ignore helperUsable. For askHelper without a usable Helper, a custom
// interpreter is an error, because running the code elsewhere would silently use another Python;
// other projects, those set to a .venv included, fall back to the embedded interpreter.
std::expected<Place, QuelboUserCodeFailure> settle(const Plan &plan, bool helperUsable)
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

QuelboRunProjectContext projectContext(const QuelboProject &project, const std::optional<QString> &projectRoot,
                                    const std::optional<QString> &projectPackageFolder,
                                    const QuelboProjectStructure *lastScan)
{
    QuelboRunProjectContext context;
    context.customInterpreterMode = project.interpreterMode == QuelboInterpreterMode::custom;
    context.virtualEnvironmentMode = project.interpreterMode == QuelboInterpreterMode::helperVirtualEnvironment;
    context.customInterpreterPath = project.customInterpreterPath;
    context.projectRoot = projectRoot ? projectRoot : projectPackageFolder;
    context.requiresHelper = QuelboProjectStore::projectRequiresHelper;
    // The scan describes projectRoot, so it is not used when the package folder stands in as the
    // root. Only the yes or no is captured, so lastScan need not outlive this call.
    if (projectRoot && lastScan) {
        const bool declares = !lastScan->declaredDependencies.isEmpty();
        context.declaresDependencies = [declares](const QString &) { return QtFuture::makeReadyFuture(declares); };
    } else {
        // Only the manifests are read (no walk), and never on the main thread.
        context.declaresDependencies = [](const QString &root) {
            // root is captured by copy because the task may run after the caller's string is gone.
            return QtConcurrent::run(QuelboApplicationThreadPool::current(QuelboApplicationThreadPool::Feature::project), [root] { return !QuelboProjectDetectors::detectDeclaredDependencies(root).isEmpty(); });
        };
    }
    return context;
}

} // namespace QuelboRunRouting
