#pragma once

#include "QuelboGuideChapter.h"

#include <QList>
#include <QObject>
#include <QString>

// The guide's table of contents and its search. Reads every chapter file of
// a folder once, keeps the chapters in chapter order, and narrows the visible
// list to the chapters whose words begin with every term of the search text.
// Main thread only.
class QuelboGuideChapterLoader : public QObject {
    Q_OBJECT
public:
    // Loads the chapters of the folder now; a missing or unreadable folder
    // gives no chapters.
    explicit QuelboGuideChapterLoader(const QString &folder, QObject *parent = nullptr);

    // The process-wide loader over the resource folder "Guide".
    static QuelboGuideChapterLoader &shared();

    const QString &search() const { return search_; }
    // Stores the text, announces it, then filters with it.
    void setSearch(const QString &text);
    // The chapters to show: all of them, or those matching the search.
    const QList<QuelboGuideChapterPointer> &chapters() const { return chapters_; }
    const QList<QuelboGuideChapterPointer> &loadedChapters() const { return loadedChapters_; }

    // Assigns chapters from the text: every loaded chapter when the text has
    // no terms, else those whose words begin with each of its terms.
    void filterChapters(const QString &text);

    // The lowercased runs of letters and digits of a text.
    static QStringList searchTerms(const QString &text);

Q_SIGNALS:
    void searchChanged(const QString &text);
    // Sent on every assignment, also when the list is the same as before.
    void chaptersChanged();

private:
    QString search_;
    QList<QuelboGuideChapterPointer> chapters_;
    QList<QuelboGuideChapterPointer> loadedChapters_;
};
