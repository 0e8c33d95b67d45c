/*
 * Keeps the process's choice of editor engine and changes it without losing unsaved text.
 * switchEngine() raises the switching flag and leaves the work to the event loop, where
 * visitNext() saves the dirty documents one after another, each save's callback starting the next.
 * When none is left dirty, the choice is stored, changed() is emitted and the carets are put back.
 * A document that stays dirty ends the switch with the old engine in place.
 */
#include "QuelboEditorEngineManager.h"

#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceRegistry.h"
#include "libs/platform/QuelboSettingsStore.h"

#include <QPointer>
#include <QTimer>

QString QuelboEditorEngines::rawValue(QuelboEditorEngine engine)
{
    return engine == QuelboEditorEngine::native ? QStringLiteral("native") : QStringLiteral("ace");
}

// Case counts: "Native" gives nullopt, not an engine.
std::optional<QuelboEditorEngine> QuelboEditorEngines::fromRawValue(const QString &raw)
{
    if (raw == QLatin1String("ace"))
        return QuelboEditorEngine::ace;
    if (raw == QLatin1String("native"))
        return QuelboEditorEngine::native;
    return std::nullopt;
}

QList<QuelboEditorEngine> QuelboEditorEngines::allCases() { return {QuelboEditorEngine::ace, QuelboEditorEngine::native}; }

// The instance is never deleted, so no destructor of it runs among the other statics at exit.
QuelboEditorEngineManager &QuelboEditorEngineManager::shared()
{
    static QuelboEditorEngineManager *instance = new QuelboEditorEngineManager();
    return *instance;
}

QuelboEditorEngineManager::QuelboEditorEngineManager(QuelboSettingsStore *defaults, QuelboWorkspaceRegistry *registry,
                                                     QObject *parent)
    : QObject(parent), defaults_(defaults ? defaults : &QuelboSettingsStore::standard()),
      registry_(registry ? registry : &QuelboWorkspaceRegistry::shared())
{
    // Only the exact text "native" selects the native engine.
    selectedEngine_ = defaults_->string(defaultsKey) == QLatin1String("native") ? QuelboEditorEngine::native
                                                                                : QuelboEditorEngine::ace;
}

void QuelboEditorEngineManager::switchEngine(QuelboEditorEngine engine)
{
    // A request made during a switch is dropped, not queued.
    if (engine == selectedEngine_ || isSwitching_)
        return;
    // Raised before the signal, so listeners see isSwitching() true while selectedEngine() is
    // still the old one.
    isSwitching_ = true;
    Q_EMIT changed();
    QTimer::singleShot(0, this, [this, engine] {
        // Weak pointers, because a window may close while another one's document is being saved.
        QList<QPointer<QuelboWorkspaceSession>> sessions;
        for (QuelboWorkspaceSession *session : registry_->liveWorkspaces())
            sessions.append(session);
        visitNext(engine, sessions);
    });
}

void QuelboEditorEngineManager::visitNext(QuelboEditorEngine requested, QList<QPointer<QuelboWorkspaceSession>> remaining)
{
    // With A clean and B and C dirty, the loop passes A, saves B and returns; B's callback then
    // calls this again with only C left.
    while (!remaining.isEmpty()) {
        const QPointer<QuelboWorkspaceSession> session = remaining.takeFirst();
        if (!session || !session->model().documentState().isDirty())
            continue;
        session->parts().documentSaving.saveSelectedFile(false, [this, requested, remaining, session] {
            // Saves report their own errors; a document still unsaved keeps
            // the engine as it is.
            if (session && session->model().documentState().isDirty()) {
                // Neither the stored value nor selectedEngine_ has been touched yet, so lowering
                // the flag is all the undoing needed.
                isSwitching_ = false;
                Q_EMIT changed();
                return;
            }
            visitNext(requested, remaining);
        });
        return;
    }
    // Where each window's caret is, so the new editor puts it back there.
    struct Caret {
        QPointer<QuelboActiveEditor> editor;
        QUrl fileURL;
        qint64 line;
        qint64 column;
    };
    // Collected before changed() is emitted, while the old editors' positions can still be read.
    // Lines and columns are held to at least 1, so a status of 0 becomes 1.
    QList<Caret> carets;
    for (QuelboWorkspaceSession *session : registry_->liveWorkspaces()) {
        QuelboWorkspaceModel &model = session->model();
        if (const auto &selected = model.editorTabs().selectedFileURL())
            carets.append({&session->parts().editorBridge, *selected, std::max<qint64>(model.documentState().editorStatus().line, 1),
                           std::max<qint64>(model.documentState().editorStatus().column, 1)});
    }
    // The state is complete before the signal: listeners find the new engine and isSwitching()
    // false.
    defaults_->setValue(defaultsKey, QuelboEditorEngines::rawValue(requested));
    selectedEngine_ = requested;
    isSwitching_ = false;
    Q_EMIT changed();
    // Listeners of changed() may have removed an editor, hence the check.
    for (const Caret &caret : std::as_const(carets))
        if (caret.editor)
            caret.editor->revealWhenAttached(caret.fileURL, caret.line, caret.column);
}
