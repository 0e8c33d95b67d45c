// Saving the selected document and the answers to "File Changed on Disk".
#include "QuelboWorkspaceModel.h"

#include "QuelboActiveEditor.h"
#include "QuelboSavedFileAnalysis.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/vcs/QuelboLocalHistoryStore.h"
#include "libs/utilities/QuelboFuture.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

namespace {

// URLs are compared and looked up through this key, so two spellings of one path that standardize
// alike count as the same file.
QString keyOf(const QUrl &url) { return QuelboTextUtil::standardizedPath(url); }

// Replaces the file through a temporary file beside it, keeping its mode.
// The text is written as the editor holds it: no line-ending conversion.
std::optional<QString> writeAtomically(const QString &path, const QString &text)
{
    // Returns nothing on success and the error text otherwise. Until commit() succeeds the bytes
    // are in the temporary file, so a failure before that leaves the existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // The replacement keeps the file's mode (an executable script stays one).
    if (const QFileInfo existing(path); existing.exists())
        file.setPermissions(existing.permissions());
    const QByteArray bytes = text.toUtf8();
    // The count is compared with the byte length of the UTF-8 form, not the character count: "é"
    // is one character but two bytes. The error text is read before cancelWriting() so that it
    // describes the write.
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace

// The caller's done runs before finished releases the queue. A save requested from inside done is
// therefore appended behind those already waiting and does not start in the middle of this one.
void QuelboWorkspaceModel::saveSelectedFile(bool overwrite, Continuation done)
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

// Starts the queue only when it is idle. With A running, requests B and C just wait in the list;
// A's end takes B, and B's end takes C.
void QuelboWorkspaceModel::enqueueSave(std::function<void(Continuation)> save)
{
    pendingSaves_.append(std::move(save));
    if (!saveRunning_)
        runNextSave();
}

void QuelboWorkspaceModel::runNextSave()
{
    if (pendingSaves_.isEmpty()) {
        saveRunning_ = false;
        return;
    }
    saveRunning_ = true;
    // Taken off the list before it runs, because a save that ends at once calls back into
    // runNextSave() from within next().
    auto next = pendingSaves_.takeFirst();
    next([this] { runNextSave(); });
}

void QuelboWorkspaceModel::finishSave(Continuation done)
{
    if (done)
        done();
}

// Checks the reasons to refuse, then fetches the text, writes it, records it and updates the saved
// state. Every way out must go through finishSave(), or saveRunning_ stays true and no later save
// starts. done also runs after a refused or failed save, so it is no sign that anything was
// written.
void QuelboWorkspaceModel::performSave(bool overwrite, Continuation done)
{
    if (!documents_.selectedFileURL) {
        finishSave(std::move(done));
        return;
    }
    const QUrl fileURL = *documents_.selectedFileURL;
    if (git().gitFileReloadConflictURL && keyOf(*git().gitFileReloadConflictURL) == keyOf(fileURL)) {
        setErrorMessage(QStringLiteral(
            "Choose whether to reload the Git-updated file or keep your editor changes before saving."));
        finishSave(std::move(done));
        return;
    }
    if (documentKind(fileURL) != QuelboDocumentKind::text) {
        setErrorMessage(QFileInfo(fileURL.path()).fileName()
                        + QStringLiteral(" is not a text file. Quelbo opens it read-only so saving cannot re-encode and corrupt it."));
        finishSave(std::move(done));
        return;
    }
    // The save ends here instead of waiting for the answer, which leaves the queue free.
    // overwriteExternalChange() later asks for a new save with overwrite set, and that one skips
    // this check.
    if (!overwrite && fileChangedOnDisk(fileURL)) {
        documents_.externalChangeConfirmationURL = fileURL;
        Q_EMIT changed();
        finishSave(std::move(done));
        return;
    }

    // Taken before the text is requested, so that edits made during the waits below can be told
    // from the text being saved.
    const QuelboDocumentSaveSnapshot snapshot{fileURL, editor_.editGeneration};
    const QPointer<QuelboWorkspaceModel> self(this);
    QuelboFuture::then(editorBridge_->currentText(), this, [this, snapshot, done](const QuelboEditorResult<QString> &text) mutable {
        if (!text) {
            setErrorMessage(text.error().description);
            finishSave(std::move(done));
            return;
        }
        const QString path = keyOf(snapshot.fileURL);
        if (auto error = writeAtomically(path, *text)) {
            setErrorMessage(QStringLiteral("The file \u201c%1\u201d couldn\u2019t be saved: %2")
                                .arg(QFileInfo(path).fileName(), *error));
            finishSave(std::move(done));
            return;
        }
        const QString savedText = *text;
        // History is recorded only after the write succeeded. If recording fails, the file still
        // counts as saved and just the status line mentions it.
        QuelboFuture::then(localHistoryStore_->record(savedText, snapshot.fileURL, projectURL_),
            this, [this, snapshot, savedText, done](const QuelboLocalHistoryStore::Result<void> &recorded) mutable {
                if (!recorded)
                    editorActions_->setStatus(QStringLiteral("Saved ") + QFileInfo(snapshot.fileURL.path()).fileName()
                                              + QStringLiteral(", but Local History could not record it."));
                const QString key = keyOf(snapshot.fileURL);
                // The baseline is the text that was written, not what the editor holds by now, so
                // later typing still differs from it.
                editor_.dirtyTracker.persistedContents.insert(key, savedText);
                // The save's own write must not pass for an outside change.
                recordModificationDate(snapshot.fileURL);
                // Typing during the save, or another tab, leaves the flag to the editor.
                if (snapshot.matches(documents_.selectedFileURL, editor_.editGeneration))
                    documents_.isDirty = false;
                Q_EMIT changed();
                savedFileAnalysis_->schedule(snapshot.fileURL);
                refreshProjectTree();
                // Comes last, so the next queued save finds the baseline, modification date and
                // dirty flag already brought up to date.
                finishSave(std::move(done));
            });
    });
}

// Answers the prompt once: the URL is cleared even when it turns out to be stale. A URL is
// returned only if that file is still the selected one, so an answer never applies to a tab
// switched to meanwhile.
std::optional<QUrl> QuelboWorkspaceModel::externalChangePromptURL()
{
    const auto url = documents_.externalChangeConfirmationURL;
    documents_.externalChangeConfirmationURL.reset();
    Q_EMIT changed();
    if (!url || !documents_.selectedFileURL || keyOf(*url) != keyOf(*documents_.selectedFileURL))
        return std::nullopt;
    return url;
}

void QuelboWorkspaceModel::overwriteExternalChange()
{
    const auto url = externalChangePromptURL();
    if (!url)
        return;
    const QPointer<QuelboWorkspaceModel> self(this);
    const QString key = keyOf(*url);
    // The save starts from the event loop, not inside the prompt's handler. The selection can
    // change in between, and saveSelectedFile() works on whatever is selected, so the file is
    // checked again.
    QTimer::singleShot(0, this, [self, key] {
        if (!self || !self->documents_.selectedFileURL || keyOf(*self->documents_.selectedFileURL) != key)
            return;
        self->saveSelectedFile(true);
    });
}

void QuelboWorkspaceModel::reloadExternalChange()
{
    const auto url = externalChangePromptURL();
    if (!url)
        return;
    QFile file(keyOf(*url));
    const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    editor_.dirtyTracker.persistedContents.insert(keyOf(*url), text);
    // Records the date of the version being taken over, so that the same outside change is not
    // asked about again at the next save.
    recordModificationDate(*url);
    documents_.isDirty = false;
    bumpEditorRevision();
    editorBridge_->reloadDocumentFromDisk();
}
