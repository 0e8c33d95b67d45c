#pragma once

#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/workspace/chrome/QuelboRecoveryCardModel.h"

#include <QObject>
#include <QStringList>

// Plays the workspace model: records what the card asks of it.
class ModelDouble : public QObject, public QuelboRecoveryCardModel {
    Q_OBJECT
public:
    bool environmentPreparing() const override { return preparing; }
    std::optional<QString> environmentFailure() const override { return failure; }
    void setHelperSetupPresented(bool presented) override { calls << QStringLiteral("helperSetupPresented=%1").arg(presented); }
    void setHelperStatusChecked(bool checked) override { calls << QStringLiteral("helperStatusChecked=%1").arg(checked); }
    void refreshHelperDependentState() override { calls << "refreshHelperDependentState"; }
    void installProjectDependencies() override { calls << "installProjectDependencies"; }
    void installProjectTool(const QString &package, const QString &displayName) override
    {
        calls << "installProjectTool " + package + " " + displayName;
    }
    void prepareProjectEnvironment() override { calls << "prepareProjectEnvironment"; }
    void showProjectSettings() override { calls << "showProjectSettings"; }
    void dockPanel(QuelboResultsSurface surface) override { calls << "dockPanel " + QuelboResultsSurfaces::rawValue(surface); }
    QuelboProjectStore &projectStore() override { return store; }
    QMetaObject::Connection observeChanges(QObject *receiver, std::function<void()> onChange) override
    {
        return connect(this, &ModelDouble::changed, receiver, std::move(onChange));
    }
    void setPreparing(bool value)
    {
        preparing = value;
        Q_EMIT changed();
    }

    void setFailure(std::optional<QString> value)
    {
        failure = std::move(value);
        Q_EMIT changed();
    }

    bool preparing = false;
    std::optional<QString> failure;
    QStringList calls;
    QuelboProjectStore store;

Q_SIGNALS:
    void changed();
};

