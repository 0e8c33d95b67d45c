#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Whether a file belongs to a project folder, for file URLs: the path
// containment's checks applied to the URLs' paths. A folder's own path needs
// a following "/" to contain anything ("/a/p2" is not inside "/a/p").
class QuelboProjectContainment {
public:
    QuelboProjectContainment() = delete;

    // The URL is the folder or lies below it, as written: "." and ".."
    // removed, exact, case-sensitive, no file-system access. For moving and
    // renaming items and the URLs the window holds for them.
    static bool isInsideAsWritten(const QUrl &url, const QUrl &folder);

    // As isInsideAsWritten, and also once symbolic links are resolved, so a
    // link inside the project cannot lead out of it.
    static bool isInside(const QUrl &url, const QUrl &folder);

    // The path below the folder as written, without a leading "/": "" for
    // the folder itself, none for a URL outside it.
    static std::optional<QString> relativePath(const QUrl &url, const QUrl &folder);
};
