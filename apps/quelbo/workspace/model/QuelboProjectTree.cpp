/*
 * Keeps the published project tree and feeds it from worker threads: refresh and loadChildren send
 * a listing to the pool, and the result comes back through the event loop to be stored and
 * signalled on the owner's thread. Two generation counters decide whether a returning result is
 * still wanted; publish moves the second one on, which drops folder listings begun for the old
 * tree. The filtered roots are worked out on demand and cached beside the text they were made for.
 */
#include "QuelboProjectTree.h"

#include "QuelboProjectTreeBuilder.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace {

// Tens of thousands of nodes take longer to free than a frame lasts, so old
// trees are let go on a worker.
void releaseInBackground(QThreadPool &workers, QList<QuelboFileNode> nodes)
{
    if (nodes.isEmpty())
        return;
    workers.start([nodes = std::move(nodes)]() mutable { nodes.clear(); });
}

// Runs `work` on a worker and hands its result to `done` on the owner's
// thread, always from the event loop (never inside this call), and never
// once the owner is gone.
template <typename T, typename Work, typename Done>
void runInBackground(QThreadPool &workers, QObject *owner, Work work, Done done)
{
    auto *watcher = new QFutureWatcher<T>(owner);
    // Connected before setFuture, so work that finishes at once is still reported. The watcher is
    // the owner's child and the owner is the connection's context, which keeps `done` from running
    // on a destroyed owner.
    QObject::connect(watcher, &QFutureWatcher<T>::finished, owner, [watcher, done = std::move(done)]() mutable {
        T result = watcher->future().takeResult();
        watcher->deleteLater();
        done(std::move(result));
    });
    watcher->setFuture(QtConcurrent::run(&workers, std::move(work)));
}

} // namespace

QuelboProjectTree::QuelboProjectTree(QThreadPool *workers, QObject *parent) : QObject(parent), workers_(workers)
{
    if (!workers_) {
        ownWorkers_ = std::make_unique<QThreadPool>();
        workers_ = ownWorkers_.get();
    }
}

QuelboProjectTree::~QuelboProjectTree()
{
    // The pool is still alive here, as members are destroyed only after this body has run.
    releaseInBackground(*workers_, std::move(roots_));
    for (auto &children : loadedChildren_)
        releaseInBackground(*workers_, std::move(children));
    releaseInBackground(*workers_, std::exchange(filtered_, {}));
}

void QuelboProjectTree::refresh(const QUrl &projectURL)
{
    const quint64 generation = ++listingGeneration_;
    ++pendingListings_;
    runInBackground<QuelboFileNode>(
        *workers_, this, [projectURL] { return QuelboProjectTreeBuilder::buildFileNode(projectURL, 0); },
        [this, generation](QuelboFileNode root) {
            // Counted down for outdated results too, so isListing stays true until the last
            // listing is back.
            --pendingListings_;
            // After two refreshes the counter stands at 2; the first one's result carries 1 and is
            // dropped, whichever finishes first.
            if (generation != listingGeneration_) {
                releaseInBackground(*workers_, {std::move(root)});
                return;
            }
            publish({std::move(root)});
        });
}

void QuelboProjectTree::publish(QList<QuelboFileNode> roots)
{
    releaseInBackground(*workers_, std::exchange(roots_, std::move(roots)));
    // A rebuilt tree starts with every opened folder listed afresh.
    ++childrenGeneration_;
    for (auto &children : loadedChildren_)
        releaseInBackground(*workers_, std::exchange(children, {}));
    loadedChildren_.clear();
    // Cleared so that loadChildren may list the same folders again for the new tree.
    childrenRequested_.clear();
    // An unset text differs from every search text, even an equal one typed before, so
    // filteredRoots has to filter the new roots.
    filterText_.reset();
    releaseInBackground(*workers_, std::exchange(filtered_, {}));
    // Emitted last, because receivers may ask for filtered roots and folder children straight away
    // and must not get the old ones.
    Q_EMIT rootsChanged();
}

std::optional<QList<QuelboFileNode>> QuelboProjectTree::loadedChildren(const QUrl &folder) const
{
    const auto it = loadedChildren_.constFind(QuelboTextUtil::standardizedPath(folder));
    // No value means not loaded yet; an empty list means loaded and without entries.
    if (it == loadedChildren_.cend())
        return std::nullopt;
    return *it;
}

std::optional<QList<QuelboFileNode>> QuelboProjectTree::loadChildren(const QUrl &folder)
{
    const QString key = QuelboTextUtil::standardizedPath(folder);
    if (auto loaded = loadedChildren(folder))
        return loaded;
    // A listing is already on its way, and its childrenLoaded answers this request as well.
    if (childrenRequested_.contains(key))
        return std::nullopt;
    childrenRequested_.insert(key);
    const quint64 generation = childrenGeneration_;
    runInBackground<QList<QuelboFileNode>>(
        *workers_, this, [folder] { return QuelboProjectTreeBuilder::loadChildren(folder); },
        [this, generation, key, folder](QList<QuelboFileNode> children) {
            if (generation != childrenGeneration_) {
                releaseInBackground(*workers_, std::move(children));
                return;
            }
            loadedChildren_.insert(key, std::move(children));
            Q_EMIT childrenLoaded(folder);
        });
    return std::nullopt;
}

QList<QuelboFileNode> QuelboProjectTree::filteredRoots() const
{
    if (searchText_.isEmpty())
        return roots_;
    if (filterText_ != searchText_) {
        releaseInBackground(*workers_, std::exchange(filtered_, QuelboProjectTreeBuilder::filteredRoots(roots_, searchText_)));
        filterText_ = searchText_;
    }
    return filtered_;
}

void QuelboProjectTree::setSearchText(const QString &text)
{
    searchText_ = text;
    Q_EMIT searchTextChanged();
}
