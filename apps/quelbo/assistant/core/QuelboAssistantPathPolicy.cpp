/*
 * Decides which project files the assistant may touch and names them relative to the project. Both
 * public functions first turn their URLs into cleaned, link-free paths, so the checks run on where
 * a file really lies and not on how it was written. An empty path from that step means refusal in
 * both. Permission and naming are separate: a relative path can be had for a file that the policy
 * refuses.
 */
#include "QuelboAssistantPathPolicy.h"

#include "QuelboAssistantSecretNames.h"

#include "libs/utilities/QuelboPathContainment.h"

#include <QDir>
#include <QSet>
#include <QStringList>

namespace {

const QSet<QString> &blockedFolderNames()
{
    static const QSet<QString> names{
        QStringLiteral(".git"),          QStringLiteral(".venv"),         QStringLiteral("venv"),
        QStringLiteral("site-packages"), QStringLiteral(".quelbo-packages"), QStringLiteral(".quelbo-run"),
        QStringLiteral("__pycache__"),   QStringLiteral("node_modules"),  QStringLiteral(".mypy_cache"),
        QStringLiteral(".pytest_cache"), QStringLiteral(".ruff_cache"),   QStringLiteral(".cache"),
        QStringLiteral(".build"),        QStringLiteral("build"),         QStringLiteral("dist"),
    };
    return names;
}

// The standardized path of a file URL with its links resolved, as far as it exists.
QString resolvedPath(const QUrl &url)
{
    if (url.isEmpty() || !url.isLocalFile())
        return {};
    return QuelboPathContainment::canonicalPath(QDir::cleanPath(url.toLocalFile()));
}

// The slash keeps a sibling out of the prefix test: /work/app/ does not match /work/app2/main.py,
// while /work/app would. A root of / already ends in one and stays as it is.
QString withTrailingSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

bool isAssistantPathAllowed(const QUrl &fileURL, const QUrl &projectURL)
{
    const QString file = resolvedPath(fileURL);
    const QString root = resolvedPath(projectURL);
    if (file.isEmpty() || root.isEmpty())
        return false;
    if (!QuelboPathContainment::isInside(file, root, QuelboPathContainment::Mode::strictlyInside))
        return false;
    // Every component counts, those above the project included.
    const QStringList components = file.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Whole names are compared in lower case, so entries of the set must be lower case too: Build
    // is blocked, builder is not. The file's own name is tested as well.
    for (const QString &component : components)
        if (blockedFolderNames().contains(component.toLower()))
            return false;
    return components.isEmpty() || !isAssistantSecretFileName(components.last());
}

std::optional<QString> assistantRelativePath(const QUrl &fileURL, const QUrl &projectURL)
{
    const QString file = resolvedPath(fileURL);
    const QString root = resolvedPath(projectURL);
    if (file.isEmpty() || root.isEmpty())
        return std::nullopt;
    // With the project /work/app, the file /work/app/src/main.py gives src/main.py. The folder
    // itself lacks the slash and gives none.
    const QString prefix = withTrailingSlash(root);
    if (!file.startsWith(prefix))
        return std::nullopt;
    return file.mid(prefix.size());
}
