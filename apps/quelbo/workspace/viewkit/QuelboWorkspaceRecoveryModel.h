#pragma once

#include "apps/quelbo/workspace/chrome/QuelboRecoveryCardModel.h"

#include <QPointer>

class QuelboDocumentSavingModel;
class QuelboHelperStatusModel;
class QuelboLayoutModel;
class QuelboProjectSettingsModel;
class QuelboWorkspaceSession;

// The recovery cards of a project window speak through this to the few
// models of its session they act on: the Helper status, the environment,
// the settings sheet, the dock and the project record.
class QuelboWorkspaceRecoveryModel : public QuelboRecoveryCardModel {
public:
    explicit QuelboWorkspaceRecoveryModel(QuelboWorkspaceSession &session);

    bool environmentPreparing() const override;
    std::optional<QString> environmentFailure() const override;
    void setHelperSetupPresented(bool presented) override;
    void setHelperStatusChecked(bool checked) override;
    void refreshHelperDependentState() override;
    std::optional<QString> helperStoppedReason() const override;
    void startHelper() override;
    void installProjectDependencies() override;
    void installProjectTool(const QString &package, const QString &displayName) override;
    void prepareProjectEnvironment() override;
    void showProjectSettings() override;
    void dockPanel(QuelboResultsSurface surface) override;
    QuelboProjectStore &projectStore() override;
    QMetaObject::Connection observeChanges(QObject *receiver, std::function<void()> onChange) override;

private:
    QPointer<QuelboWorkspaceSession> session_;
    QPointer<QuelboHelperStatusModel> helper_;
    QPointer<QuelboLayoutModel> layout_;
    QPointer<QuelboProjectSettingsModel> settings_;
    QPointer<QuelboDocumentSavingModel> saving_;
    // Goes with the models above: the session's workspace owns them all.
    QuelboProjectStore *store_;
};
