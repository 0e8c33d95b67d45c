#pragma once

#include <QString>

// The order of the files of a project-wide search. A big project's common
// words fill the capped list long before the walk is done, so the files a
// user searches for come first: the project's Python sources, then other
// text (read-mes, configuration, scripts), then pictures and data drawn as
// text (SVGs, lock files, maps, tables).
namespace QuelboFindFileOrder {

enum class Kind { source, text, asset };

// By the file's name alone; letter case is ignored.
Kind kindOf(const QString &fileName);

// Kind first, then the file browser's order of the relative paths.
bool before(const QString &relativePathA, const QString &relativePathB);

} // namespace QuelboFindFileOrder
