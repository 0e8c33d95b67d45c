#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <expected>
#include <optional>

namespace QuelboHelperWire {

// The Helper's description of a project's environment.
struct ProjectEnvironment {
    bool ok = false;
    QString projectPath;
    std::optional<QString> virtualEnvironment;
    QString pythonExecutable;
    bool venvExists = false;
    // False when the project's .venv is there but its folder is not trusted
    // yet, so the bundled interpreter stands in for it.
    std::optional<bool> venvTrusted;
    std::optional<QString> pythonVersion;
    std::optional<QString> sitePackagesPath;
    std::optional<QList<QString>> installedPackages;
    std::optional<QMap<QString, QString>> runEnvironmentVariables;
    // True when the application's bundled runtime runs (embedded mode).
    std::optional<bool> bundledRuntime;

    static std::expected<ProjectEnvironment, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const ProjectEnvironment &) const = default;
};

// Reply of "v1/pip/install" and "v1/project/install-dependencies".
struct InstallResponse {
    bool ok = false;
    qint64 exitCode = 0;
    QString stdoutText;  // "stdout"
    QString stderrText;  // "stderr"
    std::optional<QString> pythonExecutable;
    std::optional<QString> virtualEnvironment;

    static std::expected<InstallResponse, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const InstallResponse &) const = default;
};

} // namespace QuelboHelperWire
