/*
 * Finds a file's entry in a list of Git changes by its project-relative path, and tells unmerged
 * entries by their status letters.
 */
#include "QuelboProjectGit.h"

#include "apps/quelbo/workspace/model/QuelboProjectContainment.h"

namespace QuelboProjectGit {

bool isConflicted(const GitChange &change)
{
    return change.status.contains(u'U') || change.status == QStringLiteral("AA") || change.status == QStringLiteral("DD");
}

std::optional<GitChange> change(const QList<GitChange> &changes, const QUrl &projectURL, const QUrl &fileURL)
{
    const auto relative = QuelboProjectContainment::relativePath(fileURL, projectURL);
    // The project folder itself has no change of its own.
    if (!relative || relative->isEmpty() || changes.isEmpty())
        return std::nullopt;
    // Two full passes, so an exact match late in the list beats an earlier near one: for a.py,
    // with A.py listed first, the entry a.py is returned.
    for (Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive})
        for (const GitChange &entry : changes)
            if (entry.path.compare(*relative, sensitivity) == 0
                || (entry.originalPath && entry.originalPath->compare(*relative, sensitivity) == 0))
                return entry;
    return std::nullopt;
}

} // namespace QuelboProjectGit
