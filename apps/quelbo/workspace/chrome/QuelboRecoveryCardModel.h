#pragma once

#include <QString>

#include <optional>

#include "apps/quelbo/workspace/chrome/model/QuelboResultsSurface.h"

#include <QMetaObject>
#include <QString>

#include <functional>
#include <optional>

class QObject;
class QuelboProjectStore;

// What the recovery card uses of the window's workspace model; the model
// implements it. Main thread only.
class QuelboRecoveryCardModel {
public:
    virtual ~QuelboRecoveryCardModel() = default;

    virtual bool environmentPreparing() const = 0;
    // Why the last environment operation (an install, a .venv) failed; none
    // once it succeeded or another began.
    virtual std::optional<QString> environmentFailure() const = 0;
    virtual void setHelperSetupPresented(bool presented) = 0;
    virtual void setHelperStatusChecked(bool checked) = 0;
    // Starts asking the Helper for its status and returns at once.
    virtual void refreshHelperDependentState() = 0;
    // Why the installed Helper is not running; none when it needs setting
    // up instead (not installed), or when it runs.
    virtual std::optional<QString> helperStoppedReason() const { return std::nullopt; }
    // Starts the installed Helper again.
    virtual void startHelper() {}
    virtual void installProjectDependencies() = 0;
    virtual void installProjectTool(const QString &package, const QString &displayName) = 0;
    virtual void prepareProjectEnvironment() = 0;
    virtual void showProjectSettings() = 0;
    virtual void dockPanel(QuelboResultsSurface surface) = 0;
    virtual QuelboProjectStore &projectStore() = 0;

    // Calls `onChange` (in `receiver`'s context) after each published change.
    virtual QMetaObject::Connection observeChanges(QObject *receiver, std::function<void()> onChange) = 0;
};
