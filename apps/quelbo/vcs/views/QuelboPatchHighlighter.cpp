/*
 * Sorts each line of a patch by how it starts and gives the whole line one format. Qt calls
 * highlightBlock for one line at a time, which asks lineKind for the kind and takes the colours
 * from ink_. No state passes from line to line, so a line is coloured the same wherever it stands.
 */
#include "QuelboPatchHighlighter.h"

#include "QuelboGitWorkingTreeDiffView.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QTextCharFormat>

QuelboPatchHighlighter::LineKind QuelboPatchHighlighter::lineKind(QStringView line)
{
    // These prefixes must be tried before the single-character tests below: "--- a/x.cpp" starts
    // with '-' but has to come out as fileHeader, while "-int n;" matches none of them and falls
    // through to removed.
    for (const char *header : {"diff --git ", "index ", "--- ", "+++ ", "new file mode", "deleted file mode", "similarity index",
                               "rename from", "rename to", "old mode", "new mode", "Binary files"})
        if (line.startsWith(QLatin1String(header)))
            return LineKind::fileHeader;
    // The rule between the message and the file statistics.
    if (line == QLatin1String("---"))
        return LineKind::plain;
    if (line.startsWith(QLatin1String("commit ")))
        return LineKind::commit;
    if (line.startsWith(QLatin1String("@@")))
        return LineKind::hunk;
    if (line.startsWith(u'+'))
        return LineKind::added;
    if (line.startsWith(u'-'))
        return LineKind::removed;
    // Context lines, which start with a space, end here, as do empty lines and the indented commit
    // message.
    return LineKind::plain;
}

QuelboPatchHighlighter::QuelboPatchHighlighter(QTextDocument *document, const QuelboChromeColors &ink)
    : QSyntaxHighlighter(document), ink_(ink)
{
}

void QuelboPatchHighlighter::setColors(const QuelboChromeColors &ink)
{
    // Equal colours return early because rehighlight() formats the whole document again.
    if (ink == ink_)
        return;
    ink_ = ink;
    rehighlight();
}

void QuelboPatchHighlighter::highlightBlock(const QString &text)
{
    QTextCharFormat format;
    switch (lineKind(text)) {
    case LineKind::plain:
        // Setting no format leaves the line in the document's own colours.
        return;
    case LineKind::commit:
        format.setForeground(ink_.colour(QuelboColourRole::accent));
        format.setFontWeight(QFont::DemiBold);
        break;
    case LineKind::fileHeader:
        format.setForeground(ink_.colour(QuelboColourRole::muted));
        format.setFontWeight(QFont::DemiBold);
        break;
    case LineKind::hunk:
        format.setForeground(ink_.colour(QuelboColourRole::info));
        break;
    case LineKind::added:
        format.setForeground(QuelboGitWorkingTreeDiffView::addedCountColour(ink_));
        format.setBackground(QuelboChromeColors::withOpacity(QuelboGitWorkingTreeDiffView::addedColour(ink_), 0.13));
        break;
    case LineKind::removed:
        format.setForeground(ink_.colour(QuelboColourRole::error));
        format.setBackground(QuelboChromeColors::withOpacity(QuelboGitWorkingTreeDiffView::removedColour(ink_), 0.13));
        break;
    }
    setFormat(0, int(text.size()), format);
}
