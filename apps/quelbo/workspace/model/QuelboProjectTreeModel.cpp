/*
 * Mirrors the filtered project tree in a tree of Items, which views reach through the pointers
 * held in their model indexes. Changes come in two ways: rescan compares the tree after new roots
 * or a new search text, and fetchMore with childrenDidLoad fills one opened folder. Both lead to
 * syncChildren, which edits rows between the begin and end calls Qt requires and then goes down
 * into the folders that stayed. byId_ points to the same items without owning them, so an item
 * must be forgotten before it is destroyed.
 */
#include "QuelboProjectTreeModel.h"

#include "QuelboProjectTree.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"

#include <QSet>

#include <algorithm>

// One row of the model. Each is held by a unique_ptr, so its address stays the same while rows are
// inserted or moved around it; model indexes rely on that address.
struct QuelboProjectTreeModel::Item {
    Item *parent = nullptr;
    QUrl url;
    QString id;
    bool isDirectory = false;
    bool placeholder = false;
    bool unlisted = false;  // a folder the listing left out
    bool requested = false; // ... that a view opened, so it stays listed
    // The row last known, only a guess that row() checks before use.
    mutable int rowHint = 0;
    std::vector<std::unique_ptr<Item>> children;

    int row() const
    {
        if (!parent)
            return 0;
        const auto &siblings = parent->children;
        // Inserting, removing or moving siblings can leave the hint pointing at another item. The
        // list is then searched once and the hint corrected.
        if (rowHint < 0 || size_t(rowHint) >= siblings.size() || siblings[rowHint].get() != this) {
            const auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto &s) { return s.get() == this; });
            rowHint = int(it - siblings.begin());
        }
        return rowHint;
    }
};

namespace {
// Derived from the folder's id, so the row has the same id at each rescan and stays in place while
// the folder remains empty.
QString placeholderID(const QString &folderID) { return folderID + QStringLiteral("/\u00B7empty"); }
} // namespace

QuelboProjectTreeModel::QuelboProjectTreeModel(QuelboProjectTree &tree, QObject *parent)
    : QAbstractItemModel(parent)
    , tree_(tree)
    , root_(std::make_unique<Item>())
{
    connect(&tree_, &QuelboProjectTree::rootsChanged, this, &QuelboProjectTreeModel::rescan);
    connect(&tree_, &QuelboProjectTree::searchTextChanged, this, &QuelboProjectTreeModel::rescan);
    connect(&tree_, &QuelboProjectTree::childrenLoaded, this, &QuelboProjectTreeModel::childrenDidLoad);
    // Filled without begin and end calls, since no view can be attached while the model is being
    // constructed.
    const QList<QuelboFileNode> roots = tree_.filteredRoots();
    for (const QuelboFileNode &node : roots)
        root_->children.push_back(makeItem(root_.get(), node));
}

QuelboProjectTreeModel::~QuelboProjectTreeModel() = default;

QuelboProjectTreeModel::Item *QuelboProjectTreeModel::itemOf(const QModelIndex &index) const
{
    // The invalid index stands for the hidden root, whose children are the top-level rows.
    return index.isValid() ? static_cast<Item *>(index.internalPointer()) : root_.get();
}

QModelIndex QuelboProjectTreeModel::indexOfItem(const Item *item) const
{
    // Null is accepted so that an id unknown to byId_ gives an invalid index.
    if (!item || item == root_.get())
        return {};
    return createIndex(item->row(), 0, const_cast<Item *>(item));
}

QModelIndex QuelboProjectTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const Item *item = itemOf(parent);
    if (column != 0 || row < 0 || size_t(row) >= item->children.size())
        return {};
    Item *child = item->children[row].get();
    // The row is known at this point; noting it spares a later parent() call the search.
    child->rowHint = row;
    return createIndex(row, 0, child);
}

QModelIndex QuelboProjectTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    return indexOfItem(itemOf(child)->parent);
}

int QuelboProjectTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(itemOf(parent)->children.size());
}

int QuelboProjectTreeModel::columnCount(const QModelIndex &) const { return 1; }

bool QuelboProjectTreeModel::hasChildren(const QModelIndex &parent) const
{
    const Item *item = itemOf(parent);
    if (!item->children.empty())
        return true;
    // An unlisted folder shows its chevron before it is listed.
    return item->isDirectory && item->unlisted && tree_.searchText().isEmpty();
}

// The requested mark turns this off after the first fetch, as a view may ask again while the
// listing is still running.
bool QuelboProjectTreeModel::canFetchMore(const QModelIndex &parent) const
{
    const Item *item = itemOf(parent);
    // During a search only what the listing found is shown.
    return parent.isValid() && item->isDirectory && item->unlisted && !item->requested && tree_.searchText().isEmpty();
}

void QuelboProjectTreeModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    Item *item = itemOf(parent);
    // Has to be set for the answer to be shown: childrenDidLoad ignores folders without this mark.
    item->requested = true;
    // At hand when listed since the last rescan; else childrenLoaded brings it.
    if (const auto children = tree_.loadChildren(item->url))
        syncChildren(item, *children);
}

QVariant QuelboProjectTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Item *item = itemOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return item->placeholder ? QStringLiteral("Empty") : item->url.fileName();
    case Qt::AccessibleTextRole:
        return item->placeholder ? QStringLiteral("Empty folder") : item->url.fileName();
    case UrlRole:
        return item->placeholder ? QVariant() : QVariant(item->url);
    case IsDirectoryRole:
        return item->isDirectory;
    case IsPlaceholderRole:
        return item->placeholder;
    case DepthRole: {
        int depth = 0;
        // Counts the ancestors below the hidden root. The project folder has none, giving 0; a
        // file in its src folder has src and the project folder, giving 2.
        for (const Item *up = item->parent; up && up != root_.get(); up = up->parent)
            ++depth;
        return depth;
    }
    case IdRole:
        return item->id;
    default:
        return {};
    }
}

Qt::ItemFlags QuelboProjectTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (itemOf(index)->placeholder)
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QModelIndex QuelboProjectTreeModel::indexOf(const QString &id) const { return indexOfItem(byId_.value(id)); }

QModelIndex QuelboProjectTreeModel::indexOf(const QUrl &url) const { return indexOf(QuelboTextUtil::standardizedPath(url)); }

std::optional<QuelboFileNode> QuelboProjectTreeModel::node(const QModelIndex &index) const
{
    // The pointer in another model's index need not be an Item, so such an index is turned away
    // before itemOf casts it.
    if (!index.isValid() || index.model() != this)
        return std::nullopt;
    const Item *item = itemOf(index);
    if (item->placeholder)
        return std::nullopt;
    return QuelboFileNode{item->url, item->isDirectory, std::nullopt};
}

bool QuelboProjectTreeModel::isPlaceholder(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && itemOf(index)->placeholder;
}

// The row is not entered in byId_, so indexOf does not find it and forget passes over it.
std::unique_ptr<QuelboProjectTreeModel::Item> QuelboProjectTreeModel::makePlaceholder(Item *parent)
{
    auto item = std::make_unique<Item>();
    item->parent = parent;
    item->placeholder = true;
    item->id = placeholderID(parent->id);
    return item;
}

std::unique_ptr<QuelboProjectTreeModel::Item> QuelboProjectTreeModel::makeItem(Item *parent, const QuelboFileNode &node)
{
    auto item = std::make_unique<Item>();
    item->parent = parent;
    item->url = node.url;
    item->id = node.id();
    item->isDirectory = node.isDirectory;
    byId_.insert(item->id, item.get());
    if (node.isDirectory) {
        // Absent children leave the folder without rows until it is opened; an empty list is a
        // known answer and gets its "Empty" row at once.
        if (!node.children) {
            item->unlisted = true;
        } else if (node.children->isEmpty()) {
            item->children.push_back(makePlaceholder(item.get()));
        } else {
            item->children.reserve(node.children->size());
            for (const QuelboFileNode &child : *node.children) {
                item->children.push_back(makeItem(item.get(), child));
                item->children.back()->rowHint = int(item->children.size()) - 1;
            }
        }
    }
    return item;
}

// Takes the item and everything below it out of byId_. Call it while the item still exists, or the
// map is left with dangling pointers.
void QuelboProjectTreeModel::forget(Item *item)
{
    if (!item->placeholder) {
        const auto it = byId_.constFind(item->id);
        // A newer item may have been entered under the same id; that entry must stay.
        if (it != byId_.cend() && *it == item)
            byId_.erase(it);
    }
    for (const auto &child : item->children)
        forget(child.get());
}

// Removes unwanted rows, then walks the wanted ids from the front, and finally updates the folders
// that were kept. During the walk the rows before position i already match, so, with ids unique
// within a folder, a kept row that is out of place lies further down.
void QuelboProjectTreeModel::syncChildren(Item *parent, const QList<QuelboFileNode> &nodes)
{
    // What the folder should show, in order: its entries, or the "Empty"
    // row of a listed folder without any (the project list itself has none).
    const bool wantsPlaceholder = nodes.isEmpty() && parent != root_.get() && parent->isDirectory;
    QList<QString> ids;
    ids.reserve(wantsPlaceholder ? 1 : nodes.size());
    if (wantsPlaceholder)
        ids << placeholderID(parent->id);
    for (const QuelboFileNode &node : nodes)
        ids << node.id();
    QHash<QString, int> wanted;
    wanted.reserve(ids.size());
    for (int i = 0; i < ids.size(); ++i)
        wanted.insert(ids[i], i);
    // A wanted placeholder is accepted before `nodes` is read, because that list is empty then and
    // has no element at the position found.
    const auto fits = [&](const Item &item) {
        const auto at = wanted.constFind(item.id);
        if (at == wanted.cend())
            return false;
        // A file that became a folder (or back) is a new row.
        return item.placeholder || nodes[*at].isDirectory == item.isDirectory;
    };
    const QModelIndex parentIndex = indexOfItem(parent);
    auto &children = parent->children;

    // Rows that went, in runs from the end.
    for (int end = int(children.size()) - 1; end >= 0;) {
        if (fits(*children[end])) {
            --end;
            continue;
        }
        // With a, b, c, d shown and a, d wanted, rows 1 to 2 form one run and the scan goes on at
        // row 0. Working from the end leaves the positions of earlier rows unchanged.
        int start = end;
        while (start > 0 && !fits(*children[start - 1]))
            --start;
        beginRemoveRows(parentIndex, start, end);
        for (int i = start; i <= end; ++i)
            forget(children[i].get());
        children.erase(children.begin() + start, children.begin() + end + 1);
        endRemoveRows();
        end = start - 1;
    }

    // Rows kept are moved into place, new ones inserted in runs.
    QHash<QString, Item *> present;
    present.reserve(int(children.size()));
    for (const auto &child : children)
        present.insert(child->id, child.get());
    QSet<Item *> fresh;
    for (int i = 0; i < ids.size();) {
        if (size_t(i) < children.size() && children[i]->id == ids[i]) {
            ++i;
            continue;
        }
        if (Item *kept = present.value(ids[i])) {
            // With a, b, c shown and c, a, b wanted, c moves from 2 to 0, after which a and b
            // match where they are. The source lies below the target, as beginMoveRows does not
            // allow a row to be moved onto its own place.
            const int from = kept->row();
            beginMoveRows(parentIndex, from, from, parentIndex, i);
            auto moving = std::move(children[from]);
            children.erase(children.begin() + from);
            children.insert(children.begin() + i, std::move(moving));
            endMoveRows();
            ++i;
            continue;
        }
        // Takes in the following ids that have no row yet: with a, d shown and a, b, c, d wanted,
        // rows 1 to 2 are inserted together and the walk goes on at 3.
        int last = i;
        while (last + 1 < ids.size() && !present.contains(ids[last + 1]))
            ++last;
        beginInsertRows(parentIndex, i, last);
        std::vector<std::unique_ptr<Item>> made;
        for (int k = i; k <= last; ++k) {
            made.push_back(wantsPlaceholder ? makePlaceholder(parent) : makeItem(parent, nodes[k]));
            // New items are built with their whole subtree, so the last step skips them.
            fresh.insert(made.back().get());
        }
        children.insert(children.begin() + i, std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
        // Done before endInsertRows, because views react to it by asking for indexes, and a
        // shifted row with an old hint would cost a search.
        for (size_t k = size_t(i); k < children.size(); ++k)
            children[k]->rowHint = int(k);
        endInsertRows();
        i = last + 1;
    }
    // Removals and moves leave hints behind that no longer fit.
    for (size_t k = 0; k < children.size(); ++k)
        children[k]->rowHint = int(k);

    // Folders that stayed bring their own rows up to date.
    if (wantsPlaceholder)
        return;
    // Rows and nodes now match one to one. Going down only after this folder's own changes are
    // finished keeps the begin and end calls of different folders from nesting.
    for (int i = 0; i < nodes.size(); ++i) {
        Item *child = children[i].get();
        if (!fresh.contains(child))
            syncFolder(child, nodes[i]);
    }
}

void QuelboProjectTreeModel::syncFolder(Item *item, const QuelboFileNode &node)
{
    if (!item->isDirectory)
        return;
    // The tree itself now holds the entries, so the marks of a lazily opened folder are dropped.
    // Should a later build leave the folder out, a view has to fetch it again.
    if (node.children) {
        item->unlisted = false;
        item->requested = false;
        syncChildren(item, *node.children);
        return;
    }
    item->unlisted = true;
    // The mark outlives a search even though the rows do not: if the item is still there once the
    // text is cleared, this branch brings them back from what the tree has loaded, or has them
    // listed again.
    if (item->requested && tree_.searchText().isEmpty()) {
        // Listed afresh; until the new listing is in, the rows shown stay.
        if (const auto children = tree_.loadChildren(item->url))
            syncChildren(item, *children);
        return;
    }
    // Reached by a folder not opened by a view, and by an opened one during a search; neither may
    // show lazily loaded rows.
    if (!item->children.empty()) {
        beginRemoveRows(indexOfItem(item), 0, int(item->children.size()) - 1);
        for (const auto &child : item->children)
            forget(child.get());
        item->children.clear();
        endRemoveRows();
    }
}

void QuelboProjectTreeModel::rescan() { syncChildren(root_.get(), tree_.filteredRoots()); }

void QuelboProjectTreeModel::childrenDidLoad(const QUrl &folder)
{
    Item *item = byId_.value(QuelboTextUtil::standardizedPath(folder));
    // The folder may have gone, or a search begun, while the listing ran. The result is not lost:
    // the tree keeps it until the next rebuild, and syncFolder asks for it after the search.
    if (!item || !item->requested || !item->unlisted || !tree_.searchText().isEmpty())
        return;
    if (const auto children = tree_.loadedChildren(folder))
        syncChildren(item, *children);
}
