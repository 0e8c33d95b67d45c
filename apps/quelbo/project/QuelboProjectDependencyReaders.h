#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The dependencies, dependency groups and extras a manifest's text declares,
// each in the order the text gives them. Built on the manifest readers, so as
// forgiving as they are. A pixi reader reads a pixi.toml with no prefix and
// the [tool.pixi] tables of a pyproject.toml with the prefix "tool.pixi".
namespace QuelboProjectDependencyReaders {

// ---- Declared dependencies --------------------------------------------------

// The entries of a requirements file: options and comments left out, an
// editable install by its "#egg=" name.
QStringList requirementsFileEntries(const QString &text);
// PEP 621 dependencies, then Poetry's and pixi's names, each once.
QStringList pyprojectDependencies(const QString &text);
QStringList projectDependencies(const QString &text);
QStringList pixiDependencies(const QString &text, const std::optional<QString> &prefix);
QStringList setupCfgInstallRequires(const QString &text);
QStringList setupPyInstallRequires(const QString &text);
QStringList condaEnvironmentDependencies(const QString &text);

// ---- Dependency groups and extras -------------------------------------------

QStringList pyprojectGroupNames(const QString &text);
QStringList pyprojectGroupDependencies(const QString &text);
QStringList pixiFeatureNames(const QString &text, const std::optional<QString> &prefix);
QStringList pixiFeatureDependencies(const QString &text, const std::optional<QString> &prefix);
// The extras' names and their requirements.
std::pair<QStringList, QStringList> setupCfgExtras(const QString &text);
std::pair<QStringList, QStringList> setupPyExtras(const QString &text);

} // namespace QuelboProjectDependencyReaders
