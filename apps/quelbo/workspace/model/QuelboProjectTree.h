#pragma once

#include "QuelboFileNode.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QThreadPool;

// The project tree of one window: listed off the main thread and published
// on it, so a folder of a hundred thousand files never stalls the window.
// Folders left unlisted by the first build are listed when the user opens
// them; those lazily loaded children are dropped whenever the tree is
// rebuilt. Lives on the main thread.
class QuelboProjectTree : public QObject {
    Q_OBJECT

public:
    // Listings and the freeing of old trees run on the workers (none: the
    // tree's own, which it waits for when it goes).
    explicit QuelboProjectTree(QThreadPool *workers = nullptr, QObject *parent = nullptr);
    ~QuelboProjectTree() override;

    // The published tree: the project root node once the first listing is
    // in, empty before.
    const QList<QuelboFileNode> &roots() const { return roots_; }

    // Lists the project folder again in the background; a listing started
    // later wins over one still running.
    void refresh(const QUrl &projectURL);
    bool isListing() const { return pendingListings_ > 0; }

    // The children of an unlisted folder the user opened: at hand when
    // loaded since the last rebuild, else listed in the background
    // (childrenLoaded follows) and none for now.
    std::optional<QList<QuelboFileNode>> loadChildren(const QUrl &folder);
    std::optional<QList<QuelboFileNode>> loadedChildren(const QUrl &folder) const;

    // The roots narrowed to names containing the search text; the roots
    // themselves for the empty text. The last answer is kept until the tree
    // or the text changes.
    QList<QuelboFileNode> filteredRoots() const;
    const QString &searchText() const { return searchText_; }
    void setSearchText(const QString &text);

Q_SIGNALS:
    void rootsChanged();
    void searchTextChanged();
    void childrenLoaded(const QUrl &folder);

private:
    void publish(QList<QuelboFileNode> roots);

    QList<QuelboFileNode> roots_;
    QString searchText_;
    quint64 listingGeneration_ = 0;
    int pendingListings_ = 0;
    quint64 childrenGeneration_ = 0;
    QHash<QString, QList<QuelboFileNode>> loadedChildren_; // by standardized path
    QSet<QString> childrenRequested_;
    mutable std::optional<QString> filterText_;
    mutable QList<QuelboFileNode> filtered_;
    QThreadPool *workers_ = nullptr;
    // Last, so it goes first: its work then finds the tree still whole.
    std::unique_ptr<QThreadPool> ownWorkers_;
};
