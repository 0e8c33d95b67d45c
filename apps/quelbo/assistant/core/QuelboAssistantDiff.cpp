/*
 * Turns edit proposals into plain review text. summary() compares old and new lines from both ends
 * and prints what lies between as one removed block followed by one added block. review() runs it
 * over a batch, adds up the counts and joins the texts.
 */
#include "QuelboAssistantDiff.h"

#include "QuelboAssistantPathPolicy.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace QuelboAssistantDiff {

Summary summary(const QuelboAssistantEditProposal &proposal)
{
    // Splitting at every line feed: an empty text is one empty line, and a
    // text ending with a line feed has a last, empty line.
    const QStringList oldLines = proposal.originalContent.split(QLatin1Char('\n'));
    const QStringList newLines = proposal.replacementContent.split(QLatin1Char('\n'));
    const qsizetype shorter = std::min(oldLines.size(), newLines.size());
    qsizetype prefix = 0;
    while (prefix < shorter && oldLines[prefix] == newLines[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The suffix may not reach into the prefix, or repeated lines would be counted twice. Old
    // lines a, a and new lines a, a, a give prefix 2 and suffix 0, so 0 removed and 1 added;
    // without the bound the removed count would be negative.
    while (suffix < oldLines.size() - prefix && suffix < newLines.size() - prefix
           && oldLines[oldLines.size() - 1 - suffix] == newLines[newLines.size() - 1 - suffix])
        ++suffix;
    // Both ends are exclusive. An empty original replaced by "x\n" shares its last empty line,
    // which gives 0 removed and 1 added; replaced by "x" it gives 1 and 1.
    const qsizetype oldEnd = oldLines.size() - suffix;
    const qsizetype newEnd = newLines.size() - suffix;

    // A file without a path relative to the project is shown by its bare name.
    const QString name = assistantRelativePath(proposal.fileURL, proposal.projectURL)
                             .value_or(QFileInfo(proposal.fileURL.toLocalFile()).fileName());
    Summary result;
    result.removedLines = int(oldEnd - prefix);
    result.addedLines = int(newEnd - prefix);
    QStringList text{QStringLiteral("--- a/") + name, QStringLiteral("+++ b/") + name,
                     QStringLiteral("@@ review %1 removed, %2 added @@").arg(result.removedLines).arg(result.addedLines)};
    for (qsizetype i = std::max<qsizetype>(0, prefix - 3); i < prefix; ++i)
        text.append(QStringLiteral("  ") + oldLines[i]);
    for (qsizetype i = prefix; i < oldEnd; ++i)
        text.append(QStringLiteral("- ") + oldLines[i]);
    for (qsizetype i = prefix; i < newEnd; ++i)
        text.append(QStringLiteral("+ ") + newLines[i]);
    // The suffix is the same in both texts, so the old lines serve as context here too.
    for (qsizetype i = oldEnd; i < std::min(oldLines.size(), oldEnd + 3); ++i)
        text.append(QStringLiteral("  ") + oldLines[i]);
    result.text = text.join(QLatin1Char('\n'));
    return result;
}

std::optional<Review> review(const QList<QuelboAssistantEditProposal> &proposals)
{
    if (proposals.isEmpty())
        return std::nullopt;
    int removed = 0;
    int added = 0;
    QStringList texts;
    // A proposal with equal texts still counts as a file, with 0 removed and 0 added.
    for (const QuelboAssistantEditProposal &proposal : proposals) {
        const Summary s = summary(proposal);
        removed += s.removedLines;
        added += s.addedLines;
        texts.append(s.text);
    }
    Review result;
    result.title = proposals.size() == 1 ? QStringLiteral("Review AI Edit") : QStringLiteral("Review AI Project Edits");
    result.informativeText = QStringLiteral("%1 file(s), %2 removed and %3 added. No command will run.")
                                 .arg(proposals.size())
                                 .arg(removed)
                                 .arg(added);
    result.text = texts.join(QStringLiteral("\n\n"));
    return result;
}

} // namespace QuelboAssistantDiff
