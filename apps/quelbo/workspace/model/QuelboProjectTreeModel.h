#pragma once

#include "QuelboFileNode.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QString>
#include <QUrl>

#include <memory>
#include <vector>

class QuelboProjectTree;

// The project tree as an item model: one row per file or folder (the search
// text applied), an "Empty" row under a listed folder without entries, and
// folders the listing left out fetched when a view opens them. A rescan
// moves only the rows that differ (folder by folder: inserted, removed,
// moved), so views keep their expansion, selection and scroll position.
class QuelboProjectTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        UrlRole = Qt::UserRole + 1, // QUrl of the file or folder; none for an "Empty" row
        IsDirectoryRole,            // bool
        IsPlaceholderRole,          // bool: the "Empty" row of a folder without entries
        DepthRole,                  // int: 0 for the project folder
        IdRole,                     // QString: the standardized path (an "Empty" row: its folder's, then "/·empty")
    };

    explicit QuelboProjectTreeModel(QuelboProjectTree &tree, QObject *parent = nullptr);
    ~QuelboProjectTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // The row of a file or folder (standardized path or URL); invalid when not in the tree.
    QModelIndex indexOf(const QString &id) const;
    QModelIndex indexOf(const QUrl &url) const;
    // The file or folder of a row, children left out; none for an "Empty" row or an invalid index.
    std::optional<QuelboFileNode> node(const QModelIndex &index) const;
    bool isPlaceholder(const QModelIndex &index) const;

private:
    struct Item;
    Item *itemOf(const QModelIndex &index) const;
    QModelIndex indexOfItem(const Item *item) const;
    // Brings the item's rows to `nodes`: removes, moves and inserts only what differs.
    void syncChildren(Item *parent, const QList<QuelboFileNode> &nodes);
    // The rows a folder shows for its node from the tree (listed, loaded
    // lazily, or kept while a fresh listing is on its way).
    void syncFolder(Item *item, const QuelboFileNode &node);
    std::unique_ptr<Item> makeItem(Item *parent, const QuelboFileNode &node);
    std::unique_ptr<Item> makePlaceholder(Item *parent);
    void forget(Item *item);
    void rescan();
    void childrenDidLoad(const QUrl &folder);

    QuelboProjectTree &tree_;
    std::unique_ptr<Item> root_;
    QHash<QString, Item *> byId_;
};
