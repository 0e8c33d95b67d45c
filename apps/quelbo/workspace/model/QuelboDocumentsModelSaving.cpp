// Saving the selected document, and the answers to "File Changed on Disk".
#include "QuelboDocumentsModel.h"

#include "libs/platform/QuelboRegularFile.h"

#include "QuelboActiveEditor.h"
#include "QuelboLineEndings.h"
#include "QuelboGitModel.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/vcs/QuelboLocalHistoryStore.h"
#include "libs/platform/QuelboAtomicFile.h"
#include "libs/utilities/QuelboFuture.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace {

QString keyOf(const QUrl &url) { return QuelboTextUtil::standardizedPath(url); }

// Replaces the file through a temporary file beside it, which keeps its mode
// and owner (an executable script stays one).
std::optional<QString> writeAtomically(const QString &path, const QString &text)
{
    if (auto written = QuelboAtomicFile::writeAtomically(path, text.toUtf8()); !written)
        return written.error();
    return std::nullopt;
}

} // namespace

void QuelboDocumentsModel::saveSelectedFile(bool overwrite, Continuation done)
{
    // One save at a time per window: a later save waits for the earlier one,
    // so two writes of the same file never interleave.
    enqueueSave([this, overwrite, done = std::move(done)](Continuation finished) mutable {
        performSave(overwrite, [done = std::move(done), finished = std::move(finished)] {
            if (done)
                done();
            finished();
        });
    });
}

void QuelboDocumentsModel::enqueueSave(std::function<void(Continuation)> save)
{
    pendingSaves_.append(std::move(save));
    if (!saveRunning_)
        runNextSave();
}

void QuelboDocumentsModel::runNextSave()
{
    if (pendingSaves_.isEmpty()) {
        saveRunning_ = false;
        return;
    }
    saveRunning_ = true;
    auto next = pendingSaves_.takeFirst();
    next([this] { runNextSave(); });
}

void QuelboDocumentsModel::finishSave(Continuation done)
{
    if (done)
        done();
}

void QuelboDocumentsModel::performSave(bool overwrite, Continuation done)
{
    if (!state_.selectedFileURL) {
        finishSave(std::move(done));
        return;
    }
    const QUrl fileURL = *state_.selectedFileURL;
    if (parts_.git.state().gitFileReloadConflictURL && keyOf(*parts_.git.state().gitFileReloadConflictURL) == keyOf(fileURL)) {
        showError(QStringLiteral(
            "Choose whether to reload the Git-updated file or keep your editor changes before saving."));
        finishSave(std::move(done));
        return;
    }
    if (documentKind(fileURL) != QuelboDocumentKind::text) {
        showError(QFileInfo(fileURL.path()).fileName()
                        + QStringLiteral(" is not a text file. Quelbo opens it read-only so saving cannot re-encode and corrupt it."));
        finishSave(std::move(done));
        return;
    }
    // Checked again now: the permissions may have changed since the file opened.
    const auto readOnly = findReadOnlyReason(fileURL);
    if (readOnly)
        state_.readOnlyReasons.insert(keyOf(fileURL), *readOnly);
    else
        state_.readOnlyReasons.remove(keyOf(fileURL));
    if (readOnly) {
        // Never change the file's mode to write it: the user chooses another place.
        state_.readOnlySaveConfirmationURL = fileURL;
        Q_EMIT changed();
        finishSave(std::move(done));
        return;
    }
    if (!overwrite && fileChangedOnDisk(fileURL)) {
        state_.externalChangeConfirmationURL = fileURL;
        Q_EMIT changed();
        finishSave(std::move(done));
        return;
    }

    const QuelboDocumentSaveSnapshot snapshot{fileURL, editor_.editGeneration};
    const QPointer<QuelboDocumentsModel> self(this);
    QuelboFuture::then(parts_.editor.currentText(), this, [this, snapshot, done](const QuelboEditorResult<QString> &text) mutable {
        if (!text) {
            showError(text.error().description);
            finishSave(std::move(done));
            return;
        }
        const QString path = keyOf(snapshot.fileURL);
        if (auto error = writeAtomically(path, QuelboLineEndings::ofFileKept(path, *text))) {
            showError(QStringLiteral("The file \u201c%1\u201d couldn\u2019t be saved: %2")
                                .arg(QFileInfo(path).fileName(), *error));
            finishSave(std::move(done));
            return;
        }
        const QString savedText = *text;
        QuelboFuture::then(parts_.localHistory.record(savedText, snapshot.fileURL, projectURL_),
            this, [this, snapshot, savedText, done](const QuelboLocalHistoryStore::Result<void> &recorded) mutable {
                if (!recorded)
                    showStatus(QStringLiteral("Saved ") + QFileInfo(snapshot.fileURL.path()).fileName()
                                          + QStringLiteral(", but Local History could not record it."));
                const QString key = keyOf(snapshot.fileURL);
                editor_.dirtyTracker.persistedContents.insert(key, savedText);
                // The save's own write must not pass for an outside change.
                recordModificationDate(snapshot.fileURL);
                const bool sameFile = state_.selectedFileURL && keyOf(*state_.selectedFileURL) == key;
                const bool editedMeanwhile = !snapshot.matches(state_.selectedFileURL, editor_.editGeneration);
                if (sameFile && !editedMeanwhile)
                    setDirty(false);
                Q_EMIT changed();
                if (hooks_.saved)
                    hooks_.saved(snapshot.fileURL);
                // An edit reported during the save was judged against the
                // text before it; another tab leaves the flag to the editor.
                if (sameFile && editedMeanwhile)
                    settleDirtyAfterSave(snapshot.fileURL, std::move(done));
                else
                    finishSave(std::move(done));
            });
    });
}

void QuelboDocumentsModel::settleDirtyAfterSave(const QUrl &fileURL, Continuation done)
{
    QuelboFuture::then(parts_.editor.currentText(), this, [this, fileURL, done](const QuelboEditorResult<QString> &text) mutable {
        if (text && state_.selectedFileURL && keyOf(*state_.selectedFileURL) == keyOf(fileURL))
            setDirty(editor_.dirtyTracker.isDirty(*text, fileURL));
        finishSave(std::move(done));
    });
}

void QuelboDocumentsModel::catchUpWithEditor(const QUrl &fileURL, Continuation done)
{
    const auto selected = [this, fileURL] { return state_.selectedFileURL && keyOf(*state_.selectedFileURL) == keyOf(fileURL); };
    if (state_.isDirty || !selected() || documentKind(fileURL) != QuelboDocumentKind::text) {
        done();
        return;
    }
    QuelboFuture::then(parts_.editor.currentText(), this, [this, fileURL, selected, done](const QuelboEditorResult<QString> &text) {
        if (text && selected() && !state_.isDirty && editor_.dirtyTracker.isDirty(*text, fileURL))
            documentTextDidChange(*text, fileURL);
        done();
    });
}

void QuelboDocumentsModel::saveSelectedFileIfChanged(Continuation done)
{
    if (!state_.selectedFileURL) {
        if (done)
            done();
        return;
    }
    const QUrl fileURL = *state_.selectedFileURL;
    const QPointer<QuelboDocumentsModel> self(this);
    catchUpWithEditor(fileURL, [self, fileURL, done] {
        if (self && self->state_.isDirty && self->state_.selectedFileURL && keyOf(*self->state_.selectedFileURL) == keyOf(fileURL)) {
            self->saveSelectedFile(false, done);
            return;
        }
        if (done)
            done();
    });
}

std::optional<QUrl> QuelboDocumentsModel::externalChangePromptURL()
{
    const auto url = state_.externalChangeConfirmationURL;
    state_.externalChangeConfirmationURL.reset();
    Q_EMIT changed();
    if (!url || !state_.selectedFileURL || keyOf(*url) != keyOf(*state_.selectedFileURL))
        return std::nullopt;
    return url;
}

void QuelboDocumentsModel::overwriteExternalChange()
{
    const auto url = externalChangePromptURL();
    if (!url)
        return;
    const QPointer<QuelboDocumentsModel> self(this);
    const QString key = keyOf(*url);
    QTimer::singleShot(0, this, [self, key] {
        if (!self || !self->state_.selectedFileURL || keyOf(*self->state_.selectedFileURL) != key)
            return;
        self->saveSelectedFile(true);
    });
}

void QuelboDocumentsModel::reloadExternalChange()
{
    const auto url = externalChangePromptURL();
    if (!url)
        return;
    const auto bytes = QuelboRegularFile::readAll(keyOf(*url));
    const QString text = bytes ? QString::fromUtf8(*bytes) : QString();
    editor_.dirtyTracker.persistedContents.insert(keyOf(*url), text);
    recordModificationDate(*url);
    setDirty(false);
    bumpEditorRevision();
    parts_.editor.reloadDocumentFromDisk();
}
