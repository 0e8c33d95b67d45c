/*
 * Flattens a tree of nodes into the list of rows a view can show, depth first, each folder
 * directly followed by its contents. rows() starts appendRows at depth 0, and appendRows calls
 * itself one level deeper for an open folder, asking isOpen each time. It changes neither the open
 * states nor the lazily loaded contents it reads.
 */
#include "QuelboProjectTreeRows.h"

QString QuelboProjectTreeRow::id() const
{
    return kind == Kind::node ? node.id() : parentID + QStringLiteral("/\u00B7empty");
}

bool QuelboProjectTreeRows::isOpen(const QuelboFileNode &folder, int depth) const
{
    // An explicit state wins even during a search, so a folder closed by hand stays closed
    // although matches lie in it.
    const auto explicitState = openState.constFind(folder.id());
    if (explicitState != openState.cend())
        return *explicitState;
    if (!searching)
        return depth == 0;
    return folder.children.has_value();
}

void QuelboProjectTreeRows::appendRows(const QList<QuelboFileNode> &nodes, int depth, QList<QuelboProjectTreeRow> &rows) const
{
    for (const QuelboFileNode &node : nodes) {
        const bool open = node.isDirectory && isOpen(node, depth);
        rows.append({QuelboProjectTreeRow::Kind::node, node, open, {}, depth});
        if (!open)
            continue;
        const QList<QuelboFileNode> *children = nullptr;
        static const QList<QuelboFileNode> none;
        // Children carried by the node win over lazily loaded ones.
        if (node.children) {
            children = &*node.children;
        } else if (searching) {
            // During a search only what the model listed is shown.
            children = &none;
        } else {
            const auto lazy = lazyChildren.constFind(node.id());
            if (lazy == lazyChildren.cend())
                continue; // open, its contents still on their way
            children = &*lazy;
        }
        // An open folder at depth 1 with no entries gets one placeholder at depth 2, which takes
        // its id from the folder.
        if (children->isEmpty())
            rows.append({QuelboProjectTreeRow::Kind::empty, {}, false, node.id(), depth + 1});
        else
            appendRows(*children, depth + 1, rows);
    }
}

QList<QuelboProjectTreeRow> QuelboProjectTreeRows::rows(const QList<QuelboFileNode> &roots) const
{
    QList<QuelboProjectTreeRow> result;
    appendRows(roots, 0, result);
    return result;
}
