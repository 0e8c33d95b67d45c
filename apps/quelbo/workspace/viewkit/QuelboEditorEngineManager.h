#pragma once

#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QuelboSettingsStore;
class QuelboWorkspaceRegistry;
class QuelboWorkspaceSession;

namespace QuelboEditorEngines {
QString rawValue(QuelboEditorEngine engine);
// Exact match: "ace" or "native".
std::optional<QuelboEditorEngine> fromRawValue(const QString &raw);
QList<QuelboEditorEngine> allCases();
} // namespace QuelboEditorEngines

// The one editor engine of the whole process, kept under "Quelbo.EditorEngine".
// A switch first saves the selected document of every open window, in the
// registry's order, and is abandoned while one of them stays unsaved.
// Main thread only.
class QuelboEditorEngineManager : public QObject {
    Q_OBJECT
public:
    static QuelboEditorEngineManager &shared();
    static inline const QString defaultsKey = QStringLiteral("Quelbo.EditorEngine");

    // Tests hand their own defaults and registry.
    explicit QuelboEditorEngineManager(QuelboSettingsStore *defaults = nullptr,
                                       QuelboWorkspaceRegistry *registry = nullptr, QObject *parent = nullptr);

    QuelboEditorEngine selectedEngine() const { return selectedEngine_; }
    bool isSwitching() const { return isSwitching_; }

    // Returns at once; the switch completes in later main-thread turns.
    void switchEngine(QuelboEditorEngine engine);

Q_SIGNALS:
    void changed();

private:
    void visitNext(QuelboEditorEngine requested, QList<QPointer<QuelboWorkspaceSession>> remaining);

    QuelboSettingsStore *defaults_;
    QuelboWorkspaceRegistry *registry_;
    QuelboEditorEngine selectedEngine_ = QuelboEditorEngine::ace;
    bool isSwitching_ = false;
};
