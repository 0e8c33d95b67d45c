#pragma once

#include <QString>

#include <optional>

// Whether a path lies inside a folder, decided on canonical paths: symbolic
// links resolved (a link out of the folder is outside), "." and ".." removed,
// and the folder compared with a trailing "/" (so "/a/p2" is not inside
// "/a/p"). Paths that do not exist yet (a file about to be written) are
// resolved as far as they exist; the rest is appended as written, except
// that a dangling link is followed to where writing through it would go.
namespace QuelboPathContainment {

// The canonical form of an absolute path; relative paths are taken against
// the current folder. Empty for an empty path.
QString canonicalPath(const QString &path);

enum class Mode {
    insideOrSame,    // the folder itself counts as inside
    strictlyInside,  // only what lies below the folder
};

bool isInside(const QString &path, const QString &folder, Mode mode = Mode::insideOrSame);

// The path relative to the folder when it lies inside; nothing otherwise.
// Every relative path of this system names the folder itself "" (a caller
// that shows or copies another form, such as ".", says so itself). Written
// as the caller wrote the path when that is lexically below the folder,
// else from the canonical forms.
std::optional<QString> relativePath(const QString &path, const QString &folder);

// The text-only forms, for paths that must not touch the disk: a path named
// by a coverage report or a debugger frame, a file that may not exist on
// this machine, a label computed while drawing. Both paths are compared as
// written after "." and ".." are removed; no link is resolved, so a link
// inside the folder that leads out of it still counts as inside. Exact and
// case-sensitive; "/" contains every absolute path.
bool isInsideAsWritten(const QString &path, const QString &folder, Mode mode = Mode::insideOrSame);

// The path relative to the folder as written ("" for the folder itself),
// nothing when it does not lie inside it as written.
std::optional<QString> relativePathAsWritten(const QString &path, const QString &folder);

} // namespace QuelboPathContainment
