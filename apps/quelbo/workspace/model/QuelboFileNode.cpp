/*
 * Gives a project tree node its identity, equality and hash; the last two recurse through
 * `children`, so their cost grows with the subtree.
 */
#include "QuelboFileNode.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"

#include <QHashFunctions>

QString QuelboFileNode::id() const
{
    return QuelboTextUtil::standardizedPath(url);
}

bool QuelboFileNode::operator==(const QuelboFileNode &other) const
{
    return url == other.url && isDirectory == other.isDirectory && children == other.children;
}

size_t qHash(const QuelboFileNode &node, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, node.url);
    seed = combine(seed, node.isDirectory);
    // An unlisted folder and a listed, empty one differ under operator==; this term separates
    // their hashes too.
    seed = combine(seed, node.children.has_value() ? 1 : 0);
    if (node.children) {
        for (const QuelboFileNode &child : *node.children)
            seed = combine(seed, child);
    }
    return seed;
}
