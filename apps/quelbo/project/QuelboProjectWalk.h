#pragma once

#include <QSet>
#include <QString>

#include <optional>

// The bounded walk of a project folder: depth-first in name order, hidden
// entries skipped and the skipped folders never entered, a symbolic link to a
// folder followed only into the project and only once, so that a link loop or
// a link out of the project can't make it unbounded.
namespace QuelboProjectWalk {

// Entries the file count visits at most; beyond them it stops.
inline constexpr int fileScanLimit = 2000;
// Test files the import check reads at most; it visits at most
// fileScanLimit entries after those of the tests folder.
inline constexpr int testImportFileLimit = 50;

// Folders the walk never enters (environments, caches, build output).
const QSet<QString> &skippedFolderNames();

struct FileCounts {
    int pythonFiles = 0;
    int testFiles = 0;
    int notebooks = 0;
    bool limitReached = false;
};
// Regular .py files, those of them that are test files and notebooks.
FileCounts countProjectFiles(const QString &root);
// "pytest" and "unittest" as far as the first test files, in walk order, use
// them. The tests folder, when the project has one, is walked first.
QSet<QString> testFrameworkImports(const QString &root, const std::optional<QString> &testsFolder = std::nullopt);

} // namespace QuelboProjectWalk
