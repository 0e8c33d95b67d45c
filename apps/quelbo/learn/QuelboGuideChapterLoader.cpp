/*
 * Loads the guide's chapters once, in the constructor, and afterwards only filters them.
 * loadedChapters_ stays as it was loaded, and chapters_ is derived from it on each search, so
 * clearing the search brings everything back without reading files again.
 */
#include "QuelboGuideChapterLoader.h"

#include "libs/platform/QuelboResources.h"

#include <QDir>
#include <QUrl>

#include <algorithm>

QuelboGuideChapterLoader::QuelboGuideChapterLoader(const QString &folder, QObject *parent)
    : QObject(parent)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return;
    // Folders and other entries are listed as well; their chapters come out empty and are dropped
    // below.
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        auto chapter = std::make_shared<const QuelboGuideChapter>(QUrl::fromLocalFile(entry.absoluteFilePath()));
        if (!chapter->content().isEmpty())
            loadedChapters_.append(std::move(chapter));
    }
    // By name "Chapter10" comes before "Chapter2"; by number it comes after. Chapters with the
    // same number stay in name order.
    std::stable_sort(loadedChapters_.begin(), loadedChapters_.end(),
                     [](const QuelboGuideChapterPointer &a, const QuelboGuideChapterPointer &b) { return a->index() < b->index(); });
    chapters_ = loadedChapters_;
}

QuelboGuideChapterLoader &QuelboGuideChapterLoader::shared()
{
    // Created on first use and never deleted, so references to it stay valid until the process
    // ends.
    static QuelboGuideChapterLoader *loader = new QuelboGuideChapterLoader(QuelboResources::path(QStringLiteral("Guide")));
    return *loader;
}

void QuelboGuideChapterLoader::setSearch(const QString &text)
{
    search_ = text;
    // Listeners to searchChanged still see the previous chapters(); the new list is announced by
    // chaptersChanged.
    Q_EMIT searchChanged(search_);
    filterChapters(search_);
}

void QuelboGuideChapterLoader::filterChapters(const QString &text)
{
    const QStringList terms = searchTerms(text);
    if (terms.isEmpty()) {
        chapters_ = loadedChapters_;
    } else {
        QList<QuelboGuideChapterPointer> kept;
        for (const QuelboGuideChapterPointer &chapter : std::as_const(loadedChapters_)) {
            if (chapter->matchesAll(terms))
                kept.append(chapter);
        }
        chapters_ = kept;
    }
    Q_EMIT chaptersChanged();
}

QStringList QuelboGuideChapterLoader::searchTerms(const QString &text)
{
    // "For-loops 2" gives "for", "loops" and "2".
    const QString lower = text.toLower();
    QStringList terms;
    QString current;
    for (const QChar c : lower) {
        if (c.isLetterOrNumber()) {
            current.append(c);
        } else if (!current.isEmpty()) {
            terms.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        terms.append(current);
    return terms;
}
