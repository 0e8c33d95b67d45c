#pragma once

#include "apps/quelbo/helper_client/QuelboHelperFamilyClient.h"
#include "libs/helper_protocol/QuelboHelperEnvironmentTypes.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

// The project environment requests of the Helper client: reading or creating
// the virtual environment, and the Helper's own package installs into it.
class QuelboHelperEnvironmentClient final : public QuelboHelperFamilyClient {
public:
    using QuelboHelperFamilyClient::QuelboHelperFamilyClient;

    using ProjectEnvironment = QuelboHelperWire::ProjectEnvironment;
    using InstallResponse = QuelboHelperWire::InstallResponse;
    // Receives one line before an install and one after; called on the
    // caller's thread.
    using ProgressHandler = std::function<void(const QString &)>;

    // Reads the environment (3 s), or creates the virtual environment first
    // (600 s, never with a custom interpreter in the body). `refresh`: the
    // Helper forgets what it learnt of interpreters before it reads.
    // `interpreterMode` names the interpreter asked about when it is not the
    // project's saved one (Project Settings before Save).
    Result<ProjectEnvironment> projectEnvironment(const QUrl &projectFolder, bool createVirtualEnvironment,
                                                  const std::optional<QString> &customInterpreterPath,
                                                  bool refresh = false,
                                                  const std::optional<QString> &interpreterMode = std::nullopt) const;
    // (standard output, error output) of the install.
    Result<std::pair<QString, QString>> installPackage(const QString &name, const QUrl &projectFolder,
                                                       const std::optional<QString> &customInterpreterPath,
                                                       const ProgressHandler &onProgress = {},
                                                       const std::optional<QString> &interpreterMode = std::nullopt) const;
    Result<std::pair<QString, QString>> installProjectDependencies(const QUrl &projectFolder,
                                                                   const std::optional<QString> &customInterpreterPath,
                                                                   const ProgressHandler &onProgress = {}) const;
    // The environment with the editor tools (pytest, coverage, pyright) in it.
    Result<ProjectEnvironment> prepareProjectEnvironment(const QUrl &projectFolder,
                                                         const std::optional<QString> &customInterpreterPath,
                                                         const ProgressHandler &onProgress = {}) const;
};
