// Saving the selected document, Save As, and the answers to "File Changed on Disk".
#include "QuelboDocumentSavingModel.h"

#include "QuelboActiveEditor.h"
#include "QuelboDocumentStateModel.h"
#include "QuelboEditorTabsModel.h"
#include "apps/quelbo/vcs/model/QuelboGitModel.h"
#include "QuelboLineEndings.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/vcs/QuelboLocalHistoryStore.h"
#include "libs/platform/QuelboAtomicFile.h"
#include "libs/platform/QuelboRegularFile.h"
#include "libs/utilities/QuelboFuture.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace {

// Files are matched by this standardized path throughout, so two spellings of one file's URL count
// as the same file.
QString keyOf(const QUrl &url) { return QuelboTextUtil::standardizedPath(url); }

QString notTextMessage(const QUrl &fileURL)
{
    return QFileInfo(fileURL.path()).fileName()
           + QStringLiteral(" is not a text file. Quelbo opens it read-only so saving cannot re-encode and corrupt it.");
}

QString notSavedMessage(const QString &path, const QString &error)
{
    return QStringLiteral("The file \u201c%1\u201d couldn\u2019t be saved: %2").arg(QFileInfo(path).fileName(), error);
}

// What another program wrote becomes the file's saved text (an unreadable file counts as empty).
void adoptDiskText(QuelboDocumentStateModel &documents, const QUrl &fileURL)
{
    // Adopting also records the file's current stamp, so fileChangedOnDisk() turns false here and
    // stays so until the next outside write. The editor's text and the dirty flag are left alone.
    const auto bytes = QuelboRegularFile::readAll(keyOf(fileURL));
    documents.adoptTextAsSaved(fileURL, bytes ? QString::fromUtf8(*bytes) : QString());
}

QString historyNotRecordedStatus(const QString &path)
{
    return QStringLiteral("Saved ") + QFileInfo(path).fileName() + QStringLiteral(", but Local History could not record it.");
}

} // namespace

QuelboDocumentSavingModel::QuelboDocumentSavingModel(const QUrl &projectURL, Parts parts, Hooks hooks, QObject *parent)
    : QObject(parent), projectURL_(projectURL), parts_(parts), hooks_(std::move(hooks))
{
    // Each start() begins the interval again, so the copy is written once per pause: edits at 0 ms
    // and 1000 ms give one copy at 2500 ms.
    recoveryTimer_.setSingleShot(true);
    recoveryTimer_.setInterval(recoveryCopyDelayMs);
    connect(&recoveryTimer_, &QTimer::timeout, this, &QuelboDocumentSavingModel::writeRecoveryCopy);
    connect(&parts_.documents, &QuelboDocumentStateModel::unsavedTextChanged, this,
            &QuelboDocumentSavingModel::scheduleRecoveryCopy);
    // Every way a document becomes clean announces it.
    connect(&parts_.documents, &QuelboDocumentStateModel::dirtyChanged, this,
            &QuelboDocumentSavingModel::dropRecoveryCopyWhenClean);
    // dirtyChanged fires only when the flag flips, so a change of tab has to run the same check
    // itself.
    connect(&parts_.tabs, &QuelboEditorTabsModel::selectedFileChanged, this,
            &QuelboDocumentSavingModel::dropRecoveryCopyWhenClean);
    // A load of some other file leaves the waiting text in place; only the file it was kept for
    // takes it.
    connect(&parts_.documents, &QuelboDocumentStateModel::loaded, this, [this](const QUrl &fileURL) {
        if (pendingRestore_ && pendingRestore_->first == keyOf(fileURL))
            applyRestoredText(fileURL);
    });
    // Changes reported while saves ran are looked at only now. By then each successful save has
    // recorded the stamp of what it wrote, so its own write compares as unchanged.
    connect(this, &QuelboDocumentSavingModel::savingChanged, this, [this](bool saving) {
        if (!saving && !outsideChanges_.isEmpty())
            checkOutsideChanges();
    });
    // Runs inside the constructor and emits nothing, so the owner reads recoveryOffers() once
    // itself; recoveryOffersChanged() tells only of later answers.
    readRecoveryOffers();
}

QuelboDocumentSavingModel::~QuelboDocumentSavingModel()
{
    // Edits still unsaved when the window goes are kept for the next start.
    if (recoveryTimer_.isActive())
        writeRecoveryCopy();
}

void QuelboDocumentSavingModel::showError(const QString &message) const
{
    // Both hooks may be empty. The message is then dropped, and the save ends in the same way as
    // with one.
    if (hooks_.showError)
        hooks_.showError(message);
}

void QuelboDocumentSavingModel::showStatus(const QString &status) const
{
    if (hooks_.showStatus)
        hooks_.showStatus(status);
}

// ---- The queue ------------------------------------------------------------------------

void QuelboDocumentSavingModel::saveSelectedFile(bool overwrite, Continuation done)
{
    // One save at a time per window: a later save waits for the earlier one,
    // so two writes of the same file never interleave.
    enqueueSave([this, overwrite, done = std::move(done)](Continuation finished) mutable {
        // performSave has to call its continuation on each way out, refused and failed saves
        // included: finished() is what starts the next save, and the queue would stand still
        // without it.
        performSave(overwrite, [done = std::move(done), finished = std::move(finished)] {
            if (done)
                done();
            // Comes after done(), while saveRunning_ is still true: a save that done() asks for
            // joins the end of the queue instead of starting inside this one.
            finished();
        });
    });
}

void QuelboDocumentSavingModel::saveFileTo(const QUrl &destination)
{
    // In line with the window's other saves, so two writes never interleave.
    enqueueSave([this, destination](Continuation finished) { performSaveAs(destination, std::move(finished)); });
}

void QuelboDocumentSavingModel::enqueueSave(std::function<void(Continuation)> save)
{
    pendingSaves_.append(std::move(save));
    // With a save running, its finished() call picks this one up; only an idle queue has to be
    // started here.
    if (!saveRunning_)
        runNextSave();
}

void QuelboDocumentSavingModel::runNextSave()
{
    if (pendingSaves_.isEmpty()) {
        // Lowered before the signal, so a slot that asks for another save finds the queue idle and
        // starts a new run.
        saveRunning_ = false;
        Q_EMIT savingChanged(false);
        return;
    }
    // The signal marks a run, not a save: three saves queued together emit savingChanged(true)
    // once and savingChanged(false) once.
    if (!std::exchange(saveRunning_, true))
        Q_EMIT savingChanged(true);
    // Taken off the list before it runs, because a save can finish at once (no tab selected, say)
    // and re-enter runNextSave() from inside next().
    auto next = pendingSaves_.takeFirst();
    next([this] { runNextSave(); });
}

void QuelboDocumentSavingModel::saveThenContinue(Continuation action)
{
    const QPointer<QuelboDocumentSavingModel> self(this);
    saveSelectedFile(false, [self, action] {
        // A save that failed or raised a question leaves unsaved edits dirty, and the action is
        // then dropped, not postponed: answering the question later does not run it.
        if (self && !self->parts_.documents.isDirty() && action)
            action();
    });
}

void QuelboDocumentSavingModel::saveSelectedFileIfChanged(Continuation done)
{
    const auto selected = parts_.tabs.selectedFileURL();
    if (!selected) {
        if (done)
            done();
        return;
    }
    const QUrl fileURL = *selected;
    const QPointer<QuelboDocumentSavingModel> self(this);
    parts_.documents.catchUpWithEditor(fileURL, [self, fileURL, done] {
        // The catch-up has set the dirty flag for typing not reported until now. `done` goes along
        // with the save when there is one and is called directly otherwise, so it is not run
        // twice.
        if (self && self->parts_.documents.isDirty() && self->parts_.tabs.isSelected(fileURL)) {
            self->saveSelectedFile(false, done);
            return;
        }
        if (done)
            done();
    });
}

// ---- Saving the selected file --------------------------------------------------------

void QuelboDocumentSavingModel::saveSelectedFileAs(const QString &text, Continuation done)
{
    enqueueSave([this, text, done = std::move(done)](Continuation finished) mutable {
        performSave(false,
                    [done = std::move(done), finished = std::move(finished)] {
                        if (done)
                            done();
                        finished();
                    },
                    text);
    });
}

// The checks come first, before any text is fetched. After them the steps are chained: take the
// text, write the file, record it in Local History, then settle the saved text and the dirty flag.
void QuelboDocumentSavingModel::performSave(bool overwrite, Continuation done, const std::optional<QString> &replacement)
{
    // Looked up when the save's turn comes, not when it was asked for: if the tab went from A to B
    // while it waited, B is the file saved.
    const auto selected = parts_.tabs.selectedFileURL();
    if (!selected)
        return done();
    const QUrl fileURL = *selected;
    if (const auto &conflict = parts_.git.state().gitFileReloadConflictURL; conflict && keyOf(*conflict) == keyOf(fileURL)) {
        showError(QStringLiteral("Choose whether to reload the Git-updated file or keep your editor changes before saving."));
        return done();
    }
    if (parts_.documents.documentKind(fileURL) != QuelboDocumentKind::text) {
        showError(notTextMessage(fileURL));
        return done();
    }
    // Asked of the disk again rather than remembered from opening, so permissions changed since
    // then count. `overwrite` does not skip this check.
    if (parts_.documents.recheckReadOnly(fileURL)) {
        // An unchanged file needs no save, and no other place either.
        if (!parts_.documents.isDirty())
            return done();
        // Never change the file's mode to write it: the user chooses another place.
        readOnlySaveConfirmationURL_ = fileURL;
        Q_EMIT questionChanged();
        return done();
    }
    // `overwrite` skips only this question. A deleted file has no stamp to compare and counts as
    // unchanged, so the save writes it back without asking.
    if (!overwrite && parts_.documents.fileChangedOnDisk(fileURL)) {
        // The save ends here instead of waiting for the user, so the queue moves on; choosing to
        // overwrite queues a new save.
        externalChangeConfirmationURL_ = fileURL;
        Q_EMIT questionChanged();
        return done();
    }

    // Taken before the text is requested, so an edit reported at any point after this shows as a
    // different generation.
    const QuelboDocumentSaveSnapshot snapshot{fileURL, parts_.documents.editGeneration()};
    // A given text is wrapped as a finished future, so both sources go through the same writing
    // and bookkeeping below.
    QFuture<QuelboEditorResult<QString>> editorText =
        replacement ? QtFuture::makeReadyFuture(QuelboEditorResult<QString>(*replacement)) : parts_.editor.currentText();
    QuelboFuture::then(editorText, this, [this, snapshot, done](const QuelboEditorResult<QString> &text) mutable {
        if (!text) {
            showError(text.error().description);
            return done();
        }
        const QString path = keyOf(snapshot.fileURL);
        if (auto written = QuelboAtomicFile::writeAtomically(path, QuelboLineEndings::ofFileKept(path, *text).toUtf8(),
                                                             {.kind = QuelboAtomicFile::Kind::document}); !written) {
            // Nothing has been adopted yet, so after a failed write the saved text, the stamp and
            // the dirty flag are as they were.
            showError(notSavedMessage(path, written.error()));
            return done();
        }
        // Kept as the editor gave it, not as the bytes written: later dirty checks compare the
        // editor's text with this.
        const QString savedText = *text;
        QuelboFuture::then(parts_.localHistory.record(savedText, snapshot.fileURL, projectURL_), this,
                           [this, snapshot, savedText, done](const QuelboLocalHistoryStore::Result<void> &recorded) mutable {
            // The file is already written, so a history failure is only a status line and the save
            // still counts as done.
            if (!recorded)
                showStatus(historyNotRecordedStatus(snapshot.fileURL.path()));
            // The save's own write must not pass for an outside change.
            parts_.documents.adoptTextAsSaved(snapshot.fileURL, savedText);
            // There is one dirty flag, for the selected document, so it is cleared only if that is
            // still this file with no newer edit. With generation 7 at the start and 8 now, "ab"
            // was written but the editor may hold "abc": the flag waits for the comparison below.
            const bool sameFile = parts_.tabs.isSelected(snapshot.fileURL);
            const bool editedMeanwhile = !snapshot.matches(parts_.tabs.selectedFileURL(), parts_.documents.editGeneration());
            if (sameFile && !editedMeanwhile)
                parts_.documents.setSelectedDocumentDirty(false);
            // Says that the file was written, not that the document is clean; newer typing may
            // still be unsaved.
            Q_EMIT saved(snapshot.fileURL);
            // An edit reported during the save was judged against the
            // text before it; another tab leaves the flag to the editor.
            if (sameFile && editedMeanwhile)
                settleDirtyAfterSave(snapshot.fileURL, std::move(done));
            else
                done();
        });
    });
}

void QuelboDocumentSavingModel::settleDirtyAfterSave(const QUrl &fileURL, Continuation done)
{
    QuelboFuture::then(parts_.editor.currentText(), this, [this, fileURL, done](const QuelboEditorResult<QString> &text) {
        // Needs the written text adopted beforehand. After saving "ab", typing "abc" and going
        // back to "ab" ends clean, while "abc" stays dirty. If the editor gives no text, the flag
        // is left as it is.
        if (text && parts_.tabs.isSelected(fileURL))
            parts_.documents.setSelectedDocumentDirty(parts_.documents.dirtyTracker().isDirty(*text, fileURL));
        done();
    });
}

// ---- Save As -----------------------------------------------------------------------------

void QuelboDocumentSavingModel::performSaveAs(const QUrl &destination, Continuation done)
{
    const auto selected = parts_.tabs.selectedFileURL();
    if (!selected)
        return done();
    const QUrl oldURL = QuelboTextUtil::standardizedFileUrl(*selected);
    const QUrl newURL = QuelboTextUtil::standardizedFileUrl(destination);
    // Choosing the file's own path, however spelled, is an ordinary save, with its read-only and
    // changed-on-disk questions. The path below asks neither, as it does not write the old file.
    if (oldURL == newURL)
        return performSave(false, std::move(done));
    // Image and binary tabs have no text of their own to write elsewhere.
    if (parts_.documents.documentKind(oldURL) != QuelboDocumentKind::text) {
        showError(notTextMessage(oldURL));
        return done();
    }
    const QuelboDocumentSaveSnapshot snapshot{oldURL, parts_.documents.editGeneration()};
    const QString newPath = newURL.toLocalFile();
    const QString oldKey = oldURL.toLocalFile();
    QuelboFuture::then(parts_.editor.currentText(), this, [=, this](const QuelboEditorResult<QString> &text) {
        if (!text) {
            showError(text.error().bridgeError ? QuelboEditorError::errorDescription(*text.error().bridgeError)
                                               : text.error().description);
            return done();
        }
        // The old path is passed for the line endings, since the document was loaded from there
        // and the destination may not exist yet.
        if (auto written = QuelboAtomicFile::writeAtomically(newPath, QuelboLineEndings::ofFileKept(oldKey, *text).toUtf8(),
                                                             {.kind = QuelboAtomicFile::Kind::document});
            !written) {
            showError(notSavedMessage(newPath, written.error()));
            return done();
        }
        const QString savedText = *text;
        QuelboFuture::then(parts_.localHistory.record(savedText, newURL, projectURL_), this,
                           [=, this](const QuelboLocalHistoryStore::Result<void> &recorded) {
            if (!recorded)
                showStatus(historyNotRecordedStatus(newPath));
            if (!snapshot.matches(parts_.tabs.selectedFileURL(), parts_.documents.editGeneration())) {
                showError(QStringLiteral("The file changed while Save As was running. A copy was written, but "
                                         "the current tab was left unchanged."));
                return done();
            }
            // The new URL gets its saved text and stamp, and the flag is cleared, before the tab
            // moves, so whatever reacts to the move finds the document clean. Clearing a set flag
            // also drops the recovery copy kept under the old path.
            parts_.editor.documentDidMove(oldURL, newURL);
            parts_.documents.adoptTextAsSaved(newURL, savedText);
            parts_.documents.setSelectedDocumentDirty(false);
            // The old tab becomes the new file; the old file stays as it was.
            parts_.tabs.moveSelectedTab(newURL);
            Q_EMIT saved(newURL);
            done();
        });
    });
}

// ---- Questions ----------------------------------------------------------------------

void QuelboDocumentSavingModel::askAboutExternalChange(const QUrl &fileURL)
{
    externalChangeConfirmationURL_ = fileURL;
    Q_EMIT questionChanged();
}

std::optional<QUrl> QuelboDocumentSavingModel::externalChangePromptURL()
{
    // The question is used up even when its file is no longer selected; the answer then has no
    // effect.
    const auto url = std::exchange(externalChangeConfirmationURL_, std::nullopt);
    Q_EMIT questionChanged();
    if (!url || !parts_.tabs.isSelected(*url))
        return std::nullopt;
    return url;
}

void QuelboDocumentSavingModel::overwriteExternalChange()
{
    const auto url = externalChangePromptURL();
    if (!url)
        return;
    const QPointer<QuelboDocumentSavingModel> self(this);
    const QUrl fileURL = *url;
    // Starts the save from the event loop, once the code that delivered the answer has returned.
    // The selection can change before that, so it is checked again.
    QTimer::singleShot(0, this, [self, fileURL] {
        if (self && self->parts_.tabs.isSelected(fileURL))
            self->saveSelectedFile(true);
    });
}

void QuelboDocumentSavingModel::reloadExternalChange()
{
    const auto url = externalChangePromptURL();
    if (!url)
        return;
    adoptDiskText(parts_.documents, *url);
    parts_.documents.reloadSelectedDocument();
}

// ---- Files another program changed ---------------------------------------------------

void QuelboDocumentSavingModel::filesChangedOnDisk(const QList<QUrl> &files)
{
    // A set, so several reports of one file during a save lead to one check when the run ends.
    for (const QUrl &url : files)
        outsideChanges_.insert(keyOf(url));
    if (!saveRunning_)
        checkOutsideChanges();
}

void QuelboDocumentSavingModel::checkOutsideChanges()
{
    // Emptied before any work, so reports arriving from here on collect for the next check. Files
    // other than the selected one are dropped.
    const QSet<QString> changed = std::exchange(outsideChanges_, {});
    const auto selected = parts_.tabs.selectedFileURL();
    if (!selected || !changed.contains(keyOf(*selected)))
        return;
    const QUrl fileURL = *selected;
    // A deleted file keeps its text in the editor; a save writes it back.
    // A save that found the change asks about it already.
    if (externalChangeConfirmationURL_ && keyOf(*externalChangeConfirmationURL_) == keyOf(fileURL))
        return;
    if (!QFileInfo(keyOf(fileURL)).isFile() || !parts_.documents.fileChangedOnDisk(fileURL)
        || parts_.documents.documentKind(fileURL) != QuelboDocumentKind::text)
        return;
    const QPointer<QuelboDocumentSavingModel> self(this);
    // Typing the editor has not reported yet counts as unsaved changes.
    parts_.documents.catchUpWithEditor(fileURL, [self, fileURL] {
        // The editor's answer may come later, after a tab switch, a save or a reload, so both
        // conditions are tested again before anything is replaced or asked.
        if (!self || !self->parts_.tabs.isSelected(fileURL) || !self->parts_.documents.fileChangedOnDisk(fileURL))
            return;
        if (!self->parts_.documents.isDirty()) {
            self->parts_.documents.reloadSelectedDocument();
            return;
        }
        self->outsideChangeConfirmationURL_ = fileURL;
        Q_EMIT self->questionChanged();
    });
}

std::optional<QUrl> QuelboDocumentSavingModel::takeOutsideChangeQuestion()
{
    const auto url = std::exchange(outsideChangeConfirmationURL_, std::nullopt);
    if (url)
        Q_EMIT questionChanged();
    if (!url || !parts_.tabs.isSelected(*url))
        return std::nullopt;
    return url;
}

void QuelboDocumentSavingModel::reloadOutsideChange()
{
    if (takeOutsideChangeQuestion())
        parts_.documents.reloadSelectedDocument();
}

void QuelboDocumentSavingModel::keepEditorTextAfterOutsideChange()
{
    // Only the text compared against moves. With "a" loaded, "b" on disk and "c" in the editor,
    // "b" becomes the saved text and "c" stays unsaved. Yet another outside write changes the
    // stamp and raises the question again.
    if (const auto url = takeOutsideChangeQuestion())
        adoptDiskText(parts_.documents, *url);
}

void QuelboDocumentSavingModel::setReloadDiscardConfirmationURL(const std::optional<QUrl> &url)
{
    reloadDiscardConfirmationURL_ = url;
    Q_EMIT questionChanged();
}

void QuelboDocumentSavingModel::dismissReloadDiscard() { setReloadDiscardConfirmationURL(std::nullopt); }

void QuelboDocumentSavingModel::dismissReadOnlySave()
{
    // The edits stay unsaved in the editor, and the next save asks again as long as the file is
    // read-only.
    readOnlySaveConfirmationURL_.reset();
    Q_EMIT questionChanged();
}
