#include "QuelboDistinguishingFolders.h"

#include <QHash>

namespace QuelboDistinguishingFolders {

namespace {

struct Split {
    QString name;
    QList<QString> folders; // top first
};

Split split(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    QList<QString> parts = path.split(u'/', Qt::SkipEmptyParts);
    Split result;
    if (!parts.isEmpty())
        result.name = parts.takeLast();
    result.folders = std::move(parts);
    return result;
}

// The last `count` folders of `folders`, or all of them with a mark of
// their top when there are fewer: "b" of "b/x.py" is not "b" of "a/b/x.py"
// once two folders are compared.
QString tail(const QList<QString> &folders, qsizetype count)
{
    if (count > folders.size())
        return u'/' + folders.join(u'/');
    return folders.sliced(folders.size() - count).join(u'/');
}

} // namespace

QList<QString> folders(const QList<QString> &paths)
{
    QList<Split> splits;
    splits.reserve(paths.size());
    QHash<QString, QList<qsizetype>> byName;
    for (const QString &path : paths) {
        splits.append(split(path));
        byName[splits.last().name].append(splits.size() - 1);
    }
    QList<QString> result(paths.size());
    for (const QList<qsizetype> &group : std::as_const(byName)) {
        if (group.size() < 2)
            continue;
        for (const qsizetype at : group) {
            const QList<QString> &mine = splits[at].folders;
            // Where every run is shared ("a" of "a/x.py" beside "b/a/x.py"), the whole folder.
            result[at] = mine.join(u'/');
            for (qsizetype count = 1; count < mine.size(); ++count) {
                const QString shown = tail(mine, count);
                bool shared = false;
                for (const qsizetype other : group)
                    shared = shared || (other != at && tail(splits[other].folders, count) == shown);
                if (!shared) {
                    result[at] = shown;
                    break;
                }
            }
        }
    }
    return result;
}

} // namespace QuelboDistinguishingFolders
