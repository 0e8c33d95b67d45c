#include "QuelboDocumentDirtyTracker.h"

#include "KelTextOps.h"

#include <algorithm>
#include <cstring>

void QuelboDocumentDirtyTracker::recordPersistedContents(const QString &text, const QUrl &fileURL)
{
    persistedContents.insert(KelTextOps::standardizedPath(fileURL), text);
}

bool QuelboDocumentDirtyTracker::isDirty(const QString &text, const QUrl &fileURL) const
{
    const auto found = persistedContents.constFind(KelTextOps::standardizedPath(fileURL));
    if (found == persistedContents.constEnd())
        return true;
    const QString &a = *found;
    const QString &b = text;
    if (a == b)
        return false;
    // Only the span between the common prefix and suffix can differ. An ASCII
    // character never combines with its neighbours, so the span widened to
    // ASCII characters on both sides normalises on its own: typing in a large
    // document costs one comparison pass, not two normalisations.
    const qsizetype shorter = std::min(a.size(), b.size());
    const ushort *pa = a.utf16();
    const ushort *pb = b.utf16();
    constexpr qsizetype block = 512; // compared with memcmp first, then one unit at a time
    qsizetype prefix = 0;
    while (prefix + block <= shorter && std::memcmp(pa + prefix, pb + prefix, block * sizeof(ushort)) == 0)
        prefix += block;
    while (prefix < shorter && pa[prefix] == pb[prefix])
        ++prefix;
    qsizetype suffix = 0;
    const ushort *ea = pa + a.size();
    const ushort *eb = pb + b.size();
    while (suffix + block <= shorter - prefix
           && std::memcmp(ea - suffix - block, eb - suffix - block, block * sizeof(ushort)) == 0)
        suffix += block;
    while (suffix < shorter - prefix && ea[-1 - suffix] == eb[-1 - suffix])
        ++suffix;
    qsizetype start = prefix;
    while (start > 0 && (start >= prefix || a[start].unicode() >= 0x80))
        --start;
    qsizetype tail = 0;
    while (tail < suffix && a[a.size() - suffix + tail].unicode() >= 0x80)
        ++tail;
    const qsizetype endA = tail < suffix ? a.size() - suffix + tail : a.size();
    const qsizetype endB = tail < suffix ? b.size() - suffix + tail : b.size();
    return a.mid(start, endA - start).normalized(QString::NormalizationForm_C)
        != b.mid(start, endB - start).normalized(QString::NormalizationForm_C);
}

bool QuelboDocumentSaveSnapshot::matches(const std::optional<QUrl> &currentFileURL, qint64 currentGeneration) const
{
    if (!currentFileURL)
        return false;
    return KelTextOps::standardizedPath(*currentFileURL) == KelTextOps::standardizedPath(fileURL)
        && currentGeneration == editGeneration;
}
