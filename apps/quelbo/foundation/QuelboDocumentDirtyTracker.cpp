#include "QuelboDocumentDirtyTracker.h"

#include "QuelboTextUtil.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype block = 512; // compared with memcmp first, then one unit at a time

// How far the texts agree from `known` on at the front.
qsizetype commonPrefix(const ushort *a, const ushort *b, qsizetype limit, qsizetype known)
{
    qsizetype prefix = known;
    while (prefix + block <= limit && std::memcmp(a + prefix, b + prefix, block * sizeof(ushort)) == 0)
        prefix += block;
    while (prefix < limit && a[prefix] == b[prefix])
        ++prefix;
    return prefix;
}

// How far the texts ending at `ea` and `eb` agree from `known` on at the back.
qsizetype commonSuffix(const ushort *ea, const ushort *eb, qsizetype limit, qsizetype known)
{
    qsizetype suffix = known;
    while (suffix + block <= limit && std::memcmp(ea - suffix - block, eb - suffix - block, block * sizeof(ushort)) == 0)
        suffix += block;
    while (suffix < limit && ea[-1 - suffix] == eb[-1 - suffix])
        ++suffix;
    return suffix;
}

bool isASCII(const QString &text, qsizetype index) { return text[index].unicode() < 0x80; }

// An ASCII character never combines with its neighbours, so one followed by
// ASCII or the end stays itself in every normalisation.
bool standsAlone(const QString &text, qsizetype index)
{
    return index < text.size() && isASCII(text, index) && (index + 1 == text.size() || isASCII(text, index + 1));
}

// Whether `a` and `b`, equal in their first `prefix` and last `suffix`
// characters (the longest such ends), are canonically different.
bool differ(const QString &a, const QString &b, qsizetype prefix, qsizetype suffix)
{
    if (a.size() == b.size() && prefix == a.size())
        return false;
    // One text is the other with something inserted: canonical decomposition
    // works character by character, so the longer one decomposes to more
    // characters and the two cannot be equivalent.
    if (prefix + suffix == std::min(a.size(), b.size()))
        return true;
    // The first difference is between two characters that stand alone.
    if (standsAlone(a, prefix) && standsAlone(b, prefix))
        return true;
    // Only the span between the common ends can differ. The span widened to
    // ASCII characters on both sides normalises on its own.
    qsizetype start = prefix;
    while (start > 0 && (start >= prefix || !isASCII(a, start)))
        --start;
    qsizetype tail = 0;
    while (tail < suffix && !isASCII(a, a.size() - suffix + tail))
        ++tail;
    const qsizetype endA = tail < suffix ? a.size() - suffix + tail : a.size();
    const qsizetype endB = tail < suffix ? b.size() - suffix + tail : b.size();
    return a.mid(start, endA - start).normalized(QString::NormalizationForm_C)
        != b.mid(start, endB - start).normalized(QString::NormalizationForm_C);
}

} // namespace

void QuelboDocumentDirtyTracker::recordPersistedContents(const QString &text, const QUrl &fileURL)
{
    persistedContents.insert(QuelboTextUtil::standardizedPath(fileURL), text);
}

bool QuelboDocumentDirtyTracker::isDirty(const QString &text, const QUrl &fileURL) const
{
    return isDirty(text, fileURL, std::nullopt);
}

bool QuelboDocumentDirtyTracker::isDirty(const QString &text, const QUrl &fileURL,
                                         const std::optional<QuelboDocumentTextChange> &change) const
{
    const QString key = QuelboTextUtil::standardizedPath(fileURL);
    const auto found = persistedContents.constFind(key);
    if (found == persistedContents.constEnd()) {
        comparisons_.remove(key);
        return true;
    }
    const QString &a = *found;
    const QString &b = text;
    const qsizetype shorter = std::min(a.size(), b.size());
    // What is known to match: nothing, unless the last comparison was against
    // this same saved text and the editor's change follows on from its text.
    qsizetype knownPrefix = 0;
    qsizetype knownSuffix = 0;
    const auto last = comparisons_.constFind(key);
    if (change && last != comparisons_.constEnd() && last->revision == change->previousRevision
        && last->baseline.constData() == a.constData() && last->baseline.size() == a.size()) {
        knownPrefix = std::clamp<qsizetype>(std::min(last->prefix, change->unchangedPrefix), 0, shorter);
        knownSuffix = std::clamp<qsizetype>(std::min(last->suffix, change->unchangedSuffix), 0, shorter - knownPrefix);
    }
    const qsizetype prefix = commonPrefix(a.utf16(), b.utf16(), shorter, knownPrefix);
    const qsizetype suffix = commonSuffix(a.utf16() + a.size(), b.utf16() + b.size(), shorter - prefix,
                                          std::min(knownSuffix, shorter - prefix));
    comparisons_.insert(key, Comparison{a, change ? std::optional(change->revision) : std::nullopt, prefix, suffix});
    return differ(a, b, prefix, suffix);
}

bool QuelboDocumentSaveSnapshot::matches(const std::optional<QUrl> &currentFileURL, qint64 currentGeneration) const
{
    if (!currentFileURL)
        return false;
    return QuelboTextUtil::standardizedPath(*currentFileURL) == QuelboTextUtil::standardizedPath(fileURL)
        && currentGeneration == editGeneration;
}
