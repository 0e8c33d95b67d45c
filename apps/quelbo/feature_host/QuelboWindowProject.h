#pragma once

#include <QString>
#include <QUrl>

class QuelboHelperClient;
class QuelboProjectStore;
class QuelboSettingsStore;

// What a feature of a project window sees of the window's project: its
// folder, its stored record, the Helper client the window talks through and
// the user defaults it reads. The window's composition hands it out; the
// workspace model owns the one that implements it.
class QuelboWindowProject {
public:
    virtual ~QuelboWindowProject() = default;
    virtual QUrl projectURL() const = 0;
    // A file's path under the project, or its file name when it lies outside.
    virtual QString relativePath(const QUrl &fileURL) const = 0;
    virtual QuelboProjectStore &projectStore() = 0;
    virtual QuelboHelperClient &helperClient() = 0;
    virtual QuelboSettingsStore &defaults() = 0;
};
