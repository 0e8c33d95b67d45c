/*
 * Lists folders from disk recursively into nodes, and narrows finished trees by name. Each build
 * uses one Builder, whose set of canonical paths is shared by the whole recursion, so links cannot
 * lead it round in circles. listFolder reads and classifies one folder's entries, children sorts
 * them and turns them into nodes, and folderNode either descends again or leaves the folder
 * unlisted. Absent children mean not listed, while an empty list means there was nothing to show.
 */
#include "QuelboProjectTreeBuilder.h"

#include "QuelboWorkspaceOrder.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace {

struct Entry {
    QString name;
    QString path;
    bool isDirectory = false; // following a link in the last component
    bool isLink = false;
};

// The folder's direct entries, hidden ones included, without ".DS_Store" and
// "__pycache__". Nothing for a folder that cannot be listed.
QList<Entry> listFolder(const QString &folder)
{
    QList<Entry> entries;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return entries;
    // The root folder already ends in a slash; adding another would give "//name".
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    while (const dirent *item = ::readdir(dir)) {
        const char *raw = item->d_name;
        if ((raw[0] == '.' && raw[1] == 0) || (raw[0] == '.' && raw[1] == '.' && raw[2] == 0))
            continue;
        Entry entry;
        entry.name = QFile::decodeName(raw);
        if (entry.name == u".DS_Store" || entry.name == u"__pycache__")
            continue;
        entry.path = prefix + entry.name;
        unsigned char type = item->d_type;
        // Some file systems do not report the type here, so it is looked up. lstat does not follow
        // links, so a link is still seen as one. DT_FIFO stands for whatever is neither link,
        // folder nor regular file; it is dropped below, as is an entry whose lookup fails and
        // whose type stays unknown.
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::lstat(QFile::encodeName(entry.path).constData(), &info) == 0)
                type = S_ISLNK(info.st_mode) ? DT_LNK : S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_FIFO;
        }
        // Named pipes, sockets and devices are no files to show: opening one
        // would wait for ever or act on the device.
        if (type != DT_REG && type != DT_DIR && type != DT_LNK)
            continue;
        entry.isLink = type == DT_LNK;
        if (entry.isLink) {
            struct stat info {};
            // A broken link is not a folder; a link to a pipe or device is left out.
            const bool found = ::stat(QFile::encodeName(entry.path).constData(), &info) == 0;
            if (found && !S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode))
                continue;
            entry.isDirectory = found && S_ISDIR(info.st_mode);
        } else {
            entry.isDirectory = type == DT_DIR;
        }
        entries.append(std::move(entry));
    }
    ::closedir(dir);
    return entries;
}

bool isSkippedName(const QString &name)
{
    static const QSet<QString> skipped = {QStringLiteral(".venv"), QStringLiteral(".git"),
                                          QStringLiteral("node_modules"), QStringLiteral(".quelbo-packages"),
                                          QStringLiteral(".quelbo-run")};
    return skipped.contains(name) || name.endsWith(QStringLiteral(".egg-info"));
}

int compareNames(const QString &a, const QString &b)
{
    return QuelboWorkspaceOrder::localizedCompare(a, b);
}

bool entryBefore(const Entry &a, const Entry &b)
{
    if (a.isDirectory != b.isDirectory)
        return a.isDirectory;
    return compareNames(a.name, b.name) < 0;
}

class Builder {
public:
    QuelboFileNode folderNode(const QString &path, const QString &canonical, int depth, bool skipTest)
    {
        QuelboFileNode node;
        node.url = QUrl::fromLocalFile(path);
        node.isDirectory = true;
        // The name test starts at depth 1, so the project folder is listed whatever it is called.
        // For a link, its own name counts, not its target's. A folder left unlisted here is not
        // marked visited, so a link elsewhere can still list it.
        if (depth >= QuelboProjectTreeBuilder::listingDepthLimit || (skipTest && depth > 0 && isSkippedName(fileName(path))))
            return node;
        // Marked before descending, so a link further down that points back here is already
        // recognised.
        visited_.insert(canonical);
        // The depth handed on is that of the entries: a folder at 17 is still listed, but its
        // subfolders get 18 and stay unlisted.
        node.children = children(path, canonical, depth + 1);
        return node;
    }

    QList<QuelboFileNode> children(const QString &folder, const QString &canonical, int depth)
    {
        QList<Entry> entries = listFolder(folder);
        // Sorting first keeps the build in tree order, so which of two ways
        // to one folder gets listed does not hang on the listing order.
        std::stable_sort(entries.begin(), entries.end(), entryBefore);
        // One slot for each sorted entry, so the two passes below can fill them out of turn
        // without disturbing the order.
        QList<QuelboFileNode> nodes(entries.size());
        const QString canonicalPrefix = canonical == u"/" ? canonical : canonical + u'/';
        // Real folders first: a link then finds what it points to already
        // listed wherever a real path reaches it.
        for (bool links : {false, true}) {
            for (qsizetype i = 0; i < entries.size(); ++i) {
                const Entry &entry = entries.at(i);
                if (entry.isLink != links)
                    continue;
                if (!entry.isDirectory) {
                    nodes[i].url = QUrl::fromLocalFile(entry.path);
                    continue;
                }
                if (!entry.isLink) {
                    // The parent's path is canonical and this entry is no link, so appending the
                    // name gives its canonical path without asking the disk again.
                    nodes[i] = folderNode(entry.path, canonicalPrefix + entry.name, depth, true);
                    continue;
                }
                const QString target = QFileInfo(entry.path).canonicalFilePath();
                // The link still shows as a folder, but with absent children, so it can be listed
                // when opened.
                if (target.isEmpty() || visited_.contains(target)) {
                    nodes[i].url = QUrl::fromLocalFile(entry.path);
                    nodes[i].isDirectory = true;
                    continue;
                }
                // The node keeps the link's path as its URL, while the target's path is what gets
                // marked as visited.
                nodes[i] = folderNode(entry.path, target, depth, true);
            }
        }
        return nodes;
    }

    void markVisited(const QString &canonical) { visited_.insert(canonical); }

private:
    static QString fileName(const QString &path)
    {
        return path.mid(path.lastIndexOf(u'/') + 1);
    }

    // Canonical paths of the folders listed so far, so a folder is recognised whichever link led
    // to it.
    QSet<QString> visited_;
};

} // namespace

bool QuelboProjectTreeBuilder::isSkippedTreeFolder(const QUrl &url)
{
    return isSkippedName(QFileInfo(QuelboTextUtil::standardizedPath(url)).fileName());
}

QuelboFileNode QuelboProjectTreeBuilder::buildFileNode(const QUrl &url, int depth)
{
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    // A file and a path that does not exist both end here, as a plain node.
    if (!info.isDir()) {
        QuelboFileNode node;
        node.url = url;
        return node;
    }
    Builder builder;
    const QString canonical = info.canonicalFilePath();
    QuelboFileNode node = builder.folderNode(path, canonical.isEmpty() ? path : canonical, depth, true);
    // Puts back the caller's URL in place of the one rebuilt from the local path.
    node.url = url;
    return node;
}

QList<QuelboFileNode> QuelboProjectTreeBuilder::loadChildren(const QUrl &folder)
{
    const QString path = folder.toLocalFile();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    Builder builder;
    // Keeps a link inside the folder that points back to it from listing it again.
    builder.markVisited(canonical);
    // Calling children directly passes over the name test, so an opened ".git" is listed. Its
    // entries stand at 17: a subfolder is still under the limit and gets listed, but folders
    // inside that one reach 18 and do not.
    return builder.children(path, canonical.isEmpty() ? path : canonical, listingDepthLimit - 1);
}

// Applies the same rule to finished nodes as entryBefore does to raw entries; the two have to
// agree for sorted nodes to match a fresh listing.
bool QuelboProjectTreeBuilder::treeOrderBefore(const QuelboFileNode &a, const QuelboFileNode &b)
{
    if (a.isDirectory != b.isDirectory)
        return a.isDirectory;
    return compareNames(a.url.fileName(), b.url.fileName()) < 0;
}

void QuelboProjectTreeBuilder::sortTreeNodes(QList<QuelboFileNode> &nodes)
{
    std::stable_sort(nodes.begin(), nodes.end(), treeOrderBefore);
}

std::optional<QuelboFileNode> QuelboProjectTreeBuilder::filterFileNode(const QuelboFileNode &node, const QString &text)
{
    // A match keeps the whole subtree, including descendants that do not match: "docs" keeps
    // everything in a docs folder, while "read" keeps that folder with only such files as
    // README.md.
    if (node.url.fileName().contains(text, Qt::CaseInsensitive))
        return node;
    // An unlisted folder has nothing to search, so only its own name can keep it.
    if (!node.children || node.children->isEmpty())
        return std::nullopt;
    QList<QuelboFileNode> kept;
    for (const QuelboFileNode &child : *node.children) {
        if (auto filtered = filterFileNode(child, text))
            kept.append(std::move(*filtered));
    }
    if (kept.isEmpty())
        return std::nullopt;
    // A new node carries the matches, so the published tree keeps its full list of children.
    QuelboFileNode copy;
    copy.url = node.url;
    copy.isDirectory = true;
    copy.children = std::move(kept);
    return copy;
}

QList<QuelboFileNode> QuelboProjectTreeBuilder::filteredRoots(const QList<QuelboFileNode> &roots, const QString &text)
{
    if (text.isEmpty())
        return roots;
    QList<QuelboFileNode> result;
    for (const QuelboFileNode &root : roots) {
        if (auto filtered = filterFileNode(root, text))
            result.append(std::move(*filtered));
    }
    return result;
}
