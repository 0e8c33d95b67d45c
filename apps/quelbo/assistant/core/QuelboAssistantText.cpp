#include "QuelboAssistantText.h"

#include <QTextBoundaryFinder>

namespace QuelboAssistantText {

qsizetype characterCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

QString prefix(const QString &text, qsizetype count)
{
    if (count <= 0)
        return {};
    // No cluster is shorter than one unit, so a short text is whole.
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    qsizetype position = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        position = next;
        ++seen;
    }
    return text.left(position);
}

QString trimmed(const QString &text)
{
    // QString::trimmed covers Unicode white space, line breaks included.
    return text.trimmed();
}

} // namespace QuelboAssistantText
