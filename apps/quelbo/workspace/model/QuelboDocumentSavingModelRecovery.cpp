// Copies of unsaved edits kept aside, and the offer to take them back
// after a run that ended without saving them.
#include "QuelboDocumentSavingModel.h"

#include "QuelboActiveEditor.h"
#include "QuelboDocumentStateModel.h"
#include "QuelboEditorTabsModel.h"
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

void QuelboDocumentSavingModel::scheduleRecoveryCopy(const QUrl &fileURL, const QString &text)
{
    const QString key = keyOf(fileURL);
    // Edits of another file than the copied one: its copy stays until that
    // file is answered for (the window only switches once it is).
    recoveryFile_ = key;
    pendingRecoveryText_ = text;
    recoveryTimer_.start();
}

void QuelboDocumentSavingModel::writeRecoveryCopy()
{
    recoveryTimer_.stop();
    if (!recoveryFile_ || !pendingRecoveryText_)
        return;
    const QString text = *std::exchange(pendingRecoveryText_, std::nullopt);
    std::optional<QuelboRecoveryCopyStore::DiskStamp> stamp;
    if (const auto known = parts_.documents.knownStamp(QUrl::fromLocalFile(*recoveryFile_)))
        stamp = QuelboRecoveryCopyStore::DiskStamp{known->modifiedNanoseconds, known->size};
    store().write(*recoveryFile_, text, stamp);
}

void QuelboDocumentSavingModel::dropRecoveryCopyWhenClean()
{
    if (parts_.documents.isDirty() || !recoveryFile_)
        return;
    recoveryTimer_.stop();
    pendingRecoveryText_.reset();
    store().remove(*std::exchange(recoveryFile_, std::nullopt));
}

void QuelboDocumentSavingModel::flushRecoveryCopy()
{
    if (recoveryTimer_.isActive())
        writeRecoveryCopy();
    store().flush();
}

void QuelboDocumentSavingModel::readRecoveryOffers()
{
    const QString root = keyOf(projectURL_);
    if (root.isEmpty())
        return;
    for (const auto &copy : store().copiesUnder(root))
        recoveryOffers_.append({QUrl::fromLocalFile(copy.filePath), copy.savedAt, copy.fileChangedSince});
}

void QuelboDocumentSavingModel::restoreRecoveryCopy(const QUrl &fileURL)
{
    if (!removeOffer(fileURL))
        return;
    const QString key = keyOf(fileURL);
    const auto copy = store().copyOf(key);
    if (!copy)
        return;
    pendingRestore_ = std::pair(key, copy->text);
    const bool loaded = parts_.tabs.isSelected(fileURL) && parts_.documents.dirtyTracker().persistedContents.contains(key);
    if (loaded)
        applyRestoredText(fileURL);
    else
        parts_.tabs.openFile(fileURL);
}

void QuelboDocumentSavingModel::applyRestoredText(const QUrl &fileURL)
{
    if (!pendingRestore_)
        return;
    const auto restore = *std::exchange(pendingRestore_, std::nullopt);
    const QString key = restore.first;
    const QString text = restore.second;
    // The editor takes the text once its load has settled; it reports the
    // change as typing, which makes the document dirty and copies it again.
    const QPointer<QuelboDocumentSavingModel> self(this);
    QMetaObject::invokeMethod(this, [self, fileURL, key, text] {
        if (!self || !self->parts_.tabs.isSelected(fileURL))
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
            self->parts_.documents.documentTextDidChange(text, fileURL);
            if (!self->parts_.documents.isDirty())
                store().remove(key);
        });
    }, Qt::QueuedConnection);
}

bool QuelboDocumentSavingModel::removeOffer(const QUrl &fileURL)
{
    const QString key = keyOf(fileURL);
    if (!recoveryOffers_.removeIf([&key](const RecoveryOffer &offer) { return keyOf(offer.fileURL) == key; }))
        return false;
    Q_EMIT recoveryOffersChanged();
    return true;
}

void QuelboDocumentSavingModel::discardRecoveryCopy(const QUrl &fileURL)
{
    // The copy this window keeps of its own edits stays.
    if (removeOffer(fileURL) && recoveryFile_ != keyOf(fileURL))
        store().remove(keyOf(fileURL));
}

void QuelboDocumentSavingModel::postponeRecoveryCopy(const QUrl &fileURL) { removeOffer(fileURL); }

QString QuelboDocumentSavingModel::recoveryOfferText(const RecoveryOffer &offer) const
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
