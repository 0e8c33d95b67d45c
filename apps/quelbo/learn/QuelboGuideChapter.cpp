/*
 * Turns a guide file into a searchable chapter, all of it in the constructor: the number comes
 * from the file name, the text from the file, and the title and word list from the text. Nothing
 * is reported on failure. A chapter that could not be read simply has empty content, which is what
 * QuelboGuideChapterLoader tests before it keeps one.
 */
#include "QuelboGuideChapter.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <optional>

namespace {

bool isLetterOrDigit(QChar c)
{
    // Combining marks count too, so an accent stored as its own character is not trimmed off the
    // end of a title.
    return c.isLetterOrNumber() || c.isMark();
}

// The words of a text by the Unicode word-boundary rules: a span between two
// boundaries counts when it holds a letter or digit.
QStringList distinctLowercasedWords(const QString &text)
{
    QSet<QString> words;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        const QStringView piece = QStringView(text).mid(start, end - start);
        // Spaces and punctuation also lie between boundaries; this test drops them.
        if (std::any_of(piece.begin(), piece.end(), isLetterOrDigit))
            words.insert(piece.toString().toLower());
        start = end;
    }
    return QStringList(words.begin(), words.end());
}

} // namespace

QuelboGuideChapter::QuelboGuideChapter(const QUrl &url)
    : url_(url)
{
    const std::optional<qint64> number = indexFromFileName(QFileInfo(url.toLocalFile()).fileName());
    if (!number)
        return;
    index_ = *number;

    QFile file(url.toLocalFile());
    if (QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly)) {
        // Stateless makes a sequence cut off at the end of the file an error too, instead of being
        // held for a next call.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // Decoding happens on conversion to QString, so hasError() means something only after this
        // line.
        const QString text = decoder.decode(file.readAll());
        if (!decoder.hasError())
            content_ = text;
    }
    title_ = titleFromContent(content_);
    lowercasedWords_ = distinctLowercasedWords(content_);
}

// Terms must already be lowercase, since the words are. No terms match every chapter.
bool QuelboGuideChapter::matchesAll(const QStringList &terms) const
{
    for (const QString &term : terms) {
        const bool found = std::any_of(lowercasedWords_.begin(), lowercasedWords_.end(),
                                       [&term](const QString &word) { return word.startsWith(term); });
        if (!found)
            return false;
    }
    return true;
}

std::optional<qint64> QuelboGuideChapter::indexFromFileName(const QString &fileName)
{
    QString name = fileName;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    if (!name.contains(QLatin1String("Chapter")))
        return std::nullopt;
    name.remove(QLatin1String("Chapter"));
    if (name.isEmpty())
        return std::nullopt;
    qsizetype digitsFrom = 0;
    if (name.front() == QLatin1Char('+') || name.front() == QLatin1Char('-'))
        digitsFrom = 1;
    if (digitsFrom == name.size())
        return std::nullopt;
    // toLongLong would skip surrounding spaces, so "Chapter 3.md" is refused here, while
    // "Chapter-3.md" gives -3.
    for (qsizetype i = digitsFrom; i < name.size(); ++i) {
        if (name.at(i) < QLatin1Char('0') || name.at(i) > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = name.toLongLong(&ok, 10);
    // Only a number beyond 64 bits still fails here.
    if (!ok)
        return std::nullopt;
    return value;
}

QString QuelboGuideChapter::titleFromContent(const QString &content)
{
    qsizetype lineEnd = 0;
    while (lineEnd < content.size() && content.at(lineEnd) != QLatin1Char('\n') && content.at(lineEnd) != QLatin1Char('\r')
           && content.at(lineEnd) != QChar(0x2028) && content.at(lineEnd) != QChar(0x2029))
        ++lineEnd;
    // "## 1. Lists ##" becomes "1. Lists"; a line of symbols alone gives an empty title.
    qsizetype from = 0;
    qsizetype to = lineEnd;
    while (from < to && !isLetterOrDigit(content.at(from)))
        ++from;
    while (to > from && !isLetterOrDigit(content.at(to - 1)))
        --to;
    return content.mid(from, to - from).trimmed();
}
