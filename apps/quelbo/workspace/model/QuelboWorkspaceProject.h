#pragma once

#include "apps/quelbo/feature_host/QuelboWindowProject.h"

#include <QString>
#include <QUrl>

#include <memory>

class QuelboHelperClient;
class QuelboProjectStore;
class QuelboSettingsStore;

// The project of one window as its features see it: the folder, the
// window's own project store, and the Helper client and user defaults the
// window was made with. The workspace model owns it and lends it out
// read-only; the window's composition hands it to whoever changes the
// record, talks to the Helper or writes a default.
class QuelboWorkspaceProject final : public QuelboWindowProject {
public:
    // Reads the folder's record into a store of its own.
    QuelboWorkspaceProject(const QUrl &projectURL, QuelboHelperClient &helperClient, QuelboSettingsStore &defaults);
    ~QuelboWorkspaceProject() override;

    QUrl projectURL() const override { return projectURL_; }
    QString relativePath(const QUrl &fileURL) const override;
    // A file's path under `projectURL`, or its file name when it lies outside.
    static QString relativePath(const QUrl &fileURL, const QUrl &projectURL);

    QuelboProjectStore &projectStore() override { return *projectStore_; }
    const QuelboProjectStore &projectStore() const { return *projectStore_; }
    QuelboHelperClient &helperClient() override { return helperClient_; }
    const QuelboHelperClient &helperClient() const { return helperClient_; }
    QuelboSettingsStore &defaults() override { return defaults_; }
    const QuelboSettingsStore &defaults() const { return defaults_; }

private:
    QUrl projectURL_;
    QuelboHelperClient &helperClient_;
    QuelboSettingsStore &defaults_;
    std::unique_ptr<QuelboProjectStore> projectStore_;
};
