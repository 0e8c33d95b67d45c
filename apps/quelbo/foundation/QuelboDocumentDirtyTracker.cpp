#include "QuelboDocumentDirtyTracker.h"

#include "KelTextOps.h"

void QuelboDocumentDirtyTracker::recordPersistedContents(const QString &text, const QUrl &fileURL)
{
    persistedContents.insert(KelTextOps::standardizedPath(fileURL), text);
}

bool QuelboDocumentDirtyTracker::isDirty(const QString &text, const QUrl &fileURL) const
{
    const auto found = persistedContents.constFind(KelTextOps::standardizedPath(fileURL));
    if (found == persistedContents.constEnd())
        return true;
    if (*found == text)
        return false;
    return found->normalized(QString::NormalizationForm_C) != text.normalized(QString::NormalizationForm_C);
}

bool QuelboDocumentSaveSnapshot::matches(const std::optional<QUrl> &currentFileURL, qint64 currentGeneration) const
{
    if (!currentFileURL)
        return false;
    return KelTextOps::standardizedPath(*currentFileURL) == KelTextOps::standardizedPath(fileURL)
        && currentGeneration == editGeneration;
}
