#pragma once

#include "apps/quelbo/workspace/model/QuelboFileNode.h"

#include <QHash>
#include <QList>
#include <QString>

// One row of the flattened project tree: a file or folder, or the "Empty"
// placeholder under an open folder without entries.
struct QuelboProjectTreeRow {
    enum class Kind { node, empty };
    Kind kind = Kind::node;
    QuelboFileNode node; // node rows
    bool isOpen = false; // node rows: the folder is expanded
    QString parentID;    // empty rows: the folder's path key
    int depth = 0;

    // A node row: the node's path key; an empty row: the folder's key followed by "/·empty".
    QString id() const;

    bool operator==(const QuelboProjectTreeRow &) const = default;
};

// The project tree flattened into rows, from the model's (filtered) roots
// and the panel's own open states and lazily loaded folder contents.
struct QuelboProjectTreeRows {
    const QHash<QString, bool> &openState;                     // by path key
    const QHash<QString, QList<QuelboFileNode>> &lazyChildren; // by path key
    bool searching = false;                                    // the model's search text is not empty

    // Whether a folder row shows open: its explicit state, else the project
    // folder alone without a search, else (searching) when it carries children.
    bool isOpen(const QuelboFileNode &folder, int depth) const;
    void appendRows(const QList<QuelboFileNode> &nodes, int depth, QList<QuelboProjectTreeRow> &rows) const;
    QList<QuelboProjectTreeRow> rows(const QList<QuelboFileNode> &roots) const;
};
