#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Whether a file belongs to a project folder. Paths are compared after "."
// and ".." are resolved, and a folder's own path needs a following "/" to
// contain anything ("/a/p2" is not inside "/a/p").
class QuelboProjectContainment {
public:
    QuelboProjectContainment() = delete;

    // The URL is the folder or lies below it, as written. Exact,
    // case-sensitive, no file-system access.
    static bool isURLWithin(const QUrl &url, const QUrl &folder);

    // As isURLWithin, and also once symbolic links are resolved (the path
    // containment's check), so a link inside the project cannot lead out of it.
    static bool isInside(const QUrl &url, const QUrl &folder);

    // The path below the folder without a leading "/", "." for the folder
    // itself; none for a URL outside it.
    static std::optional<QString> relativePath(const QUrl &url, const QUrl &folder);

    // The path below the folder as a window names its files: empty for the
    // folder itself, the file name for a URL outside it.
    static QString shownRelativePath(const QUrl &url, const QUrl &folder);
};
