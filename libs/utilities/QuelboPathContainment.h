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

// The path relative to the folder ("" for the folder itself) when it lies
// inside; nothing otherwise. Written as the caller wrote the path when that
// is lexically below the folder, else from the canonical forms.
std::optional<QString> relativePath(const QString &path, const QString &folder);

} // namespace QuelboPathContainment
