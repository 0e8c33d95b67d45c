#pragma once

#include "QuelboFileNode.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// Builds the project tree from the file system. Pure functions of the disk,
// safe on any thread: the window lists its tree off the main thread.
//
// Folders are listed down to depth 17 (the project folder is depth 0);
// ".DS_Store" and "__pycache__" never appear; skip-listed folders below the
// root (".venv", ".git", "node_modules", ".quelbo-packages", ".quelbo-run",
// "*.egg-info") and folders at depth 18 appear with their children absent,
// to be listed when the user opens them. A symbolic link to a folder this
// build has already listed is not listed again, so a link loop ends at once.
class QuelboProjectTreeBuilder {
public:
    QuelboProjectTreeBuilder() = delete;

    static constexpr int listingDepthLimit = 18;

    // True for the skip-listed folder names. Exact, case-sensitive; no disk access.
    static bool isSkippedTreeFolder(const QUrl &url);

    // The node for the URL at the given depth, with its listed descendants.
    static QuelboFileNode buildFileNode(const QUrl &url, int depth);

    // The entries of a folder the user opened, each built at depth 17 (so a
    // subfolder comes with one level of entries), in tree order. Empty for a
    // file or a folder that cannot be listed.
    static QList<QuelboFileNode> loadChildren(const QUrl &folder);

    // Folders before files, then names in the file browser's order (letter
    // case ignored, runs of digits by value: file2 before file10). Stable.
    static void sortTreeNodes(QList<QuelboFileNode> &nodes);
    static bool treeOrderBefore(const QuelboFileNode &a, const QuelboFileNode &b);

    // The node unchanged when its name contains the text (letter case
    // ignored); else its matching descendants under a copy of it; none when
    // nothing below matches.
    static std::optional<QuelboFileNode> filterFileNode(const QuelboFileNode &node, const QString &text);
    // The roots unchanged for the empty text, else each root filtered.
    static QList<QuelboFileNode> filteredRoots(const QList<QuelboFileNode> &roots, const QString &text);
};
