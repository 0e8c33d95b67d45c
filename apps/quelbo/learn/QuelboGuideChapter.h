#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

// One chapter of the guide: a Markdown file named "Chapter<N>.md" among the
// application's resources. Its number is its identity; the title is the first
// line stripped of heading marks, and the word list is what search matches.
class QuelboGuideChapter {
public:
    // Reads the file. A file whose name does not give a chapter number, or
    // whose text is empty or unreadable, gives a chapter with empty content.
    explicit QuelboGuideChapter(const QUrl &url);

    qint64 index() const { return index_; }
    const QString &content() const { return content_; }
    const QString &title() const { return title_; }
    // The distinct words of the content, lowercased, in no defined order.
    const QStringList &lowercasedWords() const { return lowercasedWords_; }
    const QUrl &url() const { return url_; }

    // True when every term is the beginning of one of the chapter's words.
    bool matchesAll(const QStringList &terms) const;

    // The chapter number a file name gives: the name less its last extension,
    // every "Chapter" removed, read as a plain decimal integer.
    static std::optional<qint64> indexFromFileName(const QString &fileName);
    // The first line with everything that is not a letter or digit trimmed
    // from both ends.
    static QString titleFromContent(const QString &content);

private:
    qint64 index_ = 0;
    QString content_;
    QString title_;
    QStringList lowercasedWords_;
    QUrl url_;
};

using QuelboGuideChapterPointer = std::shared_ptr<const QuelboGuideChapter>;
