/*
 * Carries out the intents inside a project's window and answers through futures. Apart from the
 * last-project intent, which delegates to the open one, each perform() gives withWorkspace() a
 * step to run once openWorkspace() has found the window or had it opened, polling with a timer if
 * it is not there yet. Failures at any stage go through the same Done function as answers. The
 * environment can replace the registry, the delegate, the activation and the state writer.
 */
#include "QuelboIntents.h"

#include "QuelboApplicationController.h"

#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/project/QuelboProjectTask.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/model/QuelboProjectFileOperations.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceRegistry.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"
#include "apps/quelbo/workspace/run/QuelboToolRunController.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <memory>

namespace {

using Done = std::function<void(QuelboAppIntentResult)>;
using WorkspaceDone = std::function<void(QuelboIntents::WorkspaceResult)>;

// A future for the intent's answer and the one function that gives it.
std::pair<QFuture<QuelboAppIntentResult>, Done> answer()
{
    // std::function needs a copyable callable and a QPromise can only be moved, so the copies of
    // the function share one promise. It is to be called once; if all copies go uncalled, the
    // promise's destructor cancels the future.
    auto promise = std::make_shared<QPromise<QuelboAppIntentResult>>();
    promise->start();
    QFuture<QuelboAppIntentResult> future = promise->future();
    return {future, [promise](QuelboAppIntentResult result) {
                promise->addResult(std::move(result));
                promise->finish();
            }};
}

QuelboWorkspaceRegistry &registryOf(const QuelboAppIntentEnvironment &environment)
{
    return environment.registry ? *environment.registry : QuelboWorkspaceRegistry::shared();
}

// A function in the environment takes the place of the signal. Without it and without a delegate,
// nothing happens.
void activate(const QuelboAppIntentEnvironment &environment)
{
    if (environment.activateApplication) {
        environment.activateApplication();
        return;
    }
    if (QuelboApplicationController *delegate = environment.delegate ? environment.delegate() : QuelboApplicationController::shared())
        Q_EMIT delegate->activationRequested();
}

// Gives folders one spelling for comparison: "/home/u/app/" and "/home/u/./app" both become
// "/home/u/app". Symbolic links are not resolved.
QString standardized(const QString &path) { return QDir::cleanPath(QDir(path).absolutePath()); }

// Expects `folder` already standardized, as only the session's side is converted here. If several
// windows show the folder, the first live one is taken.
QuelboWorkspaceSession *openWindowOf(const QString &folder, const QuelboAppIntentEnvironment &environment)
{
    for (QuelboWorkspaceSession *session : registryOf(environment).liveWorkspaces())
        if (standardized(session->model().projectURL().toLocalFile()) == folder)
            return session;
    return nullptr;
}

// The window becomes the one the application acts on.
void makeCurrent(QuelboWorkspaceSession &session, const QuelboAppIntentEnvironment &environment)
{
    const QuelboWorkspaceModel &model = session.model();
    registryOf(environment).activate(&session);
    const auto write = environment.writeMCPState ? environment.writeMCPState
                                                 : [](const QUrl &project, const std::optional<QUrl> &selected) {
                                                       QuelboAppFolders::writeMCPState(project, selected);
                                                   };
    // Stores the window's project and its selected file together, so the record matches the window
    // just activated.
    write(model.projectURL(), model.editorTabs().selectedFileURL());
    session.installApplicationActivationObserver();
}

// Looks for the window after each pause but the last; the window may still
// open after the intent gave up.
void waitForWindow(QString folder, QuelboAppIntentEnvironment environment, int pause, WorkspaceDone done)
{
    // The lambda owns copies of the folder and the environment, because the caller's may be gone
    // when the timer fires. With waitIntervalMs 100 and waitLimit 3 it looks after 100 and 200 ms
    // and gives up at 300.
    QTimer::singleShot(environment.waitIntervalMs, QCoreApplication::instance(),
                       [folder = std::move(folder), environment, pause, done = std::move(done)]() mutable {
                           if (pause >= environment.waitLimit) {
                               done(std::unexpected(
                                   QuelboIntentError::of(QuelboIntentError::Kind::workspaceUnavailable)));
                               return;
                           }
                           if (QuelboWorkspaceSession *session = openWindowOf(folder, environment)) {
                               makeCurrent(*session, environment);
                               done(session);
                               return;
                           }
                           // Each round starts a new single shot, so the event loop keeps running
                           // in between and the window can open.
                           waitForWindow(std::move(folder), std::move(environment), pause + 1, std::move(done));
                       });
}

// Runs `next` with the project's model, or answers with the failure.
void withWorkspace(const QuelboProjectEntity &project, const QuelboAppIntentEnvironment &environment, Done done,
                   std::function<void(QuelboWorkspaceSession &, Done)> next)
{
    // The callback may run before openWorkspace() returns or much later from a timer, so it
    // captures `done` and `next` by value.
    QuelboIntents::openWorkspace(project, environment, [done, next](QuelboIntents::WorkspaceResult result) {
        if (!result) {
            done(std::unexpected(result.error()));
            return;
        }
        // The first star takes the session pointer out of the result, the second follows it.
        next(**result, done);
    });
}

QuelboAppIntentResult needFailure(const QuelboProjectNeed &need)
{
    return std::unexpected(QuelboIntentError::actionUnavailable(need.message()));
}

// Calls `done` once the run the model just started has ended, or at once
// when it started none (it was refused). A run that saves its file first
// starts when the save ends.
void whenRunEnds(QuelboWorkspaceModel &model, QUuid before, std::function<void()> done)
{
    auto finished = [before](const QuelboWorkspaceModel &m) {
        // While the generation equals `before`, no run has begun and only a save can prolong the
        // wait. Once it differs, the run has started and isRunning decides.
        return m.run().runGeneration != before ? !m.run().isRunning : !m.documentSaving().isSaving();
    };
    if (finished(model)) {
        done();
        return;
    }
    // Shared because `check` is copied into connections made after it: each copy must see the full
    // list and the same `finish`.
    auto connections = std::make_shared<QList<QMetaObject::Connection>>();
    auto finish = std::make_shared<std::function<void()>>(std::move(done));
    const QPointer<QuelboWorkspaceModel> guarded(&model);
    auto check = [guarded, finished, connections, finish] {
        // An empty `finish` means the answer was already given. A null pointer means the model is
        // gone, which counts as the end of the run; QPointer is cleared before destroyed() is
        // sent.
        if (!*finish || (guarded && !finished(*guarded)))
            return;
        for (const QMetaObject::Connection &connection : std::as_const(*connections))
            QObject::disconnect(connection);
        // Emptied before the call, so a signal raised by the callback cannot answer twice. This
        // also stops the destroyed() connection, which is not in the list and stays connected.
        auto call = std::move(*finish);
        *finish = nullptr;
        call();
    };
    // The run ends in the run model; a save that comes first, in the window's.
    *connections << QObject::connect(&model.runModel(), &QuelboRunModel::changed, QCoreApplication::instance(), check)
                 << QObject::connect(&model.documentSaving(), &QuelboDocumentSavingModel::savingChanged, QCoreApplication::instance(), check)
                 << QObject::connect(&model.documentState(), &QuelboDocumentStateModel::dirtyChanged, QCoreApplication::instance(), check);
    // A window closed meanwhile ends its run.
    QObject::connect(&model, &QObject::destroyed, QCoreApplication::instance(), check);
}

} // namespace

// ---- Finding or opening the project's window -----------------------------------

void QuelboIntents::openWorkspace(const QuelboProjectEntity &project, const QuelboAppIntentEnvironment &environment,
                                     std::function<void(WorkspaceResult)> done)
{
    // Looked up afresh, since the entity may have been stored or passed around after its project
    // left the recent ones.
    const auto recent = QuelboProjectEntity::recentProject(project.id, environment.entities);
    if (!recent) {
        done(std::unexpected(QuelboIntentError::of(QuelboIntentError::Kind::projectUnavailable)));
        return;
    }
    const QString folder = standardized(recent->url);
    // A window already open is reused, and the delegate is not needed for it.
    if (QuelboWorkspaceSession *session = openWindowOf(folder, environment)) {
        makeCurrent(*session, environment);
        activate(environment);
        done(session);
        return;
    }
    QuelboApplicationController *delegate = environment.delegate ? environment.delegate() : QuelboApplicationController::shared();
    if (!delegate) {
        done(std::unexpected(QuelboIntentError::of(QuelboIntentError::Kind::appUnavailable)));
        return;
    }
    delegate->openProject(folder);
    activate(environment);
    // Looks once straight away, so a window opened during openProject() is answered without a
    // timer pause.
    if (QuelboWorkspaceSession *session = openWindowOf(folder, environment)) {
        makeCurrent(*session, environment);
        done(session);
        return;
    }
    waitForWindow(folder, environment, 1, std::move(done));
}

// Trims first, so a name of spaces counts as empty. " tools " gives "tools.py", "Main.PY" stays as
// it is, "notes.txt" becomes "notes.txt.py", and "a/b" is refused, which keeps the file out of
// other folders.
std::expected<QString, QuelboIntentError> QuelboIntents::pythonFileName(const QString &requested)
{
    QString name = requested.trimmed();
    if (name.isEmpty() || name.contains(u'/') || name.contains(u':'))
        return std::unexpected(QuelboIntentError::of(QuelboIntentError::Kind::invalidFileName));
    if (!name.toLower().endsWith(QStringLiteral(".py")))
        name += QStringLiteral(".py");
    return name;
}

// ---- The intents --------------------------------------------------------------------

QFuture<QuelboAppIntentResult> QuelboOpenProjectIntent::perform(const QuelboAppIntentEnvironment &environment) const
{
    auto [future, done] = answer();
    // Copied because the intent is often a temporary, gone before a window that opens late calls
    // back.
    const QString name = target.name;
    withWorkspace(target, environment, done, [name](QuelboWorkspaceSession &, Done finish) {
        finish(QStringLiteral("Opened ") + name + QStringLiteral(" in Quelbo."));
    });
    return future;
}

QFuture<QuelboAppIntentResult> QuelboOpenLastProjectIntent::perform(const QuelboAppIntentEnvironment &environment) const
{
    const QList<QuelboProjectEntity> projects = QuelboProjectEntity::allEntities(environment.entities);
    // Without this test constFirst() would be called on an empty list.
    if (projects.isEmpty()) {
        auto [future, done] = answer();
        done(std::unexpected(QuelboIntentError::of(QuelboIntentError::Kind::projectUnavailable)));
        return future;
    }
    return QuelboOpenProjectIntent{projects.constFirst()}.perform(environment);
}

QFuture<QuelboAppIntentResult> QuelboCreatePythonFileIntent::perform(const QuelboAppIntentEnvironment &environment) const
{
    auto [future, done] = answer();
    withWorkspace(project, environment, done,
                  [requested = fileName, projectName = project.name](QuelboWorkspaceSession &session, Done finish) {
                      // Checked only after the project's window is open, so a bad name still
                      // brings the project up before the intent fails.
                      const auto name = QuelboIntents::pythonFileName(requested);
                      if (!name) {
                          finish(std::unexpected(name.error()));
                          return;
                      }
                      // A taken name gets a free numbered one; the answer names the file made.
                      const auto created = session.parts().fileOperations.createPythonFileNamed(*name);
                      if (!created) {
                          // The file operation's own error goes into the failure unchanged, so the
                          // user reads its description.
                          finish(std::unexpected(created.error()));
                          return;
                      }
                      finish(QStringLiteral("Created ") + created->fileName() + QStringLiteral(" in ") + projectName
                             + u'.');
                  });
    return future;
}

QFuture<QuelboAppIntentResult> QuelboRunCurrentFileIntent::perform(const QuelboAppIntentEnvironment &environment) const
{
    auto [future, done] = answer();
    withWorkspace(project, environment, done, [](QuelboWorkspaceSession &session, Done finish) {
        QuelboWorkspaceModel &model = session.model();
        // Tested against the tab selected once the window is there, not the one selected when the
        // intent was asked for.
        if (!model.editorTabs().isSelectedFilePython()) {
            finish(std::unexpected(QuelboIntentError::of(QuelboIntentError::Kind::noPythonFile)));
            return;
        }
        // Kept now, since the user may select another tab before the run ends.
        const QString file = model.editorTabs().selectedFileDisplayName();
        // Must be read before runCurrentFile(): whenRunEnds() recognises the new run by the change
        // from this value.
        const QUuid before = model.run().runGeneration;
        session.execution().runCurrentFile();
        whenRunEnds(model, before, [finish, file] {
            finish(QStringLiteral("Finished running ") + file + QStringLiteral(" in Quelbo."));
        });
    });
    return future;
}

// Answers as soon as the tests are started and does not wait for their results, unlike running a
// file.
QFuture<QuelboAppIntentResult> QuelboRunTestsIntent::perform(const QuelboAppIntentEnvironment &environment) const
{
    auto [future, done] = answer();
    withWorkspace(project, environment, done, [name = project.name](QuelboWorkspaceSession &session, Done finish) {
        const QuelboWorkspaceModel &model = session.model();
        // Comes first, so a project that lacks something fails with that need's own text before
        // the running state is looked at.
        if (const auto need = session.execution().projectNeed(QuelboProjectNeedAction::tests())) {
            finish(needFailure(*need));
            return;
        }
        if (model.results().testsRunning) {
            // Tests already under way are an ordinary answer, not a failure, and no second run is
            // started.
            finish(QStringLiteral("Tests are already running in ") + name + u'.');
            return;
        }
        session.tools().runAllTests();
        finish(QStringLiteral("Started the tests in ") + name + u'.');
    });
    return future;
}

QFuture<QuelboAppIntentResult> QuelboAnalyzeProjectIntent::perform(const QuelboAppIntentEnvironment &environment) const
{
    auto [future, done] = answer();
    withWorkspace(project, environment, done, [name = project.name](QuelboWorkspaceSession &session, Done finish) {
        const QuelboWorkspaceModel &model = session.model();
        const auto task = QuelboProjectNeedAction::projectTask(QuelboProjectTask::analyze);
        if (const auto need = session.execution().projectNeed(task)) {
            finish(needFailure(*need));
            return;
        }
        // Any running project task blocks this one, not just another analysis.
        if (model.results().runningProjectTask) {
            finish(QStringLiteral("Another project action is already running in ") + name + u'.');
            return;
        }
        session.tools().runProjectTask(QuelboProjectTask::analyze);
        finish(QStringLiteral("Started analyzing ") + name + u'.');
    });
    return future;
}
