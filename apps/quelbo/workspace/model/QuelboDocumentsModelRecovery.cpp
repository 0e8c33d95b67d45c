// Copies of unsaved edits kept aside, and the offer to take them back
// after a run that ended without saving them.
#include "QuelboDocumentsModel.h"

#include "QuelboActiveEditor.h"
#include "QuelboRecoveryCopyStore.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "libs/utilities/QuelboFuture.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>

namespace {

QString keyOf(const QUrl &url) { return QuelboTextUtil::standardizedPath(url); }

QuelboRecoveryCopyStore &store() { return QuelboRecoveryCopyStore::shared(); }

} // namespace

void QuelboDocumentsModel::scheduleRecoveryCopy(const QUrl &fileURL, const QString &text)
{
    const QString key = keyOf(fileURL);
    // Edits of another file than the copied one: its copy stays until that
    // file is answered for (the window only switches once it is).
    recoveryFile_ = key;
    pendingRecoveryText_ = text;
    recoveryTimer_.start();
}

void QuelboDocumentsModel::writeRecoveryCopy()
{
    recoveryTimer_.stop();
    if (!recoveryFile_ || !pendingRecoveryText_)
        return;
    const QString text = *std::exchange(pendingRecoveryText_, std::nullopt);
    std::optional<QuelboRecoveryCopyStore::DiskStamp> stamp;
    if (const auto known = state_.knownModificationDates.constFind(*recoveryFile_); known != state_.knownModificationDates.constEnd())
        stamp = QuelboRecoveryCopyStore::DiskStamp{known->modifiedNanoseconds, known->size};
    store().write(*recoveryFile_, text, stamp);
}

void QuelboDocumentsModel::dropRecoveryCopyWhenClean()
{
    if (state_.isDirty || !recoveryFile_)
        return;
    recoveryTimer_.stop();
    pendingRecoveryText_.reset();
    store().remove(*std::exchange(recoveryFile_, std::nullopt));
}

void QuelboDocumentsModel::flushRecoveryCopy()
{
    if (recoveryTimer_.isActive())
        writeRecoveryCopy();
    store().flush();
}

void QuelboDocumentsModel::readRecoveryOffers()
{
    const QString root = keyOf(projectURL_);
    if (root.isEmpty())
        return;
    for (const auto &copy : store().copiesUnder(root))
        state_.recoveryOffers.append({QUrl::fromLocalFile(copy.filePath), copy.savedAt, copy.fileChangedSince});
}

void QuelboDocumentsModel::restoreRecoveryCopy(const QUrl &fileURL)
{
    const QString key = keyOf(fileURL);
    if (!state_.recoveryOffers.removeIf([&key](const RecoveryOffer &offer) { return keyOf(offer.fileURL) == key; }))
        return;
    Q_EMIT changed();
    const auto copy = store().copyOf(key);
    if (!copy)
        return;
    pendingRestore_ = std::pair(key, copy->text);
    const bool loaded = state_.selectedFileURL && keyOf(*state_.selectedFileURL) == key
                        && editor_.dirtyTracker.persistedContents.contains(key);
    if (loaded)
        applyRestoredText(fileURL);
    else
        openFile(fileURL);
}

void QuelboDocumentsModel::applyRestoredText(const QUrl &fileURL)
{
    if (!pendingRestore_)
        return;
    const auto restore = *std::exchange(pendingRestore_, std::nullopt);
    const QString key = restore.first;
    const QString text = restore.second;
    // The editor takes the text once its load has settled; it reports the
    // change as typing, which makes the document dirty and copies it again.
    const QPointer<QuelboDocumentsModel> self(this);
    QMetaObject::invokeMethod(this, [self, fileURL, key, text] {
        if (!self || !self->state_.selectedFileURL || keyOf(*self->state_.selectedFileURL) != key)
            return;
        QuelboFuture::then(self->parts_.editor.replaceContentUndoable(text), self.data(),
                           [self, fileURL, key, text](const QuelboEditorResult<void> &replaced) {
            if (!self)
                return;
            if (!replaced) {
                self->showError(QStringLiteral("The kept changes to \u201c%1\u201d could not be put into the editor. "
                                               "They stay kept and are offered again next time the project opens.")
                                    .arg(QFileInfo(key).fileName()));
                return;
            }
            // Without waiting for the editor's own report: the edits count
            // as unsaved, and their copy is kept on as this window's. Text
            // that matches the file leaves nothing to keep.
            self->documentTextDidChange(text, fileURL);
            if (!self->state_.isDirty)
                store().remove(key);
        });
    }, Qt::QueuedConnection);
}

void QuelboDocumentsModel::discardRecoveryCopy(const QUrl &fileURL)
{
    const QString key = keyOf(fileURL);
    if (!state_.recoveryOffers.removeIf([&key](const RecoveryOffer &offer) { return keyOf(offer.fileURL) == key; }))
        return;
    if (recoveryFile_ != key)
        store().remove(key);
    Q_EMIT changed();
}

void QuelboDocumentsModel::postponeRecoveryCopy(const QUrl &fileURL)
{
    const QString key = keyOf(fileURL);
    if (state_.recoveryOffers.removeIf([&key](const RecoveryOffer &offer) { return keyOf(offer.fileURL) == key; }))
        Q_EMIT changed();
}

QString QuelboDocumentsModel::recoveryOfferText(const RecoveryOffer &offer) const
{
    const QString path = keyOf(offer.fileURL);
    const QString shown = QDir(keyOf(projectURL_)).relativeFilePath(path);
    QString text = QStringLiteral("Quelbo kept unsaved changes to %1 from %2, when it last ended without saving them. "
                                  "Restore puts them into the editor as unsaved changes; Discard deletes them.")
                       .arg(shown, QLocale().toString(offer.savedAt.toLocalTime(), QLocale::ShortFormat));
    if (offer.fileChangedSince)
        text += QFileInfo::exists(path)
                    ? QStringLiteral("\n\nThe file has changed on disk since then. Saving the restored text replaces the newer file.")
                    : QStringLiteral("\n\nThe file no longer exists on disk.");
    return text;
}
