/*
 * Declares free functions that each take the scanned structure by const reference and return a new
 * value, so they can be called in any order. Names ending in Text give brief values, and names
 * ending in Detail give sentences or lists with one item per line.
 */
#pragma once

#include "apps/quelbo/project/QuelboProjectStructure.h"

#include <QString>
#include <QStringList>

#include <optional>

// Short values and longer explanations derived from a scanned structure; the
// views only place them next to their own labels.
namespace QuelboProjectStructureTexts {

QString manifestText(const QuelboProjectStructure &structure);
// Gives nullopt when the structure has no requirements file, pyproject.toml or setup file.
std::optional<QString> dependencySourceText(const QuelboProjectStructure &structure);
// Has a value only when dependencySourceText has none, so a caller can try the two in turn.
std::optional<QString> lockSourceText(const QuelboProjectStructure &structure);
QString requirementFilesText(const QuelboProjectStructure &structure);
QString declaredDependenciesText(const QuelboProjectStructure &structure);
QString declaredDependencyNamesText(const QuelboProjectStructure &structure);
QString dependencyGroupsText(const QuelboProjectStructure &structure);
QString dependencyGroupPackagesText(const QuelboProjectStructure &structure);
QString dependencyGroupPackageNamesText(const QuelboProjectStructure &structure);
QString manifestScriptsText(const QuelboProjectStructure &structure);
QString packagesText(const QuelboProjectStructure &structure);
QString taskRunnersText(const QuelboProjectStructure &structure);
QString localVirtualEnvironmentsText(const QuelboProjectStructure &structure);
QString environmentFilesText(const QuelboProjectStructure &structure);
QString sourceLocationText(const QuelboProjectStructure &structure);
QString sourceRootText(const QuelboProjectStructure &structure);
QString entryPointText(const QuelboProjectStructure &structure);
// May check the disk for an __init__.py next to the tests folder, so the result can depend on more
// than the structure.
QString testsLocationText(const QuelboProjectStructure &structure);
QString pythonFilesText(const QuelboProjectStructure &structure);
QString testFilesText(const QuelboProjectStructure &structure);
QString notebooksText(const QuelboProjectStructure &structure);
// May read pyproject.toml again to choose between pyright and basedpyright, as may
// toolConfigurationDetail.
QStringList configuredToolNames(const QuelboProjectStructure &structure);
QString requirementFilesDetail(const QuelboProjectStructure &structure);
QString dependencyGroupsDetail(const QuelboProjectStructure &structure);
QString sourceRootDetail(const QuelboProjectStructure &structure);
QString importRootDetail(const QuelboProjectStructure &structure);
QString gitDetail(const QuelboProjectStructure &structure);
QString toolConfigurationDetail(const QuelboProjectStructure &structure);

} // namespace QuelboProjectStructureTexts
