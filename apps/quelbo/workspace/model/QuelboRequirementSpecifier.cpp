/*
 * Walks the text once, closing a piece at each separator, and adds what remains after the last cut
 * as the final piece.
 */
#include "QuelboRequirementSpecifier.h"

QStringList splitRequirementSpecifier(const QString &requirement, qsizetype maxSplits, bool omittingEmptySubsequences)
{
    static const QString separators = QStringLiteral("<>=!~[; ");
    QStringList pieces;
    qsizetype start = 0;
    const auto append = [&](qsizetype end) {
        if (start == end && omittingEmptySubsequences)
            return false;
        pieces.append(requirement.mid(start, end - start));
        return true;
    };
    if (maxSplits == 0 || requirement.isEmpty()) {
        append(requirement.size());
        return pieces;
    }
    for (qsizetype i = 0; i < requirement.size(); ++i) {
        if (!separators.contains(requirement.at(i)))
            continue;
        // A dropped empty piece never ends the loop. With maxSplits 1, "requests>=2.0" stops after
        // the ">" and gives "requests" and "=2.0"; without a limit the rest is "2.0".
        const bool appended = append(i);
        start = i + 1;
        if (appended && pieces.size() == maxSplits)
            break;
    }
    if (start != requirement.size() || !omittingEmptySubsequences)
        pieces.append(requirement.mid(start));
    return pieces;
}
